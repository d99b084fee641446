// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationTextProperties.h"

#include <cfloat>

namespace {
// Both pointers must refer to at least three floats; neither is checked here.
void CopyTriple(float* to, const float* from) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}
} // namespace

VELMVisualizationTextProperties::~VELMVisualizationTextProperties() = default;
VELMDefaultVisualizationTextProperties::~VELMDefaultVisualizationTextProperties() = default;

// Gives out anchor point, direction and normal together. The arguments are checked before anything
// is written, so one null pointer leaves the other arrays untouched. After FAILURE, by contrast,
// the arrays have been overwritten and may hold FLT_MAX.
VELMResult VELMDefaultVisualizationTextProperties::GetTextProperties(float* anchorPoint,
                                                                     float* direction,
                                                                     float* normal) {
    if (!anchorPoint || !direction || !normal) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    CopyTriple(anchorPoint, m_anchorPoint);
    CopyTriple(direction, m_direction);
    CopyTriple(normal, m_normal);
    // Only the first component of each triple tells whether it was set.
    bool defined =
        m_anchorPoint[0] != FLT_MAX && m_direction[0] != FLT_MAX && m_normal[0] != FLT_MAX;
    return defined ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// The caller's handle is replaced even when no font is held, so it then comes back invalid instead
// of keeping its former font.
VELMResult VELMDefaultVisualizationTextProperties::GetFont(VELMVisualizationFontHandle& font) {
    font = m_font;
    return font.IsValid() ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// Null is ruled out for all three before the first is stored, so a refused call cannot leave a new
// anchor point beside an old direction.
VELMResult VELMDefaultVisualizationTextProperties::SetTextProperties(float* anchorPoint,
                                                                     float* direction,
                                                                     float* normal) {
    if (!anchorPoint || !direction || !normal) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    SetAnchorPoint(anchorPoint);
    SetDirection(direction);
    SetNormal(normal);
    return VELM_RESULT_SUCCESS;
}

// An invalid handle is accepted and clears the font, after which GetFont reports FAILURE.
VELMResult VELMDefaultVisualizationTextProperties::SetFont(VELMVisualizationFontHandle font) {
    m_font = font; // raises the new font before releasing the old one
    return VELM_RESULT_SUCCESS;
}

// Copies the values, so the caller's array need not outlive the call. A first component of FLT_MAX
// makes the triple count as not set: with {FLT_MAX, 0, 0} here, GetTextProperties fails even if
// direction and normal are defined.
void VELMDefaultVisualizationTextProperties::SetAnchorPoint(const float* anchorPoint) {
    CopyTriple(m_anchorPoint, anchorPoint);
}

// Stored as given, without being scaled to unit length.
void VELMDefaultVisualizationTextProperties::SetDirection(const float* direction) {
    CopyTriple(m_direction, direction);
}

void VELMDefaultVisualizationTextProperties::SetNormal(const float* normal) {
    CopyTriple(m_normal, normal);
}
