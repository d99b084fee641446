// SPDX-License-Identifier: Apache-2.0
// The frame-text layout of the PMI body: a text whose string joins the contents of several
// frame cells with the separator is split, and each further substring is placed in its cell,
// at the anchor's offset from the border at which that cell begins.
#include <cfloat>
#include <cstdint>
#include <new>

#include "VELMVisualizationPMIBody.h"
#include "bodies/VELMLineSegmentSort.h"
#include "bodies/VELMNarrowFloat.h"

namespace {
// The black diamond that joins the cell contents of a frame text.
constexpr int kSeparatorCode = 9670;

VELMPoint3D Widened(const float* point) {
    return VELMPoint3D(point[0], point[1], point[2]);
}

VELMVector WidenedVector(const float* vector) {
    return VELMVector(vector[0], vector[1], vector[2]);
}

// One wire's frame data as its getters lend it.
struct WireLines {
    const float* coordinates = nullptr;
    int pointCount = 0;
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format =
        VELMVisualizationLineDefinitionArray::VIZ_LINE_FORMAT_UNDEFINED;
    const int* indices = nullptr;
    int indexCount = 0;
};
constexpr int kWireBatch = 16;

// Asks the processor to start loading the line at address; only a hint, harmless anywhere.
void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// A new default text holding string, placed by properties, and held by no one yet: the list
// that takes it raises it, so no handle needs raising and lowering it on the way. Null when
// memory runs out, the text made for it deleted again.
VELMDefaultVisualizationText* NewFilledText(const VELMString& string,
                                            VELMVisualizationTextProperties* properties) {
    auto* text = new (std::nothrow) VELMDefaultVisualizationText;
    if (text && text->SetText(string, properties, nullptr, nullptr).IsFailure()) {
        VELMRelease(text); // never raised: deleted, and null
    }
    return text;
}

// True when the point at offset k lies wholly inside floatCount coordinates.
bool IsPointInside(int k, std::int64_t floatCount) {
    return k >= 0 && static_cast<std::int64_t>(k) + 2 < floatCount;
}
} // namespace

void VELMDefaultVisualizationPMIBody::ResolveText() const {
    // Raised first, so that a text whose reading reaches this body again cannot start a second
    // layout; nothing lowers it.
    m_textsResolved = true;
    const int textCount = m_texts.Count(); // texts appended below are not visited
    for (int i = 0; i < textCount; ++i) {
        VELMVisualizationText* text = m_texts.Get(i);
        if (!text) {
            continue;
        }
        // All or nothing: should a text for one of the substrings fail, those appended for this
        // text go again, so that a text is either laid out whole or left with its whole string,
        // never split with a cell lost.
        const int appendedFrom = m_texts.Count();
        auto dropAppended = [&] {
            while (m_texts.Count() > appendedFrom) {
                m_texts.RemoveLast();
            }
        };
        // Strings and tokens are copied; should memory run out, this text stays as it is.
        try {
            VELMString string;
            VELMVisualizationTextProperties* properties = nullptr;
            VELMVisualizationColor* color = nullptr;
            if (text->GetText(string, properties, color).IsFailure() || !properties) {
                continue;
            }
            VELMStringTokenizer tokenizer(string, static_cast<wchar_t>(GetSeparatorChar()));
            if (tokenizer.GetTokenCount() < 2) {
                continue;
            }
            float anchorPoint[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
            float direction[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
            float normal[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
            properties->GetTextProperties(anchorPoint, direction, normal); // used as delivered
            FindOrthogonalLineSegments(anchorPoint, direction, normal);
            if (m_lineSegments.Count() != tokenizer.GetTokenCount() + 1) {
                continue;
            }
            VELMString first;
            tokenizer.GetToken(0, first);
            // Room for the further texts is made before any is built, so appending them cannot
            // fail; the text itself is replaced last, once they all stand.
            const int further = tokenizer.GetTokenCount() - 1;
            if (appendedFrom > 0x7fffffff - further ||
                m_texts.Reserve(appendedFrom + further).IsFailure()) {
                continue;
            }
            if (AppendResolvedSubStrings(tokenizer, anchorPoint, direction, normal).IsFailure() ||
                ReplaceStringWithSubString(text, properties, i, first).IsFailure()) {
                dropAppended();
            }
        } catch (...) {
            dropAppended();
        }
    }
    // The frame lines serve the layout only, and it never runs again: their storage goes now
    // (swapped out, since clearing keeps it) rather than staying with every annotation.
    VELMDynamicArray<VELMVisualizationLineSegment> released;
    released.Swap(m_lineSegments);
}

std::uint16_t VELMDefaultVisualizationPMIBody::GetSeparatorChar() const {
    wchar_t units[2] = {0, 0};
    VELMString(kSeparatorCode).convertToWideCharacter(units, 2);
    return static_cast<std::uint16_t>(units[0]);
}

void VELMDefaultVisualizationPMIBody::FindOrthogonalLineSegments(float* const anchorPoint,
                                                                 float* const direction,
                                                                 float* const normal) const {
    m_lineSegments.Clear();
    // Most frames draw one line a wire: room for that at once instead of growing by doubling
    // (should it fail, adding tries again).
    m_lineSegments.Reserve(m_wires.Count());
    // The wires are asked for their data a batch at a time, wire by wire in order as ever, and
    // their lines are read only once the whole batch has answered: a frame's wires, points and
    // indices lie all over memory, and so the loads of a batch overlap instead of each wire
    // waiting for its own.
    for (int first = 0; first < m_wires.Count(); first += kWireBatch) {
        const int end = first + kWireBatch < m_wires.Count() ? first + kWireBatch : m_wires.Count();
        for (int w = first; w < end; ++w) {
            Prefetch(m_wires.Get(w));
        }
        WireLines batch[kWireBatch];
        int answered = 0;
        for (int w = first; w < end; ++w) {
            VELMVisualizationWire* wire = m_wires.Get(w);
            if (!wire) {
                continue;
            }
            WireLines& lines = batch[answered];
            lines.format = VELMVisualizationLineDefinitionArray::VIZ_LINE_FORMAT_UNDEFINED;
            GetPoints(wire, lines.coordinates, lines.pointCount);
            GetLineIndices(wire, lines.format, lines.indices, lines.indexCount);
            if (!lines.coordinates || !lines.indices || lines.indexCount <= 0 ||
                lines.format == VELMVisualizationLineDefinitionArray::VIZ_LINE_FORMAT_UNDEFINED) {
                continue;
            }
            Prefetch(lines.coordinates);
            Prefetch(lines.indices);
            ++answered;
        }
        for (int k = 0; k < answered; ++k) {
            const WireLines& lines = batch[k];
            // A line with an end outside the coordinates is left out; the others still count.
            const std::int64_t floatCount = static_cast<std::int64_t>(lines.pointCount) * 3;
            auto addLine = [&](int a, int b) {
                if (IsPointInside(a, floatCount) && IsPointInside(b, floatCount)) {
                    FindOrthogonalLineSegment(direction, normal, lines.coordinates, a, b);
                }
            };
            // every format is one chain through the listed points; 2 and 3 close it
            for (int j = 0; j + 1 < lines.indexCount; ++j) {
                addLine(lines.indices[j], lines.indices[j + 1]);
            }
            if (lines.format == 2 || lines.format == 3) {
                addLine(lines.indices[lines.indexCount - 1], lines.indices[0]);
            }
        }
    }
    VELMSortLineSegments(m_lineSegments, 0, -1);
    RemoveExtraneousLineSegments(anchorPoint);
}

void VELMDefaultVisualizationPMIBody::FindOrthogonalLineSegment(float* const direction,
                                                                float* const normal,
                                                                const float* coordinates, int first,
                                                                int second) const {
    if (!coordinates) {
        return;
    }
    const VELMVector textDirection = WidenedVector(direction);
    VELMVisualizationLineSegment segment(Widened(coordinates + first),
                                         Widened(coordinates + second), textDirection);
    if (segment.IsOrthogonal(textDirection) && segment.IsOrthogonal(WidenedVector(normal))) {
        m_lineSegments.Add(segment);
    }
}

void VELMDefaultVisualizationPMIBody::RemoveExtraneousLineSegments(float* const anchorPoint) const {
    const VELMPoint3D anchor = Widened(anchorPoint);
    const int closest = FindClosestSegment(anchor);
    if (closest < 0) {
        return;
    }
    // The closest line is the first border of the anchor's row; lines sorted before it never
    // count, lines after it only when they have the row's height and span the anchor. The
    // borders are moved to the front in order, in place: a kept line is never written over
    // before it is read, and nothing needs allocating.
    const float width = m_lineSegments[closest].GetLineLength();
    m_lineSegments[0] = m_lineSegments[closest];
    int kept = 1;
    for (int i = closest + 1; i < m_lineSegments.Count(); ++i) {
        if (m_lineSegments[i].IsCellEdge(anchor, width)) {
            m_lineSegments[kept++] = m_lineSegments[i];
        }
    }
    while (m_lineSegments.Count() > kept) {
        m_lineSegments.RemoveLast();
    }
}

int VELMDefaultVisualizationPMIBody::FindClosestSegment(const VELMPoint3D& point) const {
    int best = -1;
    float smallestNearer = FLT_MAX;
    float smallestFarther = FLT_MAX;
    for (int i = 0; i < m_lineSegments.Count(); ++i) {
        float nearer = 0.0f;
        float farther = 0.0f;
        m_lineSegments[i].GetEndPointDistances(point, nearer, farther);
        // Ties go to the later segment; the nearer bound moves even when the segment does not
        // win, so a later one must beat it on both counts.
        if (nearer <= smallestNearer) {
            smallestNearer = nearer;
            if (farther <= smallestFarther) {
                smallestFarther = farther;
                best = i;
            }
        }
    }
    return best;
}

VELMResult VELMDefaultVisualizationPMIBody::ReplaceStringWithSubString(
    VELMVisualizationText* text, VELMVisualizationTextProperties* properties, int index,
    const VELMString& subString) const {
    if (!text || !properties) {
        return VELM_RESULT_FAILURE;
    }
    // The properties are shared, so the new text keeps the anchor, direction, normal and font;
    // color, entity identifier and PID of the old text stay behind with it.
    VELMVisualizationText* replacement = NewFilledText(subString, properties);
    if (!replacement) {
        return VELM_RESULT_FAILURE;
    }
    // Raises the new text, then releases the old one (the index is valid: cannot fail).
    return m_texts.Replace(index, replacement);
}

VELMResult VELMDefaultVisualizationPMIBody::AppendResolvedSubStrings(
    const VELMStringTokenizer& tokenizer, float* const anchorPoint, float* const direction,
    float* const normal) const {
    const VELMPoint3D anchor = Widened(anchorPoint);
    float referenceMargin = 0.0f;
    float directionMargin = 0.0f;
    GetSubStringMargins(anchor, referenceMargin, directionMargin);
    for (int i = 1; i < tokenizer.GetTokenCount() && i < m_lineSegments.Count(); ++i) {
        VELMString subString;
        try {
            tokenizer.GetToken(i, subString);
        } catch (...) {
            return VELM_RESULT_FAILURE;
        }
        auto* properties = new (std::nothrow) VELMDefaultVisualizationTextProperties;
        if (!properties) {
            return VELM_RESULT_FAILURE;
        }
        // The cell's border i, moved by the anchor's margins from the first border.
        const VELMPoint3D placed =
            m_lineSegments[i].GetResolvedPoint(anchor, referenceMargin, directionMargin);
        float placedPoint[3] = {VELMNarrowToFloat(placed[0]), VELMNarrowToFloat(placed[1]),
                                VELMNarrowToFloat(placed[2])};
        properties->SetTextProperties(placedPoint, direction, normal);
        VELMVisualizationText* text = NewFilledText(subString, properties);
        if (!text) {
            VELMRelease(properties); // no text took it: deleted
            return VELM_RESULT_FAILURE;
        }
        if (m_texts.Add(text).IsFailure()) {
            VELMRelease(text); // and its properties with it
            return VELM_RESULT_FAILURE;
        }
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPMIBody::GetSubStringMargins(const VELMPoint3D& point,
                                                                float& referenceMargin,
                                                                float& directionMargin) const {
    const int closest = FindClosestSegment(point);
    if (closest < 0) {
        return VELM_RESULT_FAILURE;
    }
    return m_lineSegments[closest].GetMargins(point, referenceMargin, directionMargin);
}

VELMResult VELMDefaultVisualizationPMIBody::GetPoints(VELMVisualizationWire* wire,
                                                      const float*& coordinates,
                                                      int& pointCount) const {
    coordinates = nullptr;
    pointCount = 0;
    VELMVisualizationPointsArray* points = nullptr;
    if (!wire || wire->GetPoints(points).IsFailure() || !points) {
        return VELM_RESULT_FAILURE;
    }
    const float* held = nullptr;
    int count = 0;
    if (points->GetPoints(held, count).IsFailure() || !held || count <= 0) {
        return VELM_RESULT_FAILURE;
    }
    coordinates = held;
    pointCount = count;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPMIBody::GetLineIndices(
    VELMVisualizationWire* wire,
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat& format, const int*& indices,
    int& indexCount) const {
    format = VELMVisualizationLineDefinitionArray::VIZ_LINE_FORMAT_UNDEFINED;
    indices = nullptr;
    indexCount = 0;
    VELMVisualizationLineDefinitionArray* definition = nullptr;
    VELMVisualizationColor* color = nullptr;
    if (!wire || wire->GetLineDefinition(definition, color).IsFailure() || !definition) {
        return VELM_RESULT_FAILURE;
    }
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat heldFormat = format;
    const int* held = nullptr;
    int count = 0;
    if (definition->GetLineDefinitionData(heldFormat, held, count).IsFailure() || !held ||
        count <= 0) {
        return VELM_RESULT_FAILURE;
    }
    format = heldFormat;
    indices = held;
    indexCount = count;
    return VELM_RESULT_SUCCESS;
}
