// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationData.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTextProperties.h"

// One string of annotation text, placed and drawn by its text properties, with a color, an
// entity identifier and a PID. A text is filled once: SetText succeeds only while it holds
// nothing, and nothing refills it afterwards.
class VELM_VISREP_API VELMVisualizationText : public VELMVisualizationData {
public:
    VELMVisualizationText() = default;
    ~VELMVisualizationText() override;

    // Copies the string and lends the text properties and the color (no references taken).
    // Before the text is filled: FAILURE, with the empty string and two nulls.
    virtual VELMResult GetText(VELMString& text, VELMVisualizationTextProperties*& properties,
                               VELMVisualizationColor*& color) const = 0;
};

// Holds its color and entity identifier by handle and its text properties by one raised
// reference, so properties shared by several texts live until the last of them is destroyed.
class VELM_VISREP_API VELMDefaultVisualizationText : public VELMVisualizationText {
public:
    VELMDefaultVisualizationText() = default;
    VELMDefaultVisualizationText(const VELMDefaultVisualizationText&) = delete;
    VELMDefaultVisualizationText& operator=(const VELMDefaultVisualizationText&) = delete;
    // Releases the color, the entity identifier and the text properties.
    ~VELMDefaultVisualizationText() override;

    // Lends the entity identifier (no reference taken); FAILURE, with null, when none is held.
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    // Copies the PID; FAILURE when it is empty.
    VELMResult GetPID(VELMString& pid) const override;
    // Writes VELM_VIS_DATA_TEXT.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetText(VELMString& text, VELMVisualizationTextProperties*& properties,
                       VELMVisualizationColor*& color) const override;

    // Shares id (raised before the previous one is released, so the held one may be given
    // again). INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Fills an empty text: copies text (the empty string included), shares properties, and
    // shares color and id or, where they are null, creates an undefined color and an unknown
    // identifier; color and id go through SetTextColor and SetEntityID. INVALID_ARGUMENT for
    // null properties; FAILURE when the text already holds a string, text properties, a color
    // or an entity identifier, or when memory runs out. Refused calls change nothing.
    virtual VELMResult SetText(const VELMString& text, VELMVisualizationTextProperties* properties,
                               VELMVisualizationColor* color, VELMVisualizationEntityID* id);
    // Shares color (raised before the previous one is released). INVALID_ARGUMENT, and no
    // change, for null.
    virtual VELMResult SetTextColor(VELMVisualizationColor* color);
    // Copies pid, the empty one included.
    virtual VELMResult SetPID(const VELMString& pid);

private:
    bool CheckAddData();
    bool CheckAddColor();
    bool CheckAddEntityID();
    bool CheckAddTextProperties();
    bool CheckAddTextString();
    void CleanUpColor();
    void CleanUpEntityID();
    void CleanUpTextProperties();
    void CleanUpTextString();

    VELMVisualizationColorHandle m_color;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_text;
    velm_detail::CountedPtr<VELMVisualizationTextProperties> m_textProperties;
    VELMString m_pid;
};

using VELMVisualizationTextHandle = VELMHandle<VELMVisualizationText>;
using VELMDefaultVisualizationTextHandle = VELMHandle<VELMDefaultVisualizationText>;
