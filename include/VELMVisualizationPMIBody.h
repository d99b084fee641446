#pragma once

#include "VELMDynamicArray.h"
#include "VELMPersistentID.h"
#include "VELMResult.h"
#include "VELMVisualizationBody.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationText.h"
#include "VELMVisualizationWire.h"

// One annotation in displayable form: the wires of its leader lines, frame and marks, the texts
// written in it and the persistent identifiers of the entities it refers to. Its texts are laid
// out into the cells of its frame the first time they are read.
class VELM_VISREP_API VELMVisualizationPMIBody : public VELMVisualizationBody {
public:
    VELMVisualizationPMIBody() = default;
    ~VELMVisualizationPMIBody() override;

    virtual VELMResult GetWireCount(int& count) const = 0;
    // Lends the wire at index (no reference taken).
    virtual VELMResult GetWire(int index, VELMVisualizationWire*& wire) const = 0;
    // The first call lays the texts out.
    virtual VELMResult GetTextCount(int& count) const = 0;
    // Lends the text at index (no reference taken); the first call with a valid index lays the
    // texts out.
    virtual VELMResult GetText(int index, VELMVisualizationText*& text) const = 0;
    // Lends the link array: the caller may read it and must not delete it.
    virtual VELMResult GetLinkPIDs(const VELMDynamicArray<VELMPersistentID>*& links) const = 0;

private:
    // The link array for modification, or null; this body answers null.
    virtual VELMDynamicArray<VELMPersistentID>* AccessLinkArray();
};

using VELMVisualizationPMIBodyHandle = VELMHandle<VELMVisualizationPMIBody>;
