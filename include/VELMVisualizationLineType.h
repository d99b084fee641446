// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// How lines are drawn: a weight kept in points (one point is 20 twips), a style, and for the
// user-pattern style (16) two pattern values. Style 0 means no style is set; every other style
// is passed through without interpretation, as are the two pattern values.
// Plain values: setters copy them in, getters copy them out; the object itself is shared by
// handle like every other.
class VELM_VISREP_API VELMVisualizationLineType : public VELMReferenceCount {
public:
    enum VELMVisualizationLineStyle : int {};

    ~VELMVisualizationLineType() override;

    // Writes the weight in points; SUCCESS only when it is greater than 0.
    virtual VELMResult GetLineWeightInPoints(float& weight) = 0;
    // Writes the weight times 20 (single precision) truncated toward zero; SUCCESS only when
    // that is not 0. A weight beyond the range of the output writes 0xFFFFFFFF, a NaN writes 0.
    virtual VELMResult GetLineWeightInTwips(std::uint32_t& weight) = 0;
    // Writes the style; SUCCESS only when it is not 0.
    virtual VELMResult GetLineStyle(VELMVisualizationLineStyle& style) = 0;
    // For style 16 writes both pattern values, SUCCESS only when neither is 0. For any other
    // style writes nothing and fails.
    virtual VELMResult GetLinePattern(std::uint16_t& first, std::uint16_t& second) = 0;

protected:
    VELMVisualizationLineType() : VELMReferenceCount(0) {}
    VELMVisualizationLineType(const VELMVisualizationLineType&) = default;
    VELMVisualizationLineType& operator=(const VELMVisualizationLineType&) = default;
};

// A line weight (kept in points), a style and a dash pattern, each unset until given.
class VELM_VISREP_API VELMDefaultVisualizationLineType : public VELMVisualizationLineType {
public:
    VELMDefaultVisualizationLineType() = default;
    VELMDefaultVisualizationLineType(const VELMDefaultVisualizationLineType&) = delete;
    VELMDefaultVisualizationLineType& operator=(const VELMDefaultVisualizationLineType&) = delete;
    ~VELMDefaultVisualizationLineType() override;

    VELMResult GetLineWeightInPoints(float& weight) override;
    VELMResult GetLineWeightInTwips(std::uint32_t& weight) override;
    VELMResult GetLineStyle(VELMVisualizationLineStyle& style) override;
    VELMResult GetLinePattern(std::uint16_t& first, std::uint16_t& second) override;

    // FAILURE, and no change, for a weight below 0; any other value (0, NaN, infinity) is
    // stored.
    VELMResult SetLineWeightInPoints(float weight);
    // Stores twips / 20 (single precision) as the weight; always SUCCESS.
    VELMResult SetLineWeightInTwips(std::uint32_t weight);
    // Stores any style and clears the pattern; always SUCCESS.
    VELMResult SetLineStyle(VELMVisualizationLineStyle style);
    // FAILURE, and no change, when either value is 0; otherwise stores both and switches the
    // style to 16.
    VELMResult SetLinePattern(std::uint16_t first, std::uint16_t second);

private:
    float m_weight = 0.0f; // in points, the only stored form of the weight
    VELMVisualizationLineStyle m_style = VELMVisualizationLineStyle(0);
    std::uint16_t m_patternFirst = 0;
    std::uint16_t m_patternSecond = 0;
};

using VELMVisualizationLineTypeHandle = VELMHandle<VELMVisualizationLineType>;
using VELMDefaultVisualizationLineTypeHandle = VELMHandle<VELMDefaultVisualizationLineType>;
