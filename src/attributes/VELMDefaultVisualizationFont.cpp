// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationFont.h"

#include "foundation/VELMOwnership.h"
#include <cfloat>
#include <utility>

#include "Gk_Func.h"

namespace {
// FLT_MAX marks a measure as not set. Any other value counts as defined, including zero and
// negative numbers.
VELMResult DefinedUnlessMarker(float value) {
    // A NaN compares unequal to the marker and so counts as defined.
    return value != FLT_MAX ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// Both ends are excluded. A NaN fails the comparisons and so is not a slant angle.
bool IsSlantAngle(float angle) {
    return VELMVisualizationFont::VELM_VIZ_SLANT_ANGLE_MIN < angle &&
           angle < VELMVisualizationFont::VELM_VIZ_SLANT_ANGLE_MAX;
}

// An angle slightly under the minimum can pass through the tolerance, while one equal to the
// maximum does not. A NaN is refused by the upper comparison.
bool IsRotationAngle(float angle) {
    // The lower end is tolerant, compared in double; the upper end is exact.
    return Gk_Func::lesseq(static_cast<double>(VELMVisualizationFont::VELM_VIZ_ROTATION_ANGLE_MIN),
                           static_cast<double>(angle), Gk_Def::FuzzReal) &&
           angle < VELMVisualizationFont::VELM_VIZ_ROTATION_ANGLE_MAX;
}
} // namespace

VELMVisualizationFont::~VELMVisualizationFont() = default;

VELMDefaultVisualizationFont::VELMDefaultVisualizationFont()
    : m_fontName(VELM_VIZ_DEFAULT_FONT_NAME) {}

VELMDefaultVisualizationFont::~VELMDefaultVisualizationFont() = default;

VELMResult VELMDefaultVisualizationFont::GetFontName(VELMString& name) const {
    return VELMCopyNonEmptyStringOut(m_fontName, name);
}

// The pitch is written in either case; 0 is the value that reads as not set.
VELMResult VELMDefaultVisualizationFont::GetFontPitch(VELMVisualizationFontPitch& pitch) const {
    pitch = m_pitch;
    return m_pitch != 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// This getter and the next two write the stored number before judging it, so after FAILURE the
// caller's variable holds FLT_MAX rather than its earlier value.
VELMResult VELMDefaultVisualizationFont::GetSpacingFactor(float& factor) const {
    factor = m_spacingFactor;
    return DefinedUnlessMarker(m_spacingFactor);
}

VELMResult VELMDefaultVisualizationFont::GetWidthScalingFactor(float& factor) const {
    factor = m_widthScalingFactor;
    return DefinedUnlessMarker(m_widthScalingFactor);
}

VELMResult VELMDefaultVisualizationFont::GetTextHeight(float& height) const {
    height = m_textHeight;
    return DefinedUnlessMarker(m_textHeight);
}

// Angles need no marker of their own: the range test that guards the setter is repeated here, and
// a stored value outside the range reads as not set. The value is written out even then.
VELMResult VELMDefaultVisualizationFont::GetSlantAngle(float& angle) const {
    angle = m_slantAngle;
    return IsSlantAngle(m_slantAngle) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationFont::GetRotationAngle(float& angle) const {
    angle = m_rotationAngle;
    return IsRotationAngle(m_rotationAngle) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationFont::SetFontName(const VELMString& name) {
    return VELMCopyStringIn(name, m_fontName);
}

// Takes any value; passing 0 makes the pitch undefined again.
VELMResult VELMDefaultVisualizationFont::SetFontPitch(VELMVisualizationFontPitch pitch) {
    m_pitch = pitch;
    return VELM_RESULT_SUCCESS;
}

// No range is enforced for the spacing, width scaling or text height. Passing FLT_MAX to one of
// these three setters returns that measure to the undefined state.
VELMResult VELMDefaultVisualizationFont::SetSpacingFactor(float factor) {
    m_spacingFactor = factor;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationFont::SetWidthScalingFactor(float factor) {
    m_widthScalingFactor = factor;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationFont::SetTextHeight(float height) {
    m_textHeight = height;
    return VELM_RESULT_SUCCESS;
}

// A refused angle leaves the earlier one in force. Once an angle has been accepted, this setter
// can replace it but cannot make it undefined again.
VELMResult VELMDefaultVisualizationFont::SetSlantAngle(float angle) {
    if (!IsSlantAngle(angle)) {
        return VELM_RESULT_FAILURE;
    }
    m_slantAngle = angle;
    return VELM_RESULT_SUCCESS;
}

// Follows the same rule as the slant angle, but with the half-open range of IsRotationAngle.
VELMResult VELMDefaultVisualizationFont::SetRotationAngle(float angle) {
    if (!IsRotationAngle(angle)) {
        return VELM_RESULT_FAILURE;
    }
    m_rotationAngle = angle;
    return VELM_RESULT_SUCCESS;
}
