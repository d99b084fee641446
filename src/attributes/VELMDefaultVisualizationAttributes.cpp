#include "VELMVisualizationAttributes.h"

namespace {
template <class T> VELMResult ShareWithCaller(const VELMHandle<T>& member, VELMHandle<T>& out) {
    out = member;
    return out.IsValid() ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

template <class T> VELMResult TakeOver(VELMHandle<T>& member, const VELMHandle<T>& given) {
    if (!given.IsValid()) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    member = given; // raises the new object before releasing the old one
    return VELM_RESULT_SUCCESS;
}
} // namespace

VELMVisualizationAttributes::~VELMVisualizationAttributes() = default;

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
    m_color = VELMVisualizationColorHandle();
    m_hidden = VELMVisualizationHiddenHandle();
    m_lineType = VELMVisualizationLineTypeHandle();
    m_font = VELMVisualizationFontHandle();
    OverrideWith(other);
    return *this;
}

VELMDefaultVisualizationAttributes&
VELMDefaultVisualizationAttributes::operator=(const VELMDefaultVisualizationAttributes& other) {
    return *this = static_cast<const VELMVisualizationAttributes&>(other);
}

VELMResult VELMDefaultVisualizationAttributes::GetColor(VELMVisualizationColorHandle& color) const {
    return ShareWithCaller(m_color, color);
}

VELMResult
VELMDefaultVisualizationAttributes::GetHidden(VELMVisualizationHiddenHandle& hidden) const {
    return ShareWithCaller(m_hidden, hidden);
}

VELMResult
VELMDefaultVisualizationAttributes::GetLineType(VELMVisualizationLineTypeHandle& lineType) const {
    return ShareWithCaller(m_lineType, lineType);
}

VELMResult VELMDefaultVisualizationAttributes::GetFont(VELMVisualizationFontHandle& font) const {
    return ShareWithCaller(m_font, font);
}

VELMResult VELMDefaultVisualizationAttributes::SetColor(VELMVisualizationColorHandle color) {
    return TakeOver(m_color, color);
}

VELMResult VELMDefaultVisualizationAttributes::SetHidden(VELMVisualizationHiddenHandle hidden) {
    return TakeOver(m_hidden, hidden);
}

VELMResult
VELMDefaultVisualizationAttributes::SetLineType(VELMVisualizationLineTypeHandle lineType) {
    return TakeOver(m_lineType, lineType);
}

VELMResult VELMDefaultVisualizationAttributes::SetFont(VELMVisualizationFontHandle font) {
    return TakeOver(m_font, font);
}

VELMResult
VELMDefaultVisualizationAttributes::OverrideWith(const VELMVisualizationAttributes& other) {
    VELMVisualizationColorHandle color;
    if (other.GetColor(color).IsSuccess()) {
        SetColor(color);
    }
    // A hidden flag that is false or was never set does not hide what this set holds.
    VELMVisualizationHiddenHandle hidden;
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
