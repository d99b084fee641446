// SPDX-License-Identifier: Apache-2.0
#pragma once

// The model's node tree as glTF nodes: planned once under one node "Root" (which carries the
// turn from the model's Z up to glTF's Y up and the unit's scale to metres), then written out
// for every scene, each with the annotations it shows.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "writers/GltfAnnotations.h"

namespace velmscene::gltf {

// A node of the glTF tree before it is written: scene 0 and every capture scene write their
// own nodes from these, sharing the meshes.
struct PlanNode {
    std::string name;
    Affine matrix = kIdentity; // its placement in its parent
    int mesh = -1;
    json extras;
    bool annotation = false;
    std::string annotationPid;
    std::vector<std::size_t> children;
};

class Tree {
public:
    Tree(Document& document, Geometry& geometry, Annotations& annotations, double metresPerUnit)
        : m_document(document), m_geometry(geometry), m_annotations(annotations),
          m_scale(metresPerUnit) {}

    // Plans the tree of root. Iterative, since trees may be deep; a node that contains itself
    // is refused.
    void Plan(const VELMVisualizationSceneGraphNode& root);
    // Writes the planned tree as glTF nodes; shown, when given, lists the annotations to keep.
    // Returns the index of the Root node.
    int Emit(const std::set<std::string>* shown);

    const std::vector<PlanNode>& Planned() const { return m_plan; }
    // The box of everything drawn, in the model's world space and units.
    const Box& World() const { return m_world; }

private:
    void PlanBodies(const VELMVisualizationSceneGraphNode& node,
                    const VELMVisualizationSceneGraphNode* meshLeaf, std::size_t plan,
                    const Affine& world, const std::string& path);
    std::size_t NewPlanNode(std::string name);

    Document& m_document;
    Geometry& m_geometry;
    Annotations& m_annotations;
    double m_scale;
    std::vector<PlanNode> m_plan;
    Box m_world;
};

} // namespace velmscene::gltf
