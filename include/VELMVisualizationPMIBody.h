// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "VELMDynamicArray.h"
#include "VELMPersistentID.h"
#include "VELMPoint3D.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMStringTokenizer.h"
#include "VELMVisualizationBody.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationLineDefinitionArray.h"
#include "VELMVisualizationLineSegment.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationText.h"
#include "VELMVisualizationTextProperties.h"
#include "VELMVisualizationWire.h"

// One annotation in displayable form: the wires of its leader lines, frame and marks, the texts
// written in it and the persistent identifiers of the entities it refers to. Its texts are laid
// out into the cells of its frame the first time they are read.
class VELM_VISREP_API VELMVisualizationPMIBody : public VELMVisualizationBody {
public:
    VELMVisualizationPMIBody() = default;
    ~VELMVisualizationPMIBody() override;

    virtual VELMResult GetWireCount(int& count) const = 0;
    // Lends the wire at index (no reference taken).
    virtual VELMResult GetWire(int index, VELMVisualizationWire*& wire) const = 0;
    // The first call lays the texts out.
    virtual VELMResult GetTextCount(int& count) const = 0;
    // Lends the text at index (no reference taken); the first call with a valid index lays the
    // texts out.
    virtual VELMResult GetText(int index, VELMVisualizationText*& text) const = 0;
    // Lends the link array: the caller may read it and must not delete it.
    virtual VELMResult GetLinkPIDs(const VELMDynamicArray<VELMPersistentID>*& links) const = 0;

private:
    // The link array for modification, or null; this body answers null.
    virtual VELMDynamicArray<VELMPersistentID>* AccessLinkArray();
};

// Wires and texts are reference counted: the body holds one reference for every time it accepted
// one and releases them all, wires first, when it is destroyed. The link array is owned
// outright. A PMI body has no geometry type: it answers 0 and refuses to store one.
//
// The first GetTextCount, or GetText with a valid index, lays the texts out once: a text whose
// string joins several cell contents with the separator U+25C6 is replaced at its index by a
// text holding the first of them, and a text for every further one, placed in its own cell of
// the frame drawn by the wires, is appended after all the texts held before. Texts added
// afterwards are never laid out. A caller that still holds a replaced text keeps an object the
// body no longer lists.
class VELM_VISREP_API VELMDefaultVisualizationPMIBody : public VELMVisualizationPMIBody {
public:
    VELMDefaultVisualizationPMIBody() = default;
    // Releases the wires, then the texts, then the entity identifier; deletes the link array.
    ~VELMDefaultVisualizationPMIBody() override;

    // Lends the entity identifier; FAILURE, with null, when there is none.
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    // Copies the PID; FAILURE when it is empty (the empty string is still written).
    VELMResult GetPID(VELMString& pid) const override;
    // Writes VELM_VIS_BODY_PMI; FAILURE, with type as it was, when memory runs out.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetDisplayName(VELMString& name) const override;
    // Always 0, and the three tests always false.
    VizGeometryType_t GetGeometryType() const override;
    bool IsPart() const override;
    bool IsConstruction() const override;
    bool IsNUVCG() const override;
    VELMResult GetWireCount(int& count) const override;
    // Lends the wire at index. INVALID_ARGUMENT, with null, outside 0..count-1.
    VELMResult GetWire(int index, VELMVisualizationWire*& wire) const override;
    // Lays the texts out on the first call; always SUCCESS. That first call (or GetText's)
    // writes the body although it is const: it must not race another call on the same body
    // from a second thread.
    VELMResult GetTextCount(int& count) const override;
    // Lends the text at index. INVALID_ARGUMENT, with null, outside 0..count-1, tested against
    // the texts held before any layout; the first call with a valid index lays the texts out.
    VELMResult GetText(int index, VELMVisualizationText*& text) const override;
    // Lends the link array; FAILURE, with null, when there is none.
    VELMResult GetLinkPIDs(const VELMDynamicArray<VELMPersistentID>*& links) const override;

    // Copies name, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetDisplayName(const VELMString& name);
    // Shares id (raised before the previous one is released, so the held one may be given
    // again). INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Appends wire and raises it; the same wire may be added twice and is then held twice.
    // INVALID_ARGUMENT for null; FAILURE, and no change, when memory runs out.
    virtual VELMResult AddWire(VELMVisualizationWire* wire);
    // Appends text and raises it, as AddWire. A text added after the layout stays as it is.
    virtual VELMResult AddText(VELMVisualizationText* text);
    // Adopts links, a heap array that the body deletes with its identifiers; null is allowed.
    // The array held so far is deleted, unless links is that very array, which is kept as it
    // is. Always SUCCESS.
    virtual VELMResult SetLinkPIDs(VELMDynamicArray<VELMPersistentID>* links);
    // Appends a copy of pid (duplicates allowed), creating the link array when there is none.
    // FAILURE, and no change, when memory runs out.
    virtual VELMResult AddLinkPID(const VELMPersistentID& pid);
    // Copies pid, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetPID(const VELMString& pid);
    // Stores nothing: always FAILURE.
    virtual VELMResult SetGeometryType(VizGeometryType_t type);

private:
    VELMDynamicArray<VELMPersistentID>* AccessLinkArray() override;

    void CleanUpWires();
    void CleanUpTexts();
    void CleanUpEntityID();
    void CleanUpLineSegments();

    // The text layout. It runs from the const readers of the texts and changes only the
    // mutable members below: the texts, the line segments and the flag.
    void ResolveText() const;
    std::uint16_t GetSeparatorChar() const;
    void FindOrthogonalLineSegments(float* const anchorPoint, float* const direction,
                                    float* const normal) const;
    void FindOrthogonalLineSegment(float* const direction, float* const normal,
                                   const float* coordinates, int first, int second) const;
    void RemoveExtraneousLineSegments(float* const anchorPoint) const;
    int FindClosestSegment(const VELMPoint3D& point) const;
    // FAILURE when nothing was replaced (no text, no properties, or memory ran out).
    VELMResult ReplaceStringWithSubString(VELMVisualizationText* text,
                                          VELMVisualizationTextProperties* properties, int index,
                                          const VELMString& subString) const;
    // Appends to the texts a text for every substring after the first, placed in its cell;
    // FAILURE when memory ran out for any of them (those appended before stay).
    VELMResult AppendResolvedSubStrings(const VELMStringTokenizer& tokenizer,
                                        float* const anchorPoint, float* const direction,
                                        float* const normal) const;
    VELMResult GetSubStringMargins(const VELMPoint3D& point, float& referenceMargin,
                                   float& directionMargin) const;
    VELMResult GetPoints(VELMVisualizationWire* wire, const float*& coordinates,
                         int& pointCount) const;
    VELMResult
    GetLineIndices(VELMVisualizationWire* wire,
                   VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat& format,
                   const int*& indices, int& indexCount) const;

    velm_detail::CountedList<VELMVisualizationWire> m_wires;
    mutable velm_detail::CountedList<VELMVisualizationText> m_texts;
    // Owned outright: deleted, identifiers and all, with the body or when replaced.
    VELMDynamicArray<VELMPersistentID>* m_linkPIDs = nullptr;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
    VELMString m_displayName;
    mutable bool m_textsResolved = false;
    // The frame lines of the text being laid out; scratch of the layout, seen by nothing else.
    mutable VELMDynamicArray<VELMVisualizationLineSegment> m_lineSegments;
};

using VELMVisualizationPMIBodyHandle = VELMHandle<VELMVisualizationPMIBody>;
using VELMDefaultVisualizationPMIBodyHandle = VELMHandle<VELMDefaultVisualizationPMIBody>;
