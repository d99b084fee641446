// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationAttributes.h"

#include "foundation/VELMOwnership.h"

// Holds a set of appearance attributes, namely color, hidden flag, line type and font, each as a
// handle that may be empty. Copying, converting and assigning all run through OverrideWith, which
// reads the source through its interface getters, so any implementation can serve as the source.
// The handles themselves are passed on; no new attribute objects are made from their contents.
VELMVisualizationAttributes::~VELMVisualizationAttributes() = default;

// The qualified call names this class's own version, as a constructor cannot reach an override in
// a derived class. A copy can differ from its source: a hidden flag set to false is not taken
// over, so the copy has none.
VELMDefaultVisualizationAttributes::VELMDefaultVisualizationAttributes(
    const VELMDefaultVisualizationAttributes& other)
    : VELMVisualizationAttributes() {
    VELMDefaultVisualizationAttributes::OverrideWith(other);
}

VELMDefaultVisualizationAttributes::VELMDefaultVisualizationAttributes(
    const VELMVisualizationAttributes& other) {
    VELMDefaultVisualizationAttributes::OverrideWith(other);
}

VELMDefaultVisualizationAttributes::~VELMDefaultVisualizationAttributes() = default;

VELMDefaultVisualizationAttributes&
VELMDefaultVisualizationAttributes::operator=(const VELMVisualizationAttributes& other) {
    // Emptying first would release the very members about to be read back from the source.
    if (&other == this) {
        return *this;
    }
    // OverrideWith replaces only what the source defines, so without this reset an old font would
    // survive assignment from a set that has no font.
    m_color = VELMVisualizationColorHandle();
    m_hidden = VELMVisualizationHiddenHandle();
    m_lineType = VELMVisualizationLineTypeHandle();
    m_font = VELMVisualizationFontHandle();
    OverrideWith(other);
    return *this;
}

VELMDefaultVisualizationAttributes&
VELMDefaultVisualizationAttributes::operator=(const VELMDefaultVisualizationAttributes& other) {
    // The cast selects the overload above; without it this operator would call itself without end.
    // Defining it also keeps the compiler from generating a memberwise copy, which would carry
    // over a false hidden flag.
    return *this = static_cast<const VELMVisualizationAttributes&>(other);
}

VELMResult VELMDefaultVisualizationAttributes::GetColor(VELMVisualizationColorHandle& color) const {
    return VELMShareWithCaller(m_color, color);
}

VELMResult
VELMDefaultVisualizationAttributes::GetHidden(VELMVisualizationHiddenHandle& hidden) const {
    return VELMShareWithCaller(m_hidden, hidden);
}

VELMResult
VELMDefaultVisualizationAttributes::GetLineType(VELMVisualizationLineTypeHandle& lineType) const {
    return VELMShareWithCaller(m_lineType, lineType);
}

VELMResult VELMDefaultVisualizationAttributes::GetFont(VELMVisualizationFontHandle& font) const {
    return VELMShareWithCaller(m_font, font);
}

VELMResult VELMDefaultVisualizationAttributes::SetColor(VELMVisualizationColorHandle color) {
    return VELMShare(m_color, color);
}

VELMResult VELMDefaultVisualizationAttributes::SetHidden(VELMVisualizationHiddenHandle hidden) {
    return VELMShare(m_hidden, hidden);
}

VELMResult
VELMDefaultVisualizationAttributes::SetLineType(VELMVisualizationLineTypeHandle lineType) {
    return VELMShare(m_lineType, lineType);
}

VELMResult VELMDefaultVisualizationAttributes::SetFont(VELMVisualizationFontHandle font) {
    return VELMShare(m_font, font);
}

// Lays the other set over this one, attribute by attribute. If this set holds a red color and a
// font, and the other defines only a blue color, the outcome is blue with the font kept.
VELMResult
VELMDefaultVisualizationAttributes::OverrideWith(const VELMVisualizationAttributes& other) {
    VELMVisualizationColorHandle color;
    if (other.GetColor(color).IsSuccess()) {
        SetColor(color);
    }
    // A hidden flag that is false or was never set does not hide what this set holds.
    VELMVisualizationHiddenHandle hidden;
    // The handle is checked before it is dereferenced, since the flag has to be read from the
    // attribute object itself.
    if (other.GetHidden(hidden).IsSuccess() && hidden.IsValid()) {
        bool flag = false;
        if (hidden->GetHidden(flag).IsSuccess() && flag) {
            SetHidden(hidden);
        }
    }
    VELMVisualizationLineTypeHandle lineType;
    if (other.GetLineType(lineType).IsSuccess()) {
        SetLineType(lineType);
    }
    VELMVisualizationFontHandle font;
    if (other.GetFont(font).IsSuccess()) {
        SetFont(font);
    }
    return VELM_RESULT_SUCCESS;
}
