// SPDX-License-Identifier: Apache-2.0
// PMI bodies from any bytes: frames of wires and polylines with any formats and indices,
// degenerate and zero-length lines, NaN and infinite coordinates, and texts with separators and
// anchors; the first reading of the texts lays them out and every text reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "VELMVisualizationRep.h"

namespace {
using velm_fuzz::FuzzInput;

VELMVisualizationWire* NewWire(FuzzInput& in) {
    if (in.Next() % 4 == 0) {
        return new VELMDefaultVisualizationWire; // no geometry
    }
    auto* polyline = new VELMDefaultVisualizationPolyline;
    const int pointCount = in.Next() % 8;
    std::vector<float> floats(static_cast<std::size_t>(pointCount) * 3);
    for (float& value : floats) {
        value = in.AnyCoordinate();
    }
    auto* points = new VELMDefaultVisualizationPointsArray;
    points->SetPoints(floats.data(), pointCount);
    polyline->SetPoints(points);
    const int format = static_cast<std::int8_t>(in.Next()) % 5;
    const int indexCount = in.Next() % 9;
    std::vector<int> indices(static_cast<std::size_t>(indexCount));
    for (int& index : indices) {
        index = in.Index(16);
    }
    auto* definition = new VELMDefaultVisualizationLineDefinitionArray;
    definition->SetLineDefinitionData(
        static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(format),
        indices.data(), indexCount);
    polyline->SetLineDefinition(definition);
    return polyline;
}

// Letters, blanks and the separator, as UTF-16.
VELMString NewString(FuzzInput& in) {
    std::u16string units;
    const int length = in.Next() % 12;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = in.Next();
        units.push_back(b % 3 == 0 ? char16_t(0x25C6) : static_cast<char16_t>(u'A' + b % 26));
    }
    return VELMString(units);
}

VELMVisualizationText* NewText(FuzzInput& in) {
    auto* text = new VELMDefaultVisualizationText;
    const std::uint8_t kind = in.Next();
    if (kind % 8 == 0) {
        return text; // never filled
    }
    auto* properties = new VELMDefaultVisualizationTextProperties;
    if (kind % 8 != 1) { // 1: properties never placed
        float values[9];
        for (float& value : values) {
            value = in.AnyCoordinate();
        }
        properties->SetTextProperties(values, values + 3, values + 6);
    }
    text->SetText(NewString(in), properties, nullptr, nullptr);
    return text;
}

int TokenCount(VELMVisualizationText* text) {
    VELMString string;
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    text->GetText(string, properties, color);
    return VELMStringTokenizer(string, static_cast<wchar_t>(0x25C6)).GetTokenCount();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    const int wireCount = in.Next() % 10;
    for (int i = 0; i < wireCount; ++i) {
        VELM_FUZZ_CHECK(body->AddWire(NewWire(in)).IsSuccess());
    }
    const int textCount = 1 + in.Next() % 4;
    std::vector<int> tokens;
    for (int i = 0; i < textCount; ++i) {
        VELMVisualizationText* text = NewText(in);
        tokens.push_back(TokenCount(text));
        VELM_FUZZ_CHECK(body->AddText(text).IsSuccess());
    }

    // An index outside the texts is refused before any layout.
    VELMVisualizationText* text = nullptr;
    VELM_FUZZ_CHECK(body->GetText(textCount, text) == VELM_RESULT_INVALID_ARGUMENT);
    VELM_FUZZ_CHECK(text == nullptr);

    int count = 0;
    VELM_FUZZ_CHECK(body->GetTextCount(count).IsSuccess());
    // A laid-out text gives one text per substring, so at most every substring was added.
    int most = 0;
    for (int n : tokens) {
        most += n;
    }
    VELM_FUZZ_CHECK(count >= textCount && count <= most);
    for (int i = 0; i < count; ++i) {
        VELM_FUZZ_CHECK(body->GetText(i, text).IsSuccess() && text);
        if (i < textCount) {
            const int now = TokenCount(text);
            VELM_FUZZ_CHECK(now == tokens[static_cast<std::size_t>(i)] || now == 1);
        }
    }
    VELM_FUZZ_CHECK(body->GetText(count, text) == VELM_RESULT_INVALID_ARGUMENT);
    int again = 0;
    body->GetTextCount(again);
    VELM_FUZZ_CHECK(again == count);

    // A text added now is never split.
    VELMVisualizationText* late = NewText(in);
    const int lateTokens = TokenCount(late);
    body->AddText(late);
    body->GetTextCount(again);
    VELM_FUZZ_CHECK(again == count + 1);
    VELM_FUZZ_CHECK(body->GetText(count, text).IsSuccess() && text == late);
    VELM_FUZZ_CHECK(TokenCount(text) == lateTokens);
    return 0;
}
