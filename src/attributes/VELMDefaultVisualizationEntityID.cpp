// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationEntityID.h"

#include <new>

#include "foundation/VELMStringCopy.h"

namespace {
// A copy of text the caller owns, or null when memory runs out.
std::unique_ptr<VELMString> CopyText(const VELMString& text) {
    // Turns an exception from the allocation or the string copy into null, so the callers below
    // can report failure by result.
    try {
        return std::unique_ptr<VELMString>(new VELMString(text));
    } catch (...) {
        return nullptr;
    }
}
} // namespace

VELMVisualizationEntityID::~VELMVisualizationEntityID() = default;

// Gives the copy its own text, as the pointer has a single owner. A constructor has no result to
// return: if copying the text fails, the new object has the number but no text.
VELMDefaultVisualizationEntityID::VELMDefaultVisualizationEntityID(
    const VELMDefaultVisualizationEntityID& other)
    : VELMVisualizationEntityID(other), m_longID(other.m_longID),
      m_stringID(other.m_stringID ? CopyText(*other.m_stringID) : nullptr) {}

VELMDefaultVisualizationEntityID&
VELMDefaultVisualizationEntityID::operator=(const VELMDefaultVisualizationEntityID& other) {
    if (&other == this) {
        return *this;
    }
    std::unique_ptr<VELMString> text = other.m_stringID ? CopyText(*other.m_stringID) : nullptr;
    // A null copy is a failure only if the source had text; a source without text rightly clears
    // this one.
    if (other.m_stringID && !text) {
        return *this; // out of memory: keep what this object held
    }
    m_longID = other.m_longID;
    m_stringID = std::move(text);
    return *this;
}

VELMDefaultVisualizationEntityID::~VELMDefaultVisualizationEntityID() = default;

// Text equal to the unknown constant counts as no text, so storing that constant is how a text ID
// is withdrawn.
bool VELMDefaultVisualizationEntityID::IsTextKnown() const {
    return m_stringID && !m_stringID->equals(VELM_VIS_ENTITY_ID_STR_UNKNOWN);
}

VELMResult VELMDefaultVisualizationEntityID::GetLongEntityID(std::int32_t& id) const {
    id = m_longID;
    return m_longID != VELM_VIS_ENTITY_ID_NUM_UNKNOWN ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// Writes the unknown constant when no text is held. FAILURE therefore means either that the ID is
// unknown or that the copy to the caller failed.
VELMResult VELMDefaultVisualizationEntityID::GetStringEntityID(VELMString& id) const {
    if (!VELMCopyString(m_stringID ? *m_stringID : VELM_VIS_ENTITY_ID_STR_UNKNOWN, id)) {
        return VELM_RESULT_FAILURE;
    }
    return IsTextKnown() ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// An entity has a number or a text, not both. After SetStringEntityID("A7"), setting the number 5
// fails until the text is set back to the unknown constant.
VELMResult VELMDefaultVisualizationEntityID::SetLongEntityID(std::int32_t id) {
    if (IsTextKnown()) {
        return VELM_RESULT_FAILURE;
    }
    m_longID = id;
    return VELM_RESULT_SUCCESS;
}

// The mirror of the rule above: a number has to be reset to VELM_VIS_ENTITY_ID_NUM_UNKNOWN before
// a text is accepted.
VELMResult VELMDefaultVisualizationEntityID::SetStringEntityID(const VELMString& id) {
    if (m_longID != VELM_VIS_ENTITY_ID_NUM_UNKNOWN) {
        return VELM_RESULT_FAILURE;
    }
    // Copied before the old text is replaced, so running out of memory leaves the earlier ID in
    // place.
    std::unique_ptr<VELMString> text = CopyText(id);
    if (!text) {
        return VELM_RESULT_FAILURE;
    }
    m_stringID = std::move(text);
    return VELM_RESULT_SUCCESS;
}
