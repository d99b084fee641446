// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationPMIBody.h"

// Offers callers no link array: AccessLinkArray returns null, so test before dereferencing.
VELMVisualizationPMIBody::~VELMVisualizationPMIBody() = default;

VELMDynamicArray<VELMPersistentID>* VELMVisualizationPMIBody::AccessLinkArray() {
    return nullptr;
}
