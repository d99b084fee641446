// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMRepresentation.h"

// Sets out the import side of a translation: an object tied to one document that is handed an
// export representation and takes data from it. Callers outside the class reach the option, link
// and summary operations, while the import steps themselves are protected, so a derived class must
// call them or open them up.
class VELMExportRepresentation;

// A representation that takes data from an export representation into its document.
class VELM_FRAMEWORK_API VELMImportRepresentation : public VELMRepresentation {
public:
    ~VELMImportRepresentation() override;

    bool IsExporter() const override;
    VELMResult GetOption(VELMString name, VELMOption*& option) override;
    VELMResult GetUserOption(const VELMString& name, VELMOption*& option) override;
    virtual VELMResult DeclareLinks(VELMExportRepresentation* exporter, VELMRepLinker* linker);
    virtual VELMResult GetEntitiesCreatedFrom(VELMIdentifier& source, VELMIdentifiers& created);
    virtual VELMResult ProcessOptions(VELMExportRepresentation* exporter);
    virtual VELMResult GetSummary(VELMImporterSummary*& summary);

protected:
    // Takes a reference where the base takes a pointer, so an importer cannot be built with a null
    // document.
    explicit VELMImportRepresentation(VELMDocument& document);

    virtual VELMResult SetRequiredOptions(const VELMOptions& options);
    virtual VELMResult SetExporterOptions(VELMExportRepresentation* exporter);
    virtual VELMResult DoImport(VELMExportRepresentation* exporter);
    virtual VELMResult SetUnit(VELMExportRepresentation* exporter);
    // Succeeds with nothing to do.
    virtual VELMResult DoPostProcess();
};
