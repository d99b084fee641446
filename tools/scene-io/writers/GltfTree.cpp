// SPDX-License-Identifier: Apache-2.0
#include "writers/GltfTree.h"

#include <unordered_set>
#include <utility>

namespace velmscene::gltf {
namespace {

// A tree that unfolds (shared subtrees are written once per path, since a glTF node has one
// parent) into more nodes than this is refused rather than exhausting memory.
constexpr std::size_t kMaxNodes = 10000000;

} // namespace

std::size_t Tree::NewPlanNode(std::string name) {
    if (m_plan.size() >= kMaxNodes) {
        Fail("the node tree unfolds into more than " + std::to_string(kMaxNodes) +
             " nodes (a subtree held by several parents is written once for each)");
    }
    m_plan.emplace_back();
    m_plan.back().name = std::move(name);
    return m_plan.size() - 1;
}

// The bodies of node (and of the mesh leaf folded into it): the point, wire and mesh bodies as
// the node's mesh, the PMI body as an annotation (on a child of the same name when the node
// also holds other bodies).
void Tree::PlanBodies(const VELMVisualizationSceneGraphNode& node,
                      const VELMVisualizationSceneGraphNode* meshLeaf, std::size_t plan,
                      const Affine& world, const std::string& path) {
    const VELMVisualizationSceneGraphNode& holder = meshLeaf ? *meshLeaf : node;
    VELMVisualizationMeshBody* meshBody = nullptr;
    VELMVisualizationWireBody* wireBody = nullptr;
    VELMVisualizationPointBody* pointBody = nullptr;
    VELMVisualizationPMIBody* pmiBody = nullptr;
    holder.GetVisualizationMeshBody(meshBody);
    holder.GetVisualizationWireBody(wireBody);
    holder.GetVisualizationPointBody(pointBody);
    node.GetVisualizationPMIBody(pmiBody);
    // A mesh body beside a PMI body under the annotation's PID is the annotation's fills.
    VELMVisualizationMeshBody* fills = nullptr;
    VELMString meshPid, pmiPid;
    if (pmiBody && meshBody && !meshLeaf && meshBody->GetPID(meshPid).IsSuccess() &&
        pmiBody->GetPID(pmiPid).IsSuccess() && meshPid.equals(pmiPid)) {
        fills = meshBody;
        meshBody = nullptr;
    }
    if (meshBody || wireBody || pointBody) {
        const int mesh =
            m_geometry.BodiesMesh(meshBody, wireBody, pointBody, "node " + Quote(path));
        m_plan[plan].mesh = mesh;
        if (mesh >= 0) {
            m_world.AddPlaced(m_document.MeshBox(mesh), world);
        }
        json identity = meshBody   ? BodyExtras(*meshBody)
                        : wireBody ? BodyExtras(*wireBody)
                                   : BodyExtras(*pointBody);
        // Bodies of the same content share one mesh, which names the first of them; the
        // others are named by their nodes.
        if (!identity.empty() && (mesh < 0 || !m_document.MeshIdentifies(mesh, identity))) {
            identity["kind"] = "body";
            m_plan[plan].extras = {{"velm", std::move(identity)}};
        }
    }
    if (!pmiBody) {
        return;
    }
    std::size_t target = plan;
    if (m_plan[plan].mesh >= 0 || !m_plan[plan].extras.is_null()) {
        target = NewPlanNode(m_plan[plan].name);
        m_plan[plan].children.push_back(target);
    }
    auto [mesh, extras] =
        m_annotations.Mesh(*pmiBody, fills, m_plan[target].name, "node " + Quote(path));
    m_plan[target].mesh = mesh;
    m_plan[target].annotation = true;
    m_plan[target].annotationPid = extras["velm"]["pid"].get<std::string>();
    m_plan[target].extras = std::move(extras);
    if (mesh >= 0) {
        m_world.AddPlaced(m_document.MeshBox(mesh), world);
    }
}

void Tree::Plan(const VELMVisualizationSceneGraphNode& root) {
    struct Item {
        const VELMVisualizationSceneGraphNode* node;
        std::size_t plan;
        Affine parentWorld;
        std::string path;
        bool leaving;
    };
    const Affine scale = Compose(kZUpToYUp, {m_scale, 0, 0, 0, 0, m_scale, 0, 0, 0, 0, m_scale, 0});
    const std::string rootName = NameOf(root);
    std::size_t top = NewPlanNode("Root");
    if (rootName != "Root") {
        m_plan[top].matrix = scale;
        const std::size_t child = NewPlanNode(rootName);
        m_plan[top].children.push_back(child);
        top = child;
    }
    std::vector<Item> stack{{&root, top, kIdentity, rootName, false}};
    std::unordered_set<const VELMVisualizationSceneGraphNode*> onPath;
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        if (item.leaving) {
            onPath.erase(item.node);
            continue;
        }
        const VELMVisualizationSceneGraphNode& node = *item.node;
        onPath.insert(&node);
        stack.push_back({&node, item.plan, kIdentity, std::string(), true});
        VELMVisualizationTransform* transform = nullptr;
        Affine local = kIdentity;
        if (node.GetTransform(transform).IsSuccess() && transform && !transform->IsIdentity()) {
            local = ToAffine(*transform);
        }
        const Affine world = Compose(item.parentWorld, local);
        PlanNode& plan = m_plan[item.plan];
        // The one node that carries the unit and the turn: the model's root, or the Root made
        // for it.
        if (item.plan == 0) {
            plan.matrix = Compose(scale, local);
        } else {
            plan.matrix = local;
        }
        std::vector<VELMVisualizationSceneGraphNode*> children = ChildrenOf(node);
        const VELMVisualizationSceneGraphNode* meshLeaf = nullptr;
        VELMVisualizationMeshBody* ownMesh = nullptr;
        VELMVisualizationPMIBody* leafPmi = nullptr;
        if (!children.empty() && IsMeshLeaf(*children.front()) &&
            node.GetVisualizationMeshBody(ownMesh).IsFailure() &&
            children.front()->GetVisualizationPMIBody(leafPmi).IsFailure()) {
            meshLeaf = children.front();
            children.erase(children.begin());
        }
        PlanBodies(node, meshLeaf, item.plan, world, item.path);
        std::vector<std::size_t> planned;
        for (VELMVisualizationSceneGraphNode* child : children) {
            const std::string name = NameOf(*child);
            if (onPath.count(child)) {
                Fail("node " + Quote(item.path + "/" + name) + " contains itself");
            }
            const std::size_t index = NewPlanNode(name);
            m_plan[item.plan].children.push_back(index);
            planned.push_back(index);
        }
        for (std::size_t i = children.size(); i-- > 0;) {
            stack.push_back(
                {children[i], planned[i], world, item.path + "/" + m_plan[planned[i]].name, false});
        }
    }
}

int Tree::Emit(const std::set<std::string>* shown) {
    const auto write = [this](const PlanNode& plan) {
        json node = {{"name", plan.name}};
        Affine placement = plan.matrix;
        json holder;
        if (plan.mesh >= 0) {
            const Affine& dequantize = m_document.MeshPlacement(plan.mesh);
            if (dequantize == kIdentity || (plan.children.empty() && !plan.annotation)) {
                // A leaf body draws its quantized mesh in place itself.
                placement = Compose(placement, dequantize);
                node["mesh"] = plan.mesh;
            } else {
                // Else a child of its own does, so that the node keeps the model's transform
                // for its children and for the places its extras give (an annotation's texts).
                holder = {{"mesh", plan.mesh}};
                PutPlacement(holder, dequantize);
            }
        }
        PutPlacement(node, placement);
        if (!plan.extras.is_null()) {
            node["extras"] = plan.extras;
        }
        const int index = m_document.AddNode(std::move(node));
        if (!holder.is_null()) {
            m_document.NodeAt(index)["children"] = {m_document.AddNode(std::move(holder))};
        }
        return index;
    };
    const int root = write(m_plan[0]);
    std::vector<std::pair<std::size_t, int>> stack{{0, root}};
    while (!stack.empty()) {
        const auto [plan, node] = stack.back();
        stack.pop_back();
        json children = json::array();
        for (std::size_t child : m_plan[plan].children) {
            const PlanNode& planned = m_plan[child];
            if (shown && planned.annotation && !shown->count(planned.annotationPid)) {
                continue;
            }
            const int index = write(planned);
            children.push_back(index);
            stack.emplace_back(child, index);
        }
        if (!children.empty()) {
            json& held = m_document.NodeAt(node)["children"];
            if (held.is_null()) {
                held = std::move(children);
            } else {
                held.insert(held.end(), children.begin(), children.end());
            }
        }
    }
    return root;
}

} // namespace velmscene::gltf
