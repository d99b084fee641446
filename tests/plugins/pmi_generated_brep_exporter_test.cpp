// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeReading.h"
#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "scene/SceneBuilders.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;
using Merged = VELMPMIGeneratedBRepVizExporter;

// A source exporter holding the given root; the document is not needed.
struct Source {
    // A null root is skipped and leaves the exporter without one, since SetSceneRoot would refuse
    // it. A given root starts at count 0, so the exporter becomes its owner.
    explicit Source(Node* root = nullptr) : exporter(static_cast<VELMDocument*>(nullptr)) {
        if (root) {
            exporter.SetSceneRoot(root);
        }
    }
    VELMDefaultVisualizationExporter exporter;
};

// Returns a lent pointer, or null while there is no root. The downcast relies on the root being a
// default node, the only kind SetSceneRoot accepts.
Node* MergedRoot(Merged& merged) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    merged.GetSceneRoot(root);
    return static_cast<Node*>(root);
}

// Collects the direct children in order as lent pointers, so the list is good only while the node
// holds them. The node must not be null. Each child starts as null, so a failed read leaves a null
// in its place instead of repeating the previous child.
std::vector<VELMVisualizationSceneGraphNode*> Children(VELMVisualizationSceneGraphNode* node) {
    std::vector<VELMVisualizationSceneGraphNode*> children;
    int count = 0;
    node->GetChildCount(count);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        node->GetChildAt(i, child);
        children.push_back(child);
    }
    return children;
}

TEST(PMIGeneratedBRepExporter, WithoutSourcesARootAlone) {
    Merged merged(nullptr, nullptr, nullptr);
    VELMVisualizationSceneGraphNode* root = nullptr;
    // The merged root is built by PreProcess, so asking earlier finds none.
    EXPECT_EQ(merged.GetSceneRoot(root), VELM_RESULT_NOT_AVAILABLE) << "nothing before";
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    ASSERT_EQ(merged.GetSceneRoot(root), VELM_RESULT_SUCCESS);
    EXPECT_EQ(NameOf(root), "Root");
    EXPECT_TRUE(Children(root).empty());
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCaptureArray* captures = nullptr;
    // Views and captures come from the PMI source alone; without one, pre-processing still
    // succeeds and leaves both absent.
    EXPECT_EQ(merged.GetViews(views), VELM_RESULT_NOT_AVAILABLE);
    EXPECT_EQ(merged.GetCaptures(captures), VELM_RESULT_NOT_AVAILABLE);
    EXPECT_STREQ(merged.GetType().GetName(), "Visualization");
}

TEST(PMIGeneratedBRepExporter, GeometryBranchesThenPMIBranchesInSourceOrder) {
    Node* g1 = Leaf("Geometry");
    Node* g2 = Group("Geometry", {Leaf("M", Body::kMesh)});
    Node* p1 = Leaf("PMI");
    // Each source is searched for one name only: "Geometry" in the geometry source, "PMI" in the
    // PMI source. The geometry source's "Other" and "PMI" and the PMI source's "Geometry" are
    // decoys that must be passed over, which leaves g1, g2 and p1.
    Source geometry(Group("Root", {g1, Leaf("Other"), g2, Leaf("PMI")}));
    Source pmi(Group("Root", {Leaf("Geometry"), p1}));
    Merged merged(nullptr, &geometry.exporter, &pmi.exporter);
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    const std::vector<VELMVisualizationSceneGraphNode*> expected = {g1, g2, p1};
    EXPECT_EQ(Children(MergedRoot(merged)), expected) << "the branches themselves, shared";
    // One reference is the source root's and one the merged root's; the pointers read by Children
    // add none.
    EXPECT_EQ(g1->GetReferenceCount(), 2u);
}

TEST(PMIGeneratedBRepExporter, ABranchWithoutAttributesInheritsTheSourceRoots) {
    VELMDefaultVisualizationAttributesHandle rootAttributes(new VELMDefaultVisualizationAttributes);
    Node* grandchild = Leaf("M", Body::kMesh);
    // This branch has a transform and a group name but no attributes. It is the case in which
    // taking the child as it stands would lose what it inherited from the source root.
    Node* plain = Group("Geometry", {grandchild});
    plain->SetTransform(new VELMDefaultVisualizationTransform);
    plain->SetGroupName("Group");
    Node* own = Group("Geometry", {Leaf("W", Body::kWire)});
    VELMDefaultVisualizationAttributesHandle ownAttributes(new VELMDefaultVisualizationAttributes);
    own->SetAttributes(ownAttributes);
    Node* sourceRoot = Group("Root", {plain, own});
    sourceRoot->SetAttributes(rootAttributes);
    Source geometry(sourceRoot);

    Merged merged(nullptr, &geometry.exporter, nullptr);
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    const auto branches = Children(MergedRoot(merged));
    ASSERT_EQ(branches.size(), 2u);

    // The replacement carries the child's name and children together with the source root's
    // attributes. The grandchild is the same object under both parents, not a copy.
    VELMVisualizationSceneGraphNode* made = branches[0];
    EXPECT_NE(made, plain) << "a new node in the child's place";
    EXPECT_EQ(NameOf(made), "Geometry");
    VELMVisualizationAttributes* attributes = nullptr;
    made->GetAttributes(attributes);
    EXPECT_EQ(attributes, static_cast<VELMVisualizationAttributes*>(rootAttributes));
    EXPECT_EQ(Children(made), std::vector<VELMVisualizationSceneGraphNode*>{grandchild});
    // The merged node has no transform and an empty group name, although the source child has
    // both.
    VELMVisualizationTransform* transform = nullptr;
    EXPECT_EQ(made->GetTransform(transform), VELM_RESULT_FAILURE) << "not carried over";
    VELMString group;
    made->GetGroupName(group);
    EXPECT_EQ(group.length(), 0);
    // The one reference left is the source root's, as the merged tree refers to the replacement
    // instead.
    EXPECT_EQ(plain->GetReferenceCount(), 1u) << "the child itself is not taken";

    EXPECT_EQ(branches[1], own) << "a child with attributes of its own is taken as it is";
}

TEST(PMIGeneratedBRepExporter, ViewsAndCapturesComeFromThePMISource) {
    Source pmi(Group("Root", {}));
    VELMDefaultVisualizationCaptureArrayHandle captures(new VELMDefaultVisualizationCaptureArray);
    pmi.exporter.SetCaptures(captures);
    Source geometry(Group("Root", {}));
    // Views are set on the geometry source only, so that taking them from the wrong source would
    // show as a success below.
    geometry.exporter.SetViews(new VELMDefaultVisualizationViewArray);

    Merged merged(nullptr, &geometry.exporter, &pmi.exporter);
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    VELMVisualizationCaptureArray* sharedCaptures = nullptr;
    EXPECT_EQ(merged.GetCaptures(sharedCaptures), VELM_RESULT_SUCCESS);
    EXPECT_EQ(sharedCaptures, static_cast<VELMVisualizationCaptureArray*>(captures));
    VELMVisualizationViewArray* views = nullptr;
    EXPECT_EQ(merged.GetViews(views), VELM_RESULT_NOT_AVAILABLE)
        << "the geometry source's views are not taken";

    // The views are added after the first run. A second PreProcess reads the sources again and
    // picks them up, so the result of the first run is not final.
    VELMDefaultVisualizationViewArrayHandle pmiViews(new VELMDefaultVisualizationViewArray);
    pmi.exporter.SetViews(pmiViews);
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    EXPECT_EQ(merged.GetViews(views), VELM_RESULT_SUCCESS);
    EXPECT_EQ(views, static_cast<VELMVisualizationViewArray*>(pmiViews));
}

// A PMI source whose arrays are a host's own classes, not the default ones.
class HostCaptures : public VELMVisualizationCaptureArray {
public:
    // Reports no captures, and GetCapture accordingly fails for every index with a null output.
    VELMResult GetCaptureCount(int& count) const override {
        count = 0;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetCapture(int, VELMVisualizationCapture*& capture) const override {
        capture = nullptr;
        return VELM_RESULT_FAILURE;
    }
};
class HostViews : public VELMVisualizationViewArray {
public:
    // The same empty array for views: a count of 0 and no view at any index.
    VELMResult GetViewCount(int& count) const override {
        count = 0;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetView(int, VELMVisualizationView*& view) const override {
        view = nullptr;
        return VELM_RESULT_FAILURE;
    }
};
class HostArraysExporter : public VELMDefaultVisualizationExporter {
public:
    HostArraysExporter() : VELMDefaultVisualizationExporter(static_cast<VELMDocument*>(nullptr)) {}
    // Hands out the exporter's own member and bypasses whatever SetViews stored. The array lives
    // and dies with this exporter and is not counted by reference.
    VELMResult GetViews(VELMVisualizationViewArray*& views) override {
        views = &m_views;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetCaptures(VELMVisualizationCaptureArray*& captures) override {
        captures = &m_captures;
        return VELM_RESULT_SUCCESS;
    }

private:
    HostViews m_views;
    HostCaptures m_captures;
};

// SetViews and SetCaptures take only the default classes, so arrays of another class cannot be
// stored in the merged exporter. They are dropped quietly: PreProcess still succeeds and both
// getters report not available.
TEST(PMIGeneratedBRepExporter, AHostsOwnArraysAreLeftOut) {
    HostArraysExporter pmi;
    Merged merged(nullptr, nullptr, &pmi);
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCaptureArray* captures = nullptr;
    EXPECT_EQ(merged.GetViews(views), VELM_RESULT_NOT_AVAILABLE);
    EXPECT_EQ(merged.GetCaptures(captures), VELM_RESULT_NOT_AVAILABLE);
}

// A source answering unit and sharing with scripted values. Once Release() has been called it
// stands for a source the host has released: a call then counts in callsAfterRelease instead of
// reaching freed memory.
class ScriptedSource : public VELMDefaultVisualizationExporter {
public:
    // Unit and sharing are plain ints, cast only when answering, so a test can script a value
    // without regard to the enumerators.
    ScriptedSource(int unit, int sharing, std::int32_t answer)
        : VELMDefaultVisualizationExporter(static_cast<VELMDocument*>(nullptr)), m_unit(unit),
          m_sharing(sharing), m_answer(answer) {}
    VELMResult GetVisualizationUnit(VELMUnit& unit) override {
        Reached();
        ++unitCalls;
        unit = static_cast<VELMUnit>(m_unit);
        return VELM_RESULT_SUCCESS;
    }
    // Writes the scripted sharing even when m_answer is a failure, so a caller that ignores the
    // code would pick up a value it should not use.
    VELMResult GetVisualizationDataSharing(VELMVisualizationDataSharing& sharing) override {
        Reached();
        sharing = static_cast<VELMVisualizationDataSharing>(m_sharing);
        return m_answer;
    }
    // Behaves as the base does and is overridden only so that a late read of the root is counted.
    VELMResult GetSceneRoot(VELMVisualizationSceneGraphNode*& root) override {
        Reached();
        return VELMDefaultVisualizationExporter::GetSceneRoot(root);
    }
    void Release() { m_released = true; }
    int unitCalls = 0;
    int callsAfterRelease = 0;

private:
    // Has to be called first in each getter that is to be watched. A getter not overridden in this
    // class, such as GetViews, leaves no trace in callsAfterRelease.
    void Reached() { callsAfterRelease += m_released ? 1 : 0; }

    int m_unit;
    int m_sharing;
    std::int32_t m_answer;
    bool m_released = false;
};

TEST(PMIGeneratedBRepExporter, UnitIsFourWhateverThePMISourceSays) {
    ScriptedSource inches(VELM_UNIT_INCH, 0, VELM_RESULT_SUCCESS);
    // The first turn has a PMI source that says inch, the second has none. The answer is 4 both
    // times, so the source's unit has no influence on it.
    for (VELMVisualizationExporter* pmi : {static_cast<VELMVisualizationExporter*>(&inches),
                                           static_cast<VELMVisualizationExporter*>(nullptr)}) {
        Merged merged(nullptr, nullptr, pmi);
        VELMUnit unit = VELM_UNIT_FOOT;
        EXPECT_EQ(merged.GetVisualizationUnit(unit), VELM_RESULT_SUCCESS);
        EXPECT_EQ(unit, 4);
    }
    // Only the first turn passed this source, which accounts for the single call.
    EXPECT_EQ(inches.unitCalls, 1) << "the PMI source is asked";
}

// The start value 3 is none of the expected results, so an output left alone would be noticed.
// Success is demanded as well, even where the sharing comes out as 0.
int SharingOf(Merged& merged) {
    auto sharing = static_cast<VELMVisualizationExporter::VELMVisualizationDataSharing>(3);
    EXPECT_EQ(merged.GetVisualizationDataSharing(sharing), VELM_RESULT_SUCCESS);
    return static_cast<int>(sharing);
}

// The sources need only outlive the pre-processing: asked before it, they answer themselves;
// released after it, they are reached no more, and the answers stay those they gave.
TEST(PMIGeneratedBRepExporter, SharingIsTheGeometrySourcesWhenBothAnswer) {
    struct Case {
        bool geometry;
        bool pmi;
        std::int32_t pmiAnswer;
        int sharing;
    };
    // The geometry source's 7 gets through only if both sources exist and the PMI source answers
    // with success. Its own value 9 is never the result. In the last row the PMI source writes 9
    // but reports not implemented, and the answer is 0.
    const Case cases[] = {
        {true, true, VELM_RESULT_SUCCESS, 7},
        {true, false, VELM_RESULT_SUCCESS, 0},
        {false, true, VELM_RESULT_SUCCESS, 0},
        {true, true, VELM_RESULT_NOT_IMPLEMENTED, 0},
    };
    for (const Case& c : cases) {
        ScriptedSource geometry(VELM_UNIT_INCH, 7, VELM_RESULT_SUCCESS);
        ScriptedSource pmi(VELM_UNIT_INCH, 9, c.pmiAnswer);
        Merged merged(nullptr, c.geometry ? &geometry : nullptr, c.pmi ? &pmi : nullptr);
        // There is no merged root yet, so this call goes to the sources themselves. The same call
        // after PreProcess has to give the same value from what was kept.
        EXPECT_EQ(SharingOf(merged), c.sharing) << "before the pre-processing";
        ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
        // From here on each watched call to either source is counted, and the sum at the end of
        // the turn must be 0.
        geometry.Release();
        pmi.Release();
        EXPECT_EQ(SharingOf(merged), c.sharing) << "after the sources were released";
        VELMUnit unit = VELM_UNIT_FOOT;
        EXPECT_EQ(merged.GetVisualizationUnit(unit), VELM_RESULT_SUCCESS);
        EXPECT_EQ(unit, 4);
        VELMVizUtils::HasNoBRepViz(&merged); // the scene queries read the merged root alone
        EXPECT_EQ(geometry.callsAfterRelease + pmi.callsAfterRelease, 0);
    }
}

TEST(PMIGeneratedBRepExporter, SharingOfARootSetFromOutsideIsUnknown) {
    ScriptedSource geometry(VELM_UNIT_INCH, 7, VELM_RESULT_SUCCESS);
    ScriptedSource pmi(VELM_UNIT_INCH, 9, VELM_RESULT_SUCCESS);
    Merged merged(nullptr, &geometry, &pmi);
    // The root is put in place directly and PreProcess never runs, so no sharing was gathered from
    // the sources. With a root present they must not be asked either: the answer is 0 and not the
    // 7 they would have given.
    merged.SetSceneRoot(Group("Root", {}));
    geometry.Release();
    pmi.Release();
    EXPECT_EQ(SharingOf(merged), 0);
    EXPECT_EQ(geometry.callsAfterRelease + pmi.callsAfterRelease, 0);
}

// A source whose root exists only after its own pre-processing.
class LazySource : public VELMDefaultVisualizationExporter {
public:
    LazySource() : VELMDefaultVisualizationExporter(static_cast<VELMDocument*>(nullptr)) {}

protected:
    // Reached through the public PreProcess. Until then the source has no root at all.
    VELMResult DoPreProcess() override { return SetSceneRoot(Group("Root", {Leaf("Geometry")})); }
};

TEST(PMIGeneratedBRepExporter, ASourceNotYetPreProcessedContributesNothing) {
    LazySource lazy;
    Merged merged(nullptr, &lazy, nullptr);
    // Merging does not pre-process its sources. The lazy one has no root at this point and adds no
    // branch, yet the run succeeds. Once the source has been pre-processed by its owner, a further
    // run finds its one "Geometry" child.
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(Children(MergedRoot(merged)).empty());
    lazy.PreProcess();
    ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Children(MergedRoot(merged)).size(), 1u);
}

TEST(PMIGeneratedBRepExporter, ReleasingTheMergedRootReturnsEveryReference) {
    VELMDefaultVisualizationAttributesHandle attributes(new VELMDefaultVisualizationAttributes);
    Node* shared = Leaf("M", Body::kMesh);
    // This branch has no attributes and will be replaced by a new node, while taken is shared as
    // it is. The test therefore covers both ways in which a merge takes references.
    Node* inherited = Group("Geometry", {shared});
    Node* taken = Leaf("PMI");
    Node* geometryRoot = Group("Root", {inherited});
    geometryRoot->SetAttributes(attributes);
    Source geometry(geometryRoot);
    Source pmi(Group("Root", {taken}));
    // Reads the four counts afresh on each call, so that states before, during and after the merge
    // can be compared as whole lists.
    auto counts = [&] {
        return std::vector<std::uint64_t>{
            shared->GetReferenceCount(), inherited->GetReferenceCount(), taken->GetReferenceCount(),
            attributes->GetReferenceCount()};
    };
    const std::vector<std::uint64_t> before = counts();
    {
        Merged merged(nullptr, &geometry.exporter, &pmi.exporter);
        ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
        const auto once = counts();
        // Guards against an empty proof: if merging took no references, the equalities below would
        // hold without showing anything. The count of taken, for one, goes from 1 to 2.
        EXPECT_NE(once, before);
        // A run that kept the earlier root alive would raise the counts further each time, so
        // three more runs would drift away from the first.
        for (int run = 0; run < 3; ++run) {
            ASSERT_EQ(merged.PreProcess(), VELM_RESULT_SUCCESS);
            EXPECT_EQ(counts(), once) << "each run releases the root of the run before";
        }
    }
    EXPECT_EQ(counts(), before) << "the merged exporter gives back what it took";
}

TEST(PMIGeneratedBRepExporter, SceneQueriesReachTheMergedRoot) {
    Source pmi(Group("Root", {Group("PMI", {Leaf("Flatness", Body::kPMI)})}));
    Source geometry(Group("Root", {Group("Geometry", {Leaf("M", Body::kMesh)})}));
    {
        // With only a PMI source the merged scene has a PMI body and no mesh, so both queries say
        // yes. Nothing here calls PreProcess, so the queries must cope with an exporter that has
        // no root yet.
        Merged merged(nullptr, nullptr, &pmi.exporter);
        EXPECT_TRUE(VELMVizUtils::HasPmiVizButNoBRepViz(&merged));
        EXPECT_TRUE(VELMVizUtils::HasNoBRepViz(&merged));
    }
    {
        VELMDocument document;
        Merged merged(&document, &geometry.exporter, &pmi.exporter);
        // Registers the exporter under its representation type, which is how a query that is given
        // only the document finds it. The added mesh turns both answers to no.
        document.SetExportRep(merged.GetType(), &merged);
        EXPECT_FALSE(VELMVizUtils::HasNoBRepViz(&document));
        EXPECT_FALSE(VELMVizUtils::HasPmiVizButNoBRepViz(&document));
    }
}
} // namespace
