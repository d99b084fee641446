// SPDX-License-Identifier: Apache-2.0
#include "writers/AssimpWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <assimp/Exporter.hpp>
#include <assimp/camera.h>
#include <assimp/material.h>
#include <assimp/mesh.h>

#include "readers/AssimpReader.h"

namespace velmscene {
namespace {

// An aiMesh's faces from lists of vertex numbers, each list one face.
void SetFaces(aiMesh& target, const std::vector<unsigned int>& indices, unsigned int corners) {
    // Each run of corners indices is one face, so nine indices with three corners make faces 0-2,
    // 3-5 and 6-8. The division drops an incomplete last face. The arrays come from new[] because
    // the destructors of aiMesh and aiFace free them that way.
    target.mNumFaces = static_cast<unsigned int>(indices.size() / corners);
    target.mFaces = new aiFace[target.mNumFaces];
    for (unsigned int f = 0; f < target.mNumFaces; ++f) {
        target.mFaces[f].mNumIndices = corners;
        target.mFaces[f].mIndices = new unsigned int[corners];
        std::copy(indices.begin() + corners * f, indices.begin() + corners * (f + 1),
                  target.mFaces[f].mIndices);
    }
}

void SetVertices(aiMesh& target, const std::vector<float>& coordinates) {
    // Takes a flat x, y, z list, so twelve floats make four vertices.
    target.mNumVertices = static_cast<unsigned int>(coordinates.size() / 3);
    target.mVertices = new aiVector3D[target.mNumVertices];
    // An aiVector3D is three consecutive numbers, so one flat copy starting at the first x fills
    // every vertex. It needs at least one vertex to take that address from.
    std::copy(coordinates.begin(), coordinates.end(), &target.mVertices[0].x);
}

// The PID serves as the name of the aiMesh, which keeps a link from the exported mesh back to its
// source object.
std::string PidOf(const VELMVisualizationObject& object) {
    VELMString pid;
    object.GetPID(pid);
    return Utf8(pid);
}

// One aiMesh from one mesh of the visualization; null when it has no usable triangle.
aiMesh* ToAssimpMesh(const VELMVisualizationMesh& mesh, unsigned int material, Losses& losses) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    const float* points = nullptr;
    int pointCount = 0;
    // A count of zero is refused with the failures, since SetVertices needs a first vertex and no
    // offset could be valid anyway.
    if (mesh.GetPoints(pointsArray).IsFailure() || !pointsArray ||
        pointsArray->GetPoints(points, pointCount).IsFailure() || pointCount <= 0) {
        losses.Add("meshes without points", 1);
        return nullptr;
    }
    // The triangles of every tessellation entry go into this one list, as the entries all index
    // the same points. A mesh definition that cannot be read leaves it empty and ends in the
    // "without triangles" loss below.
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
            // Only this entry is skipped; triangle lists in the mesh's other entries are still
            // written.
            if (tessellations->GetTessellationData(e, format, data, count).IsFailure() ||
                format != kTriangleList) {
                losses.Add("tessellation entries of other formats", 1);
                continue;
            }
            // With eight integers the loop below reads triangles at 0 and 3 and stops at 6, so 8 %
            // 3 = 2 integers are reported as lost.
            losses.Add("tessellation integers after the last triangle", count % 3);
            for (int t = 0; t + 2 < count; t += 3) {
                // Each integer is the offset of a vertex's x coordinate.
                const bool inside = std::all_of(data + t, data + t + 3, [&](int offset) {
                    // With four points the valid offsets are 0, 3, 6 and 9. An offset of 4 points
                    // at a y coordinate and 12 lies past the end, and either one drops the whole
                    // triangle.
                    return offset >= 0 && offset % 3 == 0 && offset / 3 < pointCount;
                });
                if (!inside) {
                    losses.Add("triangles with an offset outside their points", 1);
                    continue;
                }
                // Dividing by three turns an offset into the vertex number assimp expects: offset
                // 9 is vertex 3.
                indices.insert(indices.end(), {static_cast<unsigned int>(data[t] / 3),
                                               static_cast<unsigned int>(data[t + 1] / 3),
                                               static_cast<unsigned int>(data[t + 2] / 3)});
            }
        }
    }
    if (indices.empty()) {
        losses.Add("meshes without triangles", 1);
        return nullptr;
    }
    auto target = std::make_unique<aiMesh>();
    target->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    target->mMaterialIndex = material;
    target->mName = aiString(PidOf(mesh));
    // All points are copied, even those no triangle uses. Leaving some out would shift the vertex
    // numbers in indices and break the pairing with the normals.
    SetVertices(*target, std::vector<float>(points, points + 3 * pointCount));
    VELMVisualizationNormalsArray* normalsArray = nullptr;
    const float* normals = nullptr;
    int normalCount = 0;
    // Normals are taken only when there is exactly one per point, because assimp pairs them with
    // vertices by position. Otherwise mNormals stays null and the mesh is written without them.
    if (mesh.GetNormals(normalsArray).IsSuccess() && normalsArray &&
        normalsArray->GetNormals(normals, normalCount).IsSuccess() && normalCount == pointCount) {
        target->mNormals = new aiVector3D[pointCount];
        std::copy(normals, normals + 3 * pointCount, &target->mNormals[0].x);
    }
    SetFaces(*target, indices, 3);
    // The caller now owns the mesh; AddBodies passes it to Add, which puts it in m_meshes.
    return target.release();
}

// Collects polylines of one color into one aiMesh of line segments.
struct LineMesh {
    // PID of the first wire with a non-empty one; wires merged in later do not change it.
    std::string name;
    // x, y, z of the points of all merged wires, one wire after the other.
    std::vector<float> coordinates;
    // Vertex numbers in pairs, two for each segment, counted over the merged coordinates.
    std::vector<unsigned int> indices;
};

// Builds the assimp scene from the visualization. Materials are made one per distinct color
// (plus an uncolored default), meshes and nodes in the order the walk meets them.
class Writer {
public:
    // Keeps a reference, so the Losses object must outlive the writer.
    explicit Writer(Losses& losses) : m_losses(losses) {}

    // Builds the tree first, which fills m_meshes and most of m_materials, then the cameras, and
    // last moves both lists into the scene. The lists are empty afterwards and the returned scene
    // owns everything.
    std::unique_ptr<aiScene> Run(const VELMVisualizationSceneGraphNode& geometry,
                                 VELMVisualizationCaptureArray* captures,
                                 VELMVisualizationViewArray* views, bool yUp) {
        std::vector<VELMVisualizationSceneGraphNode*> tops = ChildrenOf(geometry);
        auto scene = std::make_unique<aiScene>();
        // A Geometry node with a single child that is not a mesh leaf is left out and that child
        // becomes the root. With several children, or just a mesh leaf, Geometry itself is the
        // root.
        const bool below = tops.size() == 1 && !IsMeshLeaf(*tops[0]);
        scene->mRootNode = Node(below ? *tops[0] : geometry);
        VELMVisualizationTransform* transform = nullptr;
        if (below && geometry.GetTransform(transform).IsSuccess() && transform) {
            // Geometry's transform goes on the left, so a point is moved by the child first and by
            // Geometry second, as it was with both nodes in the tree.
            scene->mRootNode->mTransformation =
                ToAssimpMatrix(*transform) * scene->mRootNode->mTransformation;
        }
        // glTF defines Y as up, so the whole tree is turned at its root. This has to come after
        // Geometry's transform is merged in, because the turn must be applied last to every point.
        if (yUp) {
            scene->mRootNode->mTransformation =
                YUpToZUp().Inverse() * scene->mRootNode->mTransformation;
        }
        // Needs the finished tree and the root's final transform: cameras are attached to nodes
        // found by name, and a node added for one undoes that transform.
        Cameras(*scene, captures, views);
        MaterialFor(nullptr); // the default material exists even for a scene without meshes
        scene->mNumMaterials = static_cast<unsigned int>(m_materials.size());
        scene->mMaterials = new aiMaterial*[m_materials.size()];
        std::copy(m_materials.begin(), m_materials.end(), scene->mMaterials);
        // The scene's destructor deletes the materials from here on. Without the clear, ~Writer
        // would delete them a second time; the same holds for the meshes below.
        m_materials.clear();
        if (!m_meshes.empty()) {
            scene->mNumMeshes = static_cast<unsigned int>(m_meshes.size());
            scene->mMeshes = new aiMesh*[m_meshes.size()];
            std::copy(m_meshes.begin(), m_meshes.end(), scene->mMeshes);
            m_meshes.clear();
        }
        return scene;
    }

    // Frees what Run has not handed over, for instance when an exception ends it early. After a
    // complete Run both lists are empty.
    ~Writer() {
        for (aiMaterial* material : m_materials) {
            delete material;
        }
        for (aiMesh* mesh : m_meshes) {
            delete mesh;
        }
    }

private:
    // Returns the index of the material for a color, making it on first use. A null color, or one
    // whose RGB cannot be read, shares the single default material.
    unsigned int MaterialFor(const VELMVisualizationColor* color) {
        std::uint16_t rgb[3] = {0, 0, 0};
        std::uint16_t alpha = 255;
        const bool defined = color && color->GetRGBColor(rgb).IsSuccess();
        if (defined) {
            color->GetAlpha(alpha);
        }
        // Packs the color into one number: red 255, green 128, blue 0 and alpha 255 give
        // 0xFF8000FF. Channels must stay within 0 to 255 to keep their bits apart. The default's
        // key cannot clash, as a packed color never reaches the top bits.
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
        // The number in the name is the material's index in the scene, so a color that comes first
        // is "color-0". A default made earlier takes up an index too.
        aiString name(defined ? "color-" + std::to_string(m_materials.size()) : "default");
        material->AddProperty(&name, AI_MATKEY_NAME);
        material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        // assimp keeps opacity as a property of its own beside the diffuse alpha, so both are set
        // to the same value.
        material->AddProperty(&opacity, 1, AI_MATKEY_OPACITY);
        const unsigned int index = static_cast<unsigned int>(m_materials.size());
        m_materials.push_back(material.release());
        m_materialIndex.emplace(key, index);
        return index;
    }

    // Takes ownership of the mesh and records its scene-wide index for the node being filled. The
    // index has to be read before the push: with five meshes stored, the new one is number 5.
    void Add(aiMesh* mesh, std::vector<unsigned int>& meshes) {
        meshes.push_back(static_cast<unsigned int>(m_meshes.size()));
        m_meshes.push_back(mesh);
    }

    // Wires as line segments, one aiMesh per color.
    void AddWire(const VELMVisualizationWire& wire, std::map<unsigned int, LineMesh>& lines) {
        const float* points = nullptr;
        int pointCount = 0;
        std::vector<std::pair<int, int>> segments;
        if (!ChainOf(wire, points, pointCount, segments)) {
            m_losses.Add("wires that are not polylines of open or closed chains", 1);
            return;
        }
        VELMVisualizationLineDefinitionArray* definition = nullptr;
        VELMVisualizationColor* color = nullptr;
        wire.GetLineDefinition(definition, color);
        // The material index is the key, so wires of equal color fall into the same LineMesh and
        // share one aiMesh.
        LineMesh& line = lines[MaterialFor(color)];
        if (line.name.empty()) {
            line.name = PidOf(wire);
        }
        // Segments count points within their own wire and must be shifted past those already
        // merged. If the first wire had four points, base is 4 for the second and its segment 0-1
        // becomes 4-5.
        const unsigned int base = static_cast<unsigned int>(line.coordinates.size() / 3);
        line.coordinates.insert(line.coordinates.end(), points, points + 3 * pointCount);
        for (const auto& [from, to] : segments) {
            line.indices.insert(line.indices.end(), {base + static_cast<unsigned int>(from),
                                                     base + static_cast<unsigned int>(to)});
        }
    }

    // Turns each collected LineMesh into an aiMesh with two corners per face, in ascending order
    // of material index.
    void AddLines(std::map<unsigned int, LineMesh>& lines, std::vector<unsigned int>& meshes) {
        for (auto& [material, line] : lines) {
            auto target = std::make_unique<aiMesh>();
            target->mPrimitiveTypes = aiPrimitiveType_LINE;
            target->mMaterialIndex = material;
            target->mName = aiString(line.name);
            SetVertices(*target, line.coordinates);
            SetFaces(*target, line.indices, 2);
            Add(target.release(), meshes);
        }
    }

    // Writes the marked points of one set as an aiMesh of single-point faces. Only points named by
    // a marker index are copied; the marker style is not carried over.
    void AddPointSet(VELMVisualizationPoints& set, std::vector<unsigned int>& meshes) {
        VELMVisualizationPointsArray* array = nullptr;
        const float* points = nullptr;
        int pointCount = 0;
        const int* indices = nullptr;
        int count = 0;
        VELMVisualizationColor* color = nullptr;
        VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
        if (set.GetPoints(array).IsFailure() || !array ||
            array->GetPoints(points, pointCount).IsFailure() ||
            set.GetPointData(indices, count, color, style).IsFailure()) {
            m_losses.Add("point sets without points", 1);
            return;
        }
        std::vector<float> coordinates;
        for (int i = 0; i < count; ++i) {
            // Each marker index is the offset of its point's x coordinate.
            if (indices[i] < 0 || indices[i] % 3 != 0 || indices[i] / 3 >= pointCount) {
                m_losses.Add("points with an offset outside their point set", 1);
                continue;
            }
            // The index is already a float offset, so it is added to the pointer as it is: index 6
            // copies floats 6, 7 and 8, the third point.
            coordinates.insert(coordinates.end(), points + indices[i], points + indices[i] + 3);
        }
        // Keeps a mesh without vertices out of the scene; SetVertices could not fill one.
        if (coordinates.empty()) {
            return;
        }
        auto target = std::make_unique<aiMesh>();
        target->mPrimitiveTypes = aiPrimitiveType_POINT;
        target->mMaterialIndex = MaterialFor(color);
        target->mName = aiString(PidOf(set));
        SetVertices(*target, coordinates);
        // The points were copied in marker order, so face i simply refers to vertex i.
        std::vector<unsigned int> faces(target->mNumVertices);
        for (unsigned int i = 0; i < target->mNumVertices; ++i) {
            faces[i] = i;
        }
        SetFaces(*target, faces, 1);
        Add(target.release(), meshes);
    }

    // Every body of one node as aiMeshes appended to meshes.
    void AddBodies(const VELMVisualizationSceneGraphNode& node, std::vector<unsigned int>& meshes) {
        // Local to one call, so lines merge by color within a node but not across nodes, where
        // different transforms could apply to them.
        std::map<unsigned int, LineMesh> lines;
        VELMVisualizationMeshBody* body = nullptr;
        int count = 0;
        if (node.GetVisualizationMeshBody(body).IsSuccess() && body) {
            body->GetFaceCount(count);
            for (int i = 0; i < count; ++i) {
                VELMVisualizationMesh* mesh = nullptr;
                if (body->GetFace(i, mesh).IsFailure() || !mesh) {
                    continue;
                }
                VELMVisualizationTessellationArray* tessellations = nullptr;
                VELMVisualizationColor* color = nullptr;
                mesh->GetMeshDefinition(tessellations, color);
                // A null result has already been counted as a loss. Nothing is added for it, so
                // the mesh indices stay without gaps.
                if (aiMesh* converted = ToAssimpMesh(*mesh, MaterialFor(color), m_losses)) {
                    Add(converted, meshes);
                }
            }
            body->GetEdgeCount(count);
            for (int i = 0; i < count; ++i) {
                VELMVisualizationWire* wire = nullptr;
                if (body->GetEdge(i, wire).IsSuccess() && wire) {
                    AddWire(*wire, lines);
                }
            }
        }
        // These wires join the same map as the mesh edges above, so an edge and a free wire of one
        // color end up in one aiMesh.
        VELMVisualizationWireBody* wires = nullptr;
        if (node.GetVisualizationWireBody(wires).IsSuccess() && wires) {
            wires->GetWireCount(count);
            for (int i = 0; i < count; ++i) {
                VELMVisualizationWire* wire = nullptr;
                if (wires->GetWire(i, wire).IsSuccess() && wire) {
                    AddWire(*wire, lines);
                }
            }
        }
        // Has to wait until both edges and wires are collected, or one color could be split over
        // two meshes.
        AddLines(lines, meshes);
        VELMVisualizationPointBody* points = nullptr;
        if (node.GetVisualizationPointBody(points).IsSuccess() && points) {
            points->GetPointSetCount(count);
            for (int i = 0; i < count; ++i) {
                VELMVisualizationPoints* set = nullptr;
                if (points->GetPointSet(i, set).IsSuccess() && set) {
                    AddPointSet(*set, meshes);
                }
            }
        }
    }

    // One aiNode with its subtree; iterative, as the import is.
    aiNode* Node(const VELMVisualizationSceneGraphNode& top) {
        aiNode* result = One(top);
        // Pairs a source node with the aiNode made for it, whose children and meshes are still to
        // be filled in. Taking from the back means the last child's subtree is walked first: for
        // children A and B, B's meshes get lower indices than A's, while the tree keeps the order
        // A, B.
        std::vector<std::pair<const VELMVisualizationSceneGraphNode*, aiNode*>> stack{
            {&top, result}};
        while (!stack.empty()) {
            auto [source, target] = stack.back();
            stack.pop_back();
            std::vector<aiNode*> children;
            std::vector<unsigned int> meshes;
            AddBodies(*source, meshes);
            for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*source)) {
                // A mesh leaf gets no aiNode of its own; its bodies are listed on the parent,
                // since an aiNode holds meshes directly.
                if (IsMeshLeaf(*child)) {
                    AddBodies(*child, meshes);
                    continue;
                }
                aiNode* converted = One(*child);
                converted->mParent = target;
                children.push_back(converted);
                stack.emplace_back(child, converted);
            }
            if (!children.empty()) {
                // Copies the pointers into the node's own array, so the local vector may go; the
                // children belong to target from here on.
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

    // Makes a bare node with name and transform only. Without a transform it keeps the identity
    // that aiNode starts with.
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

    // Each capture's camera becomes an aiCamera, held in world space by the node of its name
    // (one is added below the root when the tree has none), so the file places it where the
    // visualization does. Views are the captures' twins: one without a capture of its name
    // has no camera to write.
    void Cameras(aiScene& scene, VELMVisualizationCaptureArray* captures,
                 VELMVisualizationViewArray* views) {
        std::vector<aiCamera*> cameras;
        std::vector<std::string> names;
        int count = 0;
        if (captures) {
            captures->GetCaptureCount(count);
        }
        for (int i = 0; i < count; ++i) {
            VELMVisualizationCapture* capture = nullptr;
            VELMVisualizationCamera* camera = nullptr;
            VELMString displayName;
            if (captures->GetCapture(i, capture).IsFailure() || !capture ||
                capture->GetCamera(camera).IsFailure() || !camera) {
                m_losses.Add("captures without a camera", 1);
                continue;
            }
            capture->GetDisplayName(displayName);
            // Noted before the orientation is read, so a camera lost for lack of one is not
            // reported again through the view of the same name. A capture without a camera never
            // gets here, and its view is counted below.
            names.push_back(Utf8(displayName));
            VELMString cameraName;
            // The fallback number is the capture's position in the array, not the number of
            // cameras written so far.
            std::string name = camera->GetCameraName(cameraName).IsSuccess()
                                   ? Utf8(cameraName)
                                   : "Camera " + std::to_string(i);
            aiVector3D eye, target, up;
            // Each pointer leads to the x of a vector, and the call fills its three components in
            // a row.
            if (camera->GetOrientation(&eye.x, &target.x, &up.x).IsFailure()) {
                m_losses.Add("cameras without an orientation", 1);
                continue;
            }
            // assimp ties a camera to a node by equal names. A second capture with the same camera
            // name finds the node added for the first one and shares it.
            aiNode* holder = scene.mRootNode->FindNode(name.c_str());
            if (!holder) {
                holder = new aiNode(name);
                holder->mParent = scene.mRootNode;
                // Undoes the root's transform, so the camera is in world space.
                holder->mTransformation = aiMatrix4x4(scene.mRootNode->mTransformation).Inverse();
                scene.mRootNode->addChildren(1, &holder);
            }
            // Brings world coordinates into the holder's frame, as assimp reads a camera relative
            // to its node. For a holder moved by (10, 0, 0), an eye at (12, 0, 5) is stored as (2,
            // 0, 5).
            const aiMatrix4x4 local = WorldOf(holder).Inverse();
            const aiMatrix3x3 turn(local);
            auto result = std::make_unique<aiCamera>();
            result->mName = aiString(name);
            result->mPosition = local * eye;
            // assimp stores a viewing direction here, not a target point. Directions go through
            // the 3x3 part only, so that the holder's translation does not shift them.
            result->mLookAt = turn * (target - eye);
            result->mUp = turn * up;
            float angle = 0.0f;
            float zoom = 1.0f;
            if (camera->GetOrthographicZoomFactor(zoom).IsSuccess()) {
                // assimp wants half the width, so a zoom factor of 200 is stored as 100. A
                // perspective camera leaves this at zero.
                result->mOrthographicWidth = zoom / 2.0f;
            } else if (camera->GetPerspectiveViewAngle(angle).IsSuccess()) {
                // assimp measures from the center line to the border, in radians: a view angle of
                // 60 degrees becomes 30 degrees, about 0.524.
                result->mHorizontalFOV = angle / 2.0f * static_cast<float>(M_PI) / 180.0f;
            }
            cameras.push_back(result.release());
        }
        count = 0;
        if (views) {
            views->GetViewCount(count);
        }
        for (int i = 0; i < count; ++i) {
            VELMVisualizationView* view = nullptr;
            VELMString name;
            if (views->GetView(i, view).IsSuccess() && view) {
                view->GetDisplayName(name);
            }
            m_losses.Add("views without a capture's camera",
                         std::find(names.begin(), names.end(), Utf8(name)) == names.end() ? 1 : 0);
        }
        if (!cameras.empty()) {
            scene.mNumCameras = static_cast<unsigned int>(cameras.size());
            scene.mCameras = new aiCamera*[cameras.size()];
            std::copy(cameras.begin(), cameras.end(), scene.mCameras);
        }
    }

    Losses& m_losses;
    // A material's position here is its index in the scene. The pointers are owned until Run moves
    // them out.
    std::vector<aiMaterial*> m_materials;
    // Maps the packed color key of MaterialFor to a position in m_materials.
    std::map<std::uint64_t, unsigned int> m_materialIndex;
    // Owned like the materials; nodes refer to these meshes by position, so the order must not
    // change once indices are handed out.
    std::vector<aiMesh*> m_meshes;
};

// assimp's formats have no annotations: every PMI body of the tree (under Geometry or beside
// it) is lost with its lines and texts.
void CountAnnotations(const VELMVisualizationSceneGraphNode& root, Losses& losses) {
    std::vector<const VELMVisualizationSceneGraphNode*> stack{&root};
    // A node reached through two parents is counted once, and a cycle cannot keep the walk going.
    std::set<const VELMVisualizationSceneGraphNode*> seen{&root};
    while (!stack.empty()) {
        const VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        VELMVisualizationPMIBody* annotation = nullptr;
        if (node->GetVisualizationPMIBody(annotation).IsSuccess() && annotation) {
            int wires = 0;
            int texts = 0;
            annotation->GetWireCount(wires);
            annotation->GetTextCount(texts);
            losses.Add("annotations (PMI bodies)", 1);
            losses.Add("annotation lines", wires);
            losses.Add("annotation texts", texts);
        }
        for (const VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            if (seen.insert(child).second) {
                stack.push_back(child);
            }
        }
    }
}

// What each of assimp's formats has no place for, counted on the scene about to be written.
void CountFormatLosses(const aiScene& scene, const std::string& format, Losses& losses) {
    const bool stl = format == "stlb";
    const bool ply = format == "plyb";
    const bool obj = format == "obj";
    std::int64_t segments = 0;
    std::int64_t points = 0;
    // Each mesh from Writer has exactly one primitive type, so comparing for equality is enough.
    // Its face count is then its number of segments or points: an open chain of four points adds
    // three segments. Triangle meshes add zero.
    for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        (mesh.mPrimitiveTypes == aiPrimitiveType_LINE ? segments : points) +=
            mesh.mPrimitiveTypes == aiPrimitiveType_TRIANGLE ? 0 : mesh.mNumFaces;
    }
    const char* const name = stl ? "stl" : ply ? "ply" : obj ? "obj" : "glTF";
    if (stl) {
        losses.Add(std::string("line segments (") + name + " has triangles only)", segments);
        losses.Add(std::string("points (") + name + " has triangles only)", points);
    }
    // None of assimp's exporters of these formats writes cameras (its glTF exporter neither).
    losses.Add(std::string("cameras (assimp's ") + name + " exporter writes none)",
               scene.mNumCameras);
    if (stl || ply) {
        // These formats have no node tree: assimp writes each mesh once, untransformed.
        std::int64_t placed = 0;
        std::vector<const aiNode*> stack{scene.mRootNode};
        while (!stack.empty()) {
            const aiNode* node = stack.back();
            stack.pop_back();
            // Counts only nodes that hold meshes. A transform on a parent without any still shows
            // up through the world transform of the nodes below it.
            placed += node->mNumMeshes > 0 && !WorldOf(node).IsIdentity() ? 1 : 0;
            stack.insert(stack.end(), node->mChildren, node->mChildren + node->mNumChildren);
        }
        losses.Add(std::string("node transforms (") + name + " has no node tree: use --bake)",
                   placed);
    }
}

} // namespace

// A transform that cannot be read becomes the identity, so its node stays in the tree unmoved.
aiMatrix4x4 ToAssimpMatrix(const VELMVisualizationTransform& transform) {
    float m[3][3];
    float t[3];
    if (transform.GetTransform(m, t).IsFailure()) {
        return aiMatrix4x4();
    }
    // m[i] is the image of axis i and forms a column, while this constructor takes its values row
    // by row, hence the swapped indices. With m[0] = (0, 1, 0), the point (1, 0, 0) lands on (0,
    // 1, 0) plus t.
    return aiMatrix4x4(m[0][0], m[1][0], m[2][0], t[0], //
                       m[0][1], m[1][1], m[2][1], t[1], //
                       m[0][2], m[1][2], m[2][2], t[2], //
                       0.0f, 0.0f, 0.0f, 1.0f);
}

// Returns null with error set when there is no scene root or Geometry node. Missing captures or
// views are no failure: their pointers stay null and Cameras skips them.
std::unique_ptr<aiScene> ToAssimpScene(VELMVisualizationExporter& visualization,
                                       const std::string& format, Losses& losses,
                                       std::string& error) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (visualization.GetSceneRoot(root).IsFailure() || !root) {
        error = "the visualization has no scene";
        return nullptr;
    }
    const VELMVisualizationSceneGraphNode* geometry = FindGeometry(*root);
    if (!geometry) {
        error = "the visualization has no Geometry node";
        return nullptr;
    }
    VELMVisualizationCaptureArray* captures = nullptr;
    VELMVisualizationViewArray* views = nullptr;
    visualization.GetCaptures(captures);
    visualization.GetViews(views);
    // Starts at the scene root, not at Geometry, because annotations can also hang beside it.
    CountAnnotations(*root, losses);
    return Writer(losses).Run(*geometry, captures, views, format == "glb2" || format == "gltf2");
}

// Picks assimp's format id from the text after the last dot, ignoring case: "Part.STL" gives
// "stlb" and "page.html.part.glb" gives "glb2". Without a dot, or with an extension not in the
// table, the result is empty.
std::string ExportFormatFor(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return std::string();
    }
    std::string extension = path.substr(dot + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::map<std::string, std::string> formats = {
        {"glb", "glb2"}, {"gltf", "gltf2"}, {"obj", "obj"}, {"stl", "stlb"}, {"ply", "plyb"}};
    const auto found = formats.find(extension);
    return found == formats.end() ? std::string() : found->second;
}

Outcome WriteWithAssimp(VELMVisualizationExporter& visualization, const std::string& path,
                        const WriteOptions&, Report& report) {
    Losses& losses = report.losses;
    std::string& error = report.error;
    const std::string format = ExportFormatFor(path);
    std::unique_ptr<aiScene> scene = ToAssimpScene(visualization, format, losses, error);
    if (!scene) {
        return Outcome::kFailed;
    }
    // Runs before the export, so the losses are in the report even if writing then fails.
    CountFormatLosses(*scene, format, losses);
    Assimp::Exporter exporter;
    if (exporter.Export(scene.get(), format, path) != AI_SUCCESS) {
        // The text belongs to the exporter and is copied into the report before the exporter goes
        // out of scope.
        error = exporter.GetErrorString();
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

} // namespace velmscene
