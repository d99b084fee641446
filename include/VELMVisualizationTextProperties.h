// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cfloat>

#include "VELMResult.h"
#include "VELMVisualizationDataPrimitive.h"
#include "VELMVisualizationFont.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// Places one text in space: an anchor point, a direction and a normal of three floats each,
// all FLT_MAX until set, and the font to draw it with. The font is shared by handle.
class VELM_VISREP_API VELMVisualizationTextProperties : public VELMVisualizationDataPrimitive {
public:
    ~VELMVisualizationTextProperties() override;

    // Writes the nine stored floats into the three caller arrays of 3 floats each, whatever
    // they hold; SUCCESS only when the x of each of the three differs from FLT_MAX. A null
    // array gives INVALID_ARGUMENT and writes nothing.
    virtual VELMResult GetTextProperties(float* anchorPoint, float* direction, float* normal) = 0;
    // Shares the font with the caller's handle (one more reference); SUCCESS only when the
    // handle then holds a font.
    virtual VELMResult GetFont(VELMVisualizationFontHandle& font) = 0;

protected:
    VELMVisualizationTextProperties() = default;
    VELMVisualizationTextProperties(const VELMVisualizationTextProperties&) = default;
    VELMVisualizationTextProperties& operator=(const VELMVisualizationTextProperties&) = default;
};

// Where a text stands (anchor, direction, normal) and the font it uses, shared by handle.
class VELM_VISREP_API VELMDefaultVisualizationTextProperties
    : public VELMVisualizationTextProperties {
public:
    VELMDefaultVisualizationTextProperties() = default;
    VELMDefaultVisualizationTextProperties(const VELMDefaultVisualizationTextProperties&) = delete;
    VELMDefaultVisualizationTextProperties&
    operator=(const VELMDefaultVisualizationTextProperties&) = delete;
    // Releases the font.
    ~VELMDefaultVisualizationTextProperties() override;

    VELMResult GetTextProperties(float* anchorPoint, float* direction, float* normal) override;
    VELMResult GetFont(VELMVisualizationFontHandle& font) override;

    // Copies nine floats from three arrays of 3 floats each, unchecked: the direction and the
    // normal are neither normalised nor tested. A null array gives INVALID_ARGUMENT and copies
    // nothing. The arrays are only read.
    virtual VELMResult SetTextProperties(float* anchorPoint, float* direction, float* normal);
    // Shares the given font, releasing the one held before; an empty handle clears the font.
    // Always SUCCESS.
    virtual VELMResult SetFont(VELMVisualizationFontHandle font);

private:
    void SetAnchorPoint(const float* anchorPoint);
    void SetDirection(const float* direction);
    void SetNormal(const float* normal);

    float m_anchorPoint[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float m_direction[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float m_normal[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    VELMVisualizationFontHandle m_font;
};

using VELMVisualizationTextPropertiesHandle = VELMHandle<VELMVisualizationTextProperties>;
using VELMDefaultVisualizationTextPropertiesHandle =
    VELMHandle<VELMDefaultVisualizationTextProperties>;
