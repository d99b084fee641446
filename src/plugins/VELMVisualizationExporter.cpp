// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationExporter.h"

#include "foundation/VELMOwnership.h"
#include "foundation/VisualizationRepType.h"

// Gives the exporter hierarchy its fallback behaviour, so that a concrete exporter overrides just
// what it supports. The document passes up through the constructors to VELMExportRepresentation,
// and GetDocument later hands it back for the unit query. The default exporter keeps a scene root,
// views and captures: a pre-processing stores them through the setters, and the getters lend them
// out afterwards. Queries with nothing behind them answer NOT_IMPLEMENTED, while the two
// processing steps succeed without doing anything.
VELMVisualizationBaseExporter::VELMVisualizationBaseExporter(VELMDocument& document)
    : VELMExportRepresentation(document) {}
VELMVisualizationBaseExporter::VELMVisualizationBaseExporter(VELMDocument* document)
    : VELMExportRepresentation(document) {}
VELMVisualizationBaseExporter::~VELMVisualizationBaseExporter() = default;

VELMRepType& VELMVisualizationBaseExporter::GetType() const {
    return VisualizationRepType();
}

VELMVisualizationExporter::VELMVisualizationExporter(VELMDocument& document)
    : VELMVisualizationBaseExporter(document) {}
VELMVisualizationExporter::VELMVisualizationExporter(VELMDocument* document)
    : VELMVisualizationBaseExporter(document) {}
VELMVisualizationExporter::~VELMVisualizationExporter() = default;

// Succeeds, unlike the unimplemented queries below, so a caller may rely on the false.
VELMResult VELMVisualizationExporter::GetIsAssemblyExporter(bool& isAssemblyExporter) {
    isAssemblyExporter = false;
    return VELM_RESULT_SUCCESS;
}

VELMDefaultVisualizationExporter::VELMDefaultVisualizationExporter(VELMDocument& document)
    : VELMVisualizationExporter(document) {}
VELMDefaultVisualizationExporter::VELMDefaultVisualizationExporter(VELMDocument* document)
    : VELMVisualizationExporter(document) {}
// The handles release in reverse declaration order: captures, views, scene root.
VELMDefaultVisualizationExporter::~VELMDefaultVisualizationExporter() = default;

VELMResult VELMDefaultVisualizationExporter::GetSceneRoot(VELMVisualizationSceneGraphNode*& root) {
    // A reference to a base pointer cannot bind to a derived one, so the root is fetched into a
    // local of the default type and converted on assignment.
    VELMDefaultVisualizationSceneGraphNode* held = nullptr;
    const VELMResult result = GetDefaultSceneRoot(held);
    // Assigned whatever the result: a call that leaves held alone gives the caller null, not the
    // pointer it came in with.
    root = held;
    return result;
}

// Neither argument is written, so the caller's values mean nothing after this answer.
VELMResult VELMDefaultVisualizationExporter::GetZEK3DRep(VELMIdentifier&, bool&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}

VELMResult VELMDefaultVisualizationExporter::GetViews(VELMVisualizationViewArray*& views) {
    // Same detour through the derived pointer type as in GetSceneRoot.
    VELMDefaultVisualizationViewArray* held = nullptr;
    const VELMResult result = GetDefaultViews(held);
    views = held;
    return result;
}

VELMResult VELMDefaultVisualizationExporter::GetCaptures(VELMVisualizationCaptureArray*& captures) {
    VELMDefaultVisualizationCaptureArray* held = nullptr;
    const VELMResult result = GetDefaultCaptures(held);
    captures = held;
    return result;
}

VELMResult VELMDefaultVisualizationExporter::GetVisualizationUnit(VELMUnit& unit) {
    // Cleared first because the test below looks at the unit alone: without a document, or with
    // one that writes nothing, it stays NONE and the answer is FAILURE instead of success with the
    // caller's old value.
    unit = VELM_UNIT_NONE;
    VELMResult result = VELM_RESULT_FAILURE;
    if (VELMDocument* document = GetDocument()) {
        document->GetUnit(unit); // its own answer is not needed: a unit other than 0 is one
    }
    if (unit != VELM_UNIT_NONE) {
        result = VELM_RESULT_SUCCESS;
    }
    return result;
}

VELMResult VELMDefaultVisualizationExporter::GetVisualizationDataSharing(
    VELMVisualizationDataSharing& sharing) {
    // Written despite the failure code. When a geometry source keeps this default,
    // VELMPMIGeneratedBRepVizExporter reports UNKNOWN for the merge, whatever the PMI source
    // answers.
    sharing = VELM_VIS_DATA_SHARING_UNKNOWN;
    return VELM_RESULT_NOT_IMPLEMENTED;
}

VELMResult VELMDefaultVisualizationExporter::InitializeOptions() {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMDefaultVisualizationExporter::ProcessUserOptions() {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMDefaultVisualizationExporter::SetOption(const VELMString&, const VELMValue&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMDefaultVisualizationExporter::GetRequiredOptions(VELMOptions&) {
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMDefaultVisualizationExporter::GetOptions(VELMOptions*& options) {
    // Nulled so that a caller that ignores the result does not follow a stale pointer; the other
    // pointer outputs below do the same.
    options = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult
VELMDefaultVisualizationExporter::GetAttributeExporter(VELMAttributeExporter*& exporter) {
    exporter = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMDefaultVisualizationExporter::GetOption(VELMString, VELMOption*& option) {
    option = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
VELMResult VELMDefaultVisualizationExporter::GetUserOption(const VELMString&, VELMOption*& option) {
    option = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}
// There is no result code here, so callers have to test the pointer for null.
VELMConverter* VELMDefaultVisualizationExporter::GetTranslationContext() const {
    return nullptr;
}
VELMDocumentFactory* VELMDefaultVisualizationExporter::GetDocumentFactory() const {
    return nullptr;
}

VELMResult
VELMDefaultVisualizationExporter::SetSceneRoot(VELMDefaultVisualizationSceneGraphNode* root) {
    // The exporter needs a reference of its own: VELMPMIGeneratedBRepVizExporter passes a root
    // whose local handle lets go as soon as DoPreProcess returns.
    return VELMShare(m_sceneRoot, root);
}
VELMResult VELMDefaultVisualizationExporter::SetViews(VELMDefaultVisualizationViewArray* views) {
    return VELMShare(m_views, views);
}
VELMResult
VELMDefaultVisualizationExporter::SetCaptures(VELMDefaultVisualizationCaptureArray* captures) {
    return VELMShare(m_captures, captures);
}

// A subclass builds its scene here and stores it with the setters; until something is stored, the
// getters have nothing to lend.
VELMResult VELMDefaultVisualizationExporter::DoPreProcess() {
    return VELM_RESULT_SUCCESS;
}
// Leaves the root, views and captures in place, so they can still be read after the export.
VELMResult VELMDefaultVisualizationExporter::DoPostProcess() {
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationExporter::GetDefaultSceneRoot(
    VELMDefaultVisualizationSceneGraphNode*& root) {
    // The last argument is the answer while no root is held. Callers such as HeldRoot use the
    // pointer without releasing it, so it must not be kept beyond the exporter's own hold on the
    // root.
    return VELMLend(m_sceneRoot, root, VELM_RESULT_NOT_AVAILABLE);
}
VELMResult
VELMDefaultVisualizationExporter::GetDefaultViews(VELMDefaultVisualizationViewArray*& views) {
    return VELMLend(m_views, views, VELM_RESULT_NOT_AVAILABLE);
}
VELMResult VELMDefaultVisualizationExporter::GetDefaultCaptures(
    VELMDefaultVisualizationCaptureArray*& captures) {
    return VELMLend(m_captures, captures, VELM_RESULT_NOT_AVAILABLE);
}
