// SPDX-License-Identifier: Apache-2.0
#include "readers/StepTessellatedGeometry.h"

#include <new>
#include <vector>

namespace velmscene {
namespace step {

// The triangulated faces, one leaf per tessellated solid or shell (faces that none lists go to
// one more leaf), below a node of the file's product.
bool BuildTessellatedGeometry(const TessellatedContent& content, const std::string& product,
                              VELMDefaultVisualizationSceneGraphNode& geometry, StepReport& report,
                              ColorCache& colors) {
    // Works on a copy because content is const and one more group may be appended for the faces
    // that no group lists.
    std::vector<TessellatedGroup> groups = content.groups;
    // One flag per face, set by index without a bounds check, so every index in a group must lie
    // within content.faces. A face listed by two groups is built in both leaves and counted twice
    // in the report.
    std::vector<bool> listed(content.faces.size(), false);
    for (const TessellatedGroup& group : groups) {
        for (int face : group.faces) {
            listed[static_cast<std::size_t>(face)] = true;
        }
    }
    // Its fileId stays 0, so the leaf made from it gets the PID "#0", which sets it apart from
    // groups that carry a number of the file.
    TessellatedGroup rest;
    rest.name = "Faces";
    for (std::size_t face = 0; face < listed.size(); ++face) {
        if (!listed[face]) {
            rest.faces.push_back(static_cast<int>(face));
        }
    }
    // With five faces and groups listing {0, 1} and {3}, rest holds {2, 4} and becomes a third
    // leaf after the two groups. When every face is listed, no extra leaf appears.
    if (!rest.faces.empty()) {
        groups.push_back(rest);
    }
    // The product's node is attached before its leaves are built, so a later failure returns false
    // with a partly filled tree already below geometry.
    VELMDefaultVisualizationSceneGraphNodeHandle top = NewNode(VELMString(product.c_str()));
    if (!top || geometry.AddChild(top).IsFailure()) {
        return false;
    }
    for (const TessellatedGroup& group : groups) {
        VELMDefaultVisualizationSceneGraphNodeHandle leaf = NewNode(VELMString(group.name.c_str()));
        // The nothrow form gives a null handle when memory runs out, which the test below turns
        // into false instead of an exception.
        VELMDefaultVisualizationMeshBodyHandle body(new (std::nothrow)
                                                        VELMDefaultVisualizationMeshBody);
        if (!leaf || !body || body->SetDisplayName(VELMString(group.name.c_str())).IsFailure() ||
            body->SetPID(VELMString(("#" + std::to_string(group.fileId)).c_str())).IsFailure() ||
            body->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART).IsFailure()) {
            return false;
        }
        for (int index : group.faces) {
            const TessellatedFace& face = content.faces[static_cast<std::size_t>(index)];
            // A face without a colour of its own passes a null colour on to NewMesh.
            VELMVisualizationColor* color =
                face.hasColor ? colors.Get(face.rgb[0], face.rgb[1], face.rgb[2], face.alpha)
                              : nullptr;
            VELMDefaultVisualizationMeshHandle mesh =
                NewMesh(face.xyz, face.normals, face.triangles, color,
                        VELMString(("#" + std::to_string(face.fileId)).c_str()));
            if (!mesh || body->AddFace(mesh).IsFailure()) {
                return false;
            }
            // Counted face by face as each is added; the triangle list holds three vertex numbers
            // per triangle, so 12 numbers count as 4 triangles.
            ++report.faces;
            report.triangles += static_cast<long long>(face.triangles.size() / 3);
        }
        if (leaf->SetVisualizationMeshBody(body).IsFailure() || top->AddChild(leaf).IsFailure()) {
            return false;
        }
        // Each leaf counts as one part and one instance, and so does a group that lists no faces.
        ++report.parts;
        ++report.instances;
    }
    return true;
}

} // namespace step
} // namespace velmscene
