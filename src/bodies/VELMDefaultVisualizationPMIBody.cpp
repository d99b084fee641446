// SPDX-License-Identifier: Apache-2.0
#include <new>

#include "VELMVisualizationPMIBody.h"
#include "bodies/VELMBodyRules.h"
#include "foundation/VELMOwnership.h"

// Holds the wires and texts of a PMI body, with its identifier, names and linked PIDs. Texts are
// laid out lazily: the first GetTextCount, or the first GetText with a valid index, runs
// ResolveText, which uses the wires as cell borders to split joined texts. That happens once, so
// wires and texts have to be added before the first text is read; later ones take no part in the
// layout. The link array is a raw pointer owned by the body, unlike the other members, and is
// created on demand or handed over by the caller.
VELMDefaultVisualizationPMIBody::~VELMDefaultVisualizationPMIBody() {
    CleanUpWires();
    CleanUpTexts();
    CleanUpEntityID();
    CleanUpLineSegments();
    // The link array has no handle to free it, so it is deleted by hand; for a body without links
    // this deletes null, which does nothing.
    delete m_linkPIDs;
    m_linkPIDs = nullptr;
}

VELMResult VELMDefaultVisualizationPMIBody::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationPMIBody::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationPMIBody::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_BODY_PMI, type);
}

VELMResult VELMDefaultVisualizationPMIBody::GetDisplayName(VELMString& name) const {
    return VELMCopyNonEmptyStringOut(m_displayName, name);
}

// The type is fixed: the three tests below answer false to match, and SetGeometryType refuses any
// value.
VELMVisualizationBody::VizGeometryType_t VELMDefaultVisualizationPMIBody::GetGeometryType() const {
    return VIZ_GEOMETRY_UNDEFINED;
}

bool VELMDefaultVisualizationPMIBody::IsPart() const {
    return false;
}

bool VELMDefaultVisualizationPMIBody::IsConstruction() const {
    return false;
}

bool VELMDefaultVisualizationPMIBody::IsNUVCG() const {
    return false;
}

VELMResult VELMDefaultVisualizationPMIBody::GetWireCount(int& count) const {
    count = m_wires.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPMIBody::GetWire(int index, VELMVisualizationWire*& wire) const {
    return VELMBodyGetMember(m_wires, index, wire);
}

// The count is that after the layout: one text joining three cells, with four border lines found
// for it, is reported as 3 texts, not 1.
VELMResult VELMDefaultVisualizationPMIBody::GetTextCount(int& count) const {
    if (!m_textsResolved) {
        ResolveText();
    }
    count = m_texts.Count();
    return VELM_RESULT_SUCCESS;
}

// The index is checked against the count before the layout on a first call, so ask GetTextCount
// first to reach the texts that the layout appends.
VELMResult VELMDefaultVisualizationPMIBody::GetText(int index, VELMVisualizationText*& text) const {
    text = nullptr;
    // Tested before the layout, which keeps every index it finds valid.
    if (index < 0 || index >= m_texts.Count()) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // The layout may replace the text at this very index by its first substring, so the lookup has
    // to follow it.
    if (!m_textsResolved) {
        ResolveText();
    }
    return VELMBodyGetMember(m_texts, index, text);
}

VELMResult VELMDefaultVisualizationPMIBody::GetLinkPIDs(
    const VELMDynamicArray<VELMPersistentID>*& links) const {
    return VELMLend(m_linkPIDs, links);
}

VELMResult VELMDefaultVisualizationPMIBody::SetDisplayName(const VELMString& name) {
    return VELMCopyStringIn(name, m_displayName);
}

VELMResult VELMDefaultVisualizationPMIBody::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationPMIBody::AddWire(VELMVisualizationWire* wire) {
    return VELMBodyAddMember(m_wires, wire);
}

VELMResult VELMDefaultVisualizationPMIBody::AddText(VELMVisualizationText* text) {
    return VELMBodyAddMember(m_texts, text);
}

// Takes ownership of an array made with new; null drops the held links. Pointers lent out by
// GetLinkPIDs or AccessLinkArray dangle once a different array is set.
VELMResult VELMDefaultVisualizationPMIBody::SetLinkPIDs(VELMDynamicArray<VELMPersistentID>* links) {
    // The held array given again stays: deleting it first would leave the body owning freed
    // memory.
    if (links != m_linkPIDs) {
        delete m_linkPIDs;
        m_linkPIDs = links;
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPMIBody::AddLinkPID(const VELMPersistentID& pid) {
    // Works on a local pointer, so the member stays null when making the first array or adding to
    // it fails.
    VELMDynamicArray<VELMPersistentID>* links = m_linkPIDs;
    if (!links) {
        links = new (std::nothrow) VELMDynamicArray<VELMPersistentID>;
        if (!links) {
            return VELM_RESULT_FAILURE;
        }
    }
    if (links->Add(pid).IsFailure()) {
        if (links != m_linkPIDs) {
            delete links; // the array made for this call goes again: no change
        }
        return VELM_RESULT_FAILURE;
    }
    m_linkPIDs = links;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPMIBody::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

VELMResult VELMDefaultVisualizationPMIBody::SetGeometryType(VizGeometryType_t) {
    return VELM_RESULT_FAILURE;
}

// Null until links are set or added; the body keeps ownership, so the caller must not delete the
// array.
VELMDynamicArray<VELMPersistentID>* VELMDefaultVisualizationPMIBody::AccessLinkArray() {
    return m_linkPIDs;
}

void VELMDefaultVisualizationPMIBody::CleanUpWires() {
    m_wires.Clear();
}

void VELMDefaultVisualizationPMIBody::CleanUpTexts() {
    m_texts.Clear();
}

void VELMDefaultVisualizationPMIBody::CleanUpEntityID() {
    m_entityID = VELMVisualizationEntityIDHandle();
}

void VELMDefaultVisualizationPMIBody::CleanUpLineSegments() {
    // Usually empty by now if a layout has run, since ResolveText swaps the lines out at its end.
    m_lineSegments.Clear();
}
