// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PrimitiveFixtures.h"
#include "ScenarioDriver.h"
#include "SteppedScene.h"
#include "TestSupport.h"
#include "VELMVisualizationRep.h"

// The stepped scene handed to an exporter and read back, and scene graph nodes copied, assigned,
// detached and released.

using namespace stepped_scene;

// Builds the scene, hands it to an exporter, then reads it back through the exporter's own
// getters. Each return after a failed step leaves before a pointer or array that the step would
// have filled is used.
VELM_ALLOCFAIL_SCENARIO(SteppedSceneHandedToExporter) {
    VELMDocument document; // outlives the exporter, which refers to it
    // Laid out before the scene exists, as the yardstick for the text check near the end of the
    // scenario.
    const std::vector<ListedText> reference = ReferenceLayout(run);
    run.Keep("reference text laid out into three cells", [&] { return reference.size() == 3; });
    Scene scene;
    VELMDefaultVisualizationViewArrayHandle views;
    VELMDefaultVisualizationCaptureArrayHandle captures;
    if (!BuildScene(run, scene) || !BuildViews(run, views, captures)) {
        return;
    }
    run.Keep("scene whole", [&] { return SceneIsWhole(scene.root); });
    VELMDefaultVisualizationExporter exporter(document);
    if (!run.Step(VELM_CALL(exporter.SetSceneRoot(scene.root))) ||
        !run.Step(VELM_CALL(exporter.SetViews(views))) ||
        !run.Step(VELM_CALL(exporter.SetCaptures(captures)))) {
        return;
    }
    // The root is compared by address, so an exporter that held a copy of the scene would not
    // pass. Each held pointer is used only after its getter succeeded, since && stops at the first
    // failure.
    run.Keep("exporter holds the scene, views and captures", [&] {
        VELMVisualizationSceneGraphNode* held = nullptr;
        VELMVisualizationViewArray* heldViews = nullptr;
        VELMVisualizationCaptureArray* heldCaptures = nullptr;
        int viewCount = 0;
        int captureCount = 0;
        return exporter.GetSceneRoot(held).IsSuccess() && held == Raw(scene.root) &&
               exporter.GetViews(heldViews).IsSuccess() &&
               heldViews->GetViewCount(viewCount).IsSuccess() && viewCount == 1 &&
               exporter.GetCaptures(heldCaptures).IsSuccess() &&
               heldCaptures->GetCaptureCount(captureCount).IsSuccess() && captureCount == 1;
    });

    // A reader walks down to the annotation and reads its first text, which lays them out.
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (!run.Step(VELM_CALL(exporter.GetSceneRoot(root)))) {
        return;
    }
    // The annotation sits at child 1 of the root, then child 0 of that node. Either lookup may
    // give null, so each result is tested before it is used.
    VELMVisualizationSceneGraphNode* pmi = ChildAt(root, 1);
    VELMVisualizationSceneGraphNode* leaf = pmi ? ChildAt(pmi, 0) : nullptr;
    VELMVisualizationPMIBody* flatness = nullptr;
    if (!leaf || !run.Step(VELM_CALL(leaf->GetVisualizationPMIBody(flatness)))) {
        return;
    }
    VELMVisualizationText* first = nullptr;
    // A failure here does not end the scenario: the check that follows accepts texts that were
    // laid out as well as texts left untouched, and first itself is not read.
    run.Step(VELM_CALL(flatness->GetText(0, first)));
    run.Quiet("texts laid out or as they were",
              [&] { return LaidOutOrAsItWas(*flatness, reference, scene.text, scene.placement); });
    VELMString name;
    run.Step(VELM_CALL(root->GetName(name)), [&] { return name.length() == 0; });
}

namespace {
using CountedNode = DestructionCounter<VELMDefaultVisualizationSceneGraphNode>;

// Exact float comparison is intended, because a copied matrix carries the same values and is not
// recomputed. A transform that cannot be read counts as different. Both pointers must be non-null.
bool SameTransform(const VELMVisualizationTransform* a, const VELMVisualizationTransform* b) {
    float ma[3][3] = {};
    float mb[3][3] = {};
    float ta[3] = {};
    float tb[3] = {};
    if (a->GetTransform(ma, ta).IsFailure() || b->GetTransform(mb, tb).IsFailure()) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (ma[i][j] != mb[i][j]) {
                return false;
            }
        }
        if (ta[i] != tb[i]) {
            return false;
        }
    }
    return true;
}

bool SameBox(const VELMVisualizationBoundingVolume* a, const VELMVisualizationBoundingVolume* b) {
    float la[3] = {};
    float ua[3] = {};
    float lb[3] = {};
    float ub[3] = {};
    // The arrays are wrapped in vectors because == on plain arrays would compare addresses, not
    // the three coordinates.
    return a->GetBoundingBox(la, ua).IsSuccess() && b->GetBoundingBox(lb, ub).IsSuccess() &&
           std::vector<float>(la, la + 3) == std::vector<float>(lb, lb + 3) &&
           std::vector<float>(ua, ua + 3) == std::vector<float>(ub, ub + 3);
}

// What a node holds, as its getters lend it.
struct Held {
    // The names are copies and stay readable whatever later happens to the node, unlike the
    // pointers below.
    std::string name;
    std::string groupName;
    // These pointers take no reference, so reading a node leaves the counts as they were. They may
    // be followed only while something else keeps the objects alive; comparing the addresses is
    // all LaidOver does with those in before.
    VELMVisualizationAttributes* attributes = nullptr;
    VELMVisualizationMeshBody* mesh = nullptr;
    VELMVisualizationTransform* transform = nullptr;
    VELMVisualizationBoundingVolume* volume = nullptr;
    std::vector<VELMVisualizationSceneGraphNode*> children;
};

// Getter results are not checked: the pointers in Held start as null, so a getter that writes
// nothing leaves null. Children are stored in node order, which LaidOver relies on.
Held Read(const VELMVisualizationSceneGraphNode& node) {
    Held held;
    held.name = NameOf(&node);
    VELMString group;
    node.GetGroupName(group);
    held.groupName = group.toUTF8();
    node.GetAttributes(held.attributes);
    node.GetVisualizationMeshBody(held.mesh);
    node.GetTransform(held.transform);
    node.GetBoundingVolume(held.volume);
    for (int i = 0; i < ChildCount(&node); ++i) {
        held.children.push_back(ChildAt(&node, i));
    }
    return held;
}

// After a copy of source laid over a node that held before: every member is either the one
// it held or source's (shared, or for the transform and the bounding volume a copy of its own
// with source's values); the children are those held before followed by source's in order,
// some perhaps missing.
bool LaidOver(const VELMVisualizationSceneGraphNode& node, const Held& before, const Held& source) {
    const Held now = Read(node);
    // Strings are compared by value and pointers by address, so attributes or a mesh that were
    // cloned with equal contents are rejected: they have to be shared.
    auto either = [](auto held, auto old, auto from) { return held == old || held == from; };
    // Each member is judged on its own, so a copy that stopped halfway passes, for example with
    // the new name but still the old mesh.
    if (!either(now.name, before.name, source.name) ||
        !either(now.groupName, before.groupName, source.groupName) ||
        !either(now.attributes, before.attributes, source.attributes) ||
        !either(now.mesh, before.mesh, source.mesh)) {
        return false;
    }
    // The old pointer is accepted at once. A different one must not be source's own and must match
    // it in value. The null test on source comes before SameTransform, which would dereference it.
    if (now.transform != before.transform &&
        (now.transform == source.transform || !source.transform ||
         !SameTransform(now.transform, source.transform))) {
        return false;
    }
    if (now.volume != before.volume &&
        (now.volume == source.volume || !source.volume || !SameBox(now.volume, source.volume))) {
        return false;
    }
    // No child held before may be lost. With one old child and two in source, one, two or three
    // children now are all possible. This also keeps the loop's comparison with the old children
    // complete.
    if (now.children.size() < before.children.size()) {
        return false;
    }
    // Declared outside the loop so that the search never goes back, which is what enforces
    // source's order.
    std::size_t next = 0;
    for (std::size_t i = 0; i < now.children.size(); ++i) {
        if (i < before.children.size()) {
            if (now.children[i] != before.children[i]) {
                return false;
            }
            continue;
        }
        // Skips source children that are missing from the copy. With source A, B and only B
        // appended, A is passed over and B matches at index 1.
        while (next < source.children.size() && source.children[next] != now.children[i]) {
            ++next;
        }
        // The increment steps past the match, so one source child cannot serve twice. With source
        // A, B and appended B, A, next is 2 after B, the search for A finds nothing left, and the
        // result is false.
        if (next++ == source.children.size()) {
            return false;
        }
    }
    return true;
}

// A group of two leaves with attributes, transform and bounding volume, and a leaf of the same
// kind holding a mesh body.
void BuildSources(NodeHandle& group, NodeHandle& leaf) {
    float lower[3] = {0, 0, 0};
    float upper[3] = {4, 5, 6};
    // Both sources are dressed alike but with objects of their own, so their transforms are equal
    // in value while their addresses differ.
    auto dress = [&](VELMDefaultVisualizationSceneGraphNode* node, const char* name) {
        node->SetName(name);
        node->SetGroupName("group name of the copied nodes, long enough for the heap");
        node->SetAttributes(new VELMDefaultVisualizationAttributes);
        node->SetTransform(new VELMDefaultVisualizationTransform(Shift(1, 2, 3)));
        auto* volume = new VELMDefaultVisualizationBoundingVolume;
        volume->SetBoundingBox(lower, upper);
        node->SetBoundingVolume(volume);
    };
    group = new VELMDefaultVisualizationSceneGraphNode;
    dress(group, "a group node whose name does not fit inline");
    for (int i = 0; i < 2; ++i) {
        auto* child = new VELMDefaultVisualizationSceneGraphNode;
        child->SetName("child");
        group->AddChild(child);
    }
    leaf = new VELMDefaultVisualizationSceneGraphNode;
    dress(leaf, "a leaf node whose name does not fit inline");
    leaf->SetVisualizationMeshBody(new VELMDefaultVisualizationMeshBody);
}
} // namespace

VELM_ALLOCFAIL_SCENARIO(NodesCopiedAndAssigned) {
    NodeHandle group;
    NodeHandle leaf;
    NodeHandle target;
    Held groupHeld;
    Held leafHeld;
    Held targetHeld;
    std::vector<std::uint64_t> counts;
    // The results of the setters in this block and in BuildSources are not checked, so the setup
    // has to run unarmed for the later comparisons to mean anything.
    run.Unarmed([&] {
        BuildSources(group, leaf);
        groupHeld = Read(*Raw(group));
        leafHeld = Read(*Raw(leaf));
        target = new VELMDefaultVisualizationSceneGraphNode;
        // The target differs from the group in name, child and transform (7, 7, 7 against 1, 2,
        // 3), so LaidOver can tell a member that was kept from one that was taken over.
        target->SetName("an assigned node, named before, with a child of its own");
        target->AddChild(new VELMDefaultVisualizationSceneGraphNode);
        target->SetTransform(new VELMDefaultVisualizationTransform(Shift(7, 7, 7)));
        targetHeld = Read(*Raw(target));
        // Taken before the first copy exists: the two children first, then the leaf's mesh. The
        // final check collects them in the same order.
        for (auto* child : groupHeld.children) {
            counts.push_back(child->GetReferenceCount());
        }
        counts.push_back(leafHeld.mesh->GetReferenceCount());
    });
    run.Keep("sources unchanged", [&] {
        const Held nowGroup = Read(*Raw(group));
        const Held nowLeaf = Read(*Raw(leaf));
        return nowGroup.children == groupHeld.children && nowGroup.name == groupHeld.name &&
               nowGroup.transform == groupHeld.transform && nowLeaf.mesh == leafHeld.mesh &&
               SameTransform(nowGroup.transform, nowLeaf.transform);
    });
    {
        // The copies live in this block so that their references are gone before the counts are
        // compared. The handle may be empty, hence the test before it is read.
        NodeHandle copy(
            run.New<VELMDefaultVisualizationSceneGraphNode>("copy-construct group", *Raw(group)));
        if (copy) {
            // An empty Held stands for a new node: each member must be absent or come from the
            // source, and no other child may appear.
            run.Quiet("copied group", [&] { return LaidOver(*Raw(copy), Held(), groupHeld); });
        }
        NodeHandle leafCopy(
            run.New<VELMDefaultVisualizationSceneGraphNode>("copy-construct leaf", *Raw(leaf)));
        if (leafCopy) {
            run.Quiet("copied leaf", [&] { return LaidOver(*Raw(leafCopy), Held(), leafHeld); });
        }
        *Raw(target) = *Raw(group);
        run.Quiet("assigned group", [&] { return LaidOver(*Raw(target), targetHeld, groupHeld); });
        // How much the assignment took over is not fixed, so the self-assignment is measured
        // against a fresh reading and not against groupHeld.
        Held assigned;
        run.Unarmed([&] { assigned = Read(*Raw(target)); });
        *Raw(target) = *Raw(target);
        run.Quiet("assigned to itself", [&] {
            const Held now = Read(*Raw(target));
            return now.name == assigned.name && now.children == assigned.children &&
                   now.transform == assigned.transform && now.volume == assigned.volume;
        });
        // The target was declared outside the block and does not go away with it. Left alone, it
        // could still hold references to the group's children and upset the counts.
        target = NodeHandle();
    }
    // Every copy is gone: the sources' members are counted as before.
    run.Quiet("copies released", [&] {
        std::vector<std::uint64_t> now;
        for (auto* child : groupHeld.children) {
            now.push_back(child->GetReferenceCount());
        }
        now.push_back(leafHeld.mesh->GetReferenceCount());
        return now == counts;
    });
}

VELM_ALLOCFAIL_SCENARIO(ChildrenDetachedAndDeepChainReleased) {
    // Declared before the handles, so it is destroyed after them: each counted node writes to it
    // from its destructor.
    int destroyed = 0;
    int built = 0;
    NodeHandle group;
    NodeHandle chain;
    std::vector<VELMVisualizationSceneGraphNode*> children;
    run.Unarmed([&] {
        group = new CountedNode(&destroyed);
        for (int i = 0; i < 2; ++i) {
            group->AddChild(new CountedNode(&destroyed));
        }
        // The addresses are noted while the group still lists its children; after the detach it
        // can no longer supply them.
        for (int i = 0; i < 2; ++i) {
            children.push_back(ChildAt(group, i));
        }
        chain = new CountedNode(&destroyed);
        VELMDefaultVisualizationSceneGraphNode* last = chain;
        // Starts at 1 because the head already exists, which makes 3000 nodes. Each is held only
        // by the one above it, so releasing the head has to bring down the whole chain.
        for (int i = 1; i < 3000; ++i) {
            auto* next = new CountedNode(&destroyed);
            last->AddChild(next);
            last = next;
        }
        last->SetVisualizationMeshBody(new VELMDefaultVisualizationMeshBody);
        // Two children, the group and the chain make 3003. The mesh body is not a counted object
        // and is left out.
        built = 2 + 1 + 3000;
    });
    run.Step(VELM_CALL(group->DetachChildren()), [] { return false; });
    // A count of 1 means that the group's reference passed to the caller: the children are still
    // alive and the scenario now has to release them.
    run.Quiet("children detached with their counts", [&] {
        return ChildCount(group) == 0 && children[0]->GetReferenceCount() == 1 &&
               children[1]->GetReferenceCount() == 1;
    });
    group = NodeHandle();
    // Releasing the group no longer reaches the detached children, so their last references are
    // given up here.
    for (auto*& child : children) {
        VELMRelease(child);
    }
    chain = NodeHandle();
    run.Quiet("every node released", [&] { return destroyed == built; });
}
