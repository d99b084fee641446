// SPDX-License-Identifier: Apache-2.0
#include "readers/AssimpReader.h"

#include <climits>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/camera.h>
#include <assimp/commonMetaData.h>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/metadata.h>
#include <assimp/postprocess.h>

namespace velmscene {
namespace {

// One joined run of line segments: the points in order, closed when it ends where it began.
struct Chain {
    VELMDefaultVisualizationPointsArrayHandle points;
    VELMDefaultVisualizationLineDefinitionArrayHandle definition;
};

// The arrays of one assimp mesh, built once and shared by every node that references it.
struct SharedMeshData {
    // Triangles.
    VELMDefaultVisualizationPointsArrayHandle points;
    VELMDefaultVisualizationNormalsArrayHandle normals;
    VELMDefaultVisualizationTessellationArrayHandle tessellations;
    // Lines and points, each with arrays of their own vertices only: a polyline or point set
    // placed by a bake copies its whole array.
    std::vector<Chain> chains;
    VELMDefaultVisualizationPointsArrayHandle markers;
};

std::uint16_t Channel(float value) {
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

// A points array of the listed vertices of mesh, in order; null when memory runs out.
VELMDefaultVisualizationPointsArrayHandle PointsOf(const aiMesh& mesh,
                                                   const std::vector<unsigned int>& vertices) {
    std::vector<float> coordinates;
    coordinates.reserve(3 * vertices.size());
    for (unsigned int v : vertices) {
        coordinates.insert(coordinates.end(),
                           {mesh.mVertices[v].x, mesh.mVertices[v].y, mesh.mVertices[v].z});
    }
    VELMDefaultVisualizationPointsArrayHandle points(new (std::nothrow)
                                                         VELMDefaultVisualizationPointsArray);
    if (!points ||
        points->SetPoints(coordinates.data(), static_cast<int>(vertices.size())).IsFailure()) {
        return VELMDefaultVisualizationPointsArrayHandle();
    }
    return points;
}

bool AddChain(const aiMesh& mesh, std::vector<unsigned int>& run, SharedMeshData& data) {
    // A run that ends where it began (and is more than one segment back and forth) is a
    // closed chain: the last point is the first one again.
    const bool closed = run.size() > 3 && run.front() == run.back();
    if (closed) {
        run.pop_back();
    }
    Chain chain;
    chain.points = PointsOf(mesh, run);
    chain.definition = new (std::nothrow) VELMDefaultVisualizationLineDefinitionArray;
    std::vector<int> offsets(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        offsets[i] = static_cast<int>(3 * i);
    }
    if (!chain.points || !chain.definition ||
        chain.definition
            ->SetLineDefinitionData(closed ? kClosedChain : kOpenChain, offsets.data(),
                                    static_cast<int>(offsets.size()))
            .IsFailure()) {
        return false;
    }
    data.chains.push_back(std::move(chain));
    run.clear();
    return true;
}

bool BuildMeshData(const aiMesh& mesh, SharedMeshData& data) {
    const int vertexCount = static_cast<int>(mesh.mNumVertices);
    std::vector<int> triangles;
    std::vector<unsigned int> markers;
    std::vector<unsigned int> run; // the chain being joined
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices == 3) {
            // Offsets of the corners' x coordinates, as every index into a coordinate list.
            for (unsigned int k = 0; k < 3; ++k) {
                triangles.push_back(3 * static_cast<int>(face.mIndices[k]));
            }
        } else if (face.mNumIndices == 2) {
            // Segments in file order join into one chain while each starts where the last
            // ended.
            if (!run.empty() && run.back() != face.mIndices[0] && !AddChain(mesh, run, data)) {
                return false;
            }
            if (run.empty()) {
                run.push_back(face.mIndices[0]);
            }
            run.push_back(face.mIndices[1]);
        } else if (face.mNumIndices == 1) {
            markers.push_back(face.mIndices[0]);
        }
    }
    if (!run.empty() && !AddChain(mesh, run, data)) {
        return false;
    }
    if (!markers.empty() && !(data.markers = PointsOf(mesh, markers))) {
        return false;
    }
    if (triangles.empty()) {
        return true;
    }
    data.points = new (std::nothrow) VELMDefaultVisualizationPointsArray;
    data.normals = new (std::nothrow) VELMDefaultVisualizationNormalsArray;
    data.tessellations = new (std::nothrow) VELMDefaultVisualizationTessellationArray;
    if (!data.points || !data.normals || !data.tessellations) {
        return false;
    }
    // aiVector3D is three packed floats (ai_real is float in Debian's build).
    static_assert(sizeof(aiVector3D) == 3 * sizeof(float), "aiVector3D is not three floats");
    return data.points->SetPoints(&mesh.mVertices[0].x, vertexCount).IsSuccess() &&
           (!mesh.mNormals ||
            data.normals->SetNormals(&mesh.mNormals[0].x, vertexCount).IsSuccess()) &&
           data.tessellations
               ->AddTessellationData(kTriangleList, triangles.data(),
                                     static_cast<int>(triangles.size()))
               .IsSuccess();
}

// What the file holds that a visualization has no place for: none of it is drawn by the
// model, so none of it refuses a write.
void CountLosses(const aiScene& scene, Losses& losses) {
    std::vector<bool> referenced(scene.mNumMeshes, false);
    std::vector<const aiNode*> stack;
    if (scene.mRootNode) {
        stack.push_back(scene.mRootNode);
    }
    while (!stack.empty()) {
        const aiNode* node = stack.back();
        stack.pop_back();
        for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
            if (node->mMeshes[i] < scene.mNumMeshes) {
                referenced[node->mMeshes[i]] = true;
            }
        }
        stack.insert(stack.end(), node->mChildren, node->mChildren + node->mNumChildren);
    }
    for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        losses.Add("meshes that no node holds", referenced[m] ? 0 : 1, LossKind::kUnheld);
        losses.Add("texture coordinate sets", mesh.GetNumUVChannels(), LossKind::kUnheld);
        losses.Add("vertex color sets", mesh.GetNumColorChannels(), LossKind::kUnheld);
        losses.Add("tangent sets", mesh.mTangents ? 1 : 0, LossKind::kUnheld);
        losses.Add("bones", mesh.mNumBones, LossKind::kUnheld);
        losses.Add("morph targets", mesh.mNumAnimMeshes, LossKind::kUnheld);
        // Polylines and point sets carry no normals.
        if (mesh.mNormals && !(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) {
            losses.Add("normals of line and point vertices", mesh.mNumVertices, LossKind::kUnheld);
        }
    }
    for (unsigned int m = 0; m < scene.mNumMaterials; ++m) {
        for (int type = aiTextureType_DIFFUSE; type < AI_TEXTURE_TYPE_MAX; ++type) {
            losses.Add("material textures",
                       scene.mMaterials[m]->GetTextureCount(static_cast<aiTextureType>(type)),
                       LossKind::kUnheld);
        }
    }
    losses.Add("embedded textures", scene.mNumTextures, LossKind::kUnheld);
    losses.Add("animations", scene.mNumAnimations, LossKind::kUnheld);
    losses.Add("lights", scene.mNumLights, LossKind::kUnheld);
    const aiCamera defaults;
    for (unsigned int c = 0; c < scene.mNumCameras; ++c) {
        const aiCamera& camera = *scene.mCameras[c];
        // The library's camera keeps a projection and an orientation, not these.
        losses.Add("camera clip planes and aspect ratios",
                   camera.mClipPlaneNear != defaults.mClipPlaneNear ||
                           camera.mClipPlaneFar != defaults.mClipPlaneFar ||
                           camera.mAspect != defaults.mAspect
                       ? 1
                       : 0,
                   LossKind::kUnheld);
    }
}

class Builder {
public:
    Builder(const aiScene& scene, Losses& losses, std::string& error)
        : m_scene(scene), m_losses(losses), m_error(error),
          m_turn(HandsOverYUp(scene) ? YUpToZUp() : aiMatrix4x4()) {}

    bool Run(Visualization& into) {
        m_meshes.resize(m_scene.mNumMeshes);
        for (unsigned int i = 0; i < m_scene.mNumMeshes; ++i) {
            if (m_scene.mMeshes[i]->mNumVertices > static_cast<unsigned int>(INT_MAX / 3)) {
                return Fail("mesh " + std::to_string(i) + " has too many vertices");
            }
            if (!BuildMeshData(*m_scene.mMeshes[i], m_meshes[i])) {
                return Fail("out of memory for the arrays of mesh " + std::to_string(i));
            }
        }
        m_colors.resize(m_scene.mNumMaterials);
        for (unsigned int i = 0; i < m_scene.mNumMaterials; ++i) {
            m_colors[i] = ColorOf(*m_scene.mMaterials[i]);
        }
        VELMDefaultVisualizationSceneGraphNodeHandle root(NewNode());
        VELMDefaultVisualizationSceneGraphNodeHandle geometry(NewNode());
        VELMDefaultVisualizationTransformHandle turn(
            new (std::nothrow) VELMDefaultVisualizationTransform(ToVisualizationTransform(m_turn)));
        if (!root || !geometry || !turn ||
            root->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROOT).IsFailure() ||
            geometry->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY)
                .IsFailure() ||
            root->AddChild(geometry).IsFailure()) {
            return Fail("out of memory for the root nodes");
        }
        if (!m_turn.IsIdentity()) {
            geometry->SetTransform(turn);
        }
        if (m_scene.mRootNode) {
            VELMDefaultVisualizationSceneGraphNodeHandle top = Mirror(*m_scene.mRootNode);
            if (!top || geometry->AddChild(top).IsFailure()) {
                return Fail(m_error.empty() ? "cannot attach the file's root node" : m_error);
            }
        }
        if (!Cameras(into)) {
            return false;
        }
        into.exporter.SetSceneRoot(root);
        return true;
    }

private:
    static VELMDefaultVisualizationSceneGraphNode* NewNode() {
        return new (std::nothrow) VELMDefaultVisualizationSceneGraphNode;
    }

    bool Fail(const std::string& why) {
        m_error = why;
        return false;
    }

    VELMVisualizationColor* ColorOfMesh(const aiMesh& mesh) const {
        return mesh.mMaterialIndex < m_colors.size()
                   ? m_colors[mesh.mMaterialIndex]
                   : static_cast<VELMVisualizationColor*>(nullptr);
    }

    // The bodies of one file node, each null when it would be empty.
    struct Bodies {
        VELMDefaultVisualizationMeshBodyHandle mesh;
        VELMDefaultVisualizationWireBodyHandle wires;
        VELMDefaultVisualizationPointBodyHandle points;
    };

    template <class Handle> static bool Made(Handle& body, const aiNode& source) {
        if (body) {
            return true;
        }
        body = new (std::nothrow) typename std::remove_reference<decltype(*body)>::type;
        return body && body->SetDisplayName(VELMString(source.mName.C_Str())).IsSuccess();
    }

    bool BodiesOf(const aiNode& source, Bodies& bodies) {
        for (unsigned int i = 0; i < source.mNumMeshes; ++i) {
            const unsigned int index = source.mMeshes[i];
            if (index >= m_meshes.size()) {
                continue;
            }
            const aiMesh& mesh = *m_scene.mMeshes[index];
            const VELMString pid(mesh.mName.C_Str());
            VELMVisualizationColor* color = ColorOfMesh(mesh);
            SharedMeshData& data = m_meshes[index];
            if (data.tessellations) {
                // A mesh of its own per reference: baking places each copy on its own.
                VELMDefaultVisualizationMeshHandle face(new (std::nothrow)
                                                            VELMDefaultVisualizationMesh);
                if (!Made(bodies.mesh, source) || !face ||
                    face->SetMeshData(data.points, data.normals, data.tessellations, color, nullptr)
                        .IsFailure() ||
                    face->SetPID(pid).IsFailure() || bodies.mesh->AddFace(face).IsFailure()) {
                    return false;
                }
            }
            for (const Chain& chain : data.chains) {
                VELMDefaultVisualizationPolylineHandle polyline(
                    new (std::nothrow) VELMDefaultVisualizationPolyline);
                if (!Made(bodies.wires, source) || !polyline ||
                    polyline->SetPolylineData(chain.points, chain.definition, color, nullptr)
                        .IsFailure() ||
                    polyline->SetPID(pid).IsFailure() ||
                    bodies.wires->AddWire(polyline).IsFailure()) {
                    return false;
                }
            }
            if (data.markers) {
                VELMDefaultVisualizationPointsHandle set(new (std::nothrow)
                                                             VELMDefaultVisualizationPoints);
                if (!Made(bodies.points, source) || !set ||
                    set->SetPoints(data.markers, color, nullptr).IsFailure() ||
                    set->SetPID(pid).IsFailure() || bodies.points->AddPointSet(set).IsFailure()) {
                    return false;
                }
            }
        }
        return true;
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
            const aiNode* source = stack.back().first;
            VELMDefaultVisualizationSceneGraphNodeHandle target = stack.back().second;
            stack.pop_back();
            for (unsigned int i = 0; i < source->mNumChildren; ++i) {
                VELMDefaultVisualizationSceneGraphNodeHandle child =
                    MirrorOne(*source->mChildren[i]);
                if (!child || target->AddChild(child).IsFailure()) {
                    Fail("cannot build node " + std::string(source->mChildren[i]->mName.C_Str()));
                    return VELMDefaultVisualizationSceneGraphNodeHandle();
                }
                stack.emplace_back(source->mChildren[i], child);
            }
        }
        return result;
    }

    // The node itself: name, transform and bodies (on a mesh leaf when it has children).
    VELMDefaultVisualizationSceneGraphNodeHandle MirrorOne(const aiNode& source) {
        const std::string name = source.mName.C_Str();
        VELMDefaultVisualizationSceneGraphNodeHandle node(NewNode());
        VELMDefaultVisualizationTransformHandle transform(
            new (std::nothrow) VELMDefaultVisualizationTransform(
                ToVisualizationTransform(source.mTransformation)));
        if (!node || !transform || node->SetName(VELMString(name.c_str())).IsFailure()) {
            Fail("out of memory for node " + name);
            return VELMDefaultVisualizationSceneGraphNodeHandle();
        }
        node->SetTransform(transform);
        Bodies bodies;
        if (!BodiesOf(source, bodies)) {
            Fail("cannot build the bodies of node " + name);
            return VELMDefaultVisualizationSceneGraphNodeHandle();
        }
        if (!bodies.mesh && !bodies.wires && !bodies.points) {
            return node;
        }
        VELMDefaultVisualizationSceneGraphNodeHandle holder = node;
        if (source.mNumChildren > 0) {
            holder = NewNode();
            if (!holder ||
                holder->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH).IsFailure() ||
                node->AddChild(holder).IsFailure()) {
                Fail("cannot hold the bodies of node " + name);
                return VELMDefaultVisualizationSceneGraphNodeHandle();
            }
        }
        if ((bodies.mesh && holder->SetVisualizationMeshBody(bodies.mesh).IsFailure()) ||
            (bodies.wires && holder->SetVisualizationWireBody(bodies.wires).IsFailure()) ||
            (bodies.points && holder->SetVisualizationPointBody(bodies.points).IsFailure())) {
            Fail("cannot hold the bodies of node " + name);
            return VELMDefaultVisualizationSceneGraphNodeHandle();
        }
        return node;
    }

    // Each camera becomes a view and a capture of the camera's name; the capture holds the
    // camera (a view of the library has none). Positions and directions are placed in world
    // space by the transform of the node the camera belongs to.
    bool Cameras(Visualization& into) {
        if (m_scene.mNumCameras == 0) {
            return true;
        }
        VELMDefaultVisualizationViewArrayHandle views(new (std::nothrow)
                                                          VELMDefaultVisualizationViewArray);
        VELMDefaultVisualizationCaptureArrayHandle captures(
            new (std::nothrow) VELMDefaultVisualizationCaptureArray);
        if (!views || !captures) {
            return Fail("out of memory for the views");
        }
        std::int64_t unplaced = 0;
        for (unsigned int c = 0; c < m_scene.mNumCameras; ++c) {
            const aiCamera& source = *m_scene.mCameras[c];
            const aiNode* node =
                m_scene.mRootNode ? m_scene.mRootNode->FindNode(source.mName) : nullptr;
            const aiMatrix4x4 world = m_turn * WorldOf(node);
            const aiMatrix3x3 turn(world);
            const aiVector3D eye = world * source.mPosition;
            const aiVector3D look = turn * source.mLookAt;
            const aiVector3D target = eye + look;
            const aiVector3D up = turn * source.mUp;
            const VELMString name(source.mName.C_Str());
            VELMDefaultVisualizationCameraHandle camera(new (std::nothrow)
                                                            VELMDefaultVisualizationCamera);
            VELMDefaultVisualizationViewHandle view(new (std::nothrow)
                                                        VELMDefaultVisualizationView);
            VELMDefaultVisualizationCaptureHandle capture(new (std::nothrow)
                                                              VELMDefaultVisualizationCapture);
            if (!camera || !view || !capture) {
                return Fail("out of memory for the views");
            }
            camera->SetCameraName(name);
            const bool projected =
                source.mOrthographicWidth > 0.0f
                    ? camera->SetOrthographicCamera(2.0f * source.mOrthographicWidth).IsSuccess()
                    : camera
                          ->SetPerspectiveCamera(2.0f * source.mHorizontalFOV * 180.0f /
                                                 static_cast<float>(M_PI))
                          .IsSuccess();
            if (!projected || camera->SetOrientation(&eye.x, &target.x, &up.x).IsFailure()) {
                ++unplaced;
            }
            view->SetDisplayName(name);
            view->SetViewAxis(&eye.x, &look.x, &up.x);
            capture->SetDisplayName(name);
            capture->SetCamera(camera);
            if (name.length() > 0) {
                view->SetPID(name);
                capture->SetPID(name);
            }
            if (views->AddView(view).IsFailure() || captures->AddCapture(capture).IsFailure()) {
                return Fail("out of memory for the views");
            }
        }
        m_losses.Add("cameras without a valid projection or orientation", unplaced);
        into.exporter.SetViews(views);
        into.exporter.SetCaptures(captures);
        return true;
    }

    const aiScene& m_scene;
    Losses& m_losses;
    std::string& m_error;
    // What stands the file's world up in the model's (identity for a Z-up file).
    const aiMatrix4x4 m_turn;
    std::vector<SharedMeshData> m_meshes;
    std::vector<VELMDefaultVisualizationColorHandle> m_colors;
};

} // namespace

bool HandsOverYUp(const aiScene& scene) {
    if (!scene.mMetaData) {
        return false;
    }
    std::int32_t axis = 0;
    if (scene.mMetaData->Get("UpAxis", axis)) {
        return axis == 1;
    }
    aiString format;
    if (!scene.mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format)) {
        return false;
    }
    const std::string name = format.C_Str();
    return name == "glTF2 Importer" || name == "glTF Importer" || name == "Collada Importer";
}

aiMatrix4x4 YUpToZUp() {
    return aiMatrix4x4(1, 0, 0, 0,  //
                       0, 0, -1, 0, //
                       0, 1, 0, 0,  //
                       0, 0, 0, 1);
}

unsigned int ImportFlags() {
    return aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_GenSmoothNormals;
}

aiMatrix4x4 WorldOf(const aiNode* node) {
    aiMatrix4x4 world;
    for (; node; node = node->mParent) {
        world = node->mTransformation * world;
    }
    return world;
}

VELMDefaultVisualizationTransform ToVisualizationTransform(const aiMatrix4x4& a) {
    const float matrix[3][3] = {{a.a1, a.b1, a.c1}, {a.a2, a.b2, a.c2}, {a.a3, a.b3, a.c3}};
    const float translation[3] = {a.a4, a.b4, a.c4};
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(matrix, translation);
    return transform;
}

bool BuildVisualization(const aiScene& scene, Visualization& into, Losses& losses,
                        std::string& error) {
    CountLosses(scene, losses);
    return Builder(scene, losses, error).Run(into);
}

Outcome ReadWithAssimp(const std::string& path, const ReadOptions&, Visualization& into,
                       Report& report) {
    std::string& error = report.error;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, ImportFlags());
    if (!scene) {
        error = importer.GetErrorString();
        return Outcome::kUnreadable;
    }
    // assimp marks a scene without meshes (cameras or materials only) as incomplete and then
    // skips the validation; such a scene is read as it is, and is empty.
    if (!BuildVisualization(*scene, into, report.losses, error)) {
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

} // namespace velmscene
