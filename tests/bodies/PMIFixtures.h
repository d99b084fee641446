// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "VELMVisualizationRep.h"
#include "primitives/PrimitiveFixtures.h"

// Builders of annotation frames and texts, and a reader of what a PMI body lists after its
// layout.

using Float3 = std::array<float, 3>;

// A polyline through the given floats, joined by format and indices.
inline VELMDefaultVisualizationPolyline* NewPolyline(std::initializer_list<float> floats,
                                                     int format, std::vector<int> indices) {
    auto* polyline = new VELMDefaultVisualizationPolyline;
    polyline->SetPoints(NewPoints(floats));
    auto* definition = new VELMDefaultVisualizationLineDefinitionArray;
    definition->SetLineDefinitionData(
        static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(format),
        indices.data(), static_cast<int>(indices.size()));
    polyline->SetLineDefinition(definition);
    return polyline;
}

// One straight line from a to b, format 1, indices 0 and 3.
inline VELMDefaultVisualizationPolyline* NewLine(Float3 a, Float3 b) {
    return NewPolyline({a[0], a[1], a[2], b[0], b[1], b[2]}, 1, {0, 3});
}

inline VELMDefaultVisualizationTextProperties* NewPlacement(Float3 anchor, Float3 direction,
                                                            Float3 normal) {
    auto* properties = new VELMDefaultVisualizationTextProperties;
    properties->SetTextProperties(anchor.data(), direction.data(), normal.data());
    return properties;
}

inline VELMDefaultVisualizationText* NewText(const char* utf8,
                                             VELMVisualizationTextProperties* properties) {
    auto* text = new VELMDefaultVisualizationText;
    text->SetText(utf8, properties, nullptr, nullptr);
    return text;
}

// The frame of four cross lines x = 0, 10, 20, 30 from y = 0 to y = 5 in the plane z = 0, with
// its top and bottom edges; line at x = 20 as given.
inline void AddFourLineFrame(VELMDefaultVisualizationPMIBody& body, Float3 thirdFrom = {20, 0, 0},
                             Float3 thirdTo = {20, 5, 0}) {
    body.AddWire(NewLine({0, 0, 0}, {0, 5, 0}));
    body.AddWire(NewLine({10, 0, 0}, {10, 5, 0}));
    body.AddWire(NewLine(thirdFrom, thirdTo));
    body.AddWire(NewLine({30, 0, 0}, {30, 5, 0}));
    body.AddWire(NewLine({0, 5, 0}, {30, 5, 0}));
    body.AddWire(NewLine({0, 0, 0}, {30, 0, 0}));
}

// What a listed text reads back as.
struct LaidOutText {
    std::string text;
    Float3 anchor{};
    Float3 direction{};
    Float3 normal{};
    bool hasFont = false;
    VELMVisualizationTextProperties* properties = nullptr;
};

inline std::vector<LaidOutText> ReadTexts(const VELMDefaultVisualizationPMIBody& body) {
    std::vector<LaidOutText> texts;
    int count = 0;
    body.GetTextCount(count);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationText* text = nullptr;
        body.GetText(i, text);
        LaidOutText read;
        VELMString string;
        VELMVisualizationColor* color = nullptr;
        if (text && text->GetText(string, read.properties, color).IsSuccess()) {
            read.text = string.toUTF8();
            read.properties->GetTextProperties(read.anchor.data(), read.direction.data(),
                                               read.normal.data());
            VELMVisualizationFontHandle font;
            read.hasFont = read.properties->GetFont(font).IsSuccess();
        }
        texts.push_back(read);
    }
    return texts;
}

inline std::vector<std::string> Strings(const std::vector<LaidOutText>& texts) {
    std::vector<std::string> strings;
    for (const LaidOutText& text : texts) {
        strings.push_back(text.text);
    }
    return strings;
}
