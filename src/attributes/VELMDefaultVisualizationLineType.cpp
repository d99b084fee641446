// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationLineType.h"

namespace {
// The one style that carries a pattern.
constexpr int kUserPatternStyle = 16;
// Twips per point, applied in single precision both ways.
constexpr float kTwipsPerPoint = 20.0f;
// 2^32: the first float that no longer fits the 32-bit twips output.
constexpr float kTwipsLimit = 4294967296.0f;
} // namespace

VELMVisualizationLineType::~VELMVisualizationLineType() = default;
VELMDefaultVisualizationLineType::~VELMDefaultVisualizationLineType() = default;

VELMResult VELMDefaultVisualizationLineType::GetLineWeightInPoints(float& weight) {
    weight = m_weight;
    return m_weight > 0.0f ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationLineType::GetLineWeightInTwips(std::uint32_t& weight) {
    const float twips = m_weight * kTwipsPerPoint;
    // Converting a float outside the output's range is undefined, so the ends are clamped: a NaN
    // or a value below 1 reads as 0, anything from 2^32 on (infinity too) as the largest value.
    if (!(twips >= 1.0f)) {
        weight = 0;
    } else if (twips >= kTwipsLimit) {
        weight = 0xFFFFFFFFu;
    } else {
        weight = static_cast<std::uint32_t>(twips);
    }
    return weight != 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationLineType::GetLineStyle(VELMVisualizationLineStyle& style) {
    style = m_style;
    return m_style != 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationLineType::GetLinePattern(std::uint16_t& first,
                                                            std::uint16_t& second) {
    if (m_style != kUserPatternStyle) {
        return VELM_RESULT_FAILURE;
    }
    first = m_patternFirst;
    second = m_patternSecond;
    return (m_patternFirst != 0 && m_patternSecond != 0) ? VELM_RESULT_SUCCESS
                                                         : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationLineType::SetLineWeightInPoints(float weight) {
    if (weight < 0.0f) {
        return VELM_RESULT_FAILURE;
    }
    m_weight = weight;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationLineType::SetLineWeightInTwips(std::uint32_t weight) {
    m_weight = static_cast<float>(weight) / kTwipsPerPoint;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationLineType::SetLineStyle(VELMVisualizationLineStyle style) {
    m_style = style;
    m_patternFirst = 0;
    m_patternSecond = 0;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationLineType::SetLinePattern(std::uint16_t first,
                                                            std::uint16_t second) {
    if (first == 0 || second == 0) {
        return VELM_RESULT_FAILURE;
    }
    m_patternFirst = first;
    m_patternSecond = second;
    m_style = VELMVisualizationLineStyle(kUserPatternStyle);
    return VELM_RESULT_SUCCESS;
}
