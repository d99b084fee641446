/*
 * Walks a visualization's node tree to find its Geometry node, count and print what it holds, and
 * move its meshes into world space. Bake, Count and PrintTree each keep their own stack of pending
 * nodes instead of recursing, so a deep tree uses heap rather than call stack. They get the next
 * nodes from ChildrenOf, and both Count and PrintTree leave the figures of a single body to
 * CountBody. Bake alone changes the tree; the others only read it through the interfaces. The node
 * pointers handed around are borrowed, and nothing here releases them.
 */
#include "SceneWalk.h"

#include <utility>

namespace velmscene {

std::string Utf8(const VELMString& text) {
    return text.toUTF8();
}

// A mesh leaf made by the import: a leaf named VELM_VIS_NODE_MESH without a transform.
bool IsMeshLeaf(const VELMVisualizationSceneGraphNode& node) {
    // These defaults decide the answer when a getter fails without writing: no leaf flag or no
    // body means false, while no transform counts as having none.
    bool leaf = false;
    VELMVisualizationTransform* transform = nullptr;
    VELMVisualizationMeshBody* body = nullptr;
    VELMString name;
    node.IsLeaf(leaf);
    node.GetTransform(transform);
    node.GetVisualizationMeshBody(body);
    node.GetName(name);
    // The test is for a transform object, not its effect: a leaf that carries an identity
    // transform is not a mesh leaf. A body is required too, so an empty leaf of that name counts
    // as an ordinary node.
    return leaf && !transform && body &&
           name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH);
}

// Looks at the root itself and its direct children only, and returns the first match; a Geometry
// node deeper down is not found.
const VELMVisualizationSceneGraphNode* FindGeometry(const VELMVisualizationSceneGraphNode& root) {
    VELMString name;
    root.GetName(name);
    if (name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY)) {
        return &root;
    }
    int count = 0;
    root.GetChildCount(count);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        if (root.GetChildAt(i, child).IsSuccess() && child && child->GetName(name).IsSuccess() &&
            name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY)) {
            return child;
        }
    }
    // Count can use the null as it is: it equals no node, so then no node is left out as Geometry.
    return nullptr;
}

std::vector<VELMVisualizationSceneGraphNode*>
ChildrenOf(const VELMVisualizationSceneGraphNode& node) {
    std::vector<VELMVisualizationSceneGraphNode*> children;
    int count = 0;
    node.GetChildCount(count);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        // Children that cannot be read are skipped, so callers may dereference each entry without
        // a check. The rest keep their order.
        if (node.GetChildAt(i, child).IsSuccess() && child) {
            children.push_back(child);
        }
    }
    return children;
}

MeshCounts CountBody(const VELMVisualizationMeshBody* body) {
    MeshCounts counts;
    int faces = 0;
    // A null body gives all zeros, which lets Count pass on whatever a node returns, bodiless
    // nodes included.
    if (!body || body->GetFaceCount(faces).IsFailure()) {
        return counts;
    }
    for (int i = 0; i < faces; ++i) {
        VELMVisualizationMesh* mesh = nullptr;
        if (body->GetFace(i, mesh).IsFailure() || !mesh) {
            continue;
        }
        // Counted before its arrays are read, so a mesh without readable points or tessellations
        // still adds one here.
        ++counts.meshes;
        VELMVisualizationPointsArray* points = nullptr;
        int pointCount = 0;
        if (mesh->GetPoints(points).IsSuccess() && points &&
            points->GetPointCount(pointCount).IsSuccess()) {
            // Points are added once per mesh, however many tessellation entries index into them.
            counts.vertices += pointCount;
        }
        VELMVisualizationTessellationArray* tessellations = nullptr;
        VELMVisualizationColor* color = nullptr;
        int entries = 0;
        if (mesh->GetMeshDefinition(tessellations, color).IsFailure() || !tessellations ||
            tessellations->GetTessellationCount(entries).IsFailure()) {
            continue;
        }
        for (int e = 0; e < entries; ++e) {
            VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
            const int* data = nullptr;
            int count = 0;
            // Entries in other formats add no triangles, though their mesh and its points are
            // already counted.
            if (tessellations->GetTessellationData(e, format, data, count).IsSuccess() &&
                static_cast<int>(format) == kTriangleListFormat) {
                // count is the number of indices, three per triangle: 36 indices give 12
                // triangles, and so do 37, as the integer division drops an incomplete one.
                counts.triangles += count / 3;
            }
        }
    }
    return counts;
}

bool Bake(VELMVisualizationSceneGraphNode& root, std::string& error) {
    // Each entry: a node and the transform of its parent in world space.
    std::vector<std::pair<VELMVisualizationSceneGraphNode*, VELMDefaultVisualizationTransform>>
        stack;
    // The root has no parent, so it starts from a default transform, the same value that serves as
    // the identity below.
    stack.emplace_back(&root, VELMDefaultVisualizationTransform());
    while (!stack.empty()) {
        VELMVisualizationSceneGraphNode* node = stack.back().first;
        // Copied by value because pop_back destroys the entry; a reference would dangle.
        const VELMDefaultVisualizationTransform parent = stack.back().second;
        stack.pop_back();
        VELMVisualizationTransform* local = nullptr;
        node->GetTransform(local);
        // The node's own transform acts first, then its ancestors'.
        const VELMDefaultVisualizationTransform world = local ? parent * *local : parent;
        VELMVisualizationMeshBody* body = nullptr;
        node->GetVisualizationMeshBody(body);
        if (body) {
            // ApplyTransformation is called on the default class, so a body of another class ends
            // the walk, even where world is the identity. Nodes handled earlier stay placed.
            auto* placeable = dynamic_cast<VELMDefaultVisualizationMeshBody*>(body);
            if (!placeable) {
                error = "a mesh body of a foreign class cannot be placed";
                return false;
            }
            placeable->ApplyTransformation(world);
        }
        // Only a node that has a transform needs resetting, so a node of a foreign class without
        // one passes.
        if (local) {
            auto* settable = dynamic_cast<VELMDefaultVisualizationSceneGraphNode*>(node);
            // With nothrow, a failed allocation gives a null handle, which the check below reports
            // as an error instead of an exception.
            VELMDefaultVisualizationTransformHandle identity(new (std::nothrow)
                                                                 VELMDefaultVisualizationTransform);
            if (!settable || !identity) {
                error = settable ? "out of memory" : "a node of a foreign class cannot be reset";
                return false;
            }
            // world was computed as a separate value before this reset, so the children still
            // receive the old placement.
            settable->SetTransform(identity);
        }
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.emplace_back(child, world);
        }
    }
    return true;
}

SceneCounts Count(const VELMVisualizationSceneGraphNode& root) {
    SceneCounts counts;
    std::vector<const VELMVisualizationSceneGraphNode*> stack{&root};
    const VELMVisualizationSceneGraphNode* geometry = FindGeometry(root);
    while (!stack.empty()) {
        const VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        // Leaves these nodes out of the node total only; their bodies are still counted below.
        // Root / Geometry / Part with one mesh leaf of 12 triangles gives 1 node and 12 triangles.
        if (node != &root && node != geometry && !IsMeshLeaf(*node)) {
            ++counts.nodes;
        }
        VELMVisualizationMeshBody* body = nullptr;
        node->GetVisualizationMeshBody(body);
        const MeshCounts meshes = CountBody(body);
        counts.meshes += meshes.meshes;
        counts.vertices += meshes.vertices;
        counts.triangles += meshes.triangles;
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.push_back(child);
        }
    }
    return counts;
}

void PrintTree(std::FILE* out, const VELMVisualizationSceneGraphNode& root) {
    std::vector<std::pair<const VELMVisualizationSceneGraphNode*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        // The binding holds a copy of the pair, so node and depth stay valid after pop_back.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        VELMString name;
        node->GetName(name);
        // The width pads an empty string to two spaces per level: depth 3 indents by 6, the root
        // by none.
        std::fprintf(out, "%*s%s", 2 * depth, "", Utf8(name).c_str());
        VELMVisualizationTransform* transform = nullptr;
        // An identity transform gets no mark, so nodes that Bake has reset print like nodes
        // without one.
        if (node->GetTransform(transform).IsSuccess() && transform && !transform->IsIdentity()) {
            std::fprintf(out, " [transform]");
        }
        VELMVisualizationMeshBody* body = nullptr;
        if (node->GetVisualizationMeshBody(body).IsSuccess() && body) {
            const MeshCounts counts = CountBody(body);
            std::fprintf(out, " (meshes %lld, vertices %lld, triangles %lld)",
                         static_cast<long long>(counts.meshes),
                         static_cast<long long>(counts.vertices),
                         static_cast<long long>(counts.triangles));
        }
        std::fputc('\n', out);
        const std::vector<VELMVisualizationSceneGraphNode*> children = ChildrenOf(*node);
        // Pushed last to first because the stack pops the newest entry: child 0 and its whole
        // subtree print before child 1.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.emplace_back(*child, depth + 1);
        }
    }
    // A second walk with Count's rules, so the node total can be smaller than the number of lines:
    // Root / Geometry / Part prints three lines but "nodes 1".
    const SceneCounts total = Count(root);
    std::fprintf(out, "nodes %lld, meshes %lld, vertices %lld, triangles %lld\n",
                 static_cast<long long>(total.nodes), static_cast<long long>(total.meshes),
                 static_cast<long long>(total.vertices), static_cast<long long>(total.triangles));
}

} // namespace velmscene
