// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationText.h"

#include <new>

#include "foundation/VELMOwnership.h"

namespace {
// Deletes, through the release function, an object made here that nothing took a reference on.
template <class T> void ReleaseIfUnheld(T*& made) {
    if (made && made->GetReferenceCount() == 0) {
        VELMRelease(made);
    }
}
} // namespace

VELMVisualizationText::~VELMVisualizationText() = default;

VELMDefaultVisualizationText::~VELMDefaultVisualizationText() {
    CleanUpColor();
    CleanUpEntityID();
    CleanUpTextString();
    CleanUpTextProperties();
}

VELMResult VELMDefaultVisualizationText::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationText::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationText::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_DATA_TEXT, type);
}

VELMResult VELMDefaultVisualizationText::GetText(VELMString& text,
                                                 VELMVisualizationTextProperties*& properties,
                                                 VELMVisualizationColor*& color) const {
    text = VELMString();
    properties = nullptr;
    color = nullptr;
    // The text properties are what a filled text always holds; the string may be empty.
    if (!m_textProperties) {
        return VELM_RESULT_FAILURE;
    }
    if (!VELMCopyString(m_text, text)) {
        return VELM_RESULT_FAILURE;
    }
    properties = m_textProperties;
    color = m_color;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationText::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationText::SetText(const VELMString& text,
                                                 VELMVisualizationTextProperties* properties,
                                                 VELMVisualizationColor* color,
                                                 VELMVisualizationEntityID* id) {
    if (!properties) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    if (!CheckAddData()) {
        return VELM_RESULT_FAILURE;
    }
    // Everything that can fail comes before the first change. The stand-ins made here are held
    // by no one until the setters take them, so no handle raises and lowers them on the way; one
    // that its setter did not take (an override may refuse it) is deleted at the end.
    VELMVisualizationColor* madeColor =
        color ? nullptr : new (std::nothrow) VELMDefaultVisualizationColor;
    VELMVisualizationEntityID* madeID =
        id ? nullptr : new (std::nothrow) VELMDefaultVisualizationEntityID;
    const bool ready = (color || madeColor) && (id || madeID) && VELMCopyString(text, m_text);
    if (ready) {
        m_textProperties.Reset(properties);
        SetTextColor(color ? color : madeColor);
        SetEntityID(id ? id : madeID);
    }
    ReleaseIfUnheld(madeColor);
    ReleaseIfUnheld(madeID);
    return ready ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationText::SetTextColor(VELMVisualizationColor* color) {
    if (!color) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_color = VELMVisualizationColorHandle(color);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationText::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

bool VELMDefaultVisualizationText::CheckAddData() {
    return CheckAddTextString() && CheckAddTextProperties() && CheckAddColor() &&
           CheckAddEntityID();
}

bool VELMDefaultVisualizationText::CheckAddColor() {
    return !m_color.IsValid();
}

bool VELMDefaultVisualizationText::CheckAddEntityID() {
    return !m_entityID.IsValid();
}

bool VELMDefaultVisualizationText::CheckAddTextProperties() {
    return !m_textProperties;
}

bool VELMDefaultVisualizationText::CheckAddTextString() {
    return m_text.length() == 0;
}

void VELMDefaultVisualizationText::CleanUpColor() {
    m_color = VELMVisualizationColorHandle();
}

void VELMDefaultVisualizationText::CleanUpEntityID() {
    m_entityID = VELMVisualizationEntityIDHandle();
}

void VELMDefaultVisualizationText::CleanUpTextProperties() {
    m_textProperties.Reset();
}

void VELMDefaultVisualizationText::CleanUpTextString() {
    m_text = VELMString();
}
