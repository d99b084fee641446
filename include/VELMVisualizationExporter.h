// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDocument.h"
#include "VELMExportRepresentation.h"
#include "VELMFrameworkTypes.h"
#include "VELMRepType.h"
#include "VELMResult.h"
#include "VELMUnit.h"
#include "VELMVisualizationCaptureArray.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationSceneGraphNode.h"
#include "VELMVisualizationViewArray.h"

// The export representation of kind "Visualization", through which a document's scene graph,
// named views and captures leave a translation. Readers fill a VELMDefaultVisualizationExporter;
// consumers read any exporter through VELMVisualizationExporter.
//
//   VELMDefaultVisualizationExporter exporter(document);
//   exporter.SetSceneRoot(new VELMDefaultVisualizationSceneGraphNode); // the exporter holds it
//   VELMVisualizationSceneGraphNode* root = nullptr;
//   exporter.GetSceneRoot(root); // lends: valid while the exporter holds the root

// The part every visualization exporter shares with the framework: its kind.
class VELM_VISREP_API VELMVisualizationBaseExporter : public VELMExportRepresentation {
public:
    ~VELMVisualizationBaseExporter() override;

    // The module's one "Visualization" rep type, the same object on every call.
    VELMRepType& GetType() const override;

    virtual VELMResult GetIsAssemblyExporter(bool& isAssemblyExporter) = 0;

protected:
    explicit VELMVisualizationBaseExporter(VELMDocument& document);
    explicit VELMVisualizationBaseExporter(VELMDocument* document);
};

// The interface of every visualization exporter. Pointer getters lend: no reference is raised
// for the caller, and the pointer stays valid while the exporter holds the object.
class VELM_VISREP_API VELMVisualizationExporter : public VELMVisualizationBaseExporter {
public:
    // Names the wrapper kind of host-application scene representations; offered to callers,
    // unused by the library.
    static constexpr const char* VELMZEK3DBagWrapType = "VELMZEK3DBagWrapType";

    // How an exporter's visualization data is shared with other representations. Stored as a
    // plain int, so a host's own modes round-trip; the library knows only "unknown".
    enum VELMVisualizationDataSharing : int {
        VELM_VIS_DATA_SHARING_UNKNOWN = 0,
    };

    ~VELMVisualizationExporter() override;

    // False: a visualization exporter never exports an assembly. Always SUCCESS.
    VELMResult GetIsAssemblyExporter(bool& isAssemblyExporter) override;

    virtual VELMResult GetSceneRoot(VELMVisualizationSceneGraphNode*& root) = 0;
    virtual VELMResult GetZEK3DRep(VELMIdentifier& identifier, bool& found) = 0;
    virtual VELMResult GetViews(VELMVisualizationViewArray*& views) = 0;
    virtual VELMResult GetCaptures(VELMVisualizationCaptureArray*& captures) = 0;
    virtual VELMResult GetVisualizationUnit(VELMUnit& unit) = 0;
    virtual VELMResult GetVisualizationDataSharing(VELMVisualizationDataSharing& sharing) = 0;

protected:
    explicit VELMVisualizationExporter(VELMDocument& document);
    explicit VELMVisualizationExporter(VELMDocument* document);
};

// Stores the scene root, the views and the captures a reader gives it; it has no options and
// nothing to do in pre- and post-processing. Each member is shared: the setter raises the new
// object before it releases the one held before, so setting the object already held keeps it,
// count unchanged. Destruction releases the captures, the views, then the scene root.
class VELM_VISREP_API VELMDefaultVisualizationExporter : public VELMVisualizationExporter {
public:
    explicit VELMDefaultVisualizationExporter(VELMDocument& document);
    explicit VELMDefaultVisualizationExporter(VELMDocument* document);
    ~VELMDefaultVisualizationExporter() override;

    // Null first, then lend the member: NOT_AVAILABLE while it has never been set.
    VELMResult GetSceneRoot(VELMVisualizationSceneGraphNode*& root) override;
    // Leaves both outputs alone: NOT_IMPLEMENTED.
    VELMResult GetZEK3DRep(VELMIdentifier& identifier, bool& found) override;
    VELMResult GetViews(VELMVisualizationViewArray*& views) override;
    VELMResult GetCaptures(VELMVisualizationCaptureArray*& captures) override;
    // The document's unit: SUCCESS when it is not 0, else FAILURE with 0 (also without a
    // document).
    VELMResult GetVisualizationUnit(VELMUnit& unit) override;
    // 0: NOT_IMPLEMENTED.
    VELMResult GetVisualizationDataSharing(VELMVisualizationDataSharing& sharing) override;

    // No options: NOT_IMPLEMENTED, with pointer outputs null.
    VELMResult InitializeOptions() override;
    VELMResult ProcessUserOptions() override;
    VELMResult SetOption(const VELMString& name, const VELMValue& value) override;
    VELMResult GetRequiredOptions(VELMOptions& options) override;
    VELMResult GetOptions(VELMOptions*& options) override;
    VELMResult GetAttributeExporter(VELMAttributeExporter*& exporter) override;
    VELMResult GetOption(VELMString name, VELMOption*& option) override;
    VELMResult GetUserOption(const VELMString& name, VELMOption*& option) override;
    // Null.
    VELMConverter* GetTranslationContext() const override;
    VELMDocumentFactory* GetDocumentFactory() const override;

    // Share the given object in place of the one held before. INVALID_ARGUMENT, and the held
    // object kept, for null.
    virtual VELMResult SetSceneRoot(VELMDefaultVisualizationSceneGraphNode* root);
    virtual VELMResult SetViews(VELMDefaultVisualizationViewArray* views);
    virtual VELMResult SetCaptures(VELMDefaultVisualizationCaptureArray* captures);

protected:
    // Nothing to do: SUCCESS.
    VELMResult DoPreProcess() override;
    VELMResult DoPostProcess() override;

private:
    VELMResult GetDefaultSceneRoot(VELMDefaultVisualizationSceneGraphNode*& root);
    VELMResult GetDefaultViews(VELMDefaultVisualizationViewArray*& views);
    VELMResult GetDefaultCaptures(VELMDefaultVisualizationCaptureArray*& captures);

    VELMDefaultVisualizationSceneGraphNodeHandle m_sceneRoot;
    VELMDefaultVisualizationViewArrayHandle m_views;
    VELMDefaultVisualizationCaptureArrayHandle m_captures;
};
