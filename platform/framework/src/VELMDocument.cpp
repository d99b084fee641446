// SPDX-License-Identifier: Apache-2.0
#include "VELMDocument.h"

// Answers for a document's unit and for its export representations, which are kept in a list
// searched by type name. SetExportRep keeps one entry per name, so the lookup in GetExportRep can
// stop at its first match.
VELMDocument::VELMDocument() = default;
VELMDocument::~VELMDocument() = default;

VELMResult VELMDocument::GetExportRep(VELMRepType& type,
                                      VELMExportRepresentation*& representation) {
    // Nulled before the search, so a caller that ignores FAILURE does not go on with an old
    // pointer.
    representation = nullptr;
    for (const Registration& registration : m_exportReps) {
        if (registration.type == type.GetName()) {
            representation = registration.representation;
            return VELM_RESULT_SUCCESS;
        }
    }
    return VELM_RESULT_FAILURE;
}

VELMResult VELMDocument::GetUnit(VELMUnit& unit) {
    unit = m_unit;
    return m_unit != VELM_UNIT_NONE ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDocument::ImportVisualization(const VELMUseCounted*) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}

// A null representation removes the entry for the type, or does nothing when there is none.
void VELMDocument::SetExportRep(const VELMRepType& type, VELMExportRepresentation* representation) {
    for (auto it = m_exportReps.begin(); it != m_exportReps.end(); ++it) {
        if (it->type == type.GetName()) {
            if (representation) {
                it->representation = representation;
            } else {
                // Erasing invalidates the iterator, so the loop must end here through the return
                // below.
                m_exportReps.erase(it);
            }
            return;
        }
    }
    if (representation) {
        m_exportReps.push_back({type.GetName(), representation});
    }
}
