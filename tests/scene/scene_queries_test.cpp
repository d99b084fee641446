// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "scene/SceneBuilders.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

struct Answers {
    bool noBRep;
    bool pmiOnly;
};

// Both exporter forms for the root held by a default exporter.
Answers Ask(Node* root) {
    VELMDocument document;
    VELMDefaultVisualizationExporter exporter(document);
    if (root) {
        exporter.SetSceneRoot(root);
    }
    return {VELMVizUtils::HasNoBRepViz(&exporter), VELMVizUtils::HasPmiVizButNoBRepViz(&exporter)};
}

TEST(SceneQueries, AnswersOnTrees) {
    struct Case {
        const char* what;
        std::function<Node*()> tree;
        Answers expected;
    };
    const Case cases[] = {
        {"an empty Geometry branch counts",
         [] { return Group("Root", {Leaf("Geometry")}); },
         {false, false}},
        {"meshes below PMI are not geometry",
         [] { return Group("Root", {Group("PMI", {Leaf("M", Body::kMesh)})}); },
         {true, true}},
        {"a wire leaf in another branch",
         [] { return Group("Root", {Group("Parts", {Leaf("W", Body::kWire)})}); },
         {false, false}},
        {"a point leaf in another branch beside PMI",
         [] {
             return Group("Root", {Leaf("PMI"), Group("Parts", {Leaf("P", Body::kPoint)})});
         },
         {false, false}},
        {"PMI bodies without a node named PMI",
         [] { return Group("Root", {Group("Notes", {Leaf("N", Body::kPMI)})}); },
         {true, false}},
        {"PMI at any depth",
         [] { return Group("Root", {Group("A", {Group("B", {Leaf("PMI", Body::kPMI)})})}); },
         {true, true}},
        {"Geometry counts only below the root",
         [] {
             return Group("Root", {Group("A", {Leaf("Geometry")}), Leaf("PMI")});
         },
         {true, true}},
        {"names compare exactly",
         [] {
             return Group("Root", {Leaf("geometry"), Leaf("PMI ")});
         },
         {true, false}},
        {"a root leaf with a mesh body", [] { return Leaf("Root", Body::kMesh); }, {true, false}},
        {"a root without children", [] { return Leaf("Root"); }, {true, false}},
        {"geometry after an empty group",
         [] {
             return Group("Root", {Group("E", {}), Group("F", {Leaf("M", Body::kMesh)})});
         },
         {false, false}},
    };
    for (const Case& c : cases) {
        NodeHandle root(c.tree());
        const Answers answers = Ask(root);
        EXPECT_EQ(answers.noBRep, c.expected.noBRep) << c.what;
        EXPECT_EQ(answers.pmiOnly, c.expected.pmiOnly) << c.what;
    }
}

// A node whose chosen operations fail, and which counts how often it is asked for its name.
class ScriptedNode : public Node {
public:
    bool failIsLeaf = false;
    bool failName = false;
    int failChildAt = -1;
    mutable int nameReads = 0;
    mutable int leafReads = 0;
    std::vector<std::string>* nameLog = nullptr; // the names read, in order, when set

    VELMResult IsLeaf(bool& leaf) const override {
        ++leafReads;
        return failIsLeaf ? VELMResult(VELM_RESULT_FAILURE) : Node::IsLeaf(leaf);
    }
    VELMResult GetName(VELMString& name) const override {
        ++nameReads;
        if (nameLog) {
            VELMString own;
            Node::GetName(own);
            nameLog->push_back(own.toUTF8());
        }
        if (failName) {
            name = "Geometry"; // written, but not to be believed
            return VELM_RESULT_FAILURE;
        }
        return Node::GetName(name);
    }
    VELMResult GetChildAt(int index, VELMVisualizationSceneGraphNode*& child) const override {
        VELMResult result = Node::GetChildAt(index, child);
        return index == failChildAt ? VELMResult(VELM_RESULT_FAILURE) : result;
    }
};

ScriptedNode* Scripted(const char* name,
                       std::initializer_list<VELMVisualizationSceneGraphNode*> children) {
    auto* node = new ScriptedNode;
    node->SetName(name);
    for (VELMVisualizationSceneGraphNode* child : children) {
        node->AddChild(child);
    }
    return node;
}

TEST(SceneQueries, AFailingOperationFindsNothingThereAndTheSearchGoesOn) {
    {
        // The name search needs IsLeaf to descend; the leaf search goes on to the child count.
        ScriptedNode* parts = Scripted("Parts", {Leaf("PMI", Body::kPMI)});
        parts->failIsLeaf = true;
        NodeHandle root(Group("Root", {parts}));
        EXPECT_FALSE(Ask(root).pmiOnly);
        parts->AddChild(Leaf("M", Body::kMesh));
        EXPECT_FALSE(Ask(root).noBRep);
    }
    {
        ScriptedNode* top = Scripted("Root", {Leaf("Geometry"), Leaf("PMI")});
        top->failChildAt = 0;
        NodeHandle root(top);
        EXPECT_EQ(Ask(root).noBRep, true) << "the Geometry child is not delivered";
        EXPECT_EQ(Ask(root).pmiOnly, true) << "the next child is still searched";
    }
    {
        ScriptedNode* unnamed = Scripted("PMI", {Leaf("M", Body::kMesh)});
        unnamed->failName = true;
        NodeHandle root(Group("Root", {unnamed}));
        const Answers answers = Ask(root);
        EXPECT_FALSE(answers.noBRep) << "a name that failed is no name: the branch is searched";
        EXPECT_FALSE(answers.pmiOnly);
    }
}

TEST(SceneQueries, ASharedNodeIsEnteredOncePerSearch) {
    ScriptedNode* shared = Scripted("S", {});
    NodeHandle root(Group("Root", {Group("X", {shared}), Group("Y", {shared})}));
    VELMDocument document;
    VELMDefaultVisualizationExporter exporter(document);
    exporter.SetSceneRoot(root);
    EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(&exporter));
    EXPECT_EQ(shared->nameReads, 1) << "the name search enters S once";
    EXPECT_EQ(shared->leafReads, 2) << "the name search and the leaf search enter S once each";
}

// The walk reads default groups ahead of where it is; host nodes among and below them are still
// asked one at a time, in the tree's order.
TEST(SceneQueries, HostNodesAmongDefaultGroupsAreAskedInTreeOrder) {
    std::vector<std::string> log;
    std::vector<std::string> expected;
    auto host = [&](const std::string& name) {
        ScriptedNode* node = Scripted(name.c_str(), {});
        node->nameLog = &log;
        expected.push_back(name);
        return node;
    };
    // Default groups two levels deep; each inner group holds a host leaf between default ones
    // and is followed by a host sibling.
    std::vector<VELMVisualizationSceneGraphNode*> top;
    for (int a = 0; a < 3; ++a) {
        std::vector<VELMVisualizationSceneGraphNode*> middle;
        for (int b = 0; b < 3; ++b) {
            const std::string at = std::to_string(a) + std::to_string(b);
            Node* inner = Group("G", {Leaf("M"), host("h" + at), Leaf("M")});
            middle.push_back(inner);
            middle.push_back(host("s" + at));
        }
        Node* group = Group("G", {});
        for (VELMVisualizationSceneGraphNode* child : middle) {
            group->AddChild(child);
        }
        top.push_back(group);
    }
    Node* root = Group("Root", {});
    for (VELMVisualizationSceneGraphNode* child : top) {
        root->AddChild(child);
    }
    NodeHandle held(root);
    EXPECT_FALSE(Ask(root).pmiOnly);
    EXPECT_EQ(log, expected);
}

// A node placed below itself or below its descendant would hold itself alive; returns the
// reference that the cycle took, after cutting it.
void CutCycle(Node* from, Node* to) {
    from->DetachChildren();
    to->LowerReference();
}

TEST(SceneQueries, CyclesEndTheWalk) {
    {
        Node* a = Group("A", {});
        NodeHandle root(Group("Root", {a}));
        a->AddChild(a);
        EXPECT_TRUE(Ask(root).noBRep);
        EXPECT_FALSE(Ask(root).pmiOnly);
        CutCycle(a, a);
    }
    {
        // Both searches go on past the way back to A.
        Node* c = Group("C", {});
        Node* b = Group("B", {c, Leaf("PMI", Body::kPMI)});
        Node* a = Group("A", {b});
        NodeHandle root(Group("Root", {a}));
        c->AddChild(a);
        EXPECT_TRUE(Ask(root).noBRep);
        EXPECT_TRUE(Ask(root).pmiOnly);
        b->AddChild(Leaf("M", Body::kMesh));
        EXPECT_FALSE(Ask(root).noBRep);
        CutCycle(c, a);
    }
    {
        // The leaf walk never climbs back into the root, so the PMI branch stays skipped.
        Node* a = Group("A", {});
        Node* top = Group("Root", {a, Group("PMI", {Leaf("M", Body::kMesh)})});
        NodeHandle root(top);
        a->AddChild(top);
        const Answers answers = Ask(root);
        EXPECT_TRUE(answers.noBRep);
        EXPECT_TRUE(answers.pmiOnly);
        CutCycle(a, top);
    }
}

// Lists one node that it does not hold (a host's node of its own ownership), after its own
// children.
class BorrowingNode : public Node {
public:
    VELMVisualizationSceneGraphNode* borrowed = nullptr;

    VELMResult IsLeaf(bool& leaf) const override {
        leaf = false;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetChildCount(int& count) const override {
        Node::GetChildCount(count);
        ++count;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetChildAt(int index, VELMVisualizationSceneGraphNode*& child) const override {
        int own = 0;
        Node::GetChildCount(own);
        if (index == own) {
            child = borrowed;
            return VELM_RESULT_SUCCESS;
        }
        return Node::GetChildAt(index, child);
    }
};

// Releases from's children through handles of the test's own, after cutting from's references
// on them: a ring through from would otherwise hold itself alive.
void ReleaseChildrenOf(Node* from) {
    int count = 0;
    from->GetChildCount(count);
    std::vector<VELMVisualizationSceneGraphNodeHandle> held;
    for (int i = 0; i < count; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        from->GetChildAt(i, child);
        held.emplace_back(child);
    }
    from->DetachChildren(); // the references stay with the children: lowered here
    for (auto& child : held) {
        child->LowerReference();
    }
}

// Lends a root that it does not hold (a host's exporter of its own ownership).
class LendingExporter : public VELMDefaultVisualizationExporter {
public:
    explicit LendingExporter(Node* root)
        : VELMDefaultVisualizationExporter(static_cast<VELMDocument*>(nullptr)), m_root(root) {}
    VELMResult GetSceneRoot(VELMVisualizationSceneGraphNode*& root) override {
        root = m_root;
        return VELM_RESULT_SUCCESS;
    }

private:
    Node* m_root;
};

// The walks skip the visited set for default nodes held once; these are the shapes in which
// a count of 1 does not mean "reached once", and every walk must still end.
TEST(SceneQueries, NodesHeldOnceStillEndEveryCycle) {
    {
        // The root is held only by its own descendant.
        Node* start = Group("Root", {});
        Node* a = Group("A", {start, Leaf("PMI", Body::kPMI)});
        start->AddChild(a);
        LendingExporter exporter(start);
        EXPECT_TRUE(VELMVizUtils::HasPmiVizButNoBRepViz(&exporter));
        EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&exporter));
        ReleaseChildrenOf(a);
    }
    {
        // A ring of nodes held once each, reached only through a host node that does not
        // count what it lists.
        Node* e = Group("E", {});
        Node* d = Group("D", {e, Leaf("PMI", Body::kPMI)});
        e->AddChild(d);
        auto* host = new BorrowingNode;
        host->borrowed = e;
        NodeHandle root(Group("Root", {Group("G", {}), host}));
        const Answers answers = Ask(root);
        EXPECT_TRUE(answers.noBRep);
        EXPECT_TRUE(answers.pmiOnly);
        host->borrowed = nullptr;
        ReleaseChildrenOf(d);
    }
}

// Hangs depth levels below top, each level holding the next links times; gives the last level.
Node* HangChain(Node* top, int depth, int links) {
    for (int i = 0; i < depth; ++i) {
        Node* next = Group("Level", {});
        for (int k = 0; k < links; ++k) {
            top->AddChild(next);
        }
        top = next;
    }
    return top;
}

// Every level holds the next one twice, so a walk that went down every path would take 2^60
// steps.
TEST(SceneQueries, ADagOfTwoToTheSixtyPathsIsWalkedOnce) {
    NodeHandle root(Group("Root", {}));
    HangChain(root, 60, 2)->AddChild(Leaf("M", Body::kMesh));
    const Answers answers = Ask(root);
    EXPECT_FALSE(answers.noBRep);
    EXPECT_FALSE(answers.pmiOnly);
}

TEST(SceneQueries, AChainOfTwoHundredThousandNodes) {
    NodeHandle root(Group("Root", {}));
    HangChain(root, 200000, 1)->AddChild(Leaf("PMI", Body::kPMI));
    const Answers answers = Ask(root);
    EXPECT_TRUE(answers.noBRep);
    EXPECT_TRUE(answers.pmiOnly);
}

// An exporter that has no root until its pre-processing builds one.
class LazyExporter : public VELMDefaultVisualizationExporter {
public:
    LazyExporter(std::function<Node*()> build, std::int32_t options)
        : VELMDefaultVisualizationExporter(static_cast<VELMDocument*>(nullptr)),
          m_build(std::move(build)), m_options(options) {}
    VELMResult InitializeOptions() override { return m_options; }
    VELMResult ProcessUserOptions() override { return m_options; }
    int preProcessed = 0;

protected:
    VELMResult DoPreProcess() override {
        ++preProcessed;
        return SetSceneRoot(m_build());
    }

private:
    std::function<Node*()> m_build;
    std::int32_t m_options;
};

TEST(SceneQueries, ARootThatOnlyPreProcessingBuilds) {
    for (std::int32_t options : {VELM_RESULT_SUCCESS, VELM_RESULT_NOT_IMPLEMENTED}) {
        LazyExporter exporter([] { return Group("Root", {Group("PMI", {Leaf("T", Body::kPMI)})}); },
                              options);
        VELMVisualizationSceneGraphNode* root = nullptr;
        EXPECT_EQ(exporter.GetSceneRoot(root), VELM_RESULT_NOT_AVAILABLE);
        EXPECT_TRUE(VELMVizUtils::HasPmiVizButNoBRepViz(&exporter))
            << "failed option steps do not stop the pre-processing";
        EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&exporter));
        EXPECT_EQ(exporter.preProcessed, 1) << "once built, the root is used as it is";
    }
    LazyExporter builder([] { return Group("Root", {Leaf("Geometry")}); }, VELM_RESULT_SUCCESS);
    EXPECT_FALSE(VELMVizUtils::HasNoBRepViz(&builder));

    VELMDocument document;
    VELMDefaultVisualizationExporter empty(document);
    EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&empty)) << "still no root after pre-processing";
    EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(&empty));
    EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(static_cast<VELMVisualizationExporter*>(nullptr)));
    EXPECT_FALSE(
        VELMVizUtils::HasPmiVizButNoBRepViz(static_cast<VELMVisualizationExporter*>(nullptr)));
}

TEST(SceneQueries, PreProcessCombinesTheSteps) {
    EXPECT_EQ(VELMVizUtils::PreProcess(nullptr), VELM_RESULT_FAILURE);
    LazyExporter ok([] { return Leaf("Root"); }, VELM_RESULT_SUCCESS);
    EXPECT_EQ(VELMVizUtils::PreProcess(&ok), VELM_RESULT_SUCCESS);
    LazyExporter failingOptions([] { return Leaf("Root"); }, VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(VELMVizUtils::PreProcess(&failingOptions), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(failingOptions.preProcessed, 1);
    LazyExporter nothingBuilt([] { return nullptr; }, VELM_RESULT_SUCCESS);
    EXPECT_EQ(VELMVizUtils::PreProcess(&nothingBuilt), VELM_RESULT_INVALID_ARGUMENT)
        << "the pre-processing's own failure";
    VELMDocument document;
    VELMDefaultVisualizationExporter plain(document);
    EXPECT_EQ(VELMVizUtils::PreProcess(&plain), VELM_RESULT_NOT_IMPLEMENTED)
        << "the default exporter has no options";
}

// A document that answers GetExportRep with a scripted code and representation.
class ScriptedDocument : public VELMDocument {
public:
    VELMResult GetExportRep(VELMRepType& type, VELMExportRepresentation*& representation) override {
        asked = type.GetName();
        representation = answerRep;
        return answerCode;
    }
    std::string asked;
    VELMExportRepresentation* answerRep = nullptr;
    std::int32_t answerCode = VELM_RESULT_SUCCESS;
};

class OtherExporter : public VELMExportRepresentation {
public:
    OtherExporter() : VELMExportRepresentation(static_cast<VELMDocument*>(nullptr)) {}
};

TEST(SceneQueries, DocumentFormsUseTheVisualizationExporter) {
    EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(static_cast<VELMDocument*>(nullptr)));
    EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(static_cast<VELMDocument*>(nullptr)));

    VELMDocument document;
    EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&document));
    VELMDefaultVisualizationExporter exporter(document);
    exporter.SetSceneRoot(Group("Root", {Leaf("PMI")}));
    document.SetExportRep(VELMRepType("Visualization"), &exporter);
    EXPECT_TRUE(VELMVizUtils::HasPmiVizButNoBRepViz(&document));
    exporter.SetSceneRoot(Group("Root", {Leaf("Geometry")}));
    EXPECT_FALSE(VELMVizUtils::HasNoBRepViz(&document));

    ScriptedDocument scripted;
    exporter.SetSceneRoot(Group("Root", {Leaf("PMI")}));
    scripted.answerRep = &exporter;
    EXPECT_TRUE(VELMVizUtils::HasPmiVizButNoBRepViz(&scripted));
    EXPECT_EQ(scripted.asked, "Visualization");
    scripted.answerCode = VELM_RESULT_ALREADY_TRANSFORMED;
    EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(&scripted)) << "only code 0 is an answer";
    OtherExporter other;
    scripted.answerRep = &other;
    scripted.answerCode = VELM_RESULT_SUCCESS;
    EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(&scripted))
        << "a representation that is no visualization exporter is none";
    EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&scripted));
}

TEST(SceneQueries, KRYD3DRepWriterFollowsTheEnvironment) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{"1", true}, {"2", false}, {"1x", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SetTestEnvironment("VELM_KRYD_3DREP", c.value);
        EXPECT_EQ(VELMVizUtils::IsKRYD3DRepWriterON(), c.on) << (c.value ? c.value : "unset");
    }
    SetTestEnvironment("VELM_KRYD_3DREP", "1");
    EXPECT_TRUE(VELMVizUtils::IsKRYD3DRepWriterON());
    SetTestEnvironment("VELM_KRYD_3DREP", nullptr);
    EXPECT_FALSE(VELMVizUtils::IsKRYD3DRepWriterON()) << "read on every call";
}
} // namespace
