// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationImporter.h"

#include "foundation/VisualizationRepType.h"

// Passes use-counted visualization data on to the document this representation belongs to and
// returns the document's own result. If there is no document, the import ends in
// VELM_RESULT_FAILURE.
VELMVisualizationImporter::VELMVisualizationImporter(VELMDocument& document)
    : VELMImportRepresentation(document) {}

VELMVisualizationImporter::~VELMVisualizationImporter() = default;

VELMRepType& VELMVisualizationImporter::GetType() const {
    return VisualizationRepType();
}

VELMResult VELMVisualizationImporter::ImportVisu(const VELMUseCounted* data) {
    VELMDocument* document = GetDocument();
    if (!document) {
        return VELM_RESULT_FAILURE;
    }
    return document->ImportVisualization(data);
}
