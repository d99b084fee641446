// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "VELMBaseExport.h"

// Intrusive reference count at the start of every library object.
//
// The count starts where the constructor says (the product always passes 0). RaiseReference
// adds one, LowerReference takes one away and never destroys: whoever lowers the count to 0
// deletes the object through its virtual destructor. Copying an object never copies its count:
// a copy starts at 0 and assignment leaves the target's count alone.
class VELM_BASE_API VELMReferenceCount {
public:
    explicit VELMReferenceCount(std::uint64_t initialCount = 0) : m_count(initialCount) {}
    VELMReferenceCount(const VELMReferenceCount&) : m_count(0) {}
    VELMReferenceCount& operator=(const VELMReferenceCount&) { return *this; }
    virtual ~VELMReferenceCount();

    virtual void RaiseReference();
    // Lowering a count that is already 0 leaves it at 0.
    virtual void LowerReference();
    // The default name of every counted object; the product's classes keep it.
    virtual const char* GetName() const;

    std::uint64_t GetReferenceCount() const { return m_count; }

private:
    std::uint64_t m_count;
};

// The release idiom, spelled here once for this library and every library built on it: nulls
// the pointer, then lowers the count and, at 0, deletes the object through its virtual
// destructor. The pointer is nulled first because that destruction may reach its holder
// again. Null is left alone. Handles and the product's counted members release through it; a
// host releases with it a reference it holds as a plain pointer (one handed over to it).
VELM_BASE_API void VELMRelease(VELMReferenceCount*& object);

// The same for a pointer to a class derived from VELMReferenceCount.
template <class T> void VELMRelease(T*& object) {
    VELMReferenceCount* counted = object;
    object = nullptr;
    VELMRelease(counted);
}
