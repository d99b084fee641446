// SPDX-License-Identifier: Apache-2.0
// A consumer's side, in short: walk whatever exporter it is handed, through the interface
// VELMVisualizationExporter alone. Getters lend what they hand out: the consumer neither
// raises nor releases anything, and a pointer stays valid while the exporter holds the tree.
// The exporter here is a host's own class, to show that nothing ties a consumer to the
// library's default exporter.
#include <cstdio>
#include <string>

#include <VELMVisualizationRep.h>

namespace {

void Walk(const VELMVisualizationSceneGraphNode& node, int depth) {
    VELMString name;
    node.GetName(name);
    std::string bodies;
    VELMVisualizationMeshBody* mesh = nullptr;
    VELMVisualizationWireBody* wire = nullptr;
    VELMVisualizationPointBody* points = nullptr;
    VELMVisualizationPMIBody* pmi = nullptr;
    bodies += node.GetVisualizationMeshBody(mesh).IsSuccess() ? " mesh" : "";
    bodies += node.GetVisualizationWireBody(wire).IsSuccess() ? " wire" : "";
    bodies += node.GetVisualizationPointBody(points).IsSuccess() ? " point" : "";
    bodies += node.GetVisualizationPMIBody(pmi).IsSuccess() ? " pmi" : "";
    std::printf("%*s%s%s%s\n", 2 * depth, "", name.toUTF8().c_str(), bodies.empty() ? "" : ":",
                bodies.c_str());
    int count = 0;
    node.GetChildCount(count);
    for (int index = 0; index < count; ++index) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        if (node.GetChildAt(index, child).IsSuccess() && child) {
            Walk(*child, depth + 1);
        }
    }
}

// The consumer: everything it knows is the interface.
int WalkExporter(VELMVisualizationExporter& exporter) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (exporter.GetSceneRoot(root).IsFailure()) {
        std::printf("no scene\n");
        return 1;
    }
    Walk(*root, 0);
    VELMVisualizationViewArray* views = nullptr;
    int viewCount = 0;
    if (exporter.GetViews(views).IsSuccess() && views) {
        views->GetViewCount(viewCount);
    }
    std::printf("%d views\n", viewCount);
    return 0;
}

// A host's exporter that builds its tree itself: a root holding one annotation.
class HostExporter : public VELMVisualizationExporter {
public:
    explicit HostExporter(VELMDocument& document) : VELMVisualizationExporter(document) {
        using Node = VELMDefaultVisualizationSceneGraphNode;
        VELMDefaultVisualizationSceneGraphNodeHandle note(new Node);
        note->SetName(Node::VELM_VIS_NODE_NOTE);
        note->SetVisualizationPMIBody(new VELMDefaultVisualizationPMIBody);
        m_root = new Node;
        m_root->SetName(Node::VELM_VIS_NODE_ROOT);
        m_root->AddChild(note);
    }

    VELMResult GetSceneRoot(VELMVisualizationSceneGraphNode*& root) override {
        root = m_root;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetZEK3DRep(VELMIdentifier&, bool&) override { return VELM_RESULT_NOT_IMPLEMENTED; }
    VELMResult GetViews(VELMVisualizationViewArray*& views) override {
        views = nullptr;
        return VELM_RESULT_NOT_AVAILABLE;
    }
    VELMResult GetCaptures(VELMVisualizationCaptureArray*& captures) override {
        captures = nullptr;
        return VELM_RESULT_NOT_AVAILABLE;
    }
    VELMResult GetVisualizationUnit(VELMUnit& unit) override {
        unit = VELM_UNIT_MILLIMETER;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetVisualizationDataSharing(VELMVisualizationDataSharing& sharing) override {
        sharing = VELM_VIS_DATA_SHARING_UNKNOWN;
        return VELM_RESULT_NOT_IMPLEMENTED;
    }

private:
    VELMDefaultVisualizationSceneGraphNodeHandle m_root;
};

} // namespace

int main() {
    VELMDocument document;
    HostExporter exporter(document);
    return WalkExporter(exporter);
}
