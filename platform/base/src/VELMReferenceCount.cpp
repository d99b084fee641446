// SPDX-License-Identifier: Apache-2.0
#include "VELMReferenceCount.h"

// Keeps the count inside the object and leaves deletion to VELMRelease, which lowers the count and
// then tests it for 0.
VELMReferenceCount::~VELMReferenceCount() = default;

void VELMReferenceCount::RaiseReference() {
    ++m_count;
}

void VELMReferenceCount::LowerReference() {
    // The count is unsigned, so lowering 0 would wrap to a huge value.
    if (m_count > 0) {
        --m_count;
    }
}

const char* VELMReferenceCount::GetName() const {
    return "VELMReferenceCount";
}

void VELMRelease(VELMReferenceCount*& object) {
    VELMReferenceCount* const counted = object;
    if (!counted) {
        return;
    }
    object = nullptr;
    counted->LowerReference();
    if (counted->GetReferenceCount() == 0) {
        delete counted;
    }
}
