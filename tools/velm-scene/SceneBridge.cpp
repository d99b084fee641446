/*
 * Converts an assimp scene into a tree of visualization nodes and back, and works on that tree in
 * between. Builder makes a root, a geometry node and a mirror of the file's nodes; Bake moves node
 * transforms into the meshes; Count and PrintTree summarise the tree; Writer turns the geometry
 * part into a new aiScene. Both directions depend on the same conventions: the extra leaf for a
 * node with meshes and children, the triangle list format, and the transposed matrix layout.
 * Baking is optional before export, since Writer copies whatever transforms the nodes still carry.
 * Trees are walked with explicit stacks, not recursion.
 */
#include "SceneBridge.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>

namespace velmscene {
namespace {

// The import names its extra leaves with this and IsMeshLeaf recognises them by it, so both must
// take the name from here.
const VELMString& MeshLeafName() {
    return VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH;
}

std::string Utf8(const VELMString& text) {
    return text.toUTF8();
}

// The arrays of one assimp mesh, built once and shared by every node that references it.
struct SharedMeshData {
    VELMDefaultVisualizationPointsArrayHandle points;
    // Allocated even when the mesh has no normals; it is then left empty rather than null.
    VELMDefaultVisualizationNormalsArrayHandle normals;
    VELMDefaultVisualizationTessellationArrayHandle tessellations;
};

// Maps 0..1 to 0..255 and clamps the rest: 0.5 gives 127.5, which rounds away from zero to 128.
std::uint16_t Channel(float value) {
    // Written as a negation so that NaN, which fails each comparison, also becomes 0 and never
    // reaches lround.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 1.0f) {
        return 255;
    }
    return static_cast<std::uint16_t>(std::lround(value * 255.0f));
}

// The diffuse color of a material, opacity as alpha; null when the material has none.
VELMDefaultVisualizationColorHandle ColorOf(const aiMaterial& material) {
    aiColor4D diffuse;
    if (material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) != AI_SUCCESS) {
        return VELMDefaultVisualizationColorHandle();
    }
    // A separate opacity property wins; only without one does the alpha of the diffuse color
    // count.
    float opacity = 1.0f;
    if (material.Get(AI_MATKEY_OPACITY, opacity) != AI_SUCCESS) {
        opacity = diffuse.a;
    }
    VELMDefaultVisualizationColorHandle color(new (std::nothrow) VELMDefaultVisualizationColor);
    if (!color) {
        return color;
    }
    const std::uint16_t rgb[3] = {Channel(diffuse.r), Channel(diffuse.g), Channel(diffuse.b)};
    color->SetRGBColor(rgb);
    color->SetAlpha(Channel(opacity));
    return color;
}

// Fills data from one mesh. False means an allocation failed or an array refused its input; data
// may then be half filled, and Run gives up the whole import.
bool BuildMeshData(const aiMesh& mesh, SharedMeshData& data, ImportReport& report) {
    data.points = new (std::nothrow) VELMDefaultVisualizationPointsArray;
    data.normals = new (std::nothrow) VELMDefaultVisualizationNormalsArray;
    data.tessellations = new (std::nothrow) VELMDefaultVisualizationTessellationArray;
    if (!data.points || !data.normals || !data.tessellations) {
        return false;
    }
    const int vertexCount = static_cast<int>(mesh.mNumVertices);
    // aiVector3D is three packed floats (ai_real is float in Debian's build).
    static_assert(sizeof(aiVector3D) == 3 * sizeof(float), "aiVector3D is not three floats");
    // Hands over the vertices as one float array that starts at the first x. The count is tested
    // first because a mesh without vertices has no element 0 to take the address of.
    if (vertexCount > 0 && data.points->SetPoints(&mesh.mVertices[0].x, vertexCount).IsFailure()) {
        return false;
    }
    if (mesh.mNormals && vertexCount > 0 &&
        data.normals->SetNormals(&mesh.mNormals[0].x, vertexCount).IsFailure()) {
        return false;
    }
    std::vector<int> triangles;
    // An upper bound: faces that are skipped below leave some of it unused.
    triangles.reserve(static_cast<std::size_t>(mesh.mNumFaces) * 3);
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Triangulation splits polygons but leaves points and lines, with one or two indices, as
        // they are. They are counted once per mesh, however many nodes refer to it.
        if (face.mNumIndices != 3) {
            ++report.skippedFaces;
            continue;
        }
        for (unsigned int k = 0; k < 3; ++k) {
            triangles.push_back(static_cast<int>(face.mIndices[k]));
        }
    }
    // Without triangles no entry is added at all. The mesh is still imported with its points, and
    // ToAssimpMesh leaves it out on export.
    if (!triangles.empty() &&
        data.tessellations
            ->AddTessellationData(
                static_cast<
                    VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat>(
                    kTriangleListFormat),
                triangles.data(), static_cast<int>(triangles.size()))
            .IsFailure()) {
        return false;
    }
    return true;
}

// Builds the node tree for one scene. Mesh arrays and colors are prepared first, because BodyOf
// looks them up by the file's indices while the nodes are mirrored. A failing step stores its
// message through Fail and returns a null handle, which each caller passes up.
class Builder {
public:
    // Keeps references to all three arguments, so they must outlive the builder.
    Builder(const aiScene& scene, ImportReport& report, std::string& error)
        : m_scene(scene), m_report(report), m_error(error) {}

    VELMDefaultVisualizationSceneGraphNodeHandle Run() {
        // Sized once and filled in the file's order, so that position i belongs to mesh i of the
        // scene.
        m_meshes.resize(m_scene.mNumMeshes);
        for (unsigned int i = 0; i < m_scene.mNumMeshes; ++i) {
            if (!BuildMeshData(*m_scene.mMeshes[i], m_meshes[i], m_report)) {
                return Fail("out of memory for the arrays of mesh " + std::to_string(i));
            }
        }
        m_colors.resize(m_scene.mNumMaterials);
        for (unsigned int i = 0; i < m_scene.mNumMaterials; ++i) {
            // A material without a diffuse color keeps its slot with a null handle, so positions
            // still match the file's material indices.
            m_colors[i] = ColorOf(*m_scene.mMaterials[i]);
        }
        // The file's own root goes below two fixed nodes: root, then geometry, then the mirrored
        // file root. FindGeometry relies on the geometry node being a direct child of the root.
        VELMDefaultVisualizationSceneGraphNodeHandle root(NewNode());
        VELMDefaultVisualizationSceneGraphNodeHandle geometry(NewNode());
        if (!root || !geometry ||
            root->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROOT).IsFailure() ||
            geometry->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY)
                .IsFailure() ||
            root->AddChild(geometry).IsFailure()) {
            return Fail("out of memory for the root nodes");
        }
        // A scene without a root node still gives a valid tree, with an empty geometry node.
        if (m_scene.mRootNode) {
            VELMDefaultVisualizationSceneGraphNodeHandle top = Mirror(*m_scene.mRootNode);
            if (!top || geometry->AddChild(top).IsFailure()) {
                return Fail(m_error.empty() ? "cannot attach the file's root node" : m_error);
            }
        }
        return root;
    }

private:
    // Gives null instead of throwing when memory runs out; callers put the result in a handle and
    // test that.
    static VELMDefaultVisualizationSceneGraphNode* NewNode() {
        return new (std::nothrow) VELMDefaultVisualizationSceneGraphNode;
    }

    // Returns the null handle so that a caller can record the reason and leave in a single return
    // statement.
    VELMDefaultVisualizationSceneGraphNodeHandle Fail(const std::string& why) {
        m_error = why;
        return VELMDefaultVisualizationSceneGraphNodeHandle();
    }

    // Makes a body with one face for each mesh reference of the node, in the node's order, under
    // the node's name. A null handle means a failure, not a node without meshes; MirrorOne does
    // not call this for those.
    VELMDefaultVisualizationMeshBodyHandle BodyOf(const aiNode& source) {
        VELMDefaultVisualizationMeshBodyHandle body(new (std::nothrow)
                                                        VELMDefaultVisualizationMeshBody);
        if (!body || body->SetDisplayName(VELMString(source.mName.C_Str())).IsFailure()) {
            return VELMDefaultVisualizationMeshBodyHandle();
        }
        for (unsigned int i = 0; i < source.mNumMeshes; ++i) {
            const unsigned int index = source.mMeshes[i];
            // A reference to a mesh the scene does not have is passed over, and the node keeps its
            // other meshes.
            if (index >= m_meshes.size()) {
                continue;
            }
            const aiMesh& mesh = *m_scene.mMeshes[index];
            // The cast fixes the type of the whole conditional as a raw pointer, to which the
            // color handle converts. A material index out of range gives a mesh without a color.
            VELMVisualizationColor* color = mesh.mMaterialIndex < m_colors.size()
                                                ? m_colors[mesh.mMaterialIndex]
                                                : static_cast<VELMVisualizationColor*>(nullptr);
            // A mesh of its own per reference: baking places each copy on its own.
            VELMDefaultVisualizationMeshHandle face(new (std::nothrow)
                                                        VELMDefaultVisualizationMesh);
            // Two nodes that refer to mesh 0 get two mesh objects, both set from the same three
            // array handles.
            SharedMeshData& data = m_meshes[index];
            if (!face ||
                face->SetMeshData(data.points, data.normals, data.tessellations, color, nullptr)
                    .IsFailure() ||
                face->SetPID(VELMString(mesh.mName.C_Str())).IsFailure() ||
                body->AddFace(face).IsFailure()) {
                return VELMDefaultVisualizationMeshBodyHandle();
            }
        }
        return body;
    }

    // Builds the subtree of one file node. Iterative: file trees may be deep.
    VELMDefaultVisualizationSceneGraphNodeHandle Mirror(const aiNode& top) {
        std::vector<std::pair<const aiNode*, VELMDefaultVisualizationSceneGraphNodeHandle>> stack;
        VELMDefaultVisualizationSceneGraphNodeHandle result = MirrorOne(top);
        if (!result) {
            return result;
        }
        stack.emplace_back(&top, result);
        while (!stack.empty()) {
            // The entry is copied out before the pop, which destroys it; the handle copy also
            // keeps the target node referenced.
            const aiNode* source = stack.back().first;
            VELMDefaultVisualizationSceneGraphNodeHandle target = stack.back().second;
            stack.pop_back();
            // Children are attached in the file's order here. The stack only decides which subtree
            // is filled next, so taking the last entry first does not change the order of
            // siblings.
            for (unsigned int i = 0; i < source->mNumChildren; ++i) {
                VELMDefaultVisualizationSceneGraphNodeHandle child =
                    MirrorOne(*source->mChildren[i]);
                if (!child || target->AddChild(child).IsFailure()) {
                    return Fail("cannot build node " +
                                std::string(source->mChildren[i]->mName.C_Str()));
                }
                stack.emplace_back(source->mChildren[i], child);
            }
        }
        return result;
    }

    // The node itself: name, transform and meshes (on a mesh leaf when it has children).
    VELMDefaultVisualizationSceneGraphNodeHandle MirrorOne(const aiNode& source) {
        VELMDefaultVisualizationSceneGraphNodeHandle node(NewNode());
        VELMDefaultVisualizationTransformHandle transform(
            new (std::nothrow) VELMDefaultVisualizationTransform(
                ToVisualizationTransform(source.mTransformation)));
        if (!node || !transform || node->SetName(VELMString(source.mName.C_Str())).IsFailure()) {
            return Fail("out of memory for node " + std::string(source.mName.C_Str()));
        }
        // Set even when the matrix is the identity. A mirrored node therefore has a transform
        // while an added mesh leaf has none, which is how IsMeshLeaf tells them apart even if a
        // file node bears the same name.
        node->SetTransform(transform);
        if (source.mNumMeshes == 0) {
            return node;
        }
        VELMDefaultVisualizationMeshBodyHandle body = BodyOf(source);
        if (!body) {
            return Fail("cannot build the meshes of node " + std::string(source.mName.C_Str()));
        }
        // Without children the body sits on the node itself and the node stays a leaf.
        if (source.mNumChildren == 0) {
            node->SetVisualizationMeshBody(body);
            return node;
        }
        // A node with meshes and children gets an extra child for its body. A node with two meshes
        // and one child ends up with two children: this leaf, which is first because Mirror adds
        // the file's children later, and the file's child. Writer folds the leaf back into its
        // parent.
        VELMDefaultVisualizationSceneGraphNodeHandle leaf(NewNode());
        if (!leaf || leaf->SetName(MeshLeafName()).IsFailure() ||
            leaf->SetVisualizationMeshBody(body).IsFailure() || node->AddChild(leaf).IsFailure()) {
            return Fail("cannot hold the meshes of node " + std::string(source.mName.C_Str()));
        }
        return node;
    }

    const aiScene& m_scene;
    ImportReport& m_report;
    std::string& m_error;
    // Indexed like the scene's meshes; filled before any node is built.
    std::vector<SharedMeshData> m_meshes;
    // Indexed like the scene's materials; null where a material has no diffuse color.
    std::vector<VELMDefaultVisualizationColorHandle> m_colors;
};

// A mesh leaf made by the import: a leaf named VELM_VIS_NODE_MESH without a transform.
bool IsMeshLeaf(const VELMVisualizationSceneGraphNode& node) {
    bool leaf = false;
    VELMVisualizationTransform* transform = nullptr;
    VELMVisualizationMeshBody* body = nullptr;
    VELMString name;
    node.IsLeaf(leaf);
    node.GetTransform(transform);
    node.GetVisualizationMeshBody(body);
    node.GetName(name);
    // All four conditions matter: a file node with the same name has a transform, and Bake resets
    // that to the identity rather than removing it, so the test gives the same answer before and
    // after baking.
    return leaf && !transform && body && name.equals(MeshLeafName());
}

// Looks at the given node and its direct children, not deeper, and returns the first match or
// null. Accepting the node itself allows a caller to pass the geometry node directly.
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
    return nullptr;
}

// Collects the children as borrowed pointers, in order. They take no reference, so they are valid
// only while the parent keeps its children.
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

// Totals in 64 bits, since sums over many meshes can pass the range of the int counts they come
// from.
struct MeshCounts {
    std::int64_t meshes = 0;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
};

// Counts by reference, not by distinct arrays: a mesh with 8 points and 12 triangles that is used
// by two faces adds 16 vertices and 24 triangles. A null body gives zeros.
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
        ++counts.meshes;
        VELMVisualizationPointsArray* points = nullptr;
        int pointCount = 0;
        if (mesh->GetPoints(points).IsSuccess() && points &&
            points->GetPointCount(pointCount).IsSuccess()) {
            counts.vertices += pointCount;
        }
        VELMVisualizationTessellationArray* tessellations = nullptr;
        VELMVisualizationColor* color = nullptr;
        int entries = 0;
        // The mesh and its vertices are already counted at this point; only its triangles are
        // missing.
        if (mesh->GetMeshDefinition(tessellations, color).IsFailure() || !tessellations ||
            tessellations->GetTessellationCount(entries).IsFailure()) {
            continue;
        }
        for (int e = 0; e < entries; ++e) {
            VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
            const int* data = nullptr;
            int count = 0;
            if (tessellations->GetTessellationData(e, format, data, count).IsSuccess() &&
                static_cast<int>(format) == kTriangleListFormat) {
                // count is the number of indices, so 36 make 12 triangles. The index values are
                // not checked here, so the sum can be higher than what ToAssimpMesh exports.
                counts.triangles += count / 3;
            }
        }
    }
    return counts;
}

// One aiMesh from one mesh of the visualization; null when it has no usable triangle.
aiMesh* ToAssimpMesh(const VELMVisualizationMesh& mesh, unsigned int material,
                     ExportReport& report) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    const float* points = nullptr;
    int pointCount = 0;
    // Without points no index could be valid, so the mesh is reported and left out before anything
    // is allocated.
    if (mesh.GetPoints(pointsArray).IsFailure() || !pointsArray ||
        pointsArray->GetPoints(points, pointCount).IsFailure() || pointCount <= 0) {
        ++report.skippedMeshes;
        return nullptr;
    }
    std::vector<unsigned int> indices;
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    int entries = 0;
    if (mesh.GetMeshDefinition(tessellations, color).IsSuccess() && tessellations &&
        tessellations->GetTessellationCount(entries).IsSuccess()) {
        // The triangles of all usable entries go into one index list, because the result is a
        // single aiMesh. Entries in another format are counted and passed over.
        for (int e = 0; e < entries; ++e) {
            VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
            const int* data = nullptr;
            int count = 0;
            if (tessellations->GetTessellationData(e, format, data, count).IsFailure() ||
                static_cast<int>(format) != kTriangleListFormat) {
                ++report.skippedEntries;
                continue;
            }
            // Stops before an incomplete triple: with 7 indices, t takes 0 and 3, and the seventh
            // index is ignored.
            for (int t = 0; t + 2 < count; t += 3) {
                // One index that is negative or past the points drops its triangle only; the
                // others stay.
                const bool inside = std::all_of(data + t, data + t + 3, [&](int index) {
                    return index >= 0 && index < pointCount;
                });
                if (!inside) {
                    ++report.skippedTriangles;
                    continue;
                }
                indices.insert(indices.end(), {static_cast<unsigned int>(data[t]),
                                               static_cast<unsigned int>(data[t + 1]),
                                               static_cast<unsigned int>(data[t + 2])});
            }
        }
    }
    if (indices.empty()) {
        ++report.skippedMeshes;
        return nullptr;
    }
    // Owned by the smart pointer until the end. The arrays attached below are freed by aiMesh's
    // own destructor, so they have to be allocated with new[].
    auto target = std::make_unique<aiMesh>();
    target->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    target->mMaterialIndex = material;
    VELMString pid;
    // The import stored the mesh name as the PID, so this gives the name back.
    if (mesh.GetPID(pid).IsSuccess()) {
        target->mName = aiString(Utf8(pid));
    }
    // Takes over the points whole, even those no triangle uses, so the indices stay valid without
    // renumbering.
    target->mNumVertices = static_cast<unsigned int>(pointCount);
    target->mVertices = new aiVector3D[pointCount];
    // Writes three floats per vertex through the first x; this depends on the packed layout
    // asserted in BuildMeshData.
    std::copy(points, points + 3 * pointCount, &target->mVertices[0].x);
    VELMVisualizationNormalsArray* normalsArray = nullptr;
    const float* normals = nullptr;
    int normalCount = 0;
    // aiMesh has one normal per vertex and no count of its own for them, so an array of another
    // length cannot be used and the mesh goes out without normals.
    if (mesh.GetNormals(normalsArray).IsSuccess() && normalsArray &&
        normalsArray->GetNormals(normals, normalCount).IsSuccess() && normalCount == pointCount) {
        target->mNormals = new aiVector3D[pointCount];
        std::copy(normals, normals + 3 * pointCount, &target->mNormals[0].x);
    }
    target->mNumFaces = static_cast<unsigned int>(indices.size() / 3);
    target->mFaces = new aiFace[target->mNumFaces];
    for (unsigned int f = 0; f < target->mNumFaces; ++f) {
        target->mFaces[f].mNumIndices = 3;
        target->mFaces[f].mIndices = new unsigned int[3];
        // Face 2, for example, takes the indices at positions 6, 7 and 8.
        std::copy(indices.begin() + 3 * f, indices.begin() + 3 * f + 3, target->mFaces[f].mIndices);
    }
    return target.release();
}

// Builds the assimp scene from the visualization. Materials are made one per distinct color
// (plus an uncolored default), meshes and nodes in the order the walk meets them.
class Writer {
public:
    // Keeps a reference to the report, which must outlive the writer.
    explicit Writer(ExportReport& report) : m_report(report) {}

    // Converts the nodes first, which fills the mesh and material lists, and only then moves those
    // lists into the scene. The scene owns everything afterwards and frees it in its destructor.
    std::unique_ptr<aiScene> Run(const VELMVisualizationSceneGraphNode& geometry) {
        std::vector<VELMVisualizationSceneGraphNode*> tops = ChildrenOf(geometry);
        std::unique_ptr<aiNode> root;
        // A tree from the import has exactly one node below the geometry node, the file's root.
        // Using it as the scene root keeps a round trip from adding a level. With several nodes,
        // none, or just a mesh leaf, the geometry node itself becomes the root.
        if (tops.size() == 1 && !IsMeshLeaf(*tops[0])) {
            root.reset(Node(*tops[0]));
        } else {
            root.reset(Node(geometry));
        }
        auto scene = std::make_unique<aiScene>();
        scene->mRootNode = root.release();
        MaterialFor(nullptr); // the default material exists even for a scene without meshes
        scene->mNumMaterials = static_cast<unsigned int>(m_materials.size());
        scene->mMaterials = new aiMaterial*[m_materials.size()];
        std::copy(m_materials.begin(), m_materials.end(), scene->mMaterials);
        // The scene owns the materials now; clearing the list keeps the destructor from deleting
        // them a second time. The same holds for the meshes below.
        m_materials.clear();
        if (!m_meshes.empty()) {
            scene->mNumMeshes = static_cast<unsigned int>(m_meshes.size());
            scene->mMeshes = new aiMesh*[m_meshes.size()];
            std::copy(m_meshes.begin(), m_meshes.end(), scene->mMeshes);
            m_meshes.clear();
        }
        return scene;
    }

    // Frees what Run has not handed over. After a complete Run both lists are empty and nothing
    // happens here.
    ~Writer() {
        for (aiMaterial* material : m_materials) {
            delete material;
        }
        for (aiMesh* mesh : m_meshes) {
            delete mesh;
        }
    }

private:
    // Returns the index of the material for a color and creates it on first use. Indices are
    // positions in m_materials, which only grows until Run hands it over, so those already given
    // to meshes stay right.
    unsigned int MaterialFor(const VELMVisualizationColor* color) {
        std::uint16_t rgb[3] = {0, 0, 0};
        std::uint16_t alpha = 255;
        const bool defined = color && color->GetRGBColor(rgb).IsSuccess();
        if (defined) {
            color->GetAlpha(alpha);
        }
        // One byte per channel, alpha lowest: (255, 128, 0) with alpha 255 gives 0xFF8000FF. Four
        // 16-bit values shifted by at most 24 stay below 2^40, so no color can produce the key
        // reserved for the default material.
        const std::uint64_t key = defined
                                      ? (std::uint64_t(rgb[0]) << 24 | std::uint64_t(rgb[1]) << 16 |
                                         std::uint64_t(rgb[2]) << 8 | alpha)
                                      : UINT64_MAX;
        const auto found = m_materialIndex.find(key);
        if (found != m_materialIndex.end()) {
            return found->second;
        }
        auto material = std::make_unique<aiMaterial>();
        aiColor4D diffuse(0.8f, 0.8f, 0.8f, 1.0f);
        if (defined) {
            // Reverses Channel up to rounding: 0.5 was stored as 128 and comes back as about
            // 0.502.
            diffuse = aiColor4D(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha / 255.0f);
        }
        const float opacity = diffuse.a;
        aiString name(defined ? "color-" + std::to_string(m_materials.size()) : "default");
        material->AddProperty(&name, AI_MATKEY_NAME);
        material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        // Opacity goes out both as its own property and as the diffuse alpha, with the same value,
        // so a reader that looks at only one of them, or prefers one as ColorOf does, gets the
        // same result.
        material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
        const unsigned int index = static_cast<unsigned int>(m_materials.size());
        m_materials.push_back(material.release());
        m_materialIndex.emplace(key, index);
        return index;
    }

    // Converts the faces of a body and appends the scene index of each resulting mesh to meshes. A
    // null body adds nothing, so callers need not test for one.
    void AddBody(const VELMVisualizationMeshBody* body, std::vector<unsigned int>& meshes) {
        int faces = 0;
        if (!body || body->GetFaceCount(faces).IsFailure()) {
            return;
        }
        for (int i = 0; i < faces; ++i) {
            VELMVisualizationMesh* mesh = nullptr;
            if (body->GetFace(i, mesh).IsFailure() || !mesh) {
                continue;
            }
            VELMVisualizationTessellationArray* tessellations = nullptr;
            VELMVisualizationColor* color = nullptr;
            mesh->GetMeshDefinition(tessellations, color);
            // The material is looked up before it is known whether the mesh is usable, so a color
            // that occurs only on skipped meshes still gets a material.
            aiMesh* converted = ToAssimpMesh(*mesh, MaterialFor(color), m_report);
            if (converted) {
                // The size before the insertion is the index the new mesh will have.
                meshes.push_back(static_cast<unsigned int>(m_meshes.size()));
                m_meshes.push_back(converted);
            }
        }
    }

    // One aiNode with its subtree; iterative, as the import is.
    aiNode* Node(const VELMVisualizationSceneGraphNode& top) {
        aiNode* result = One(top);
        std::vector<std::pair<const VELMVisualizationSceneGraphNode*, aiNode*>> stack{
            {&top, result}};
        while (!stack.empty()) {
            // Copies, not references: the pop on the next line removes the entry.
            auto [source, target] = stack.back();
            stack.pop_back();
            std::vector<aiNode*> children;
            std::vector<unsigned int> meshes;
            VELMVisualizationMeshBody* body = nullptr;
            source->GetVisualizationMeshBody(body);
            AddBody(body, meshes);
            for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*source)) {
                // Undoes what MirrorOne did: the leaf's meshes go to the parent and no aiNode is
                // made. A mesh leaf has no children, so nothing below it is lost.
                if (IsMeshLeaf(*child)) {
                    VELMVisualizationMeshBody* leafBody = nullptr;
                    child->GetVisualizationMeshBody(leafBody);
                    AddBody(leafBody, meshes);
                    continue;
                }
                // The child gets its name and transform now; its own meshes and children follow
                // when it comes off the stack.
                aiNode* converted = One(*child);
                converted->mParent = target;
                children.push_back(converted);
                stack.emplace_back(child, converted);
            }
            if (!children.empty()) {
                target->addChildren(static_cast<unsigned int>(children.size()), children.data());
            }
            if (!meshes.empty()) {
                target->mNumMeshes = static_cast<unsigned int>(meshes.size());
                target->mMeshes = new unsigned int[meshes.size()];
                std::copy(meshes.begin(), meshes.end(), target->mMeshes);
            }
        }
        return result;
    }

    // Creates a node without meshes or children. If the source has no transform, the matrix stays
    // at aiNode's default, the identity.
    static aiNode* One(const VELMVisualizationSceneGraphNode& source) {
        VELMString name;
        source.GetName(name);
        aiNode* node = new aiNode(Utf8(name));
        VELMVisualizationTransform* transform = nullptr;
        if (source.GetTransform(transform).IsSuccess() && transform) {
            node->mTransformation = ToAssimpMatrix(*transform);
        }
        return node;
    }

    ExportReport& m_report;
    // Owned by the writer until Run moves them into the scene, as are the meshes below.
    std::vector<aiMaterial*> m_materials;
    // From the packed color key to the position in m_materials.
    std::map<std::uint64_t, unsigned int> m_materialIndex;
    std::vector<aiMesh*> m_meshes;
};

} // namespace

// Triangulation is what lets BuildMeshData accept only faces with three indices. Smooth normals
// are generated just for meshes that come without any.
unsigned int ImportFlags() {
    return aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_GenSmoothNormals;
}

VELMDefaultVisualizationTransform ToVisualizationTransform(const aiMatrix4x4& a) {
    // Assimp keeps the translation in the fourth column; here the first index selects a column of
    // the assimp matrix. A quarter turn about z, with a2 = -1 and b1 = 1, gives matrix[0] = {0, 1,
    // 0}, the image of the x axis, and matrix[1] = {-1, 0, 0}. The fourth row is not carried over.
    const float matrix[3][3] = {{a.a1, a.b1, a.c1}, {a.a2, a.b2, a.c2}, {a.a3, a.b3, a.c3}};
    const float translation[3] = {a.a4, a.b4, a.c4};
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(matrix, translation);
    return transform;
}

// The reverse of ToVisualizationTransform: transposes the 3x3 part back and adds the fixed last
// row. A transform that cannot be read becomes the identity.
aiMatrix4x4 ToAssimpMatrix(const VELMVisualizationTransform& transform) {
    float m[3][3];
    float t[3];
    if (transform.GetTransform(m, t).IsFailure()) {
        return aiMatrix4x4();
    }
    return aiMatrix4x4(m[0][0], m[1][0], m[2][0], t[0], //
                       m[0][1], m[1][1], m[2][1], t[1], //
                       m[0][2], m[1][2], m[2][2], t[2], //
                       0.0f, 0.0f, 0.0f, 1.0f);
}

// Returns the root of the new tree, or a null handle with the reason in error. The caller's report
// collects the skipped faces.
VELMDefaultVisualizationSceneGraphNodeHandle
BuildVisualization(const aiScene& scene, ImportReport& report, std::string& error) {
    return Builder(scene, report, error).Run();
}

// Moves each mesh body to world space and resets the node transforms to the identity, so the
// picture stays the same and a second call changes nothing. On false, error has the reason and the
// nodes visited so far are already changed.
bool Bake(VELMVisualizationSceneGraphNode& root, std::string& error) {
    // Each entry: a node and the transform of its parent in world space.
    std::vector<std::pair<VELMVisualizationSceneGraphNode*, VELMDefaultVisualizationTransform>>
        stack;
    stack.emplace_back(&root, VELMDefaultVisualizationTransform());
    while (!stack.empty()) {
        VELMVisualizationSceneGraphNode* node = stack.back().first;
        // A copy, because the entry is popped on the next line.
        const VELMDefaultVisualizationTransform parent = stack.back().second;
        stack.pop_back();
        VELMVisualizationTransform* local = nullptr;
        node->GetTransform(local);
        // The node's own transform acts first, then its ancestors'.
        const VELMDefaultVisualizationTransform world = local ? parent * *local : parent;
        VELMVisualizationMeshBody* body = nullptr;
        node->GetVisualizationMeshBody(body);
        if (body) {
            auto* placeable = dynamic_cast<VELMDefaultVisualizationMeshBody*>(body);
            if (!placeable) {
                error = "a mesh body of a foreign class cannot be placed";
                return false;
            }
            // Each body must hang on one node only, as the import arranges it; a body shared by
            // two nodes would be placed once for each.
            placeable->ApplyTransformation(world);
        }
        // Without the reset the placement would apply twice, in the points and again through the
        // node. The identity is set rather than null because a missing transform is one of the
        // marks of a mesh leaf.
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
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.emplace_back(child, world);
        }
    }
    return true;
}

// Sums up the whole tree below root, not just the geometry part.
SceneCounts Count(const VELMVisualizationSceneGraphNode& root) {
    SceneCounts counts;
    std::vector<const VELMVisualizationSceneGraphNode*> stack{&root};
    const VELMVisualizationSceneGraphNode* geometry = FindGeometry(root);
    while (!stack.empty()) {
        const VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        // Leaves out the nodes the import added itself, so that the number matches the nodes of
        // the file.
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
        const auto [node, depth] = stack.back();
        stack.pop_back();
        VELMString name;
        node->GetName(name);
        // The width argument pads an empty string to two spaces per level: depth 3 gives six
        // spaces.
        std::fprintf(out, "%*s%s", 2 * depth, "", Utf8(name).c_str());
        VELMVisualizationTransform* transform = nullptr;
        // The identity is not marked, so a baked tree shows no transforms although its nodes still
        // have them.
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
        // Pushed in reverse because the stack returns the last entry first; the first child is
        // printed right after its parent, followed by its own subtree.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            stack.emplace_back(*child, depth + 1);
        }
    }
    const SceneCounts total = Count(root);
    std::fprintf(out, "nodes %lld, meshes %lld, vertices %lld, triangles %lld\n",
                 static_cast<long long>(total.nodes), static_cast<long long>(total.meshes),
                 static_cast<long long>(total.vertices), static_cast<long long>(total.triangles));
}

// Needs a geometry node at the root or directly below it; otherwise it returns null and sets
// error. Meshes, entries and triangles left out along the way are not errors and are only counted
// in the report.
std::unique_ptr<aiScene> ToAssimpScene(const VELMVisualizationSceneGraphNode& root,
                                       ExportReport& report, std::string& error) {
    const VELMVisualizationSceneGraphNode* geometry = FindGeometry(root);
    if (!geometry) {
        error = "the visualization has no Geometry node";
        return nullptr;
    }
    return Writer(report).Run(*geometry);
}

// Gives assimp's exporter id for a path's extension, in any case: model.GLB gives glb2. An empty
// string means there is no extension or it is not supported.
std::string ExportFormatFor(const std::string& path) {
    // Searches the whole path, not only the file name. For dir.glb/model the text after the dot is
    // glb/model, which matches no format and so gives the empty string too.
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter
    // for letters outside ASCII.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // For stl and ply the ids select the binary variants, for glb and gltf version 2 of the
    // format.
    static const std::map<std::string, std::string> formats = {
        {"glb", "glb2"}, {"gltf", "gltf2"}, {"obj", "obj"}, {"stl", "stlb"}, {"ply", "plyb"}};
    const auto found = formats.find(extension);
    return found == formats.end() ? std::string() : found->second;
}

} // namespace velmscene
