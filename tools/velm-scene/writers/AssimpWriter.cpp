/*
 * Turns a visualization tree into an aiScene for assimp's exporters, and picks the exporter id for
 * an output path. ToAssimpScene finds the geometry node and runs a temporary Writer on it. The
 * walk in Node creates the aiNodes and passes mesh bodies to AddBody, which gets a material index
 * from MaterialFor and the converted mesh from ToAssimpMesh. Nodes refer to meshes, and meshes to
 * materials, by position in the Writer's two lists, so these may only grow during the walk. Run
 * hands both lists to the scene in the same order once the walk is done.
 */
#include "writers/AssimpWriter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include <assimp/material.h>
#include <assimp/mesh.h>

#include "SceneWalk.h"

namespace velmscene {
namespace {

// One aiMesh from one mesh of the visualization; null when it has no usable triangle.
aiMesh* ToAssimpMesh(const VELMVisualizationMesh& mesh, unsigned int material,
                     ExportReport& report) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    const float* points = nullptr;
    int pointCount = 0;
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
        for (int e = 0; e < entries; ++e) {
            VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
            const int* data = nullptr;
            int count = 0;
            if (tessellations->GetTessellationData(e, format, data, count).IsFailure() ||
                static_cast<int>(format) != kTriangleListFormat) {
                ++report.skippedEntries;
                continue;
            }
            // One or two indices left over at the end form no triangle and are ignored: with count
            // 7, t takes 0 and 3, and index 6 is unused.
            for (int t = 0; t + 2 < count; t += 3) {
                // Both bounds are tested while the indices are still signed, because the cast
                // below would turn -1 into a huge unsigned value. One bad index drops the whole
                // triangle: with 4 points, {0, 1, 4} goes.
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
    auto target = std::make_unique<aiMesh>();
    target->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    target->mMaterialIndex = material;
    VELMString pid;
    if (mesh.GetPID(pid).IsSuccess()) {
        target->mName = aiString(Utf8(pid));
    }
    target->mNumVertices = static_cast<unsigned int>(pointCount);
    // aiMesh's destructor frees its arrays with delete[], so each one must come from new[].
    target->mVertices = new aiVector3D[pointCount];
    // pointCount counts points, not floats: 4 points copy 12 floats, written through the first
    // vector's x as one packed run.
    std::copy(points, points + 3 * pointCount, &target->mVertices[0].x);
    VELMVisualizationNormalsArray* normalsArray = nullptr;
    const float* normals = nullptr;
    int normalCount = 0;
    // Normals are taken only when there is exactly one per point, since aiMesh pairs them with
    // vertices by position. Otherwise mNormals stays null and the mesh counts as having none.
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
        // Face f owns indices 3f to 3f + 2, so face 1 takes entries 3, 4 and 5.
        std::copy(indices.begin() + 3 * f, indices.begin() + 3 * f + 3, target->mFaces[f].mIndices);
    }
    return target.release();
}

// Builds the assimp scene from the visualization. Materials are made one per distinct color
// (plus an uncolored default), meshes and nodes in the order the walk meets them.
class Writer {
public:
    explicit Writer(ExportReport& report) : m_report(report) {}

    // A lone top node becomes the root itself. If it is a mesh leaf, Node would give it no aiNode
    // as a child, so the geometry node is the root and carries its meshes, as it does for zero or
    // several tops.
    std::unique_ptr<aiScene> Run(const VELMVisualizationSceneGraphNode& geometry) {
        std::vector<VELMVisualizationSceneGraphNode*> tops = ChildrenOf(geometry);
        std::unique_ptr<aiNode> root;
        if (tops.size() == 1 && !IsMeshLeaf(*tops[0])) {
            root.reset(Node(*tops[0]));
        } else {
            root.reset(Node(geometry));
        }
        auto scene = std::make_unique<aiScene>();
        scene->mRootNode = root.release();
        // Called after the walk, this adds the default at the end, or finds the one an uncolored
        // mesh already made. It must come before the count is taken.
        MaterialFor(nullptr); // the default material exists even for a scene without meshes
        scene->mNumMaterials = static_cast<unsigned int>(m_materials.size());
        scene->mMaterials = new aiMaterial*[m_materials.size()];
        std::copy(m_materials.begin(), m_materials.end(), scene->mMaterials);
        // The scene now owns these pointers and deletes them; left in the list, they would be
        // deleted again by ~Writer.
        m_materials.clear();
        if (!m_meshes.empty()) {
            scene->mNumMeshes = static_cast<unsigned int>(m_meshes.size());
            scene->mMeshes = new aiMesh*[m_meshes.size()];
            std::copy(m_meshes.begin(), m_meshes.end(), scene->mMeshes);
            m_meshes.clear();
        }
        return scene;
    }

    // Frees only what Run has not handed over, which matters when an exception ends the walk
    // early.
    ~Writer() {
        for (aiMaterial* material : m_materials) {
            delete material;
        }
        for (aiMesh* mesh : m_meshes) {
            delete mesh;
        }
    }

private:
    unsigned int MaterialFor(const VELMVisualizationColor* color) {
        std::uint16_t rgb[3] = {0, 0, 0};
        // Opaque unless GetAlpha supplies another value; its result is not checked.
        std::uint16_t alpha = 255;
        const bool defined = color && color->GetRGBColor(rgb).IsSuccess();
        if (defined) {
            color->GetAlpha(alpha);
        }
        // Packs red, green, blue and alpha into 8 bits each, which keeps colors apart for
        // components of 0 to 255: (255, 128, 0) with alpha 255 gives 0xFF8000FF. Even 16-bit
        // components stay below 2^40, so no color can equal the UINT64_MAX key of the default.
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
            diffuse = aiColor4D(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, alpha / 255.0f);
        }
        const float opacity = diffuse.a;
        // The number is the material's position in the list, which makes the name unique; a
        // default made first takes position 0, and the first color is then "color-1".
        aiString name(defined ? "color-" + std::to_string(m_materials.size()) : "default");
        material->AddProperty(&name, AI_MATKEY_NAME);
        material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
        const unsigned int index = static_cast<unsigned int>(m_materials.size());
        m_materials.push_back(material.release());
        m_materialIndex.emplace(key, index);
        return index;
    }

    // Appends to `meshes` the scene-wide indices of the body's converted faces. A null body adds
    // nothing, so callers pass on whatever the node gave them.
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
            // If this yields no color, `color` stays null and MaterialFor returns the default
            // material.
            mesh->GetMeshDefinition(tessellations, color);
            // The material is made before the mesh is known to be usable, so a skipped mesh can
            // leave behind a material that no mesh refers to.
            aiMesh* converted = ToAssimpMesh(*mesh, MaterialFor(color), m_report);
            if (converted) {
                meshes.push_back(static_cast<unsigned int>(m_meshes.size()));
                m_meshes.push_back(converted);
            }
        }
    }

    // One aiNode with its subtree; iterative, as the import is.
    aiNode* Node(const VELMVisualizationSceneGraphNode& top) {
        // Each stack entry pairs a source node with its aiNode, already created but still without
        // children and meshes. The last child is popped first, so for children A and B the meshes
        // below B are numbered before those below A, while the child order stays A, B.
        aiNode* result = One(top);
        std::vector<std::pair<const VELMVisualizationSceneGraphNode*, aiNode*>> stack{
            {&top, result}};
        while (!stack.empty()) {
            auto [source, target] = stack.back();
            stack.pop_back();
            std::vector<aiNode*> children;
            std::vector<unsigned int> meshes;
            VELMVisualizationMeshBody* body = nullptr;
            source->GetVisualizationMeshBody(body);
            AddBody(body, meshes);
            for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*source)) {
                // A mesh leaf gets no aiNode: its meshes join the parent's, and its name and
                // transform are not read here.
                if (IsMeshLeaf(*child)) {
                    VELMVisualizationMeshBody* leafBody = nullptr;
                    child->GetVisualizationMeshBody(leafBody);
                    AddBody(leafBody, meshes);
                    continue;
                }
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

    // Makes a node without links; a source without a transform keeps aiNode's default identity
    // matrix.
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
    std::vector<aiMaterial*> m_materials;
    // Run does not clear this map, so its indices outlive the list they point into; a Writer is
    // good for one Run.
    std::map<std::uint64_t, unsigned int> m_materialIndex;
    std::vector<aiMesh*> m_meshes;
};

} // namespace

// aiMatrix4x4 takes its arguments row by row, so m is passed transposed and t fills the last
// column: m[0][1] lands in row 1, column 0. An unreadable transform becomes the identity.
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

std::unique_ptr<aiScene> ToAssimpScene(const VELMVisualizationSceneGraphNode& root,
                                       ExportReport& report, std::string& error) {
    const VELMVisualizationSceneGraphNode* geometry = FindGeometry(root);
    if (!geometry) {
        error = "the visualization has no Geometry node";
        return nullptr;
    }
    // Counts are added to whatever `report` already holds, and `error` is left untouched on
    // success.
    return Writer(report).Run(*geometry);
}

std::string ExportFormatFor(const std::string& path) {
    // Takes the last dot of the whole path: "part.v2.STL" gives "stlb", while "models.d/part"
    // gives the extension "d/part", which matches nothing.
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    std::string extension = path.substr(dot + 1);
    // The unsigned char parameter matters because std::tolower is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::map<std::string, std::string> formats = {
        {"glb", "glb2"}, {"gltf", "gltf2"}, {"obj", "obj"}, {"stl", "stlb"}, {"ply", "plyb"}};
    const auto found = formats.find(extension);
    return found == formats.end() ? std::string() : found->second;
}

} // namespace velmscene
