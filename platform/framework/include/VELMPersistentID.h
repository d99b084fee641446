// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMString.h"
#include "VELMTranslationFrameworkExport.h"

// Persistent identifier of a model entity: a copyable text value.
class VELM_FRAMEWORK_API VELMPersistentID {
public:
    VELMPersistentID() = default;
    explicit VELMPersistentID(const VELMString& text) : m_text(text) {}

    const VELMString& GetText() const { return m_text; }
    // Compares UTF-16 units exactly, so case and differently composed characters matter.
    bool operator==(const VELMPersistentID& other) const { return m_text.equals(other.m_text); }
    bool operator!=(const VELMPersistentID& other) const { return !(*this == other); }

private:
    VELMString m_text;
};
