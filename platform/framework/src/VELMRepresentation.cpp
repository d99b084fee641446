// SPDX-License-Identifier: Apache-2.0
#include "VELMDocument.h"
#include "VELMExportRepresentation.h"
#include "VELMImportRepresentation.h"

#include <cstring>

namespace {
// The kind reported by representations that do not name their own.
VELMRepType gUnnamedType("");
} // namespace

// Stores the pointer unchecked, null included, so GetDocument can return null for an object built
// this way. The document must outlive the representation, which never deletes it.
VELMRepresentation::VELMRepresentation(VELMDocument* document)
    : VELMReferenceCount(0), m_document(document) {}
VELMRepresentation::~VELMRepresentation() = default;

// Hands out one object shared by the representations that do not override this. The reference is
// not const, so a change made through it would show up in all of them.
VELMRepType& VELMRepresentation::GetType() const {
    return gUnnamedType;
}
bool VELMRepresentation::IsExporter() const {
    return false;
}
VELMDocument* VELMRepresentation::GetDocument() const {
    return m_document;
}
VELMConverter* VELMRepresentation::GetTranslationContext() const {
    return nullptr;
}
VELMDocumentFactory* VELMRepresentation::GetDocumentFactory() const {
    return nullptr;
}
VELMResult VELMRepresentation::InitializeOptions() {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// The output is nulled even though nothing is looked up, so callers can test the pointer as well
// as the result.
VELMResult VELMRepresentation::GetOptions(VELMOptions*& options) {
    options = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMRepresentation::SetOption(const VELMString&, const VELMValue&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// The name comes by value here but by const reference in GetUserOption. An override has to repeat
// that difference exactly, or it declares a new function instead of replacing this one.
VELMResult VELMRepresentation::GetOption(VELMString, VELMOption*& option) {
    option = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMRepresentation::GetUserOption(const VELMString&, VELMOption*& option) {
    option = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMRepresentation::ProcessUserOptions() {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// The cautious answer: a derived class that can be used from several threads at once has to say so
// itself.
bool VELMRepresentation::IsThreadSafe() const {
    return false;
}

// Accepts a null document, unlike the overload below, which takes the address of a reference.
VELMExportRepresentation::VELMExportRepresentation(VELMDocument* document)
    : VELMRepresentation(document) {}
VELMExportRepresentation::VELMExportRepresentation(VELMDocument& document)
    : VELMRepresentation(&document) {}
VELMExportRepresentation::~VELMExportRepresentation() = default;

bool VELMExportRepresentation::IsExporter() const {
    return true;
}
// The caller's options stay as they were, so after NOT_IMPLEMENTED their content says nothing
// about what is required.
VELMResult VELMExportRepresentation::GetRequiredOptions(VELMOptions&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMExportRepresentation::GetAttributeExporter(VELMAttributeExporter*& exporter) {
    exporter = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// Leaves the string untouched; unlike the pointer outputs, it is not reset and may still hold the
// text of an earlier call.
VELMResult VELMExportRepresentation::GetPID(const VELMIdentifier&, VELMString&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// Succeeds, as DoPostProcess does, so an exporter with nothing to prepare or finish need not
// override either.
VELMResult VELMExportRepresentation::DoPreProcess() {
    return VELM_RESULT_SUCCESS;
}
VELMResult VELMExportRepresentation::DoPostProcess() {
    return VELM_RESULT_SUCCESS;
}

VELMImportRepresentation::VELMImportRepresentation(VELMDocument& document)
    : VELMRepresentation(&document) {}
VELMImportRepresentation::~VELMImportRepresentation() = default;

bool VELMImportRepresentation::IsExporter() const {
    return false;
}
VELMResult VELMImportRepresentation::GetOption(VELMString, VELMOption*& option) {
    option = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMImportRepresentation::GetUserOption(const VELMString&, VELMOption*& option) {
    option = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMImportRepresentation::DeclareLinks(VELMExportRepresentation*, VELMRepLinker*) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// Neither argument is touched, so identifiers already in the output list remain there.
VELMResult VELMImportRepresentation::GetEntitiesCreatedFrom(VELMIdentifier&, VELMIdentifiers&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMImportRepresentation::ProcessOptions(VELMExportRepresentation*) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMImportRepresentation::GetSummary(VELMImporterSummary*& summary) {
    summary = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMImportRepresentation::SetRequiredOptions(const VELMOptions&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMImportRepresentation::SetExporterOptions(VELMExportRepresentation*) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// A derived importer has to override this to move any data. SetUnit and the option steps likewise
// report NOT_IMPLEMENTED until they are overridden, so a caller that treats this result as an
// error would stop at the first step left out.
VELMResult VELMImportRepresentation::DoImport(VELMExportRepresentation*) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMImportRepresentation::SetUnit(VELMExportRepresentation*) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// SUCCESS here does not show that anything was imported, because the default does no work.
VELMResult VELMImportRepresentation::DoPostProcess() {
    return VELM_RESULT_SUCCESS;
}
