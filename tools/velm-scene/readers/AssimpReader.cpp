/*
 * Turns an assimp scene into a tree of visualization nodes in two passes. The first converts every
 * mesh and material into tables that keep the scene's own indices; the second walks the file's
 * nodes, builds a node for each and looks its meshes and colors up in those tables, so the tables
 * must be complete before the walk begins. A failure travels up as a null handle, with the reason
 * left in the caller's error string. The scene is expected to have been read with the flags given
 * here, since the conversion keeps triangles only and computes no normals itself.
 */
#include "readers/AssimpReader.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>

#include "SceneWalk.h"

namespace velmscene {
namespace {

const VELMString& MeshLeafName() {
    return VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH;
}

// The arrays of one assimp mesh, built once and shared by every node that references it.
struct SharedMeshData {
    VELMDefaultVisualizationPointsArrayHandle points;
    VELMDefaultVisualizationNormalsArrayHandle normals;
    VELMDefaultVisualizationTessellationArrayHandle tessellations;
};

// Maps 0..1 to 0..255, rounding to the nearest: 0.5 gives 127.5 and so 128. The test is written as
// a negation so that NaN, for which every comparison is false, becomes 0 as well.
std::uint16_t Channel(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    // Values above 1, infinity included, stop here and do not reach lround.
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
    float opacity = 1.0f;
    // An opacity of its own takes precedence over the alpha of the diffuse color; the alpha counts
    // only when the material has no opacity.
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

// Fills data with three arrays and returns false when memory runs out or a setter refuses; data
// may then be half filled, and Run gives up the whole import. Because it runs once per mesh, a
// skipped face is counted once, however many nodes refer to the mesh.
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
    // The setter takes the number of vertices, not of floats: for 4 vertices it gets 4 and the
    // address of 12 packed floats. The count is tested first because an empty mesh has no element
    // 0 to take the address of.
    if (vertexCount > 0 && data.points->SetPoints(&mesh.mVertices[0].x, vertexCount).IsFailure()) {
        return false;
    }
    // A mesh without normals is no error: its normals array exists but stays empty.
    if (mesh.mNormals && vertexCount > 0 &&
        data.normals->SetNormals(&mesh.mNormals[0].x, vertexCount).IsFailure()) {
        return false;
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(mesh.mNumFaces) * 3);
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Points and lines, which triangulation leaves as they are, have 1 or 2 indices. They are
        // counted and dropped, as the list below is read in threes.
        if (face.mNumIndices != 3) {
            ++report.skippedFaces;
            continue;
        }
        for (unsigned int k = 0; k < 3; ++k) {
            triangles.push_back(static_cast<int>(face.mIndices[k]));
        }
    }
    // A mesh with nothing but points or lines gets here with an empty list; it keeps an empty
    // tessellation array and still succeeds. The length passed is that of the index list: 4
    // triangles give 12.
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

// Does one import: Run is called once on a fresh object. It keeps references to the scene, the
// report and the error string, so all three must outlive it.
class Builder {
public:
    Builder(const aiScene& scene, ImportReport& report, std::string& error)
        : m_scene(scene), m_report(report), m_error(error) {}

    VELMDefaultVisualizationSceneGraphNodeHandle Run() {
        // Sized once and not changed afterwards, so entry i belongs to the scene's mesh i and
        // references into the table stay valid during the walk.
        m_meshes.resize(m_scene.mNumMeshes);
        for (unsigned int i = 0; i < m_scene.mNumMeshes; ++i) {
            if (!BuildMeshData(*m_scene.mMeshes[i], m_meshes[i], m_report)) {
                return Fail("out of memory for the arrays of mesh " + std::to_string(i));
            }
        }
        m_colors.resize(m_scene.mNumMaterials);
        for (unsigned int i = 0; i < m_scene.mNumMaterials; ++i) {
            // A null handle is a normal entry here: it stands for a material without a diffuse
            // color, and its meshes are built without one.
            m_colors[i] = ColorOf(*m_scene.mMaterials[i]);
        }
        VELMDefaultVisualizationSceneGraphNodeHandle root(NewNode());
        VELMDefaultVisualizationSceneGraphNodeHandle geometry(NewNode());
        if (!root || !geometry ||
            root->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROOT).IsFailure() ||
            geometry->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY)
                .IsFailure() ||
            root->AddChild(geometry).IsFailure()) {
            return Fail("out of memory for the root nodes");
        }
        // A scene without a root node gives just the two outer nodes and counts as success.
        if (m_scene.mRootNode) {
            VELMDefaultVisualizationSceneGraphNodeHandle top = Mirror(*m_scene.mRootNode);
            if (!top || geometry->AddChild(top).IsFailure()) {
                // When Mirror failed, it has already left a more exact reason, which is kept; the
                // general text is for a refused AddChild.
                return Fail(m_error.empty() ? "cannot attach the file's root node" : m_error);
            }
        }
        return root;
    }

private:
    // Null when memory runs out; callers wrap the result in a handle at once and test that.
    static VELMDefaultVisualizationSceneGraphNode* NewNode() {
        return new (std::nothrow) VELMDefaultVisualizationSceneGraphNode;
    }

    // Replaces any earlier reason, so for a child node the text of Mirror covers the one MirrorOne
    // set just before.
    VELMDefaultVisualizationSceneGraphNodeHandle Fail(const std::string& why) {
        m_error = why;
        return VELMDefaultVisualizationSceneGraphNodeHandle();
    }

    // Makes one body with a face per mesh reference of the node. Null on failure without setting
    // m_error; MirrorOne adds the reason, as it does for the node's other steps.
    VELMDefaultVisualizationMeshBodyHandle BodyOf(const aiNode& source) {
        VELMDefaultVisualizationMeshBodyHandle body(new (std::nothrow)
                                                        VELMDefaultVisualizationMeshBody);
        if (!body || body->SetDisplayName(VELMString(source.mName.C_Str())).IsFailure()) {
            return VELMDefaultVisualizationMeshBodyHandle();
        }
        for (unsigned int i = 0; i < source.mNumMeshes; ++i) {
            const unsigned int index = source.mMeshes[i];
            // A reference outside the table is passed over, so the body can hold fewer faces than
            // the node has references.
            if (index >= m_meshes.size()) {
                continue;
            }
            const aiMesh& mesh = *m_scene.mMeshes[index];
            // A material index outside the table gives a mesh without a color. The cast gives both
            // branches the same pointer type.
            VELMVisualizationColor* color = mesh.mMaterialIndex < m_colors.size()
                                                ? m_colors[mesh.mMaterialIndex]
                                                : static_cast<VELMVisualizationColor*>(nullptr);
            // A mesh of its own per reference: baking places each copy on its own.
            VELMDefaultVisualizationMeshHandle face(new (std::nothrow)
                                                        VELMDefaultVisualizationMesh);
            // Two nodes that refer to mesh 0 get two mesh objects but the same three arrays, so
            // repeated parts cost little memory.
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
        // Holds nodes that are built and attached but whose children are still to come, each file
        // node paired with its counterpart.
        std::vector<std::pair<const aiNode*, VELMDefaultVisualizationSceneGraphNodeHandle>> stack;
        VELMDefaultVisualizationSceneGraphNodeHandle result = MirrorOne(top);
        if (!result) {
            return result;
        }
        stack.emplace_back(&top, result);
        while (!stack.empty()) {
            // Both halves are copied out before the pop, which destroys the entry.
            const aiNode* source = stack.back().first;
            VELMDefaultVisualizationSceneGraphNodeHandle target = stack.back().second;
            stack.pop_back();
            // Siblings are attached in file order within this loop. The stack only changes which
            // subtree is filled first, the last one pushed, and not the order in the result.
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
        node->SetTransform(transform);
        if (source.mNumMeshes == 0) {
            return node;
        }
        VELMDefaultVisualizationMeshBodyHandle body = BodyOf(source);
        if (!body) {
            return Fail("cannot build the meshes of node " + std::string(source.mName.C_Str()));
        }
        // A node without children can carry the body itself, which spares an extra node.
        if (source.mNumChildren == 0) {
            node->SetVisualizationMeshBody(body);
            return node;
        }
        // The leaf is attached here, before Mirror adds any of the file's children, and so comes
        // first: a node with meshes and two children ends up with three. It gets no transform,
        // since the parent's already places the meshes.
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
    std::vector<SharedMeshData> m_meshes;
    std::vector<VELMDefaultVisualizationColorHandle> m_colors;
};

} // namespace

// Validation is asked for as well because BuildMeshData copies face indices without checking them
// against the number of vertices.
unsigned int ImportFlags() {
    return aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_GenSmoothNormals;
}

VELMDefaultVisualizationTransform ToVisualizationTransform(const aiMatrix4x4& a) {
    // assimp names its elements by row letter and column digit, so each inner list here is a
    // column of its matrix. For a quarter turn about z, a2 is -1 and b1 is 1: the rows become (0,
    // 1, 0), (-1, 0, 0), (0, 0, 1), and the row vector (1, 0, 0) goes to (0, 1, 0), just as in
    // assimp.
    const float matrix[3][3] = {{a.a1, a.b1, a.c1}, {a.a2, a.b2, a.c2}, {a.a3, a.b3, a.c3}};
    const float translation[3] = {a.a4, a.b4, a.c4};
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(matrix, translation);
    return transform;
}

// Each call uses a new Builder, so no tables carry over. The report is added to and not reset:
// calls that share one sum up their skipped faces.
VELMDefaultVisualizationSceneGraphNodeHandle
BuildVisualization(const aiScene& scene, ImportReport& report, std::string& error) {
    return Builder(scene, report, error).Run();
}

} // namespace velmscene
