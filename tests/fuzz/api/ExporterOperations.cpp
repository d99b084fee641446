// SPDX-License-Identifier: Apache-2.0
// Exporters on the document, the merged exporter over two sources, the scene queries, the
// importer and the module's marker.
#include "HostClasses.h"
#include "Operations.h"
#include "Readers.h"
#include "VELMVisualizationRepModule.h"

namespace api_fuzz {

VELMVisualizationExporter* ExporterOf(World& w, FuzzInput& in) {
    switch (in.Small(4)) {
    case 0:
        return w.exporters[0];
    case 1:
        return w.exporters[1];
    case 2:
        return w.merged;
    default:
        return nullptr;
    }
}

// The document does not own what it registers: whatever leaves the run leaves it first.
void Unregister(World& w, VELMExportRepresentation* exporter) {
    VELMRepType type("Visualization");
    VELMExportRepresentation* registered = nullptr;
    w.document.GetExportRep(type, registered);
    if (exporter && registered == exporter) {
        w.document.SetExportRep(type, nullptr);
    }
}

// The merged exporter may be pre-processed only while the sources it was made with live.
void PreProcessMerged(World& w, FuzzInput& in) {
    if (!w.mergedSourcesAlive) {
        return;
    }
    if (in.Flag()) {
        w.merged->PreProcess();
    } else {
        VELMVizUtils::PreProcess(w.merged);
    }
}

// Once the merged exporter holds a pre-processed root its sources may go: it asks them nothing
// more, and answers as it did.
void ReleaseSources(World& w, FuzzInput& in) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (!w.mergedSourcesAlive || w.merged->GetSceneRoot(root).IsFailure()) {
        return;
    }
    VELMVisualizationExporter::VELMVisualizationDataSharing before{};
    w.merged->GetVisualizationDataSharing(before);
    for (ExporterHandle& source : w.exporters) {
        if (in.Flag()) {
            Unregister(w, source);
            source = ExporterHandle();
        }
    }
    w.mergedSourcesAlive = false;
    VELMUnit unit{};
    VELM_API_CHECK(w.merged->GetVisualizationUnit(unit).IsSuccess() && unit == VELM_UNIT_METER);
    VELMVisualizationExporter::VELMVisualizationDataSharing after{};
    VELM_API_CHECK(w.merged->GetVisualizationDataSharing(after).IsSuccess() && after == before);
    VELMVisualizationSceneGraphNode* again = nullptr;
    VELM_API_CHECK(w.merged->GetSceneRoot(again).IsSuccess() && again == root);
    Walk(root);
}

// The options every exporter answers, and its post-processing.
void ExporterOptions(VELMDefaultVisualizationExporter* exporter, FuzzInput& in) {
    exporter->InitializeOptions();
    exporter->SetOption(in.String(), VELMValue());
    exporter->ProcessUserOptions();
    exporter->PostProcess();
}

void ExporterOperation(World& w, FuzzInput& in) {
    switch (in.Small(11)) {
    case 0:
        if (VELMDefaultVisualizationExporter* exporter = w.exporters[in.Small(2)]) {
            Node* root = w.nodes.Pick(in);
            VELM_API_CHECK(exporter->SetSceneRoot(root).IsSuccess() == (root != nullptr));
        }
        break;
    case 1:
        if (VELMDefaultVisualizationExporter* exporter = w.exporters[in.Small(2)]) {
            exporter->SetViews(w.viewArrays.Pick(in));
            exporter->SetCaptures(w.captureArrays.Pick(in));
        }
        break;
    case 2: {
        VELMVisualizationExporter* exporter = ExporterOf(w, in);
        w.document.SetExportRep(VELMRepType("Visualization"), exporter);
        break;
    }
    case 3: {
        const bool noBRep = VELMVizUtils::HasNoBRepViz(&w.document);
        const bool pmiOnly = VELMVizUtils::HasPmiVizButNoBRepViz(&w.document);
        VELM_API_CHECK(!pmiOnly || noBRep);
        break;
    }
    case 4: {
        VELMVisualizationExporter* exporter = ExporterOf(w, in);
        if (exporter && (exporter != w.merged || w.mergedSourcesAlive)) {
            const bool noBRep = VELMVizUtils::HasNoBRepViz(exporter);
            const bool pmiOnly = VELMVizUtils::HasPmiVizButNoBRepViz(exporter);
            VELM_API_CHECK(!pmiOnly || noBRep);
        }
        break;
    }
    case 5:
        PreProcessMerged(w, in);
        break;
    case 6: {
        // A new merged exporter in place of the old one, over the sources there are.
        Unregister(w, w.merged);
        VELMDefaultVisualizationExporter* geometry = in.Flag() ? w.exporters[0] : nullptr;
        VELMDefaultVisualizationExporter* pmi = in.Flag() ? w.exporters[1] : nullptr;
        w.merged =
            MergedExporterHandle(new VELMPMIGeneratedBRepVizExporter(&w.document, geometry, pmi));
        w.mergedSourcesAlive = true;
        break;
    }
    case 7:
        ReleaseSources(w, in);
        break;
    case 8: {
        // A new source where one was released; the merged exporter does not know it.
        ExporterHandle& source = w.exporters[in.Small(2)];
        if (!source) {
            source = ExporterHandle(new VELMDefaultVisualizationExporter(w.document));
        }
        break;
    }
    case 9:
        if (in.Flag()) {
            if (VELMDefaultVisualizationExporter* exporter = w.exporters[in.Small(2)]) {
                ExporterOptions(exporter, in);
            }
        } else {
            ExporterOptions(w.merged, in);
        }
        break;
    default:
        ReadExporter(ExporterOf(w, in));
        break;
    }
}

// The importer and the object a host derives, the document's unit, the module's marker and the
// writer switch.
void FrameworkOperation(World& w, FuzzInput& in) {
    switch (in.Small(4)) {
    case 0: {
        HostImporter importer(w.document);
        VELM_API_CHECK(importer.GetType() == VELMRepType("Visualization"));
        VELM_API_CHECK(!importer.IsExporter() && importer.GetDocument() == &w.document);
        const VELMUseCounted data;
        importer.ImportVisu(in.Flag() ? &data : nullptr);
        VELMExportRepresentation* exporter = ExporterOf(w, in);
        importer.ProcessOptions(exporter);
        importer.DeclareLinks(exporter, nullptr);
        VELMIdentifier source;
        VELMIdentifiers created;
        importer.GetEntitiesCreatedFrom(source, created);
        VELMImporterSummary* summary = nullptr;
        importer.GetSummary(summary);
        VELMOption* option = nullptr;
        importer.GetOption(VELMString("Unit"), option);
        importer.GetUserOption(VELMString("Unit"), option);
        break;
    }
    case 1: {
        w.document.SetUnit(VELMUnit(in.Small(8)));
        VELMUnit unit{};
        w.document.GetUnit(unit);
        break;
    }
    case 2: {
        VELMHandle<HostObject> object(new HostObject);
        VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
        VELM_API_CHECK(object->SetEntityID(id).IsSuccess() == (id != nullptr));
        object->SetPID(in.String());
        ReadObject(object);
        object->DropEntityID();
        VELMVisualizationEntityID* read = nullptr;
        VELM_API_CHECK(object->GetEntityID(read).IsFailure() && !read);
        break;
    }
    default:
        VELM_API_CHECK(ORVANDE_QRN5_INTERNAL_VELMVisualizationRep() == 1);
        VELMVizUtils::IsKRYD3DRepWriterON();
        break;
    }
}

} // namespace api_fuzz
