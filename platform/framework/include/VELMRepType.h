// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "VELMTranslationFrameworkExport.h"

// Names a kind of representation ("Visualization", "BRep", ...). Equal names, equal kinds.
class VELM_FRAMEWORK_API VELMRepType {
public:
    explicit VELMRepType(const char* name) : m_name(name ? name : "") {}

    const char* GetName() const { return m_name.c_str(); }
    bool operator==(const VELMRepType& other) const { return m_name == other.m_name; }
    bool operator!=(const VELMRepType& other) const { return !(*this == other); }

private:
    std::string m_name;
};
