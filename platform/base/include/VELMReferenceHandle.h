#pragma once

#include "VELMBaseExport.h"
#include "VELMReferenceCount.h"

// Holds one reference on a counted object, or nothing.
//
// Constructing from an object or copying a handle raises the count; assignment raises the new
// object before it releases the old one (so self-assignment is harmless); destruction releases.
// Releasing lowers the count and deletes the object when the count reaches 0.
// Comparisons compare the held pointers.
class VELM_BASE_API VELMReferenceHandle {
public:
    explicit VELMReferenceHandle(VELMReferenceCount* object = nullptr);
    VELMReferenceHandle(const VELMReferenceHandle& other);
    virtual ~VELMReferenceHandle();

    VELMReferenceHandle& operator=(const VELMReferenceHandle& other);

    virtual bool IsValid() const;

    bool operator==(const VELMReferenceHandle& other) const;
    bool operator<(const VELMReferenceHandle& other) const;

protected:
    VELMReferenceCount* GetReferencedObject() const { return m_object; }

private:
    VELMReferenceCount* m_object;
};
