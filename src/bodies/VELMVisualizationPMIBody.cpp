/*
 * Gives callers a null link array, which they must check before use.
 */
#include "VELMVisualizationPMIBody.h"

VELMVisualizationPMIBody::~VELMVisualizationPMIBody() = default;

VELMDynamicArray<VELMPersistentID>* VELMVisualizationPMIBody::AccessLinkArray() {
    return nullptr;
}
