// SPDX-License-Identifier: Apache-2.0
// A reader's side, in short: build a scene with the default classes and hand it to an
// exporter. The rules it follows: create with new and give the object at once to a handle or
// a setter; a setter shares what it is given (one more reference), never copies it; a pointer
// getter lends (no reference); whoever holds the last reference destroys the object.
#include <cstdio>

#include <VELMVisualizationRep.h>

int main() {
    // One square face, two triangles; vertex references are offsets of x coordinates.
    const float corners[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const float up[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const int triangles[] = {0, 3, 6, 0, 6, 9};
    const auto triangleList =
        VELMVisualizationTessellationArray::VIZ_TESSELLATION_FORMAT_TRIANGLE_LIST;

    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    VELMDefaultVisualizationNormalsArrayHandle normals(new VELMDefaultVisualizationNormalsArray);
    VELMDefaultVisualizationTessellationArrayHandle facets(
        new VELMDefaultVisualizationTessellationArray);
    VELMResult result = points->SetPoints(corners, 4);
    result &= normals->SetNormals(up, 4);
    result &= facets->AddTessellationData(triangleList, triangles, 6);

    VELMDefaultVisualizationMeshHandle face(new VELMDefaultVisualizationMesh);
    result &= face->SetMeshData(points, normals, facets, nullptr, nullptr);
    VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
    result &= body->AddFace(face);

    // Root > Geometry > Plate, the leaf holding the body.
    using Node = VELMDefaultVisualizationSceneGraphNode;
    VELMDefaultVisualizationSceneGraphNodeHandle root(new Node);
    VELMDefaultVisualizationSceneGraphNodeHandle geometry(new Node);
    VELMDefaultVisualizationSceneGraphNodeHandle plate(new Node);
    result &= root->SetName(Node::VELM_VIS_NODE_ROOT);
    result &= geometry->SetName(Node::VELM_VIS_NODE_GEOMETRY);
    result &= plate->SetName("Plate");
    result &= plate->SetVisualizationMeshBody(body);
    result &= geometry->AddChild(plate);
    result &= root->AddChild(geometry);

    VELMDocument document;
    VELMDefaultVisualizationExporter exporter(document);
    result &= exporter.SetSceneRoot(root);
    if (result.IsFailure()) {
        std::fprintf(stderr, "fill-scene: the library refused a step (code 0x%x)\n",
                     static_cast<unsigned>(static_cast<std::int32_t>(result)));
        return 1;
    }
    // Shared, not copied: this reader's handle and the leaf hold the body, the points are held
    // by this reader's handle and the face's point set.
    std::printf("mesh body held %llu times, points array %llu times\n",
                static_cast<unsigned long long>(body->GetReferenceCount()),
                static_cast<unsigned long long>(points->GetReferenceCount()));
    // The handles go out of scope here; the exporter keeps the tree alive until it is
    // destroyed, and then releases all of it.
    return 0;
}
