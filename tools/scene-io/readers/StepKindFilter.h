// SPDX-License-Identifier: Apache-2.0
#pragma once

// Whether an entity is of one of a few kinds (each a type or one derived from it), decided
// once for each dynamic type met. A scan of the whole entity model asks it first, so that the
// many entities of other types cost a lookup each instead of one failed downcast per kind the
// scan tries.

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include <Standard_Transient.hxx>
#include <Standard_Type.hxx>

namespace velmscene {
namespace step {

class KindFilter {
public:
    KindFilter(std::initializer_list<Handle(Standard_Type)> kinds);

    // False for a null entity.
    bool Passes(const Handle(Standard_Transient) & entity);

private:
    std::vector<Handle(Standard_Type)> m_kinds;
    std::unordered_map<const Standard_Type*, bool> m_known;
    // Entities of one type stand together in a file: the last answer is kept at hand.
    const Standard_Type* m_last = nullptr;
    bool m_lastPasses = false;
};

} // namespace step
} // namespace velmscene
