// SPDX-License-Identifier: Apache-2.0
#include "SceneExtras.h"

#include <algorithm>
#include <new>
#include <vector>

#include "SceneWalk.h"

namespace velmscene {
namespace {

// Prints what a consumer reads back from a scene, and gives nodes that share a body copies of
// their own. PrintReadBack asks the exporter interface for unit, annotations, views and captures;
// the annotations come from a recursive walk of the graph, in which the extras, looked up by PID,
// add the semantic lines. SeparateInstances walks the graph with its own stack, remembers the
// addresses of the bodies it meets and replaces a repeated one with the result of CopyOf. It has
// to run before Bake, as BakeInstances does, since Bake moves bodies in place. The printing and
// the copying share no state.
std::string Triple(const float* xyz) {
    // A float under %g takes at most 12 characters, as in -3.40282e+38, so three of them with
    // brackets and commas need 42 and fit the buffer.
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", xyz[0], xyz[1], xyz[2]);
    return text;
}

const char* UnitName(VELMUnit unit) {
    switch (unit) {
    case VELM_UNIT_MICROMETER:
        return "micrometre";
    case VELM_UNIT_MILLIMETER:
        return "millimetre";
    case VELM_UNIT_CENTIMETER:
        return "centimetre";
    case VELM_UNIT_METER:
        return "metre";
    case VELM_UNIT_INCH:
        return "inch";
    case VELM_UNIT_FOOT:
        return "foot";
    // Takes VELM_UNIT_NONE and any unit without a case above, so a unit added to the enum prints
    // as none until it gets its own case.
    default:
        return "none";
    }
}

// A null list and an empty one both give the word nothing, so callers can pass on the pointer from
// GetAnnotationPIDs without testing it.
std::string PIDList(VELMVisualizationPIDArray* pids) {
    int count = 0;
    if (pids) {
        pids->GetPIDCount(count);
    }
    std::string list;
    for (int i = 0; i < count; ++i) {
        VELMString pid;
        pids->GetPID(i, pid);
        list += (i > 0 ? ", " : "") + pid.toUTF8();
    }
    return count > 0 ? list : "nothing";
}

// The semantic content an annotation carries: its kind, its named values in order and what it
// applies to.
void PrintSemantic(std::FILE* out, const SemanticPmi& semantic) {
    std::string fields;
    for (const auto& [name, value] : semantic.fields) {
        // The separator depends on what is gathered so far: after one field the string holds at
        // least a space and is no longer empty. A field a with value 1 and a field b with value 2
        // come out as "a 1, b 2".
        fields += (fields.empty() ? "" : ", ") + name + " " + value;
    }
    std::string faces;
    for (const std::string& pid : semantic.appliesTo) {
        faces += (faces.empty() ? "" : ", ") + pid;
    }
    std::fprintf(out, "  semantic %s: %s; applies to %s\n", semantic.kind.c_str(),
                 fields.empty() ? "no values" : fields.c_str(),
                 faces.empty() ? "nothing" : faces.c_str());
}

// Goes down the graph depth first, in child order. A node with a PMI body prints as one annotation
// and ends its branch, so its children are not visited; other nodes only pass the walk on. extras
// may be null, which leaves out the semantic lines.
void PrintAnnotations(std::FILE* out, const VELMVisualizationSceneGraphNode& node,
                      const ModelExtras* extras) {
    VELMVisualizationPMIBody* body = nullptr;
    if (node.GetVisualizationPMIBody(body).IsSuccess() && body) {
        VELMString kind, name, pid;
        // The printed kind is the name of the node, while the display name and the PID come from
        // the body.
        node.GetName(kind);
        body->GetDisplayName(name);
        body->GetPID(pid);
        int texts = 0, wires = 0;
        body->GetTextCount(texts);
        body->GetWireCount(wires);
        const VELMDynamicArray<VELMPersistentID>* links = nullptr;
        // links is read only where the call succeeded; otherwise the count is 0 and the list of
        // links further down is skipped.
        const int linkCount = body->GetLinkPIDs(links).IsSuccess() ? links->Count() : 0;
        std::fprintf(out, "%s \"%s\" (%s): %d polylines, %d texts, %d links\n",
                     kind.toUTF8().c_str(), name.toUTF8().c_str(), pid.toUTF8().c_str(), wires,
                     texts, linkCount);
        if (extras) {
            // The PID text is the key that ties an annotation to its semantic content; an
            // annotation without an entry prints no semantic line.
            auto semantic = extras->semantic.find(pid.toUTF8());
            if (semantic != extras->semantic.end()) {
                PrintSemantic(out, semantic->second);
            }
        }
        for (int i = 0; i < texts; ++i) {
            VELMVisualizationText* text = nullptr;
            VELMString string;
            VELMVisualizationTextProperties* properties = nullptr;
            VELMVisualizationColor* color = nullptr;
            // A text that cannot be read is passed over but keeps its number, so the printed
            // numbers are indices in the body: if text 1 of three fails, texts 0 and 2 appear.
            if (body->GetText(i, text).IsFailure() ||
                text->GetText(string, properties, color).IsFailure()) {
                continue;
            }
            float anchor[3], direction[3], normal[3];
            properties->GetTextProperties(anchor, direction, normal);
            std::fprintf(out, "  text %d \"%s\" anchor %s direction %s normal %s\n", i,
                         string.toUTF8().c_str(), Triple(anchor).c_str(), Triple(direction).c_str(),
                         Triple(normal).c_str());
        }
        if (linkCount > 0) {
            std::string list;
            for (int i = 0; i < linkCount; ++i) {
                list += (i > 0 ? ", " : "") + (*links)[i].GetText().toUTF8();
            }
            std::fprintf(out, "  links %s\n", list.c_str());
        }
        return;
    }
    int children = 0;
    node.GetChildCount(children);
    for (int i = 0; i < children; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        if (node.GetChildAt(i, child).IsSuccess() && child) {
            PrintAnnotations(out, *child, extras);
        }
    }
}

// A body of the same name and identifiers whose members are new meshes (polylines) sharing the
// source members' arrays, colours and identifiers.
template <class Source, class Target> bool CopyNames(const Source& source, Target* copy) {
    VELMString name, pid;
    source.GetDisplayName(name);
    source.GetPID(pid);
    // Stops at the first setter that fails; the caller then gives up the copy.
    return copy->SetDisplayName(name).IsSuccess() && copy->SetPID(pid).IsSuccess() &&
           copy->SetGeometryType(source.GetGeometryType()).IsSuccess();
}

// Returns an empty handle when an allocation or a setter fails, which SeparateInstances reports as
// a lack of memory. The source body is only read.
VELMDefaultVisualizationMeshBodyHandle CopyOf(const VELMVisualizationMeshBody& body) {
    VELMDefaultVisualizationMeshBodyHandle copy(new (std::nothrow)
                                                    VELMDefaultVisualizationMeshBody);
    // The cast turns the handle into a plain pointer: Target is deduced from a pointer type, and
    // deduction does not look through a handle's conversion.
    if (!copy || !CopyNames(body, static_cast<VELMDefaultVisualizationMeshBody*>(copy))) {
        return VELMDefaultVisualizationMeshBodyHandle();
    }
    int faces = 0;
    body.GetFaceCount(faces);
    for (int i = 0; i < faces; ++i) {
        VELMVisualizationMesh* face = nullptr;
        VELMVisualizationPointsArray* points = nullptr;
        VELMVisualizationNormalsArray* normals = nullptr;
        VELMVisualizationTessellationArray* tessellations = nullptr;
        VELMVisualizationColor* color = nullptr;
        VELMVisualizationEntityID* id = nullptr;
        VELMString pid;
        // A face that cannot give its arrays is left out and the copy goes on, whereas a failure
        // to build the new mesh further down gives up the whole copy.
        if (body.GetFace(i, face).IsFailure() || face->GetPoints(points).IsFailure() ||
            face->GetNormals(normals).IsFailure() ||
            face->GetMeshDefinition(tessellations, color).IsFailure()) {
            continue;
        }
        face->GetPID(pid);
        face->GetEntityID(id);
        VELMDefaultVisualizationMeshHandle mesh(new (std::nothrow) VELMDefaultVisualizationMesh);
        // The order matters: the mesh is tested before its first use, and it joins the copy only
        // once its data and PID are set.
        if (!mesh || mesh->SetMeshData(points, normals, tessellations, color, id).IsFailure() ||
            mesh->SetPID(pid).IsFailure() || copy->AddFace(mesh).IsFailure()) {
            return VELMDefaultVisualizationMeshBodyHandle();
        }
    }
    return copy;
}

// The counterpart of the mesh overload, with one new polyline for each wire that gives its points
// and line definition. The type of the body at the call in SeparateInstances picks the overload.
VELMDefaultVisualizationWireBodyHandle CopyOf(const VELMVisualizationWireBody& body) {
    VELMDefaultVisualizationWireBodyHandle copy(new (std::nothrow)
                                                    VELMDefaultVisualizationWireBody);
    if (!copy || !CopyNames(body, static_cast<VELMDefaultVisualizationWireBody*>(copy))) {
        return VELMDefaultVisualizationWireBodyHandle();
    }
    int wires = 0;
    body.GetWireCount(wires);
    for (int i = 0; i < wires; ++i) {
        VELMVisualizationWire* wire = nullptr;
        VELMVisualizationPointsArray* points = nullptr;
        VELMVisualizationLineDefinitionArray* definition = nullptr;
        VELMVisualizationColor* color = nullptr;
        VELMVisualizationEntityID* id = nullptr;
        VELMString pid;
        if (body.GetWire(i, wire).IsFailure() || wire->GetPoints(points).IsFailure() ||
            wire->GetLineDefinition(definition, color).IsFailure()) {
            continue;
        }
        wire->GetPID(pid);
        wire->GetEntityID(id);
        VELMDefaultVisualizationPolylineHandle polyline(new (std::nothrow)
                                                            VELMDefaultVisualizationPolyline);
        if (!polyline || polyline->SetPolylineData(points, definition, color, id).IsFailure() ||
            polyline->SetPID(pid).IsFailure() || copy->AddWire(polyline).IsFailure()) {
            return VELMDefaultVisualizationWireBodyHandle();
        }
    }
    return copy;
}

} // namespace

// The first node visited with a body keeps it and later holders get copies. The stack visits the
// last child first: if children A and B hold the same mesh body, B is popped first and keeps it,
// and A gets the copy. After a failure the nodes already changed keep their copies; nothing is
// rolled back.
bool SeparateInstances(VELMVisualizationSceneGraphNode& root, std::string& error) {
    std::vector<VELMVisualizationSceneGraphNode*> stack{&root};
    // Mesh and wire bodies go into one list, hence the untyped address. The search is linear, so
    // its cost grows with the square of the number of distinct bodies.
    std::vector<const void*> seen;
    auto firstTime = [&seen](const void* body) {
        if (std::find(seen.begin(), seen.end(), body) != seen.end()) {
            return false;
        }
        seen.push_back(body);
        return true;
    };
    while (!stack.empty()) {
        VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        // Children go on the stack before the bodies are looked at, so the continue below skips
        // this node's copying and not its subtree.
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.push_back(child);
        }
        VELMVisualizationMeshBody* mesh = nullptr;
        VELMVisualizationWireBody* wires = nullptr;
        node->GetVisualizationMeshBody(mesh);
        node->GetVisualizationWireBody(wires);
        const bool copyMesh = mesh && !firstTime(mesh);
        const bool copyWires = wires && !firstTime(wires);
        // Leaves before the cast, so a node of a foreign class is an error only if it holds a
        // repeated body.
        if (!copyMesh && !copyWires) {
            continue;
        }
        auto* holder = dynamic_cast<VELMDefaultVisualizationSceneGraphNode*>(node);
        if (!holder) {
            error = "a node of a foreign class cannot be changed";
            return false;
        }
        if (copyMesh) {
            // The copy is complete before the node is touched, so a failed copy leaves the node
            // with the shared body.
            VELMDefaultVisualizationMeshBodyHandle copy = CopyOf(*mesh);
            if (!copy || holder->SetVisualizationMeshBody(copy).IsFailure()) {
                error = "out of memory for a copy of a shared mesh body";
                return false;
            }
        }
        if (copyWires) {
            VELMDefaultVisualizationWireBodyHandle copy = CopyOf(*wires);
            if (!copy || holder->SetVisualizationWireBody(copy).IsFailure()) {
                error = "out of memory for a copy of a shared wire body";
                return false;
            }
        }
    }
    return true;
}

// The sections come in a fixed order, and their headings print even when nothing follows them.
// extras goes to PrintAnnotations alone and may be null.
void PrintReadBack(std::FILE* out, VELMVisualizationExporter& consumer, const ModelExtras* extras) {
    VELMUnit unit = VELM_UNIT_NONE;
    consumer.GetVisualizationUnit(unit);
    std::fprintf(out, "\n== Unit: %s (coordinates as the file gives them)\n", UnitName(unit));
    VELMVisualizationSceneGraphNode* root = nullptr;
    std::fprintf(out, "\n== Annotations: the texts as read (frame texts laid out into cells)\n");
    if (consumer.GetSceneRoot(root).IsSuccess() && root) {
        PrintAnnotations(out, *root, extras);
    }
    std::fprintf(out, "\n== Views\n");
    VELMVisualizationViewArray* views = nullptr;
    int count = 0;
    if (consumer.GetViews(views).IsSuccess()) {
        views->GetViewCount(count);
    }
    for (int i = 0; i < count; ++i) {
        VELMVisualizationView* view = nullptr;
        if (views->GetView(i, view).IsFailure()) {
            continue;
        }
        VELMString name, pid;
        view->GetDisplayName(name);
        view->GetPID(pid);
        float origin[3], look[3], up[3];
        view->GetViewAxis(origin, look, up);
        VELMVisualizationPIDArray* shown = nullptr;
        view->GetAnnotationPIDs(shown);
        // The strings from Triple and PIDList are temporaries that last until the call ends, so
        // their c_str pointers hold for this print but must not be stored beforehand.
        std::fprintf(out, "view %d \"%s\" (%s): from %s looking %s up %s; shows %s\n", i,
                     name.toUTF8().c_str(), pid.toUTF8().c_str(), Triple(origin).c_str(),
                     Triple(look).c_str(), Triple(up).c_str(), PIDList(shown).c_str());
    }
    std::fprintf(out, "\n== Captures\n");
    VELMVisualizationCaptureArray* captures = nullptr;
    // count still holds the number of views; without the reset a failed GetCaptures would send the
    // loop below over captures that were not fetched.
    count = 0;
    if (consumer.GetCaptures(captures).IsSuccess()) {
        captures->GetCaptureCount(count);
    }
    for (int i = 0; i < count; ++i) {
        VELMVisualizationCapture* capture = nullptr;
        if (captures->GetCapture(i, capture).IsFailure()) {
            continue;
        }
        VELMString name;
        capture->GetDisplayName(name);
        std::string camera = "no camera";
        VELMVisualizationCamera* held = nullptr;
        VELMVisualizationCamera::VELMVisualizationCameraType type;
        // type has no initial value, so it is read only once both calls have succeeded.
        if (capture->GetCamera(held).IsSuccess() && held->GetCameraType(type).IsSuccess()) {
            float value = 0;
            char text[64];
            if (type == VELMVisualizationCamera::VELM_VIS_CAMERA_PERSPECTIVE) {
                held->GetPerspectiveViewAngle(value);
                std::snprintf(text, sizeof text, "perspective, %g degrees", value);
            } else {
                // Taken for any camera type other than perspective.
                held->GetOrthographicZoomFactor(value);
                std::snprintf(text, sizeof text, "orthographic, width %g", value);
            }
            // Copied into the string because the buffer ends with this block.
            camera = text;
        }
        float a, b, c, d;
        std::string clipping = "no clipping plane";
        // The coefficients have no value until this call succeeds; a failure is taken to mean that
        // the capture has no plane.
        if (capture->GetClippingPlaneCoefficients(a, b, c, d).IsSuccess()) {
            char text[96];
            // Signs are not folded into the text: coefficients 0, 0, 1 and -5 print as "clipped by
            // 0x + 0y + 1z + -5 = 0".
            std::snprintf(text, sizeof text, "clipped by %gx + %gy + %gz + %g = 0", a, b, c, d);
            clipping = text;
        }
        VELMVisualizationPIDArray* shown = nullptr;
        capture->GetAnnotationPIDs(shown);
        std::fprintf(out, "capture %d \"%s\": %s camera; %s; shows %s\n", i, name.toUTF8().c_str(),
                     camera.c_str(), clipping.c_str(), PIDList(shown).c_str());
    }
}

} // namespace velmscene
