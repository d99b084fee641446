// SPDX-License-Identifier: Apache-2.0
// The consumer's side of the demo: what a visualization writer does with an exporter it did
// not fill. It reads through the interfaces only; every pointer it gets is lent by its holder
// and never released here. Placement is the one step that needs more: ApplyTransformation is
// an operation of the library's default bodies, so a body of another class is left unplaced.
#include "DemoConsumer.h"

#include <cfloat>
#include <cstdio>

#include "DemoScene.h"

namespace demo {
namespace {

using Node = VELMVisualizationSceneGraphNode;
using Transform = VELMDefaultVisualizationTransform;

// Formats three consecutive floats through Number, so a negative zero shows as 0. The pointer must
// have three values behind it.
std::string Triple(const float* xyz) {
    return "(" + Number(xyz[0]) + ", " + Number(xyz[1]) + ", " + Number(xyz[2]) + ")";
}

// A node whose name is empty still gets a visible label in the printout.
std::string NameOf(const Node& node) {
    VELMString name;
    node.GetName(name);
    return name.length() > 0 ? name.toUTF8() : "(unnamed)";
}

// Picks the shortest wording that fits: "identity", a bare "translate (100, 0, 0)", or the matrix
// rows followed by the translation.
std::string DescribeTransform(const VELMVisualizationTransform& transform) {
    float matrix[3][3];
    float translation[3];
    if (transform.GetTransform(matrix, translation).IsFailure()) {
        return "unreadable";
    }
    if (transform.IsIdentity()) {
        return "identity";
    }
    bool plainTranslation = true;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The comparison is exact, so a matrix that differs from the identity by rounding
            // alone is printed in full.
            plainTranslation = plainTranslation && matrix[row][column] == (row == column ? 1 : 0);
        }
    }
    std::string text;
    if (!plainTranslation) {
        text = "matrix [" + Triple(matrix[0]) + " " + Triple(matrix[1]) + " " + Triple(matrix[2]) +
               "] then ";
    }
    return text + "translate " + Triple(translation);
}

// The box around every point of a mesh body's faces; false when no face has points.
bool MeshBounds(const VELMVisualizationMeshBody& body, float lower[3], float upper[3]) {
    // Until the first point is seen, lower and upper are overwritten without being read, so
    // callers may pass uninitialized arrays. On false they are still unset.
    bool any = false;
    int faceCount = 0;
    body.GetFaceCount(faceCount);
    for (int face = 0; face < faceCount; ++face) {
        VELMVisualizationMesh* mesh = nullptr;
        VELMVisualizationPointsArray* points = nullptr;
        const float* xyz = nullptr;
        int count = 0;
        if (body.GetFace(face, mesh).IsFailure() || mesh->GetPoints(points).IsFailure() ||
            points->GetPoints(xyz, count).IsFailure()) {
            continue;
        }
        for (int point = 0; point < count; ++point) {
            for (int axis = 0; axis < 3; ++axis) {
                const float value = xyz[3 * point + axis];
                // The first point becomes both corners; each later one can only widen the box.
                // Points (0,0,0) and (10,-2,0) give (0,-2,0) to (10,0,0).
                lower[axis] = any && lower[axis] < value ? lower[axis] : value;
                upper[axis] = any && upper[axis] > value ? upper[axis] : value;
            }
            // Set after all three axes, not inside their loop: otherwise the y and z of the first
            // point would be compared with unset values.
            any = true;
        }
    }
    return any;
}

// Sums points and triangles over the faces. Each face counts its own points, so a corner stored by
// two faces counts twice.
void PrintMeshBody(VELMVisualizationMeshBody& body, const std::string& indent) {
    int faces = 0;
    int edges = 0;
    int points = 0;
    int triangles = 0;
    body.GetFaceCount(faces);
    body.GetEdgeCount(edges);
    for (int face = 0; face < faces; ++face) {
        VELMVisualizationMesh* mesh = nullptr;
        if (body.GetFace(face, mesh).IsFailure()) {
            continue;
        }
        VELMVisualizationPointsArray* array = nullptr;
        int count = 0;
        // Points are added before the mesh definition is asked for, so a face without a definition
        // still contributes them.
        if (mesh->GetPoints(array).IsSuccess() && array->GetPointCount(count).IsSuccess()) {
            points += count;
        }
        VELMVisualizationTessellationArray* tessellations = nullptr;
        VELMVisualizationColor* color = nullptr;
        int entries = 0;
        if (mesh->GetMeshDefinition(tessellations, color).IsFailure()) {
            continue;
        }
        tessellations->GetTessellationCount(entries);
        for (int entry = 0; entry < entries; ++entry) {
            VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format;
            const int* data = nullptr;
            int size = 0;
            if (tessellations->GetTessellationData(entry, format, data, size).IsSuccess() &&
                format == kTriangleList) {
                // A triangle list spends three references on each triangle, so 6 entries make 2.
                // Entries in other formats are not included in the total.
                triangles += size / 3;
            }
        }
    }
    VELMString type;
    VELMString name;
    body.GetType(type);
    body.GetDisplayName(name);
    std::printf("%smesh body \"%s\" (%s%s): %d faces, %d edges, %d points, %d triangles\n",
                indent.c_str(), name.toUTF8().c_str(), type.toUTF8().c_str(),
                body.IsPart() ? ", part" : "", faces, edges, points, triangles);
}

void PrintPMIBody(const VELMVisualizationPMIBody& body, const std::string& indent) {
    // GetTextCount would lay the texts out; the tree shows what the reader wrote, so it leaves
    // the texts to the reading below.
    int wires = 0;
    body.GetWireCount(wires);
    const VELMDynamicArray<VELMPersistentID>* links = nullptr;
    std::string linkList;
    // The array is touched only when the call succeeded; otherwise the count is 0 and the loop
    // does not run.
    const int linkCount = body.GetLinkPIDs(links).IsSuccess() ? links->Count() : 0;
    for (int link = 0; link < linkCount; ++link) {
        linkList += (link > 0 ? ", " : "") + (*links)[link].GetText().toUTF8();
    }
    VELMString name;
    body.GetDisplayName(name);
    std::printf("%spmi body \"%s\": %d wires, %d link%s (%s)\n", indent.c_str(),
                name.toUTF8().c_str(), wires, linkCount, linkCount == 1 ? "" : "s",
                linkList.c_str());
}

// Prints a line only for the kinds of body the leaf really has; a failing getter means there is
// none to report.
void PrintOtherBodies(const Node& node, const std::string& indent) {
    VELMVisualizationPointBody* points = nullptr;
    if (node.GetVisualizationPointBody(points).IsSuccess()) {
        int sets = 0;
        points->GetPointSetCount(sets);
        std::printf("%spoint body: %d point sets\n", indent.c_str(), sets);
    }
    VELMVisualizationWireBody* wires = nullptr;
    if (node.GetVisualizationWireBody(wires).IsSuccess()) {
        int count = 0;
        wires->GetWireCount(count);
        std::printf("%swire body: %d wires\n", indent.c_str(), count);
    }
}

// A leaf with the transform that places it: the transforms on its path, the root's acting last.
struct Leaf {
    // Lent by the scene tree, so a leaf entry is usable only while that tree lives. The placement
    // is a copy and does not depend on the recursion that computed it.
    const Node* node;
    Transform placement;
};

// Walks the tree depth first, parent before children. Besides printing, it gathers the leaves for
// PlaceLeaves and the annotations for PrintTexts; nothing is moved here. "above" is the combined
// transform of all ancestors.
void PrintNode(const Node& node, int depth, const Transform& above, std::vector<Leaf>& leaves,
               std::vector<Annotation>& annotations) {
    const std::string indent(2 * static_cast<std::size_t>(depth), ' ');
    const std::string inner = indent + "    ";
    bool leaf = true;
    int children = 0;
    node.IsLeaf(leaf);
    node.GetChildCount(children);
    if (leaf) {
        std::printf("%s%s: leaf\n", indent.c_str(), NameOf(node).c_str());
    } else {
        std::printf("%s%s: group of %d\n", indent.c_str(), NameOf(node).c_str(), children);
    }

    // A node without a transform of its own passes its parent's placement on unchanged.
    Transform placement = above;
    VELMVisualizationTransform* transform = nullptr;
    if (node.GetTransform(transform).IsSuccess()) {
        std::printf("%stransform: %s\n", inner.c_str(), DescribeTransform(*transform).c_str());
        // The node's own transform acts first, then those above it, and the order matters. If the
        // node moves by 10 along x and its parent turns by 90 degrees about z, the origin goes to
        // (10,0,0) and then to (0,10,0); the other way round it would end at (10,0,0).
        placement = above * *transform;
    }

    if (leaf) {
        VELMVisualizationMeshBody* mesh = nullptr;
        if (node.GetVisualizationMeshBody(mesh).IsSuccess()) {
            PrintMeshBody(*mesh, inner);
        }
        PrintOtherBodies(node, inner);
        VELMVisualizationPMIBody* pmi = nullptr;
        if (node.GetVisualizationPMIBody(pmi).IsSuccess()) {
            PrintPMIBody(*pmi, inner);
            // Only remembered here, so that the texts are read after the whole tree has been
            // printed. The body pointer is lent.
            annotations.push_back({NameOf(node), pmi});
        }
        leaves.push_back({&node, placement});
        // A leaf ends the descent; children are visited for groups only.
        return;
    }
    for (int index = 0; index < children; ++index) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        if (node.GetChildAt(index, child).IsSuccess() && child) {
            PrintNode(*child, depth + 1, placement, leaves, annotations);
        }
    }
}

// Default is named by the caller and Body is deduced from the pointer. The cast fails for a body
// of another class, which is then untouched and reported by false. True means that
// ApplyTransformation was called.
template <class Default, class Body> bool Place(Body* body, const Transform& placement) {
    auto* placeable = dynamic_cast<Default*>(body);
    if (!placeable) {
        return false;
    }
    placeable->ApplyTransformation(placement);
    return true;
}

// Moves the bodies themselves, not copies, so anything that reads them after this sees the placed
// coordinates.
void PlaceLeaves(const std::vector<Leaf>& leaves) {
    std::printf("\n== Placement: each leaf's bodies by the transforms on its path\n");
    for (const Leaf& leaf : leaves) {
        const std::string name = NameOf(*leaf.node);
        // A leaf with no net transform needs no change, whatever its bodies are.
        if (leaf.placement.IsIdentity()) {
            std::printf("%s: identity, nothing to place\n", name.c_str());
            continue;
        }
        VELMVisualizationMeshBody* mesh = nullptr;
        if (leaf.node->GetVisualizationMeshBody(mesh).IsSuccess()) {
            float lower[3], upper[3], placedLower[3], placedUpper[3];
            // The old box must be taken before Place, which changes the coordinates. A box
            // (0,0,0)..(10,10,0) placed 100 along x is then reported as (100,0,0)..(110,10,0).
            const bool before = MeshBounds(*mesh, lower, upper);
            if (!Place<VELMDefaultVisualizationMeshBody>(mesh, leaf.placement)) {
                std::printf("%s: mesh body of a class without placement, left as it is\n",
                            name.c_str());
            } else if (before && MeshBounds(*mesh, placedLower, placedUpper)) {
                // Reached only if there was a box both before and after, so a mesh body without
                // points is placed without a line being printed.
                std::printf("%s: mesh body placed, bounds %s..%s -> %s..%s\n", name.c_str(),
                            Triple(lower).c_str(), Triple(upper).c_str(),
                            Triple(placedLower).c_str(), Triple(placedUpper).c_str());
            }
        }
        VELMVisualizationWireBody* wire = nullptr;
        if (leaf.node->GetVisualizationWireBody(wire).IsSuccess()) {
            const bool placed = Place<VELMDefaultVisualizationWireBody>(wire, leaf.placement);
            std::printf("%s: wire body %s\n", name.c_str(), placed ? "placed" : "left as it is");
        }
        VELMVisualizationPointBody* points = nullptr;
        if (leaf.node->GetVisualizationPointBody(points).IsSuccess()) {
            const bool placed = Place<VELMDefaultVisualizationPointBody>(points, leaf.placement);
            std::printf("%s: point body %s\n", name.c_str(), placed ? "placed" : "left as it is");
        }
        VELMVisualizationPMIBody* pmi = nullptr;
        // Annotations are only mentioned here, so PrintTexts later shows their anchors without any
        // leaf placement applied.
        if (leaf.node->GetVisualizationPMIBody(pmi).IsSuccess()) {
            std::printf("%s: pmi body has no placement, drawn in model coordinates\n",
                        name.c_str());
        }
    }
}

// Runs after the tree walk and the placement. A text that cannot be read keeps its index in the
// output, so the numbering still matches the body's.
void PrintTexts(const std::vector<Annotation>& annotations) {
    std::printf("\n== Annotation texts: the first reading lays them out into the frame's cells\n");
    for (const Annotation& annotation : annotations) {
        int count = 0;
        annotation.body->GetTextCount(count);
        std::printf("%s: %d texts\n", annotation.nodeName.c_str(), count);
        for (int index = 0; index < count; ++index) {
            VELMVisualizationText* text = nullptr;
            VELMString string;
            VELMVisualizationTextProperties* properties = nullptr;
            VELMVisualizationColor* color = nullptr;
            if (annotation.body->GetText(index, text).IsFailure() ||
                text->GetText(string, properties, color).IsFailure()) {
                std::printf("  text %d unreadable\n", index);
                continue;
            }
            float anchor[3], direction[3], normal[3];
            properties->GetTextProperties(anchor, direction, normal);
            VELMVisualizationFontHandle font;
            float height = FLT_MAX;
            // The font handle is used only if GetFont succeeded. Without a height the note stays
            // empty, so the FLT_MAX placeholder is never printed.
            const bool hasHeight =
                properties->GetFont(font).IsSuccess() && font->GetTextHeight(height).IsSuccess();
            const std::string heightNote = hasHeight ? " height " + Number(height) : "";
            std::printf("  text %d \"%s\" anchor %s direction %s normal %s%s\n", index,
                        string.toUTF8().c_str(), Triple(anchor).c_str(), Triple(direction).c_str(),
                        Triple(normal).c_str(), heightNote.c_str());
        }
    }
}

// Joins the identifiers with commas. A null array counts as empty and gives "nothing", which lets
// callers pass on a pointer that a failed getter left null.
std::string PIDList(VELMVisualizationPIDArray* pids) {
    int count = 0;
    std::string list;
    if (pids) {
        pids->GetPIDCount(count);
    }
    for (int index = 0; index < count; ++index) {
        VELMString pid;
        pids->GetPID(index, pid);
        list += (index > 0 ? ", " : "") + pid.toUTF8();
    }
    return count > 0 ? list : "nothing";
}

// Prints the views, then the captures. An array the exporter does not supply counts as empty, so
// its heading appears with no entries below.
void PrintViews(VELMVisualizationExporter& exporter) {
    std::printf("\n== Views\n");
    VELMVisualizationViewArray* views = nullptr;
    int count = 0;
    if (exporter.GetViews(views).IsSuccess()) {
        views->GetViewCount(count);
    }
    for (int index = 0; index < count; ++index) {
        VELMVisualizationView* view = nullptr;
        if (views->GetView(index, view).IsFailure()) {
            continue;
        }
        VELMString name, pid;
        view->GetDisplayName(name);
        view->GetPID(pid);
        VELMVisualizationPIDArray* shown = nullptr;
        // The result needs no test: shown starts as null, and PIDList accepts null.
        view->GetAnnotationPIDs(shown);
        std::printf("view %d \"%s\" (%s): shows %s\n", index, name.toUTF8().c_str(),
                    pid.toUTF8().c_str(), PIDList(shown).c_str());
    }
    std::printf("\n== Captures\n");
    VELMVisualizationCaptureArray* captures = nullptr;
    // The counter is shared with the views. Without this reset, a failing GetCaptures would leave
    // the number of views in it and the loop would run on a null array.
    count = 0;
    if (exporter.GetCaptures(captures).IsSuccess()) {
        captures->GetCaptureCount(count);
    }
    for (int index = 0; index < count; ++index) {
        VELMVisualizationCapture* capture = nullptr;
        if (captures->GetCapture(index, capture).IsFailure()) {
            continue;
        }
        VELMString name, pid, cameraName;
        bool active = false;
        capture->GetDisplayName(name);
        capture->GetPID(pid);
        capture->GetIsActive(active);
        std::string camera = "no camera";
        VELMVisualizationCamera* held = nullptr;
        VELMVisualizationCamera::VELMVisualizationCameraType type;
        // Both calls must succeed, since type has no value until GetCameraType sets it. Otherwise
        // the text stays "no camera".
        if (capture->GetCamera(held).IsSuccess() && held->GetCameraType(type).IsSuccess()) {
            held->GetCameraName(cameraName);
            // Any type other than perspective is printed as orthographic.
            camera = std::string(type == VELMVisualizationCamera::VELM_VIS_CAMERA_PERSPECTIVE
                                     ? "perspective"
                                     : "orthographic") +
                     " camera \"" + cameraName.toUTF8() + "\"";
        }
        VELMVisualizationPIDArray* shown = nullptr;
        capture->GetAnnotationPIDs(shown);
        VELMDynamicArray<VELMPersistentID>* bodies = nullptr;
        std::string bodyList;
        // As with the links of an annotation, a failed call gives a count of 0 and the array is
        // not touched.
        const int bodyCount = capture->GetBodyPIDs(bodies).IsSuccess() ? bodies->Count() : 0;
        for (int body = 0; body < bodyCount; ++body) {
            bodyList += (body > 0 ? ", " : "") + (*bodies)[body].GetText().toUTF8();
        }
        std::printf("capture %d \"%s\" (%s)%s: %s; shows %s; bodies %s\n", index,
                    name.toUTF8().c_str(), pid.toUTF8().c_str(), active ? ", active" : "",
                    camera.c_str(), PIDList(shown).c_str(),
                    bodyCount > 0 ? bodyList.c_str() : "none");
    }
}

// Units without a case here, VELM_UNIT_NONE among them, print as "unknown". WalkExporter starts
// from that value before it asks the exporter.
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
    default:
        return "unknown";
    }
}

} // namespace

std::string Number(float value) {
    char text[32];
    // Negative zero equals 0.0f, so the test replaces it and "-0" is not printed. %g keeps six
    // significant digits: 1234567 becomes 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", value == 0.0f ? 0.0f : value);
    return text;
}

// Runs the whole reading in a fixed order: the tree walk fills the two lists, then come placement,
// texts, views and captures. Annotations are appended to the caller's vector without clearing it,
// and their bodies are lent, so they must not be used once the scene is gone.
VELMResult WalkExporter(VELMVisualizationExporter& exporter, std::vector<Annotation>& annotations) {
    VELMUnit unit = VELM_UNIT_NONE;
    exporter.GetVisualizationUnit(unit);
    std::printf("== Exporter of kind \"%s\", unit %s\n", exporter.GetType().GetName(),
                UnitName(unit));

    VELMVisualizationSceneGraphNode* root = nullptr;
    // Without a root nothing further is read, views and captures included, and the caller's vector
    // is left as it was.
    if (exporter.GetSceneRoot(root).IsFailure()) {
        std::printf("no scene root\n");
        return VELM_RESULT_FAILURE;
    }
    std::printf("\n== Scene tree\n");
    std::vector<Leaf> leaves;
    // Nothing stands above the root, so the walk starts at depth 0 with a default-constructed
    // transform.
    PrintNode(*root, 0, Transform(), leaves, annotations);
    PlaceLeaves(leaves);
    PrintTexts(annotations);
    PrintViews(exporter);
    return VELM_RESULT_SUCCESS;
}

} // namespace demo
