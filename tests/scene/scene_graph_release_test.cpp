// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "NodeReading.h"
#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "scene/SceneFixtures.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

// Deep enough that one destructor frame per level would overflow an 8 MB stack many times
// over; sanitizer builds, slower per node and with larger frames, need fewer levels for that.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kChainLength = 300000;
#else
constexpr int kChainLength = 1000000;
#endif

// A leaf that holds one member of every kind, each logging its release.
Node* NewFullLeaf(std::string* log, const std::string& name) {
    auto* leaf = new Logged<Node>(log, name);
    leaf->SetTransform(new Logged<VELMDefaultVisualizationTransform>(log, name + ".transform"));
    leaf->SetBoundingVolume(
        new Logged<VELMDefaultVisualizationBoundingVolume>(log, name + ".volume"));
    leaf->SetVisualizationPointBody(
        new Logged<VELMDefaultVisualizationPointBody>(log, name + ".point"));
    leaf->SetVisualizationWireBody(
        new Logged<VELMDefaultVisualizationWireBody>(log, name + ".wire"));
    leaf->SetVisualizationMeshBody(
        new Logged<VELMDefaultVisualizationMeshBody>(log, name + ".mesh"));
    leaf->SetVisualizationPMIBody(new Logged<TestPMIBody>(log, name + ".pmi"));
    leaf->SetAttributes(new Logged<VELMDefaultVisualizationAttributes>(log, name + ".attributes"));
    return leaf;
}

// Each node releases its children first to last, every child's subtree before the next child,
// then transform, bounding volume, PMI, mesh, wire and point bodies and attributes.
TEST(SceneGraphRelease, EveryNodeReleasesItsMembersInTheStatedOrder) {
    std::string log;
    {
        NodeHandle root(new Logged<Node>(&log, "root"));
        auto* inner = new Logged<Node>(&log, "inner");
        inner->AddChild(NewFullLeaf(&log, "deep"));
        inner->AddChild(new Logged<Node>(&log, "empty"));
        inner->SetTransform(new Logged<VELMDefaultVisualizationTransform>(&log, "inner.transform"));
        inner->SetAttributes(
            new Logged<VELMDefaultVisualizationAttributes>(&log, "inner.attributes"));
        root->AddChild(inner);
        root->AddChild(NewFullLeaf(&log, "leaf"));
        root->SetAttributes(
            new Logged<VELMDefaultVisualizationAttributes>(&log, "root.attributes"));
        root->SetBoundingVolume(
            new Logged<VELMDefaultVisualizationBoundingVolume>(&log, "root.volume"));
        root->SetTransform(new Logged<VELMDefaultVisualizationTransform>(&log, "root.transform"));
        EXPECT_EQ(log, "");
    }
    // a leaf logs itself, then its members in release order
    auto full = [](const std::string& name) {
        std::string text = name + " ";
        for (const char* member :
             {".transform", ".volume", ".pmi", ".mesh", ".wire", ".point", ".attributes"}) {
            text += name + member + " ";
        }
        return text;
    };
    EXPECT_EQ(log, "root inner " + full("deep") + "empty inner.transform inner.attributes " +
                       full("leaf") + "root.transform root.volume root.attributes ");
}

TEST(SceneGraphRelease, ChildHeldElsewhereSurvivesWithItsSubtree) {
    int destroyed = 0;
    NodeHandle kept(new DestructionCounter<Node>(&destroyed));
    kept->AddChild(new DestructionCounter<Node>(&destroyed));
    {
        NodeHandle root(new DestructionCounter<Node>(&destroyed));
        root->AddChild(new DestructionCounter<Node>(&destroyed));
        root->AddChild(kept);
        root->AddChild(kept);
        EXPECT_EQ(kept->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(destroyed, 2) << "the root and its only-held child";
    EXPECT_EQ(kept->GetReferenceCount(), 1u) << "both of the root's references given back";
    EXPECT_EQ(ChildCount(*kept), 1);
    kept = NodeHandle();
    EXPECT_EQ(destroyed, 4);
}

// Builds a chain of length nodes, each the only child of the one above and held by it alone,
// and returns its top.
Node* NewChain(int length, int* destroyed, Node** bottom = nullptr) {
    Node* top = new DestructionCounter<Node>(destroyed);
    Node* last = top;
    for (int i = 1; i < length; ++i) {
        Node* next = new DestructionCounter<Node>(destroyed);
        last->AddChild(next);
        last = next;
    }
    if (bottom) {
        *bottom = last;
    }
    return top;
}

TEST(SceneGraphRelease, ReleasingTheTopOfAVeryDeepChainDestroysItAll) {
    int destroyed = 0;
    Node* bottom = nullptr;
    NodeHandle top(NewChain(kChainLength, &destroyed, &bottom));
    int bodyDestroyed = 0;
    bottom->SetVisualizationMeshBody(
        new DestructionCounter<VELMDefaultVisualizationMeshBody>(&bodyDestroyed));
    top = NodeHandle();
    EXPECT_EQ(destroyed, kChainLength);
    EXPECT_EQ(bodyDestroyed, 1);
}

TEST(SceneGraphRelease, DeepChainHeldInTheMiddleIsReleasedInTwoParts) {
    int destroyed = 0;
    Node* middle = nullptr;
    Node* top = NewChain(kChainLength / 2, &destroyed, &middle);
    NodeHandle kept(middle);
    middle->AddChild(NewChain(kChainLength / 2, &destroyed));
    delete top; // never taken by anyone: its creator deletes it
    EXPECT_EQ(destroyed, kChainLength / 2 - 1);
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
    EXPECT_EQ(ChildCount(*kept), 1);
    kept = NodeHandle();
    EXPECT_EQ(destroyed, 2 * (kChainLength / 2));
}

// A wide and deep tree: every node of a chain also has a sibling leaf, released in between.
TEST(SceneGraphRelease, DeepTreeReleasesEachSubtreeBeforeTheNextSibling) {
    std::string log;
    {
        NodeHandle top(new Node);
        Node* last = top;
        for (int i = 0; i < 3; ++i) {
            auto* next = new Logged<Node>(&log, "n" + std::to_string(i));
            last->AddChild(next);
            last->AddChild(new Logged<Node>(&log, "s" + std::to_string(i)));
            last = next;
        }
    }
    EXPECT_EQ(log, "n0 n1 n2 s2 s1 s0 ");
}
} // namespace
