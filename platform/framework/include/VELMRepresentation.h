// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMFrameworkTypes.h"
#include "VELMReferenceCount.h"
#include "VELMRepType.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMTranslationFrameworkExport.h"

class VELMDocument;

// A representation of a document, moved by the framework. Every operation has a default body:
// pointer outputs become null, option operations report NOT_IMPLEMENTED, and the document is
// the one given at construction (not owned).
class VELM_FRAMEWORK_API VELMRepresentation : public VELMReferenceCount {
public:
    ~VELMRepresentation() override;

    // The kind of this representation; the framework's own answer names no kind ("").
    virtual VELMRepType& GetType() const;
    virtual bool IsExporter() const;
    virtual VELMDocument* GetDocument() const;
    virtual VELMConverter* GetTranslationContext() const;
    virtual VELMDocumentFactory* GetDocumentFactory() const;
    virtual VELMResult InitializeOptions();
    virtual VELMResult GetOptions(VELMOptions*& options);
    virtual VELMResult SetOption(const VELMString& name, const VELMValue& value);
    virtual VELMResult GetOption(VELMString name, VELMOption*& option);
    virtual VELMResult GetUserOption(const VELMString& name, VELMOption*& option);
    virtual VELMResult ProcessUserOptions();
    virtual bool IsThreadSafe() const;

protected:
    explicit VELMRepresentation(VELMDocument* document);
    VELMRepresentation(const VELMRepresentation&) = default;
    VELMRepresentation& operator=(const VELMRepresentation&) = default;

private:
    VELMDocument* m_document;
};
