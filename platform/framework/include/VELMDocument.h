// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "VELMFrameworkTypes.h"
#include "VELMRepType.h"
#include "VELMResult.h"
#include "VELMTranslationFrameworkExport.h"
#include "VELMUnit.h"

class VELMExportRepresentation;

// A document of the translation: its unit and its export representations by kind. The plain
// document answers from what its setters stored; hosts and tests derive from it to answer
// otherwise.
class VELM_FRAMEWORK_API VELMDocument {
public:
    VELMDocument();
    virtual ~VELMDocument();
    VELMDocument(const VELMDocument&) = delete;
    VELMDocument& operator=(const VELMDocument&) = delete;

    // The representation registered for type's name: SUCCESS and the pointer, else FAILURE and
    // null. The document does not own the representations.
    virtual VELMResult GetExportRep(VELMRepType& type, VELMExportRepresentation*& representation);
    // The unit set with SetUnit, 0 until then: SUCCESS when it is not 0, else FAILURE.
    virtual VELMResult GetUnit(VELMUnit& unit);
    // Receives visualization data from an importer; the plain document takes none and reports
    // NOT_IMPLEMENTED.
    virtual VELMResult ImportVisualization(const VELMUseCounted* data);

    void SetUnit(VELMUnit unit) { m_unit = unit; }
    // Registers (or, with null, removes) the representation for type; not owned.
    void SetExportRep(const VELMRepType& type, VELMExportRepresentation* representation);

private:
    struct Registration {
        std::string type;
        VELMExportRepresentation* representation;
    };
    VELMUnit m_unit = VELM_UNIT_NONE;
    std::vector<Registration> m_exportReps;
};
