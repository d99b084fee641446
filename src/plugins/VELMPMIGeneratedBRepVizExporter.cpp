// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationPMIGeneratedBRepVizExporter.h"

#include <new>

namespace {
using Node = VELMVisualizationSceneGraphNode;
using DefaultNode = VELMDefaultVisualizationSceneGraphNode;
using DefaultNodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;
using Sharing = VELMVisualizationExporter::VELMVisualizationDataSharing;

Node* SceneRootOf(VELMVisualizationExporter* exporter) {
    Node* root = nullptr;
    if (exporter) {
        exporter->GetSceneRoot(root); // only a root matters, not the code
    }
    return root;
}

// An absent exporter answers 0 with FAILURE.
VELMResult SharingOf(VELMVisualizationExporter* exporter, Sharing& sharing) {
    sharing = VELMVisualizationExporter::VELM_VIS_DATA_SHARING_UNKNOWN;
    return exporter ? exporter->GetVisualizationDataSharing(sharing)
                    : VELMResult(VELM_RESULT_FAILURE);
}

// The geometry source's mode when both sources answer with SUCCESS, else 0.
Sharing MergedSharing(VELMVisualizationExporter* geometry, VELMVisualizationExporter* pmi) {
    Sharing geometrySharing;
    Sharing pmiSharing;
    const VELMResult geometryAnswer = SharingOf(geometry, geometrySharing);
    const VELMResult pmiAnswer = SharingOf(pmi, pmiSharing);
    return geometryAnswer.IsSuccess() && pmiAnswer.IsSuccess()
               ? geometrySharing
               : VELMVisualizationExporter::VELM_VIS_DATA_SHARING_UNKNOWN;
}

// The root a pre-processing builds. The sources need only outlive the pre-processing, so what
// the exporter answers about them afterwards is asked then and kept with the root built from
// them.
class MergedRoot final : public DefaultNode {
public:
    Sharing sharing = VELMVisualizationExporter::VELM_VIS_DATA_SHARING_UNKNOWN;
};

// What the exporter holds as its root, read past any override of GetSceneRoot. While it holds
// none, no pre-processing has stored one and the sources must still be alive.
Node* HeldRoot(VELMPMIGeneratedBRepVizExporter& exporter) {
    Node* root = nullptr;
    exporter.VELMDefaultVisualizationExporter::GetSceneRoot(root);
    return root;
}
} // namespace

VELMPMIGeneratedBRepVizExporter::VELMPMIGeneratedBRepVizExporter(
    VELMDocument* document, VELMVisualizationExporter* geometryExporter,
    VELMVisualizationExporter* pmiExporter)
    : VELMDefaultVisualizationExporter(document), m_geometryExporter(geometryExporter),
      m_pmiExporter(pmiExporter) {}

// The base releases the captures, the views and the merged root, whose release returns the
// references it holds on the transferred branches and frees the nodes made for them.
VELMPMIGeneratedBRepVizExporter::~VELMPMIGeneratedBRepVizExporter() {
    m_geometryExporter = nullptr;
    m_pmiExporter = nullptr;
}

VELMResult VELMPMIGeneratedBRepVizExporter::DoPreProcess() {
    // Built aside and held by handle, so that a merge that runs out of memory is dropped whole
    // and the exporter keeps the root, views and captures it had.
    MergedRoot* merged = new (std::nothrow) MergedRoot;
    DefaultNodeHandle root(merged);
    if (!root.IsValid() || root->SetName(Node::VELM_VIS_NODE_ROOT).IsFailure()) {
        return VELM_RESULT_FAILURE;
    }
    merged->sharing = MergedSharing(m_geometryExporter, m_pmiExporter);

    if (Node* geometryRoot = SceneRootOf(m_geometryExporter)) {
        if (TransferSceneNode(geometryRoot, root, Node::VELM_VIS_NODE_GEOMETRY).IsFailure()) {
            return VELM_RESULT_FAILURE;
        }
    }
    VELMDefaultVisualizationCaptureArray* defaultCaptures = nullptr;
    VELMDefaultVisualizationViewArray* defaultViews = nullptr;
    if (m_pmiExporter) {
        if (Node* pmiRoot = SceneRootOf(m_pmiExporter)) {
            if (TransferSceneNode(pmiRoot, root, Node::VELM_VIS_NODE_PMI).IsFailure()) {
                return VELM_RESULT_FAILURE;
            }
        }
        // Shared as they are; an array of a host's own class is no default array and is left
        // out rather than taken for one.
        VELMVisualizationCaptureArray* captures = nullptr;
        m_pmiExporter->GetCaptures(captures);
        defaultCaptures = dynamic_cast<VELMDefaultVisualizationCaptureArray*>(captures);
        VELMVisualizationViewArray* views = nullptr;
        m_pmiExporter->GetViews(views);
        defaultViews = dynamic_cast<VELMDefaultVisualizationViewArray*>(views);
    }

    // Nothing below allocates: the merge is stored whole.
    if (defaultCaptures) {
        SetCaptures(defaultCaptures);
    }
    if (defaultViews) {
        SetViews(defaultViews);
    }
    // Stored as SetSceneRoot stores it, but not through the slot a subclass may have taken.
    VELMDefaultVisualizationExporter::SetSceneRoot(root);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMPMIGeneratedBRepVizExporter::GetVisualizationUnit(VELMUnit& unit) {
    if (m_pmiExporter && !HeldRoot(*this)) {
        VELMUnit pmiUnit = VELM_UNIT_METER;
        m_pmiExporter->GetVisualizationUnit(pmiUnit);
    }
    unit = VELM_UNIT_METER;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMPMIGeneratedBRepVizExporter::GetVisualizationDataSharing(
    VELMVisualizationDataSharing& sharing) {
    Node* root = HeldRoot(*this);
    if (!root) {
        sharing = MergedSharing(m_geometryExporter, m_pmiExporter);
    } else if (auto* merged = dynamic_cast<MergedRoot*>(root)) {
        sharing = merged->sharing;
    } else {
        // A root set from outside: a pre-processing may have run, so the sources are not known
        // to be alive and what they would answer is not known.
        sharing = VELM_VIS_DATA_SHARING_UNKNOWN;
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMPMIGeneratedBRepVizExporter::TransferSceneNode(Node* source, DefaultNode* target,
                                                              const VELMString& name) {
    if (!source || !target || name.length() == 0) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMVisualizationAttributes* sourceAttributes = nullptr;
    source->GetAttributes(sourceAttributes);
    int count = 0;
    source->GetChildCount(count);

    // A branch lost to a failed allocation fails the merge instead of leaving a scene that
    // looks whole. A child whose name cannot be read cannot be judged either: a default node
    // fails to copy its name only when memory runs out.
    for (int i = 0; i < count; ++i) {
        Node* child = nullptr;
        if (!source->GetChildAt(i, child).IsSuccess() || !child) {
            continue;
        }
        VELMString childName;
        if (child->GetName(childName).IsFailure()) {
            return VELM_RESULT_FAILURE;
        }
        if (!childName.equals(name)) {
            continue;
        }
        VELMVisualizationAttributes* childAttributes = nullptr;
        child->GetAttributes(childAttributes);
        if (!sourceAttributes || childAttributes) {
            if (target->AddChild(child).IsFailure()) {
                return VELM_RESULT_FAILURE;
            }
            continue;
        }

        // The branch inherits the source's attributes: a new node in the child's place, with
        // the child's children but none of its own members.
        DefaultNodeHandle branch(new (std::nothrow) DefaultNode);
        if (!branch.IsValid() || branch->SetName(name).IsFailure()) {
            return VELM_RESULT_FAILURE;
        }
        branch->SetAttributes(sourceAttributes);
        int grandchildren = 0;
        child->GetChildCount(grandchildren);
        for (int j = 0; j < grandchildren; ++j) {
            Node* grandchild = nullptr;
            child->GetChildAt(j, grandchild);
            if (grandchild && branch->AddChild(grandchild).IsFailure()) {
                return VELM_RESULT_FAILURE;
            }
        }
        if (target->AddChild(branch).IsFailure()) {
            return VELM_RESULT_FAILURE;
        }
    }
    return VELM_RESULT_SUCCESS;
}
