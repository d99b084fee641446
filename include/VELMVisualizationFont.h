// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cfloat>

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// How characters are drawn. Each member reads as undefined until set: the empty name, pitch 0,
// and FLT_MAX (3.4028235e38) for the spacing factor, width scaling factor and text height. The
// slant and rotation angles, in degrees, start at 0, which is a valid angle of either.
// Plain values: setters copy them in, getters copy them out; the object itself is shared by
// handle like every other.
class VELM_VISREP_API VELMVisualizationFont : public VELMReferenceCount {
public:
    // 0 means no pitch is set; other values are passed through without interpretation.
    enum VELMVisualizationFontPitch : int {};

    // The empty name.
    static const VELMString VELM_VIZ_DEFAULT_FONT_NAME;
    // A slant angle lies strictly between the two limits.
    static constexpr float VELM_VIZ_SLANT_ANGLE_MIN = -90.0f;
    static constexpr float VELM_VIZ_SLANT_ANGLE_MAX = 90.0f;
    static constexpr float VELM_VIZ_SLANT_ANGLE_NONE = 0.0f;
    // A rotation angle lies from the minimum (less Gk_Def::FuzzReal) to below the maximum.
    static constexpr float VELM_VIZ_ROTATION_ANGLE_MIN = 0.0f;
    static constexpr float VELM_VIZ_ROTATION_ANGLE_MAX = 360.0f;

    ~VELMVisualizationFont() override;

    // Each getter writes the stored value whatever it holds and reports whether it is defined.

    // SUCCESS only when the name is not empty; FAILURE, and no output, when it cannot be copied.
    virtual VELMResult GetFontName(VELMString& name) const = 0;
    // SUCCESS only when the pitch is not 0.
    virtual VELMResult GetFontPitch(VELMVisualizationFontPitch& pitch) const = 0;
    // SUCCESS unless the value is FLT_MAX; NaN and infinities are defined.
    virtual VELMResult GetSpacingFactor(float& factor) const = 0;
    virtual VELMResult GetWidthScalingFactor(float& factor) const = 0;
    virtual VELMResult GetTextHeight(float& height) const = 0;
    // SUCCESS only when -90 < angle < 90.
    virtual VELMResult GetSlantAngle(float& angle) const = 0;
    // SUCCESS only when Gk_Func::lesseq(0, angle, Gk_Def::FuzzReal) in double and angle < 360.
    virtual VELMResult GetRotationAngle(float& angle) const = 0;

protected:
    VELMVisualizationFont() : VELMReferenceCount(0) {}
    VELMVisualizationFont(const VELMVisualizationFont&) = default;
    VELMVisualizationFont& operator=(const VELMVisualizationFont&) = default;
};

// The font readers set field by field; never copied, shared through handles.
class VELM_VISREP_API VELMDefaultVisualizationFont : public VELMVisualizationFont {
public:
    VELMDefaultVisualizationFont();
    VELMDefaultVisualizationFont(const VELMDefaultVisualizationFont&) = delete;
    VELMDefaultVisualizationFont& operator=(const VELMDefaultVisualizationFont&) = delete;
    ~VELMDefaultVisualizationFont() override;

    VELMResult GetFontName(VELMString& name) const override;
    VELMResult GetFontPitch(VELMVisualizationFontPitch& pitch) const override;
    VELMResult GetSpacingFactor(float& factor) const override;
    VELMResult GetWidthScalingFactor(float& factor) const override;
    VELMResult GetTextHeight(float& height) const override;
    VELMResult GetSlantAngle(float& angle) const override;
    VELMResult GetRotationAngle(float& angle) const override;

    // These five store the value unchecked; storing the undefined value (the empty name, pitch
    // 0, FLT_MAX) makes the member undefined again. SetFontName fails, keeping the old name,
    // only when the text cannot be copied.
    virtual VELMResult SetFontName(const VELMString& name);
    virtual VELMResult SetFontPitch(VELMVisualizationFontPitch pitch);
    virtual VELMResult SetSpacingFactor(float factor);
    virtual VELMResult SetWidthScalingFactor(float factor);
    virtual VELMResult SetTextHeight(float height);
    // Store an angle that the matching getter accepts; otherwise FAILURE and no change.
    virtual VELMResult SetSlantAngle(float angle);
    virtual VELMResult SetRotationAngle(float angle);

private:
    VELMString m_fontName;
    VELMVisualizationFontPitch m_pitch = VELMVisualizationFontPitch(0);
    float m_spacingFactor = FLT_MAX;
    float m_widthScalingFactor = FLT_MAX;
    float m_textHeight = FLT_MAX;
    float m_slantAngle = VELM_VIZ_SLANT_ANGLE_NONE;
    float m_rotationAngle = VELM_VIZ_ROTATION_ANGLE_MIN;
};

using VELMVisualizationFontHandle = VELMHandle<VELMVisualizationFont>;
using VELMDefaultVisualizationFontHandle = VELMHandle<VELMDefaultVisualizationFont>;
