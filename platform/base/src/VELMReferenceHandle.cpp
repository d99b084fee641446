#include "VELMReferenceHandle.h"

#include <functional>

VELMReferenceHandle::VELMReferenceHandle(VELMReferenceCount* object) : m_object(object) {
    if (m_object) {
        m_object->RaiseReference();
    }
}

VELMReferenceHandle::VELMReferenceHandle(const VELMReferenceHandle& other)
    : VELMReferenceHandle(other.m_object) {}

VELMReferenceHandle::~VELMReferenceHandle() {
    VELMRelease(m_object);
}

VELMReferenceHandle& VELMReferenceHandle::operator=(const VELMReferenceHandle& other) {
    // Raise first: other may hold the same object, or an object that only ours keeps alive.
    VELMReferenceCount* incoming = other.m_object;
    if (incoming) {
        incoming->RaiseReference();
    }
    VELMReferenceCount* outgoing = m_object;
    m_object = incoming;
    // Releasing last: destroying the old object may reach this handle again.
    VELMRelease(outgoing);
    return *this;
}

bool VELMReferenceHandle::IsValid() const {
    return m_object != nullptr;
}

bool VELMReferenceHandle::operator==(const VELMReferenceHandle& other) const {
    return m_object == other.m_object;
}

bool VELMReferenceHandle::operator<(const VELMReferenceHandle& other) const {
    return std::less<const VELMReferenceCount*>()(m_object, other.m_object);
}
