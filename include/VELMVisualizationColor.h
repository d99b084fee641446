// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// A color: red, green, blue and alpha channels of 0 to 255, each undefined (256) until set.
// What alpha means (opacity or transparency) is the caller's convention.
// Plain values: setters copy them in, getters copy them out; the object itself is shared by
// handle like every other.
class VELM_VISREP_API VELMVisualizationColor : public VELMReferenceCount {
public:
    // The value of a channel that has not been set.
    static constexpr std::uint16_t VELM_VIS_COLOR_UNDEFINED = 256;

    ~VELMVisualizationColor() override;

    // Writes red, green and blue into rgb[0..2] whatever they hold; SUCCESS only when none is
    // undefined. A null rgb gives INVALID_ARGUMENT.
    virtual VELMResult GetRGBColor(std::uint16_t rgb[3]) const = 0;
    // Writes alpha; SUCCESS only when it is defined.
    virtual VELMResult GetAlpha(std::uint16_t& alpha) const = 0;

protected:
    VELMVisualizationColor() : VELMReferenceCount(0) {}
    VELMVisualizationColor(const VELMVisualizationColor&) = default;
    VELMVisualizationColor& operator=(const VELMVisualizationColor&) = default;
};

// Four 16-bit channels, each undefined until set; a value class that copies by value.
class VELM_VISREP_API VELMDefaultVisualizationColor : public VELMVisualizationColor {
public:
    VELMDefaultVisualizationColor() = default;
    VELMDefaultVisualizationColor(const VELMDefaultVisualizationColor& other) = default;
    // Starts undefined, then takes what the source defines (see the assignment below).
    explicit VELMDefaultVisualizationColor(const VELMVisualizationColor& other);
    ~VELMDefaultVisualizationColor() override;

    // Copies the four channels.
    VELMDefaultVisualizationColor& operator=(const VELMDefaultVisualizationColor& other);
    // Copies red, green and blue only when the source defines all three, and alpha only when
    // the source defines it; the rest stays as it was.
    VELMDefaultVisualizationColor& operator=(const VELMVisualizationColor& other);

    VELMResult GetRGBColor(std::uint16_t rgb[3]) const override;
    VELMResult GetAlpha(std::uint16_t& alpha) const override;

    // Takes the triple whole, or not at all: INVALID_ARGUMENT when a value is 256 or more, or
    // when rgb is null.
    virtual VELMResult SetRGBColor(const std::uint16_t rgb[3]);
    // INVALID_ARGUMENT, and no change, for 256 or more.
    virtual VELMResult SetAlpha(std::uint16_t alpha);

private:
    std::uint16_t m_red = VELM_VIS_COLOR_UNDEFINED;
    std::uint16_t m_green = VELM_VIS_COLOR_UNDEFINED;
    std::uint16_t m_blue = VELM_VIS_COLOR_UNDEFINED;
    std::uint16_t m_alpha = VELM_VIS_COLOR_UNDEFINED;
};

using VELMVisualizationColorHandle = VELMHandle<VELMVisualizationColor>;
using VELMDefaultVisualizationColorHandle = VELMHandle<VELMDefaultVisualizationColor>;
