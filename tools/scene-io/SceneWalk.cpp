// SPDX-License-Identifier: Apache-2.0
#include "SceneWalk.h"

#include <algorithm>
#include <utility>

namespace velmscene {

// Walks a scene graph to measure it, to print it and to move its geometry into world space.
// CountNode adds up the CountBody results for one node's mesh, wire and point bodies; Count totals
// them over a tree, and PrintTree prints them node by node with that total at the end. Wires are
// counted through ChainOf, which turns a line definition into pairs of point indices or refuses
// it. Bake carries the world transform from parent to child, places the bodies and resets the node
// transforms. Bake, Count and PrintTree keep a stack of their own instead of recursing, and get
// the next nodes from ChildrenOf.
std::string Utf8(const VELMString& text) {
    return text.toUTF8();
}

// A mesh leaf made by the import: a leaf named VELM_VIS_NODE_MESH without a transform that
// holds bodies.
bool IsMeshLeaf(const VELMVisualizationSceneGraphNode& node) {
    bool leaf = false;
    VELMVisualizationTransform* transform = nullptr;
    VELMVisualizationMeshBody* mesh = nullptr;
    VELMVisualizationWireBody* wires = nullptr;
    VELMVisualizationPointBody* points = nullptr;
    VELMString name;
    node.IsLeaf(leaf);
    node.GetTransform(transform);
    node.GetVisualizationMeshBody(mesh);
    node.GetVisualizationWireBody(wires);
    node.GetVisualizationPointBody(points);
    node.GetName(name);
    // Only the presence of a transform is tested, so a leaf with an identity transform is not a
    // mesh leaf either.
    return leaf && !transform && (mesh || wires || points) &&
           name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH);
}

// Looks at the root and its direct children, no deeper, and returns the first match or null. Count
// relies on the null being harmless: no node compares equal to it.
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
        // name is reused from the root, so GetName has to succeed before the comparison; otherwise
        // an old name would be compared.
        if (root.GetChildAt(i, child).IsSuccess() && child && child->GetName(name).IsSuccess() &&
            name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY)) {
            return child;
        }
    }
    return nullptr;
}

// Returns the children in order, without those that fail or are null, so a position in the result
// can differ from the child index. The pointers are plain ones, and the walks here do not release
// them.
std::vector<VELMVisualizationSceneGraphNode*>
ChildrenOf(const VELMVisualizationSceneGraphNode& node) {
    std::vector<VELMVisualizationSceneGraphNode*> children;
    int count = 0;
    node.GetChildCount(count);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        if (node.GetChildAt(i, child).IsSuccess() && child) {
            children.push_back(child);
        }
    }
    return children;
}

// A field added to MeshCounts has to be added here too, or CountNode and Count lose it when they
// sum. The node total is not part of this sum; Count raises it by itself.
MeshCounts& MeshCounts::operator+=(const MeshCounts& other) {
    meshes += other.meshes;
    vertices += other.vertices;
    triangles += other.triangles;
    polylines += other.polylines;
    segments += other.segments;
    pointSets += other.pointSets;
    points += other.points;
    return *this;
}

// Adds to the entry of the same name or opens a new one. The kind given first stays: 2 and then 3
// under one name make a single entry of 5 with the kind of the first call.
void Losses::Add(const std::string& what, std::int64_t count, LossKind kind) {
    // Zero opens no entry, so a caller can pass a count without testing it and AnyShown does not
    // react to it.
    if (count <= 0) {
        return;
    }
    for (auto& entry : m_counts) {
        if (entry.first == what) {
            entry.second += count;
            return;
        }
    }
    // The two lists run in parallel, the kind of entry i at index i, so they must grow together.
    m_counts.emplace_back(what, count);
    m_kinds.push_back(kind);
}

// WriteFile asks this after a finished write and refuses the result if it is true and losses are
// not allowed.
bool Losses::AnyShown() const {
    return std::find(m_kinds.begin(), m_kinds.end(), LossKind::kShown) != m_kinds.end();
}

namespace {

// A polyline of an open or closed chain counts with its segments; other wires do not.
void CountWire(const VELMVisualizationWire* wire, MeshCounts& counts) {
    const float* points = nullptr;
    int pointCount = 0;
    std::vector<std::pair<int, int>> segments;
    // ChainOf takes a reference, so the null test must come first. The points it hands back are
    // not needed for counting.
    if (wire && ChainOf(*wire, points, pointCount, segments)) {
        ++counts.polylines;
        counts.segments += static_cast<std::int64_t>(segments.size());
    }
}

} // namespace

// A null body gives zero counts, which lets CountNode pass on whatever it finds. The body's edges
// count as polylines, next to the meshes of its faces.
MeshCounts CountBody(const VELMVisualizationMeshBody* body) {
    MeshCounts counts;
    int faces = 0;
    if (!body || body->GetFaceCount(faces).IsFailure()) {
        return counts;
    }
    for (int i = 0; i < faces; ++i) {
        VELMVisualizationMesh* mesh = nullptr;
        if (body->GetFace(i, mesh).IsFailure() || !mesh) {
            continue;
        }
        // Counted before its arrays are read, so a mesh without readable points or triangles still
        // counts as one.
        ++counts.meshes;
        VELMVisualizationPointsArray* points = nullptr;
        int pointCount = 0;
        if (mesh->GetPoints(points).IsSuccess() && points &&
            points->GetPointCount(pointCount).IsSuccess()) {
            // The size of the whole points array, whether or not triangles use the points; meshes
            // that share an array each add its full size.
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
            if (tessellations->GetTessellationData(e, format, data, count).IsSuccess() &&
                format == kTriangleList) {
                // count is the number of indices, three to a triangle, and a remainder is dropped:
                // 7 indices give 2 triangles. Entries of other formats add nothing.
                counts.triangles += count / 3;
            }
        }
    }
    int edges = 0;
    body->GetEdgeCount(edges);
    for (int i = 0; i < edges; ++i) {
        VELMVisualizationWire* wire = nullptr;
        // wire starts at null in each pass, and CountWire counts nothing for null.
        body->GetEdge(i, wire);
        CountWire(wire, counts);
    }
    return counts;
}

MeshCounts CountBody(const VELMVisualizationWireBody* body) {
    MeshCounts counts;
    int wires = 0;
    if (!body || body->GetWireCount(wires).IsFailure()) {
        return counts;
    }
    for (int i = 0; i < wires; ++i) {
        VELMVisualizationWire* wire = nullptr;
        body->GetWire(i, wire);
        CountWire(wire, counts);
    }
    return counts;
}

// A set counts only if its data can be read. The points are the indices the set lists, not the
// size of the array behind them.
MeshCounts CountBody(VELMVisualizationPointBody* body) {
    MeshCounts counts;
    int sets = 0;
    if (!body || body->GetPointSetCount(sets).IsFailure()) {
        return counts;
    }
    for (int i = 0; i < sets; ++i) {
        VELMVisualizationPoints* set = nullptr;
        const int* indices = nullptr;
        int count = 0;
        VELMVisualizationColor* color = nullptr;
        VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
        if (body->GetPointSet(i, set).IsSuccess() && set &&
            set->GetPointData(indices, count, color, style).IsSuccess()) {
            ++counts.pointSets;
            counts.points += count;
        }
    }
    return counts;
}

// Covers the node's own bodies and not its children. The pointers start at null, and their types
// pick the CountBody overload.
MeshCounts CountNode(const VELMVisualizationSceneGraphNode& node) {
    VELMVisualizationMeshBody* mesh = nullptr;
    VELMVisualizationWireBody* wires = nullptr;
    VELMVisualizationPointBody* points = nullptr;
    node.GetVisualizationMeshBody(mesh);
    node.GetVisualizationWireBody(wires);
    node.GetVisualizationPointBody(points);
    MeshCounts counts = CountBody(mesh);
    counts += CountBody(wires);
    counts += CountBody(points);
    return counts;
}

// Gives the chain as pairs of point indices, while the definition stores offsets into the flat
// coordinate array, three floats to a point. Offsets 0, 3, 6 give the segments 0-1 and 1-2, and a
// closed chain adds 2-0. On false, segments is empty, but points and pointCount may already be
// set.
bool ChainOf(const VELMVisualizationWire& wire, const float*& points, int& pointCount,
             std::vector<std::pair<int, int>>& segments) {
    segments.clear();
    VELMVisualizationPointsArray* array = nullptr;
    VELMVisualizationLineDefinitionArray* definition = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format{};
    const int* data = nullptr;
    int count = 0;
    if (wire.GetPoints(array).IsFailure() || !array ||
        array->GetPoints(points, pointCount).IsFailure() ||
        wire.GetLineDefinition(definition, color).IsFailure() || !definition ||
        definition->GetLineDefinitionData(format, data, count).IsFailure() ||
        (format != kOpenChain && format != kClosedChain) || count < 2) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // An offset must be the start of an existing point. With 4 points, 9 is the last one
        // accepted (point 3), 12 lies past the end and 7 falls inside a point.
        if (data[i] < 0 || data[i] % 3 != 0 || data[i] / 3 >= pointCount) {
            // Segments from earlier offsets are already in the list, so they are removed before
            // the refusal.
            segments.clear();
            return false;
        }
        if (i > 0) {
            segments.emplace_back(data[i - 1] / 3, data[i] / 3);
        }
    }
    // With two points the closing segment would only repeat the first one backwards, so a closed
    // chain of 2 has one segment.
    if (format == kClosedChain && count > 2) {
        segments.emplace_back(data[count - 1] / 3, data[0] / 3);
    }
    return true;
}

namespace {

// These overloads let the Place template pick the getter by the type of the body pointer.
VELMResult BodyOf(const VELMVisualizationSceneGraphNode& node, VELMVisualizationMeshBody*& body) {
    return node.GetVisualizationMeshBody(body);
}
VELMResult BodyOf(const VELMVisualizationSceneGraphNode& node, VELMVisualizationWireBody*& body) {
    return node.GetVisualizationWireBody(body);
}
VELMResult BodyOf(const VELMVisualizationSceneGraphNode& node, VELMVisualizationPointBody*& body) {
    return node.GetVisualizationPointBody(body);
}

// Places the node's body of one kind, if it has one; false for a body of a foreign class.
template <class Body, class DefaultBody>
bool Place(const VELMVisualizationSceneGraphNode& node,
           const VELMDefaultVisualizationTransform& world, std::string& error) {
    Body* body = nullptr;
    BodyOf(node, body);
    if (!body) {
        return true;
    }
    // ApplyTransformation is called through the default class, so the interface pointer has to be
    // cast down first.
    auto* placeable = dynamic_cast<DefaultBody*>(body);
    if (!placeable) {
        error = "a body of a foreign class cannot be placed";
        return false;
    }
    placeable->ApplyTransformation(world);
    return true;
}

} // namespace

// Expects a mesh or wire body to belong to one node, which BakeInstances arranges by running
// SeparateInstances first. On false the tree is left partly baked: nodes visited earlier are
// already placed and reset.
bool Bake(VELMVisualizationSceneGraphNode& root, std::string& error) {
    // Each entry: a node and the transform of its parent in world space.
    std::vector<std::pair<VELMVisualizationSceneGraphNode*, VELMDefaultVisualizationTransform>>
        stack;
    // The root has no parent, so it starts from a default transform, the same value the nodes are
    // reset to below.
    stack.emplace_back(&root, VELMDefaultVisualizationTransform());
    while (!stack.empty()) {
        VELMVisualizationSceneGraphNode* node = stack.back().first;
        // Copied before the pop, which destroys the entry; a reference would dangle.
        const VELMDefaultVisualizationTransform parent = stack.back().second;
        stack.pop_back();
        VELMVisualizationTransform* local = nullptr;
        node->GetTransform(local);
        // The node's own transform acts first, then its ancestors'.
        const VELMDefaultVisualizationTransform world = local ? parent * *local : parent;
        if (!Place<VELMVisualizationMeshBody, VELMDefaultVisualizationMeshBody>(*node, world,
                                                                                error) ||
            !Place<VELMVisualizationWireBody, VELMDefaultVisualizationWireBody>(*node, world,
                                                                                error) ||
            !Place<VELMVisualizationPointBody, VELMDefaultVisualizationPointBody>(*node, world,
                                                                                  error)) {
            return false;
        }
        // Once the bodies are in world space, a transform left on the node would apply a second
        // time. Nodes without one skip the cast, so a foreign class is no error for them here.
        if (local) {
            auto* settable = dynamic_cast<VELMDefaultVisualizationSceneGraphNode*>(node);
            VELMDefaultVisualizationTransformHandle identity(new (std::nothrow)
                                                                 VELMDefaultVisualizationTransform);
            if (!settable || !identity) {
                error = settable ? "out of memory" : "a node of a foreign class cannot be reset";
                return false;
            }
            settable->SetTransform(identity);
        }
        // world was worked out before the reset, so the children still receive the full placement.
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.emplace_back(child, world);
        }
    }
    return true;
}

// The node total leaves out the root, the geometry node and mesh leaves, but their bodies are
// still counted. A root with a geometry node, one part below it and a mesh leaf under the part
// gives 1 node. A body held by two nodes counts twice.
SceneCounts Count(const VELMVisualizationSceneGraphNode& root) {
    SceneCounts counts;
    std::vector<const VELMVisualizationSceneGraphNode*> stack{&root};
    const VELMVisualizationSceneGraphNode* geometry = FindGeometry(root);
    while (!stack.empty()) {
        const VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        if (node != &root && node != geometry && !IsMeshLeaf(*node)) {
            ++counts.nodes;
        }
        counts += CountNode(*node);
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.push_back(child);
        }
    }
    return counts;
}

namespace {

void PrintCounts(std::FILE* out, const MeshCounts& counts) {
    const std::pair<const char*, std::int64_t> items[] = {
        {"meshes", counts.meshes},       {"vertices", counts.vertices},
        {"triangles", counts.triangles}, {"polylines", counts.polylines},
        {"segments", counts.segments},   {"point sets", counts.pointSets},
        {"points", counts.points}};
    // Changes only after an item is printed, so skipped items leave no stray comma. With only 2
    // polylines and 7 segments the result is "meshes 0, vertices 0, triangles 0, polylines 2,
    // segments 7".
    const char* separator = "";
    for (const auto& [name, count] : items) {
        // Meshes, vertices and triangles always; the others where there are any.
        if (count > 0 || name == items[0].first || name == items[1].first ||
            name == items[2].first) {
            std::fprintf(out, "%s%s %lld", separator, name, static_cast<long long>(count));
            separator = ", ";
        }
    }
}

} // namespace

void PrintTree(std::FILE* out, VELMVisualizationExporter& visualization) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (visualization.GetSceneRoot(root).IsFailure() || !root) {
        std::fprintf(out, "no scene\n");
        return;
    }
    std::vector<std::pair<const VELMVisualizationSceneGraphNode*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        VELMString name;
        node->GetName(name);
        // The width applies to an empty string and so prints only the indent: depth 2 gives 4
        // spaces, depth 0 none.
        std::fprintf(out, "%*s%s", 2 * depth, "", Utf8(name).c_str());
        VELMVisualizationTransform* transform = nullptr;
        if (node->GetTransform(transform).IsSuccess() && transform && !transform->IsIdentity()) {
            std::fprintf(out, " [transform]");
        }
        const MeshCounts counts = CountNode(*node);
        // Bodies in which nothing could be counted get no brackets.
        if (counts.meshes + counts.polylines + counts.pointSets > 0) {
            std::fprintf(out, " (");
            PrintCounts(out, counts);
            std::fprintf(out, ")");
        }
        std::fputc('\n', out);
        const std::vector<VELMVisualizationSceneGraphNode*> children = ChildrenOf(*node);
        // Pushed in reverse so that the first child is popped first and its whole subtree prints
        // before the next child.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.emplace_back(*child, depth + 1);
        }
    }
    const SceneCounts total = Count(*root);
    // PrintCounts covers the geometry counts alone, so the node total is printed here.
    std::fprintf(out, "nodes %lld, ", static_cast<long long>(total.nodes));
    PrintCounts(out, total);
    std::fputc('\n', out);
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCaptureArray* captures = nullptr;
    int viewCount = 0;
    int captureCount = 0;
    if (visualization.GetViews(views).IsSuccess() && views) {
        views->GetViewCount(viewCount);
    }
    if (visualization.GetCaptures(captures).IsSuccess() && captures) {
        captures->GetCaptureCount(captureCount);
    }
    if (viewCount + captureCount > 0) {
        std::fprintf(out, "views %d, captures %d\n", viewCount, captureCount);
    }
    // Vertices do not count as something to draw: a mesh with points but no triangles still gets
    // this line if there are no segments or points of a point set.
    if (total.triangles + total.segments + total.points == 0) {
        std::fprintf(out, "the scene is empty: nothing to draw\n");
    }
}

} // namespace velmscene
