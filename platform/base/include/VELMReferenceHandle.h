// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMBaseExport.h"
#include "VELMReferenceCount.h"

// Holds one reference on a counted object, or nothing.
//
// Constructing from an object or copying a handle raises the count; assignment raises the new
// object before it releases the old one (so self-assignment is harmless); destruction releases.
// Releasing lowers the count and deletes the object when the count reaches 0.
// Comparisons compare the held pointers.
//
// Construction, copying, assignment and destruction are inline: every default class holds its
// members by handle, so building and releasing a scene of a million nodes makes and drops seven
// million handles, nearly all empty, and a call into this library for each was a good part of
// the time.
class VELM_BASE_API VELMReferenceHandle {
public:
    explicit VELMReferenceHandle(VELMReferenceCount* object = nullptr) : m_object(object) {
        if (m_object) {
            m_object->RaiseReference();
        }
    }
    VELMReferenceHandle(const VELMReferenceHandle& other) : VELMReferenceHandle(other.m_object) {}
    virtual ~VELMReferenceHandle() {
        if (m_object) {
            VELMRelease(m_object);
        }
    }

    VELMReferenceHandle& operator=(const VELMReferenceHandle& other) {
        // Raise first: other may hold the same object, or an object that only ours keeps alive.
        VELMReferenceCount* incoming = other.m_object;
        if (incoming) {
            incoming->RaiseReference();
        }
        VELMReferenceCount* outgoing = m_object;
        m_object = incoming;
        // Releasing last: destroying the old object may reach this handle again.
        if (outgoing) {
            VELMRelease(outgoing);
        }
        return *this;
    }

    virtual bool IsValid() const;

    bool operator==(const VELMReferenceHandle& other) const;
    bool operator<(const VELMReferenceHandle& other) const;

protected:
    VELMReferenceCount* GetReferencedObject() const { return m_object; }

private:
    VELMReferenceCount* m_object;
};
