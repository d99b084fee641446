// SPDX-License-Identifier: Apache-2.0
#include "VELMReferenceHandle.h"

#include <functional>

// Compares handles by the address they hold, not by the object's contents.
bool VELMReferenceHandle::IsValid() const {
    return m_object != nullptr;
}

bool VELMReferenceHandle::operator==(const VELMReferenceHandle& other) const {
    return m_object == other.m_object;
}

bool VELMReferenceHandle::operator<(const VELMReferenceHandle& other) const {
    // std::less gives a total order even for unrelated objects, which plain < does not promise.
    return std::less<const VELMReferenceCount*>()(m_object, other.m_object);
}
