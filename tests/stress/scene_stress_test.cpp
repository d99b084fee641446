#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "TestSupport.h"
#include "VELMDocument.h"
#include "VELMRepType.h"
#include "VELMVisualizationRep.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

// A million nodes at native speed; under the address sanitizer every allocation costs many
// times more, so the sanitized build walks a tree of a tenth the size through the same steps.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kNodes = 100000;
#else
constexpr int kNodes = 1000000;
#endif
constexpr int kFanOut = 8;

// A fan-out-8 tree of default nodes, filled level by level, each leaf holding a PMI body of its
// own; the last leaf is named "PMI". Every node and body counts its destruction. PMI bodies are
// no geometry, so each scene query has to read the whole tree before it answers.
TEST(Stress, MillionNodeTreeCopiedQueriedAndReleased) {
    int destroyed = 0;
    std::vector<Node*> nodes;
    nodes.reserve(kNodes);
    NodeHandle root(new DestructionCounter<Node>(&destroyed));
    root->SetName("Root");
    nodes.push_back(root);
    for (std::size_t parent = 0; nodes.size() < static_cast<std::size_t>(kNodes); ++parent) {
        for (int i = 0; i < kFanOut && nodes.size() < static_cast<std::size_t>(kNodes); ++i) {
            Node* child = new DestructionCounter<Node>(&destroyed);
            ASSERT_EQ(nodes[parent]->AddChild(child), VELM_RESULT_SUCCESS);
            nodes.push_back(child);
        }
    }
    int leaves = 0;
    for (Node* node : nodes) {
        int children = 0;
        node->GetChildCount(children);
        if (children == 0) {
            ASSERT_EQ(node->SetVisualizationPMIBody(
                          new DestructionCounter<VELMDefaultVisualizationPMIBody>(&destroyed)),
                      VELM_RESULT_SUCCESS);
            ++leaves;
        }
    }
    nodes.back()->SetName("PMI");
    ASSERT_GT(leaves, kNodes / 2);

    {
        // The copy shares the root's children: each is held once more, nothing below them is.
        NodeHandle copy(new Node(*root));
        int copied = 0;
        copy->GetChildCount(copied);
        ASSERT_EQ(copied, kFanOut);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::uint64_t expected = i == 0 ? 1 : (i <= kFanOut ? 2 : 1);
            ASSERT_EQ(nodes[i]->GetReferenceCount(), expected) << "node " << i;
        }

        VELMDocument document;
        VELMDefaultVisualizationExporter exporter(document);
        document.SetExportRep(VELMRepType("Visualization"), &exporter);
        ASSERT_EQ(exporter.SetSceneRoot(copy), VELM_RESULT_SUCCESS);
        EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&document));
        EXPECT_TRUE(VELMVizUtils::HasPmiVizButNoBRepViz(&document));

        // A point body on the last leaf is geometry found only at the far end of the walk.
        VELMDefaultVisualizationPointBody* points =
            new DestructionCounter<VELMDefaultVisualizationPointBody>(&destroyed);
        ASSERT_EQ(nodes.back()->SetVisualizationPointBody(points), VELM_RESULT_SUCCESS);
        EXPECT_FALSE(VELMVizUtils::HasNoBRepViz(&document));
        EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(&document));
        document.SetExportRep(VELMRepType("Visualization"), nullptr);
    }
    EXPECT_EQ(destroyed, 0) << "the copy and the exporter let go of what they shared";
    for (std::size_t i = 1; i <= kFanOut; ++i) {
        EXPECT_EQ(nodes[i]->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(root->GetReferenceCount(), 1u);

    root = NodeHandle();
    EXPECT_EQ(destroyed, kNodes + leaves + 1);
}
} // namespace
