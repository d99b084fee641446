#include <new>

#include "VELMVisualizationPMIBody.h"
#include "bodies/VELMBodyRules.h"

VELMDefaultVisualizationPMIBody::~VELMDefaultVisualizationPMIBody() {
    CleanUpWires();
    CleanUpTexts();
    CleanUpEntityID();
    CleanUpLineSegments();
    delete m_linkPIDs;
    m_linkPIDs = nullptr;
}

VELMResult VELMDefaultVisualizationPMIBody::GetEntityID(VELMVisualizationEntityID*& id) {
    id = m_entityID;
    return id ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationPMIBody::GetPID(VELMString& pid) const {
    return VELMBodyCopyString(m_pid, pid);
}

VELMResult VELMDefaultVisualizationPMIBody::GetType(VELMString& type) {
    return VELMCopyString(VELM_VIS_BODY_PMI, type) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationPMIBody::GetDisplayName(VELMString& name) const {
    return VELMBodyCopyString(m_displayName, name);
}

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

VELMResult VELMDefaultVisualizationPMIBody::GetTextCount(int& count) const {
    if (!m_textsResolved) {
        ResolveText();
    }
    count = m_texts.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPMIBody::GetText(int index, VELMVisualizationText*& text) const {
    text = nullptr;
    // Tested before the layout, which keeps every index it finds valid.
    if (index < 0 || index >= m_texts.Count()) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    if (!m_textsResolved) {
        ResolveText();
    }
    return VELMBodyGetMember(m_texts, index, text);
}

VELMResult VELMDefaultVisualizationPMIBody::GetLinkPIDs(
    const VELMDynamicArray<VELMPersistentID>*& links) const {
    links = m_linkPIDs;
    return links ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationPMIBody::SetDisplayName(const VELMString& name) {
    return VELMBodyStoreString(name, m_displayName);
}

VELMResult VELMDefaultVisualizationPMIBody::SetEntityID(VELMVisualizationEntityID* id) {
    if (!id) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_entityID = VELMVisualizationEntityIDHandle(id);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPMIBody::AddWire(VELMVisualizationWire* wire) {
    return VELMBodyAddMember(m_wires, wire);
}

VELMResult VELMDefaultVisualizationPMIBody::AddText(VELMVisualizationText* text) {
    return VELMBodyAddMember(m_texts, text);
}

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
    return VELMBodyStoreString(pid, m_pid);
}

VELMResult VELMDefaultVisualizationPMIBody::SetGeometryType(VizGeometryType_t) {
    return VELM_RESULT_FAILURE;
}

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
    m_lineSegments.Clear();
}
