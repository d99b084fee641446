// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDocument.h"
#include "VELMImportRepresentation.h"
#include "VELMRepType.h"
#include "VELMResult.h"
#include "VELMVisualizationRepExport.h"

// Base of importers of the "Visualization" representation: they hand visualization data to
// their document. It has nothing pure, but only derived classes can be created.
class VELM_VISREP_API VELMVisualizationImporter : public VELMImportRepresentation {
public:
    ~VELMVisualizationImporter() override;

    // The module's one "Visualization" rep type, the same object on every call.
    VELMRepType& GetType() const override;

    // Passes data unchanged to the document's visualization import and returns its result;
    // FAILURE without a document. The importer neither reads data nor takes a reference on it.
    virtual VELMResult ImportVisu(const VELMUseCounted* data);

protected:
    explicit VELMVisualizationImporter(VELMDocument& document);
};
