// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ScenarioDriver.h"
#include "SteppedScene.h"
#include "VELMVisualizationRep.h"

// The merged exporter's pre-processing over a geometry and a PMI exporter, and the scene
// queries asked through a document while allocations fail.

using namespace stepped_scene;

namespace {
// Every node below root, root included, depth first.
void Collect(VELMVisualizationSceneGraphNode* node,
             std::vector<VELMVisualizationSceneGraphNode*>& nodes) {
    nodes.push_back(node);
    for (int i = 0; i < ChildCount(node); ++i) {
        Collect(ChildAt(node, i), nodes);
    }
}

std::vector<std::uint64_t> Counts(const std::vector<VELMVisualizationSceneGraphNode*>& nodes) {
    std::vector<std::uint64_t> counts;
    for (auto* node : nodes) {
        counts.push_back(node->GetReferenceCount());
    }
    return counts;
}

// Two stepped scenes, one behind each source exporter; the PMI source's root carries attributes,
// so its "PMI" branch (which has none) is taken over as a new node inheriting them.
struct Sources {
    VELMDocument document;
    Scene geometryScene;
    Scene pmiScene;
    VELMDefaultVisualizationViewArrayHandle views;
    VELMDefaultVisualizationCaptureArrayHandle captures;
    VELMDefaultVisualizationAttributesHandle attributes;
    VELMDefaultVisualizationExporter geometry{document};
    VELMDefaultVisualizationExporter pmi{document};
    std::vector<VELMVisualizationSceneGraphNode*> nodes;
    std::vector<std::uint64_t> counts;

    bool Build(Run& run) {
        bool built = false;
        run.Unarmed([&] {
            built = BuildScene(run, geometryScene) && BuildScene(run, pmiScene) &&
                    BuildViews(run, views, captures);
            if (!built) {
                return;
            }
            attributes = new VELMDefaultVisualizationAttributes;
            pmiScene.root->SetAttributes(attributes);
            geometry.SetSceneRoot(geometryScene.root);
            pmi.SetSceneRoot(pmiScene.root);
            pmi.SetViews(views);
            pmi.SetCaptures(captures);
            Collect(geometryScene.root, nodes);
            Collect(pmiScene.root, nodes);
            counts = Counts(nodes);
        });
        return built;
    }
};

// The merged scene: Root with the geometry source's "Geometry" branch itself, then a new "PMI"
// node with the PMI root's attributes over the PMI branch's children; views and captures
// shared from the PMI source.
bool MergedWhole(VELMDefaultVisualizationExporter& merged, const Sources& sources) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCaptureArray* captures = nullptr;
    if (merged.GetSceneRoot(root).IsFailure() || NameOf(root) != "Root" || ChildCount(root) != 2 ||
        merged.GetViews(views).IsFailure() || views != Raw(sources.views) ||
        merged.GetCaptures(captures).IsFailure() || captures != Raw(sources.captures)) {
        return false;
    }
    VELMVisualizationSceneGraphNode* sourcePMI = ChildAt(sources.pmiScene.root, 1);
    VELMVisualizationSceneGraphNode* pmi = ChildAt(root, 1);
    VELMVisualizationAttributes* inherited = nullptr;
    return ChildAt(root, 0) == ChildAt(sources.geometryScene.root, 0) && pmi != sourcePMI &&
           NameOf(pmi) == "PMI" && pmi->GetAttributes(inherited).IsSuccess() &&
           inherited == Raw(sources.attributes) && ChildCount(pmi) == 1 &&
           ChildAt(pmi, 0) == ChildAt(sourcePMI, 0);
}
} // namespace

VELM_ALLOCFAIL_SCENARIO(MergedExporterPreProcess) {
    Sources sources;
    if (!sources.Build(run)) {
        return;
    }
    {
        VELMPMIGeneratedBRepVizExporter merged(&sources.document, &sources.geometry, &sources.pmi);
        auto absent = [&] {
            VELMVisualizationSceneGraphNode* root = nullptr;
            return merged.GetSceneRoot(root) == VELMResult(VELM_RESULT_NOT_AVAILABLE);
        };
        if (!run.Step(VELM_CALL(merged.PreProcess()), absent)) {
            return;
        }
        run.Quiet("merged scene whole", [&] { return MergedWhole(merged, sources); });
        // Again: a failure keeps the merged root built before.
        VELMVisualizationSceneGraphNode* first = nullptr;
        run.Unarmed([&] { merged.GetSceneRoot(first); });
        run.Step(VELM_CALL(merged.PreProcess()), [&] {
            VELMVisualizationSceneGraphNode* held = nullptr;
            return merged.GetSceneRoot(held).IsSuccess() && held == first;
        });
        run.Quiet("merged scene whole again", [&] { return MergedWhole(merged, sources); });
    }
    run.Quiet("every source node counted as before",
              [&] { return Counts(sources.nodes) == sources.counts; });
}

namespace {
// One query's answer: the truth unless an allocation failed during the call, and then the
// truth or absence.
template <class Query>
bool AnswerOrAbsence(Run& run, const char* what, Query query, bool truth, bool absence) {
    const bool failedBefore = failing_allocator::Failed();
    const bool answer = query();
    const bool failedDuring = !failedBefore && failing_allocator::Failed();
    bool right = false;
    run.Quiet(what, [&] {
        right = answer == truth || (failedDuring && answer == absence);
        return right;
    });
    return right;
}
} // namespace

VELM_ALLOCFAIL_SCENARIO(SceneQueriesThroughDocuments) {
    // A document whose exporter holds the stepped scene, one whose merged exporter builds its
    // scene on demand, and one whose exporter holds only the annotations.
    Sources sources;
    if (!sources.Build(run)) {
        return;
    }
    VELMDocument annotations;
    VELMDefaultVisualizationExporter pmiOnly(annotations);
    VELMDocument merging;
    VELMPMIGeneratedBRepVizExporter merged(&merging, nullptr, &sources.pmi);
    run.Unarmed([&] {
        sources.document.SetExportRep(VELMRepType("Visualization"), &sources.geometry);
        NodeHandle root(new VELMDefaultVisualizationSceneGraphNode);
        root->SetName(Node::VELM_VIS_NODE_ROOT);
        root->AddChild(ChildAt(sources.pmiScene.root, 1));
        pmiOnly.SetSceneRoot(root);
        annotations.SetExportRep(VELMRepType("Visualization"), &pmiOnly);
        merging.SetExportRep(VELMRepType("Visualization"), &merged);
    });
    VELMDocument* const scene = &sources.document;
    VELMDocument* const pmi = &annotations;
    VELMDocument* const onDemand = &merging;
    AnswerOrAbsence(
        run, "scene: HasNoBRepViz", [&] { return VELMVizUtils::HasNoBRepViz(scene); }, false, true);
    AnswerOrAbsence(
        run, "scene: HasPmiVizButNoBRepViz",
        [&] { return VELMVizUtils::HasPmiVizButNoBRepViz(scene); }, false, true);
    AnswerOrAbsence(
        run, "annotations: HasNoBRepViz", [&] { return VELMVizUtils::HasNoBRepViz(pmi); }, true,
        true);
    AnswerOrAbsence(
        run, "annotations: HasPmiVizButNoBRepViz",
        [&] { return VELMVizUtils::HasPmiVizButNoBRepViz(pmi); }, true, false);
    // The merged exporter has no geometry source: only its "PMI" branch is merged.
    AnswerOrAbsence(
        run, "on demand: HasPmiVizButNoBRepViz",
        [&] { return VELMVizUtils::HasPmiVizButNoBRepViz(onDemand); }, true, false);
    run.Quiet("on demand: the merged root absent or whole", [&] {
        VELMVisualizationSceneGraphNode* root = nullptr;
        if (merged.GetSceneRoot(root) == VELMResult(VELM_RESULT_NOT_AVAILABLE)) {
            return true;
        }
        return NameOf(root) == "Root" && ChildCount(root) == 1 && NameOf(ChildAt(root, 0)) == "PMI";
    });
}
