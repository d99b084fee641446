// SPDX-License-Identifier: Apache-2.0
#include "readers/StepKindFilter.h"

namespace velmscene {
namespace step {

KindFilter::KindFilter(std::initializer_list<Handle(Standard_Type)> kinds) : m_kinds(kinds) {}

bool KindFilter::Passes(const Handle(Standard_Transient) & entity) {
    if (entity.IsNull()) {
        return false;
    }
    const Standard_Type* type = entity->DynamicType().get();
    // m_last starts null and a live entity has a type, so the first call goes on to the map.
    if (type == m_last) {
        return m_lastPasses;
    }
    auto known = m_known.find(type);
    if (known == m_known.end()) {
        // With no kinds given this stays false, so the filter then rejects each entity it is asked
        // about.
        bool passes = false;
        for (const Handle(Standard_Type) & kind : m_kinds) {
            passes = passes || entity->IsKind(kind);
        }
        known = m_known.emplace(type, passes).first;
    }
    m_last = type;
    m_lastPasses = known->second;
    return m_lastPasses;
}

} // namespace step
} // namespace velmscene
