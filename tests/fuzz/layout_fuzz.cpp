// PMI bodies from any bytes: frames of wires and polylines with any formats and indices,
// degenerate and zero-length lines, NaN and infinite coordinates, and texts with separators and
// anchors; the first reading of the texts lays them out and every text reads back.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "VELMVisualizationRep.h"

namespace {
// Reads the input front to back; an exhausted input reads as zeros.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }

    // Mostly small coordinates on a half-unit grid, so that frames line up; a few special
    // values and raw floats.
    float Coordinate() {
        const std::uint8_t b = Next();
        switch (b) {
        case 0xF0:
            return std::nanf("");
        case 0xF1:
            return HUGE_VALF;
        case 0xF2:
            return -HUGE_VALF;
        case 0xF3:
            return FLT_MAX;
        case 0xF4:
            return -FLT_MAX;
        case 0xF5:
            return FLT_MIN / 4.0f; // subnormal
        case 0xF6: {
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i) {
                bits |= static_cast<std::uint32_t>(Next()) << (8 * i);
            }
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        default:
            return static_cast<float>(static_cast<std::int8_t>(b)) * 0.5f;
        }
    }

    // Mostly offsets of points (multiples of 3), sometimes anything.
    int Index() {
        const std::uint8_t b = Next();
        if (b == 0xFE) {
            return INT_MAX;
        }
        if (b == 0xFF) {
            return INT_MIN;
        }
        if (b & 0x80) {
            return static_cast<std::int8_t>(b);
        }
        return (b % 16) * 3;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

VELMVisualizationWire* NewWire(Bytes& in) {
    if (in.Next() % 4 == 0) {
        return new VELMDefaultVisualizationWire; // no geometry
    }
    auto* polyline = new VELMDefaultVisualizationPolyline;
    const int pointCount = in.Next() % 8;
    std::vector<float> floats(static_cast<std::size_t>(pointCount) * 3);
    for (float& value : floats) {
        value = in.Coordinate();
    }
    auto* points = new VELMDefaultVisualizationPointsArray;
    points->SetPoints(floats.data(), pointCount);
    polyline->SetPoints(points);
    const int format = static_cast<std::int8_t>(in.Next()) % 5;
    const int indexCount = in.Next() % 9;
    std::vector<int> indices(static_cast<std::size_t>(indexCount));
    for (int& index : indices) {
        index = in.Index();
    }
    auto* definition = new VELMDefaultVisualizationLineDefinitionArray;
    definition->SetLineDefinitionData(
        static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(format),
        indices.data(), indexCount);
    polyline->SetLineDefinition(definition);
    return polyline;
}

// Letters, blanks and the separator, as UTF-16.
VELMString NewString(Bytes& in) {
    std::u16string units;
    const int length = in.Next() % 12;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t b = in.Next();
        units.push_back(b % 3 == 0 ? char16_t(0x25C6) : static_cast<char16_t>(u'A' + b % 26));
    }
    return VELMString(units);
}

VELMVisualizationText* NewText(Bytes& in) {
    auto* text = new VELMDefaultVisualizationText;
    const std::uint8_t kind = in.Next();
    if (kind % 8 == 0) {
        return text; // never filled
    }
    auto* properties = new VELMDefaultVisualizationTextProperties;
    if (kind % 8 != 1) { // 1: properties never placed
        float values[9];
        for (float& value : values) {
            value = in.Coordinate();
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
    Bytes in(data, size);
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
