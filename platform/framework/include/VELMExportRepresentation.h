// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMRepresentation.h"

// A representation that others read from. PreProcess() is how the framework, or anyone who
// needs the representation's data built, asks for it; subclasses do the work in DoPreProcess().
class VELM_FRAMEWORK_API VELMExportRepresentation : public VELMRepresentation {
public:
    ~VELMExportRepresentation() override;

    bool IsExporter() const override;
    virtual VELMResult GetRequiredOptions(VELMOptions& options);
    virtual VELMResult GetAttributeExporter(VELMAttributeExporter*& exporter);
    virtual VELMResult GetPID(const VELMIdentifier& identifier, VELMString& pid);

    VELMResult PreProcess() { return DoPreProcess(); }
    VELMResult PostProcess() { return DoPostProcess(); }

protected:
    explicit VELMExportRepresentation(VELMDocument* document);
    explicit VELMExportRepresentation(VELMDocument& document);

    // Both succeed with nothing to do.
    virtual VELMResult DoPreProcess();
    virtual VELMResult DoPostProcess();
};
