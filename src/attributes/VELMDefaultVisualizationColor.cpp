// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationColor.h"

// Stores a color as three 16-bit components and an alpha, with VELM_VIS_COLOR_UNDEFINED marking a
// value that is not set. The setters refuse the marker and anything above it, and the getters
// write out what is stored and use the result to tell whether it is defined. Color and alpha are
// judged separately, so one can be set without the other.
VELMVisualizationColor::~VELMVisualizationColor() = default;

VELMDefaultVisualizationColor::VELMDefaultVisualizationColor(const VELMVisualizationColor& other) {
    *this = other;
}

VELMDefaultVisualizationColor::~VELMDefaultVisualizationColor() = default;

// Copies the raw members, undefined markers included, so the target can become undefined again.
// The overload below cannot do that.
VELMDefaultVisualizationColor&
VELMDefaultVisualizationColor::operator=(const VELMDefaultVisualizationColor& other) {
    m_red = other.m_red;
    m_green = other.m_green;
    m_blue = other.m_blue;
    m_alpha = other.m_alpha;
    return *this;
}

// Takes over only what the source reports as defined; a source with color but no alpha leaves this
// object's alpha as it was.
VELMDefaultVisualizationColor&
VELMDefaultVisualizationColor::operator=(const VELMVisualizationColor& other) {
    if (&other == this) {
        return *this;
    }
    std::uint16_t rgb[3];
    // The local array is read only after success, and the three components are taken together or
    // not at all.
    if (other.GetRGBColor(rgb).IsSuccess()) {
        m_red = rgb[0];
        m_green = rgb[1];
        m_blue = rgb[2];
    }
    std::uint16_t alpha;
    if (other.GetAlpha(alpha).IsSuccess()) {
        m_alpha = alpha;
    }
    return *this;
}

VELMResult VELMDefaultVisualizationColor::GetRGBColor(std::uint16_t rgb[3]) const {
    if (!rgb) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    rgb[0] = m_red;
    rgb[1] = m_green;
    rgb[2] = m_blue;
    // One undefined component is enough to make the whole color undefined.
    bool defined = m_red != VELM_VIS_COLOR_UNDEFINED && m_green != VELM_VIS_COLOR_UNDEFINED &&
                   m_blue != VELM_VIS_COLOR_UNDEFINED;
    return defined ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationColor::GetAlpha(std::uint16_t& alpha) const {
    alpha = m_alpha;
    return m_alpha != VELM_VIS_COLOR_UNDEFINED ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// All three components are checked before the first is stored, so a refused call leaves the old
// color whole.
VELMResult VELMDefaultVisualizationColor::SetRGBColor(const std::uint16_t rgb[3]) {
    if (!rgb || rgb[0] >= VELM_VIS_COLOR_UNDEFINED || rgb[1] >= VELM_VIS_COLOR_UNDEFINED ||
        rgb[2] >= VELM_VIS_COLOR_UNDEFINED) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_red = rgb[0];
    m_green = rgb[1];
    m_blue = rgb[2];
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationColor::SetAlpha(std::uint16_t alpha) {
    if (alpha >= VELM_VIS_COLOR_UNDEFINED) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_alpha = alpha;
    return VELM_RESULT_SUCCESS;
}
