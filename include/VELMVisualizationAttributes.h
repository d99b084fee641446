// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationFont.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationHidden.h"
#include "VELMVisualizationLineType.h"
#include "VELMVisualizationRepExport.h"

// The appearance of a scene graph node: a color, a hidden flag, a line type and a font, each
// optional. Members are reference counted and held by handle, so sets share them: copying a
// set or laying one over another shares the other set's objects and never duplicates them.
class VELM_VISREP_API VELMVisualizationAttributes : public VELMReferenceCount {
public:
    ~VELMVisualizationAttributes() override;

    // Each getter shares its member with the caller's handle (one more reference) and reports
    // SUCCESS only when the handle then holds an object; an absent member empties the handle.
    virtual VELMResult GetColor(VELMVisualizationColorHandle& color) const = 0;
    virtual VELMResult GetHidden(VELMVisualizationHiddenHandle& hidden) const = 0;
    virtual VELMResult GetLineType(VELMVisualizationLineTypeHandle& lineType) const = 0;
    virtual VELMResult GetFont(VELMVisualizationFontHandle& font) const = 0;

protected:
    VELMVisualizationAttributes() : VELMReferenceCount(0) {}
    VELMVisualizationAttributes(const VELMVisualizationAttributes&) = default;
    VELMVisualizationAttributes& operator=(const VELMVisualizationAttributes&) = default;
};

// The attribute set readers fill: a color, a hidden flag, a line type and a font, each shared
// by handle and each optional.
class VELM_VISREP_API VELMDefaultVisualizationAttributes : public VELMVisualizationAttributes {
public:
    VELMDefaultVisualizationAttributes() = default;
    // Both start empty and take over what this class's own OverrideWith takes from the source.
    VELMDefaultVisualizationAttributes(const VELMDefaultVisualizationAttributes& other);
    VELMDefaultVisualizationAttributes(const VELMVisualizationAttributes& other);
    // Releases the four members.
    ~VELMDefaultVisualizationAttributes() override;

    // Empties all four members, then lays the source over this set through the virtual
    // OverrideWith: afterwards the set holds only what the source passes on. Assigning a set
    // to itself leaves it as it was.
    VELMDefaultVisualizationAttributes& operator=(const VELMVisualizationAttributes& other);
    // The same as the assignment from the interface.
    VELMDefaultVisualizationAttributes& operator=(const VELMDefaultVisualizationAttributes& other);

    VELMResult GetColor(VELMVisualizationColorHandle& color) const override;
    VELMResult GetHidden(VELMVisualizationHiddenHandle& hidden) const override;
    VELMResult GetLineType(VELMVisualizationLineTypeHandle& lineType) const override;
    VELMResult GetFont(VELMVisualizationFontHandle& font) const override;

    // Each setter shares the given object, releasing the one held before (setting the object
    // already held keeps it); an empty handle gives INVALID_ARGUMENT and no change.
    virtual VELMResult SetColor(VELMVisualizationColorHandle color);
    virtual VELMResult SetHidden(VELMVisualizationHiddenHandle hidden);
    virtual VELMResult SetLineType(VELMVisualizationLineTypeHandle lineType);
    virtual VELMResult SetFont(VELMVisualizationFontHandle font);
    // Takes over, through the setters above, each member that other holds, and keeps its own
    // where other has none. A hidden flag is taken over only when it reads true. other is read
    // only through its getters. Always SUCCESS.
    virtual VELMResult OverrideWith(const VELMVisualizationAttributes& other);

private:
    VELMVisualizationColorHandle m_color;
    VELMVisualizationHiddenHandle m_hidden;
    VELMVisualizationLineTypeHandle m_lineType;
    VELMVisualizationFontHandle m_font;
};

using VELMVisualizationAttributesHandle = VELMHandle<VELMVisualizationAttributes>;
using VELMDefaultVisualizationAttributesHandle = VELMHandle<VELMDefaultVisualizationAttributes>;
