// SPDX-License-Identifier: Apache-2.0
#include "Readers.h"

#include <cfloat>
#include <unordered_set>
#include <vector>

namespace api_fuzz {

// Like most readers here it accepts null and returns, so callers can pass on whatever a getter
// left behind without testing it first.
void ReadColor(const VELMVisualizationColor* color) {
    if (!color) {
        return;
    }
    std::uint16_t rgb[3] = {0, 0, 0};
    const bool defined = color->GetRGBColor(rgb).IsSuccess();
    // A color counts as defined only if all three components lie in 0 to 255. The array starts at
    // zeros, which are in range, so a getter that fails must also write an out-of-range value: a
    // color reported as 256, 0, 0 has to come with failure.
    VELM_API_CHECK(defined == (rgb[0] < 256 && rgb[1] < 256 && rgb[2] < 256));
    VELM_API_CHECK(color->GetRGBColor(nullptr) == VELM_RESULT_INVALID_ARGUMENT);
    std::uint16_t alpha = 0;
    VELM_API_CHECK(color->GetAlpha(alpha).IsSuccess() == (alpha < 256));
}

// Checks that an ID is a number or a text but not both. It may be neither, in which case both
// getters fail.
void ReadID(const VELMVisualizationEntityID* id) {
    if (!id) {
        return;
    }
    std::int32_t number = 0;
    VELMString text;
    const bool hasNumber = id->GetLongEntityID(number).IsSuccess();
    const bool hasText = id->GetStringEntityID(text).IsSuccess();
    VELM_API_CHECK(!(hasNumber && hasText));
    // The number and the result must tell the same story: a failed getter has to leave the unknown
    // marker in number, and the marker is never reported as a real number.
    VELM_API_CHECK(hasNumber ==
                   (number != VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_NUM_UNKNOWN));
}

// Reads the ID and PID that point sets, wires, meshes, texts and bodies have in common. It does
// not test for null, so the readers call it only after their own null check.
void ReadObject(VELMVisualizationObject* object) {
    VELMVisualizationEntityID* id = nullptr;
    if (object->GetEntityID(id).IsSuccess()) {
        VELM_API_CHECK(id != nullptr);
        ReadID(id);
    } else {
        // A failed getter must leave the pointer null, so that code looking only at the pointer is
        // not misled.
        VELM_API_CHECK(id == nullptr);
    }
    VELMString pid;
    VELM_API_CHECK(object->GetPID(pid).IsSuccess() == (pid.length() > 0));
}

void ReadFont(const VELMVisualizationFont* font) {
    if (!font) {
        return;
    }
    VELMString name;
    VELM_API_CHECK(font->GetFontName(name).IsSuccess() == (name.length() > 0));
    float value = 0;
    font->GetSpacingFactor(value);
    font->GetWidthScalingFactor(value);
    font->GetTextHeight(value);
    // The limits themselves are excluded, so exactly 90 degrees must not come back. A NaN fails as
    // well, because every ordered comparison with it is false.
    VELM_API_CHECK(font->GetSlantAngle(value).IsSuccess() && value > -90.0f && value < 90.0f);
    VELM_API_CHECK(font->GetRotationAngle(value).IsSuccess());
}

void ReadLineType(VELMVisualizationLineType* lineType) {
    if (!lineType) {
        return;
    }
    float points = 0;
    std::uint32_t twips = 0;
    // The rule is one-way: a weight in twips implies one in points, but not the reverse. There are
    // 20 twips to a point, so 0.04 points is 0.8 twip and may have no answer in twips.
    const bool weighed = lineType->GetLineWeightInPoints(points).IsSuccess();
    // A weight below a twip has no twips.
    VELM_API_CHECK(lineType->GetLineWeightInTwips(twips).IsFailure() || weighed);
    VELMVisualizationLineType::VELMVisualizationLineStyle style{};
    lineType->GetLineStyle(style);
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    lineType->GetLinePattern(first, second);
}

void ReadCamera(const VELMVisualizationCamera* camera) {
    if (!camera) {
        return;
    }
    VELMVisualizationCamera::VELMVisualizationCameraType type{};
    const bool typed = camera->GetCameraType(type).IsSuccess();
    // An undefined type and a failed getter must go together. The two checks below then allow at
    // most one of angle and zoom to succeed, and neither for an undefined camera.
    VELM_API_CHECK(typed == (type != VELMVisualizationCamera::VELM_VIS_CAMERA_UNDEFINED));
    float value = 0;
    VELM_API_CHECK(camera->GetPerspectiveViewAngle(value).IsSuccess() ==
                   (type == VELMVisualizationCamera::VELM_VIS_CAMERA_PERSPECTIVE));
    VELM_API_CHECK(camera->GetOrthographicZoomFactor(value).IsSuccess() ==
                   (type == VELMVisualizationCamera::VELM_VIS_CAMERA_ORTHOGRAPHIC));
    VELMString name;
    camera->GetCameraName(name);
    // Three triples share one buffer at offsets 0, 3 and 6. The second call passes null for the
    // first triple and must be refused instead of writing through it.
    float values[9];
    camera->GetOrientation(values, values + 3, values + 6);
    VELM_API_CHECK(camera->GetOrientation(nullptr, values, values) == VELM_RESULT_INVALID_ARGUMENT);
}

// Calls the getters of a view, mostly without judging their results, since a view may lack any of
// these parts. What it does return is passed on to the readers of PIDs and IDs.
void ReadView(VELMVisualizationView* view) {
    if (!view) {
        return;
    }
    VELMString text;
    view->GetDisplayName(text);
    bool hidden = false;
    view->GetIsHidden(hidden);
    float axis[9];
    view->GetViewAxis(axis, axis + 3, axis + 6);
    VELMVisualizationPIDArray* pids = nullptr;
    VELM_API_CHECK(view->GetAnnotationPIDs(pids).IsSuccess() == (pids != nullptr));
    ReadPIDs(pids);
    VELMVisualizationEntityID* id = nullptr;
    view->GetEntityID(id);
    ReadID(id);
    view->GetPID(text);
}

void ReadCapture(VELMVisualizationCapture* capture) {
    if (!capture) {
        return;
    }
    VELMString text;
    capture->GetDisplayName(text);
    capture->GetHiddenText(text);
    bool flag = false;
    capture->GetIsHidden(flag);
    capture->GetIsActive(flag);
    capture->GetManagesGeometry();
    VELMVisualizationCamera* camera = nullptr;
    VELM_API_CHECK(capture->GetCamera(camera).IsSuccess() == (camera != nullptr));
    ReadCamera(camera);
    float plane[9];
    // The plane can be asked for as three triples or as four coefficients. Both forms must agree
    // on whether there is a plane, so the first result is kept and compared with the second.
    const bool placed = capture->GetClippingPlane(plane, plane + 3, plane + 6).IsSuccess();
    float a = 0, b = 0, c = 0, d = 0;
    VELM_API_CHECK(capture->GetClippingPlaneCoefficients(a, b, c, d).IsSuccess() == placed);
    VELMVisualizationPIDArray* pids = nullptr;
    capture->GetAnnotationPIDs(pids);
    ReadPIDs(pids);
    capture->GetNUVCGPIDs(pids);
    ReadPIDs(pids);
    VELMDynamicArray<VELMPersistentID>* bodies = nullptr;
    // Success with a null array is tolerated, hence both conditions. When there is an array, none
    // of its entries may be null.
    if (capture->GetBodyPIDs(bodies).IsSuccess() && bodies) {
        for (int i = 0; i < bodies->Count(); ++i) {
            VELM_API_CHECK(bodies->Get(i) != nullptr);
        }
    }
    VELMVisualizationEntityID* id = nullptr;
    capture->GetEntityID(id);
    ReadID(id);
    capture->GetPID(text);
}

// Everything an exporter answers, its options included; the scene below its root is walked.
void ReadExporter(VELMVisualizationExporter* exporter) {
    // Views and captures are read through their arrays, and the remaining getters are called
    // mainly to see that they can answer in whatever state the exporter is in.
    if (!exporter) {
        return;
    }
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (exporter->GetSceneRoot(root).IsSuccess()) {
        // Walk accepts a null root, so a successful getter that returns no scene needs no separate
        // test.
        Walk(root);
    }
    VELMVisualizationViewArray* views = nullptr;
    if (exporter->GetViews(views).IsSuccess() && views) {
        int count = 0;
        views->GetViewCount(count);
        for (int i = 0; i < count; ++i) {
            // Reset for each index, so a failed GetView leaves null, which ReadView skips, instead
            // of the view from the round before.
            VELMVisualizationView* view = nullptr;
            views->GetView(i, view);
            ReadView(view);
        }
    }
    VELMVisualizationCaptureArray* captures = nullptr;
    if (exporter->GetCaptures(captures).IsSuccess() && captures) {
        int count = 0;
        captures->GetCaptureCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationCapture* capture = nullptr;
            captures->GetCapture(i, capture);
            ReadCapture(capture);
        }
    }
    // The merged exporter answers both always, the unit always 4 (metre).
    const bool merged = dynamic_cast<VELMPMIGeneratedBRepVizExporter*>(exporter) != nullptr;
    VELMUnit unit{};
    const VELMResult unitResult = exporter->GetVisualizationUnit(unit);
    // Written as an implication: for any other exporter the left side is true and nothing is
    // demanded of the unit. The sharing check below works the same way.
    VELM_API_CHECK(!merged || (unitResult.IsSuccess() && unit == VELM_UNIT_METER));
    VELMVisualizationExporter::VELMVisualizationDataSharing sharing{};
    const VELMResult sharingResult = exporter->GetVisualizationDataSharing(sharing);
    VELM_API_CHECK(!merged || sharingResult.IsSuccess());
    VELMIdentifier identifier;
    bool found = true;
    exporter->GetZEK3DRep(identifier, found);
    bool assembly = true;
    exporter->GetIsAssemblyExporter(assembly);
    VELMString pid;
    // The identifier is passed on whether or not one was found, so GetPID must also cope with an
    // identifier still in its default state.
    exporter->GetPID(identifier, pid);
    VELM_API_CHECK(exporter->IsExporter());
    VELM_API_CHECK(exporter->GetType() == VELMRepType("Visualization"));
    exporter->GetTranslationContext();
    exporter->GetDocumentFactory();
    exporter->GetDocument();
    exporter->IsThreadSafe();
    VELMOptions required;
    exporter->GetRequiredOptions(required);
    VELMOptions* options = nullptr;
    exporter->GetOptions(options);
    VELMOption* option = nullptr;
    exporter->GetOption(VELMString("Unit"), option);
    exporter->GetUserOption(VELMString("Unit"), option);
    VELMAttributeExporter* attributes = nullptr;
    exporter->GetAttributeExporter(attributes);
}

// Checks that the different ways of asking about points agree, then reads the whole buffer to show
// that it is as long as the count claims.
void ReadPointsArray(const VELMVisualizationPointsArray* array) {
    if (!array) {
        return;
    }
    const float* data = nullptr;
    int count = -1;
    const bool some = array->GetPoints(data, count).IsSuccess();
    // Success, a positive count and a data pointer must come together or not at all. An empty
    // array fails, with null data and no positive count.
    VELM_API_CHECK(some == (count > 0) && some == (data != nullptr));
    int again = -1;
    array->GetPointCount(again);
    VELM_API_CHECK(again == count);
    VELM_API_CHECK(array->IsEmpty() == !some);
    float sum = 0;
    // Each point has three floats, so a count of 4 reads elements 0 to 11. With a count of zero or
    // less the loop does not run, and the null data is not touched.
    for (int i = 0; i < 3 * count; ++i) {
        sum += data[i]; // the sanitizer sees a short buffer
    }
    (void)sum;
}

void ReadNormalsArray(const VELMVisualizationNormalsArray* array) {
    if (!array) {
        return;
    }
    const float* data = nullptr;
    int count = -1;
    const bool some = array->GetNormals(data, count).IsSuccess();
    VELM_API_CHECK(some == (count > 0) && some == (data != nullptr));
    if (some) {
        // Reading the last float is enough to find a buffer that is too short: two normals make it
        // data[5]. The volatile variable keeps the compiler from dropping an unused read, and the
        // condition prevents an index of -1 when the array is empty.
        volatile float last = data[3 * count - 1];
        (void)last;
    }
}

void ReadTessellations(const VELMVisualizationTessellationArray* array) {
    if (!array) {
        return;
    }
    int count = -1;
    VELM_API_CHECK(array->GetTessellationCount(count).IsSuccess() && count >= 0);
    // Runs one step past each end on purpose. With a count of 2 it asks for -1, 0, 1 and 2, and
    // only 0 and 1 may be found. The other readers that start at -1 use the same scheme.
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
        const int* data = nullptr;
        int length = -1;
        const bool found = array->GetTessellationData(i, format, data, length).IsSuccess();
        VELM_API_CHECK(found == (i >= 0 && i < count));
        if (found) {
            // No entry may be shorter than 3 indices, the least a single triangle needs.
            VELM_API_CHECK(format != 0 && data && length >= 3);
            volatile int last = data[length - 1];
            (void)last;
        } else {
            // A failed getter must reset all its outputs. The length starts at -1, so leaving it
            // untouched does not pass.
            VELM_API_CHECK(format == 0 && !data && length == 0);
        }
    }
}

// Follows the tessellation rules for a single entry: either format, data and a positive count are
// all present, or all three are cleared.
void ReadDefinition(VELMVisualizationLineDefinitionArray* definition) {
    if (!definition) {
        return;
    }
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format{};
    const int* data = nullptr;
    // Starts at -1, which neither branch below accepts, so the getter has to write the count even
    // when it fails.
    int count = -1;
    if (definition->GetLineDefinitionData(format, data, count).IsSuccess()) {
        VELM_API_CHECK(format != 0 && data && count > 0);
        volatile int last = data[count - 1];
        (void)last;
    } else {
        VELM_API_CHECK(format == 0 && !data && count == 0);
    }
}

void ReadPIDs(const VELMVisualizationPIDArray* pids) {
    if (!pids) {
        return;
    }
    int count = -1;
    VELM_API_CHECK(pids->GetPIDCount(count).IsSuccess() && count >= 0);
    for (int i = -1; i <= count; ++i) {
        // Starts as a non-empty string, so a failed getter has to clear it to pass. Together with
        // the last check this also means that no stored PID is empty.
        VELMString pid("x");
        const bool found = pids->GetPID(i, pid).IsSuccess();
        VELM_API_CHECK(found == (i >= 0 && i < count));
        VELM_API_CHECK(found == (pid.length() > 0));
    }
}

// Reads a point set together with the array, color, ID and PID it refers to. The parts may be
// missing, and their readers skip null.
void ReadPointSet(const VELMVisualizationPoints* pointSet) {
    if (!pointSet) {
        return;
    }
    VELMVisualizationPointsArray* array = nullptr;
    const bool has = pointSet->GetPoints(array).IsSuccess();
    VELM_API_CHECK(has == (array != nullptr));
    ReadPointsArray(array);
    const int* indices = nullptr;
    int count = -1;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
    // A set without an index list can still succeed, with a count of zero, so the count is tested
    // before the last index is read.
    if (pointSet->GetPointData(indices, count, color, style).IsSuccess() && count > 0) {
        volatile int last = indices[count - 1];
        (void)last;
    }
    ReadColor(color);
    // GetType and ReadObject need a non-const object, although the set is only being read here.
    auto* mutableSet = const_cast<VELMVisualizationPoints*>(pointSet);
    VELMString type;
    VELM_API_CHECK(mutableSet->GetType(type).IsSuccess());
    VELMVisualizationPoints::VELMVisualizationMarkerStyle marker{};
    pointSet->GetMarkerStyle(marker);
    ReadObject(mutableSet);
}

// Works for plain wires and polylines alike. The result of GetPoints is not checked here; whatever
// array comes back is read.
void ReadWire(const VELMVisualizationWire* wire) {
    if (!wire) {
        return;
    }
    VELMVisualizationPointsArray* array = nullptr;
    wire->GetPoints(array);
    ReadPointsArray(array);
    VELMVisualizationLineDefinitionArray* definition = nullptr;
    VELMVisualizationColor* color = nullptr;
    const bool has = wire->GetLineDefinition(definition, color).IsSuccess();
    // The result follows the definition alone. A color may be present or missing either way and is
    // read separately below.
    VELM_API_CHECK(has == (definition != nullptr));
    ReadDefinition(definition);
    ReadColor(color);
    VELMString type;
    const_cast<VELMVisualizationWire*>(wire)->GetType(type);
    ReadObject(const_cast<VELMVisualizationWire*>(wire));
}

// Reads each part of a mesh by itself, so one that is only partly filled passes as long as every
// getter reports correctly what is missing.
void ReadMesh(const VELMVisualizationMesh* mesh) {
    if (!mesh) {
        return;
    }
    VELMVisualizationPointsArray* array = nullptr;
    VELM_API_CHECK(mesh->GetPoints(array).IsSuccess() == (array != nullptr));
    ReadPointsArray(array);
    VELMVisualizationNormalsArray* normals = nullptr;
    VELM_API_CHECK(mesh->GetNormals(normals).IsSuccess() == (normals != nullptr));
    ReadNormalsArray(normals);
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELM_API_CHECK(mesh->GetMeshDefinition(tessellations, color).IsSuccess() ==
                   (tessellations != nullptr));
    ReadTessellations(tessellations);
    ReadColor(color);
    bool solid = false;
    mesh->GetSolid(solid);
    auto* mutableMesh = const_cast<VELMVisualizationMesh*>(mesh);
    VELMString type;
    VELM_API_CHECK(mutableMesh->GetType(type).IsSuccess());
    // The default mesh offers a second way to its tessellations and color. Both ways must lead to
    // the same tessellation object, while the second color is read but not compared. Other mesh
    // classes skip this block.
    if (auto* own = dynamic_cast<VELMDefaultVisualizationMesh*>(mutableMesh)) {
        VELMVisualizationTessellationArray* held = nullptr;
        own->GetTessellations(held);
        VELM_API_CHECK(held == tessellations);
        VELMVisualizationColor* heldColor = nullptr;
        own->GetMeshColor(heldColor);
        ReadColor(heldColor);
    }
    ReadObject(mutableMesh);
}

void ReadTextProperties(VELMVisualizationTextProperties* properties) {
    if (!properties) {
        return;
    }
    // Not initialized, and the check below looks at it even after a failure, so the getter must
    // write all three triples in either case.
    float values[9];
    const bool placed = properties->GetTextProperties(values, values + 3, values + 6).IsSuccess();
    // FLT_MAX in the first element of a triple marks that triple as unset. One unset triple is
    // enough to make the getter fail, even if the other two hold values.
    VELM_API_CHECK(placed ==
                   (values[0] != FLT_MAX && values[3] != FLT_MAX && values[6] != FLT_MAX));
    VELM_API_CHECK(properties->GetTextProperties(nullptr, values, values) ==
                   VELM_RESULT_INVALID_ARGUMENT);
    VELMVisualizationFontHandle font;
    VELM_API_CHECK(properties->GetFont(font).IsSuccess() == (font != nullptr));
    ReadFont(font);
}

// Reads the string, properties and color in one call and passes the parts on to their own readers.
void ReadText(const VELMVisualizationText* text) {
    if (!text) {
        return;
    }
    VELMString string;
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    if (text->GetText(string, properties, color).IsFailure()) {
        // A failure must leave nothing behind, neither pointers nor a partial string. Both readers
        // below then receive null and return.
        VELM_API_CHECK(!properties && !color && string.length() == 0);
    }
    ReadTextProperties(properties);
    ReadColor(color);
    VELMString type;
    VELM_API_CHECK(const_cast<VELMVisualizationText*>(text)->GetType(type).IsSuccess());
    ReadObject(const_cast<VELMVisualizationText*>(text));
}

// Reads what all kinds of body share. It does not test for null; the readers of the single kinds
// do that before calling it.
void ReadBody(VELMVisualizationBody* body) {
    VELMString text;
    VELM_API_CHECK(body->GetType(text).IsSuccess());
    VELM_API_CHECK(body->GetDisplayName(text).IsSuccess() == (text.length() > 0));
    const int type = body->GetGeometryType();
    // The three flags must follow the geometry type: 2, for example, makes IsConstruction true and
    // the other two false. A type outside 1 to 3 must give false for all of them, so at most one
    // flag is ever set.
    VELM_API_CHECK(body->IsPart() == (type == 1));
    VELM_API_CHECK(body->IsConstruction() == (type == 2));
    VELM_API_CHECK(body->IsNUVCG() == (type == 3));
    ReadObject(body);
}

void ReadPointBody(VELMVisualizationPointBody* body) {
    if (!body) {
        return;
    }
    int count = -1;
    body->GetPointSetCount(count);
    VELM_API_CHECK(count >= 0);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationPoints* pointSet = nullptr;
        VELM_API_CHECK(body->GetPointSet(i, pointSet).IsSuccess() == (i >= 0 && i < count));
        // The pointer is checked as well as the result, so a failed request must leave it null.
        // ReadPointSet skips null, so the two requests out of range read nothing.
        VELM_API_CHECK((pointSet != nullptr) == (i >= 0 && i < count));
        ReadPointSet(pointSet);
    }
    ReadBody(body);
}

// Same scheme as the point body, with a request just outside each end, except that here only the
// result is checked and not the pointer.
void ReadWireBody(VELMVisualizationWireBody* body) {
    if (!body) {
        return;
    }
    int count = -1;
    body->GetWireCount(count);
    VELM_API_CHECK(count >= 0);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationWire* wire = nullptr;
        VELM_API_CHECK(body->GetWire(i, wire).IsSuccess() == (i >= 0 && i < count));
        ReadWire(wire);
    }
    ReadBody(body);
}

// Reads the faces first and then the edges, each with its own count and each probed one step past
// both ends.
void ReadMeshBody(VELMVisualizationMeshBody* body) {
    if (!body) {
        return;
    }
    int count = -1;
    body->GetFaceCount(count);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationMesh* face = nullptr;
        VELM_API_CHECK(body->GetFace(i, face).IsSuccess() == (i >= 0 && i < count));
        ReadMesh(face);
    }
    // The variable is reused, so the edge loop must come after this call; until then it still
    // holds the number of faces.
    body->GetEdgeCount(count);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationWire* edge = nullptr;
        VELM_API_CHECK(body->GetEdge(i, edge).IsSuccess() == (i >= 0 && i < count));
        ReadWire(edge);
    }
    ReadBody(body);
}

// Reading the texts lays them out, once; the count never falls below what was added.
void ReadPMIBody(VELMVisualizationPMIBody* body) {
    if (!body) {
        return;
    }
    int wires = -1;
    body->GetWireCount(wires);
    for (int i = 0; i < wires; ++i) {
        VELMVisualizationWire* wire = nullptr;
        VELM_API_CHECK(body->GetWire(i, wire).IsSuccess());
        ReadWire(wire);
    }
    int count = -1;
    body->GetTextCount(count);
    VELM_API_CHECK(count >= 0);
    // Starts at 0 and goes on to the count itself, which must be refused. A count of 2 asks for 0,
    // 1 and 2, and the last one has to fail.
    for (int i = 0; i <= count; ++i) {
        VELMVisualizationText* text = nullptr;
        VELM_API_CHECK(body->GetText(i, text).IsSuccess() == (i < count));
        ReadText(text);
    }
    // The count is asked for again because reading the texts can do work in the body. That work
    // must not add or remove a text, or an index obtained earlier would no longer fit.
    int again = -1;
    body->GetTextCount(again);
    VELM_API_CHECK(again == count);
    const VELMDynamicArray<VELMPersistentID>* links = nullptr;
    if (body->GetLinkPIDs(links).IsSuccess() && links) {
        for (int i = 0; i < links->Count(); ++i) {
            VELM_API_CHECK(links->Get(i) != nullptr);
        }
    }
    ReadBody(body);
}

// Reads a single node with its attributes, bodies, transform and volume, but does not descend:
// Walk takes care of the children. The node must not be null.
void ReadOneNode(VELMVisualizationSceneGraphNode* node) {
    VELMString name;
    node->GetName(name);
    node->GetGroupName(name);
    int count = -1;
    VELM_API_CHECK(node->GetChildCount(count).IsSuccess() && count >= 0);
    bool leaf = false;
    node->IsLeaf(leaf);
    // Being a leaf depends on children alone. A node that carries a body but has no children is
    // still a leaf.
    VELM_API_CHECK(leaf == (count == 0));
    VELMVisualizationAttributes* attributes = nullptr;
    if (node->GetAttributes(attributes).IsSuccess()) {
        // Each handle starts empty and the results are ignored, because the readers skip an
        // attribute that is missing. Hidden has no such reader, so it is used only after its
        // getter succeeded.
        VELMVisualizationColorHandle color;
        attributes->GetColor(color);
        ReadColor(color);
        VELMVisualizationFontHandle font;
        attributes->GetFont(font);
        ReadFont(font);
        VELMVisualizationLineTypeHandle lineType;
        attributes->GetLineType(lineType);
        ReadLineType(lineType);
        VELMVisualizationHiddenHandle hidden;
        if (attributes->GetHidden(hidden).IsSuccess()) {
            bool isHidden = false;
            hidden->GetHidden(isHidden);
        }
    }
    // A node can have several kinds of body or none. All four are asked for, and each reader
    // returns at once when it gets null.
    VELMVisualizationPointBody* pointBody = nullptr;
    node->GetVisualizationPointBody(pointBody);
    ReadPointBody(pointBody);
    VELMVisualizationWireBody* wireBody = nullptr;
    node->GetVisualizationWireBody(wireBody);
    ReadWireBody(wireBody);
    VELMVisualizationMeshBody* meshBody = nullptr;
    node->GetVisualizationMeshBody(meshBody);
    ReadMeshBody(meshBody);
    VELMVisualizationPMIBody* pmiBody = nullptr;
    node->GetVisualizationPMIBody(pmiBody);
    ReadPMIBody(pmiBody);
    VELMVisualizationTransform* transform = nullptr;
    if (node->GetTransform(transform).IsSuccess()) {
        float matrix[3][3];
        float translation[3];
        transform->GetTransform(matrix, translation);
        transform->IsIdentity();
    }
    VELMVisualizationBoundingVolume* volume = nullptr;
    if (node->GetBoundingVolume(volume).IsSuccess()) {
        float lower[3];
        float upper[3];
        volume->GetBoundingBox(lower, upper);
    }
}

// Reads the nodes below root once each, however they are shared or looped; every node met is
// held by its parent, so its count is never 0.
void Walk(VELMVisualizationSceneGraphNode* root) {
    if (!root) {
        return;
    }
    // An explicit stack instead of recursion keeps a deep chain of nodes from using up the call
    // stack. The set stores the nodes already read, which is what ends the walk on a loop.
    std::unordered_set<const VELMVisualizationSceneGraphNode*> seen;
    std::vector<VELMVisualizationSceneGraphNode*> todo{root};
    // The limit applies to different nodes read, not to entries on the stack, so a larger scene is
    // read only in part.
    while (!todo.empty() && static_cast<int>(seen.size()) < kMaxWalk) {
        VELMVisualizationSceneGraphNode* node = todo.back();
        todo.pop_back();
        // A node with two parents can be pushed twice before it is read, so duplicates are dropped
        // here, when they are taken off, and not when they are pushed.
        if (!seen.insert(node).second) {
            continue;
        }
        VELM_API_CHECK(node->GetReferenceCount() >= 1);
        ReadOneNode(node);
        int count = 0;
        node->GetChildCount(count);
        // Asks for one child before the first and one after the last; both must fail and leave the
        // pointer null, so only real children are pushed.
        for (int i = -1; i <= count; ++i) {
            VELMVisualizationSceneGraphNode* child = nullptr;
            const bool found = node->GetChildAt(i, child).IsSuccess();
            VELM_API_CHECK(found == (i >= 0 && i < count) && found == (child != nullptr));
            if (child) {
                todo.push_back(child);
            }
        }
    }
}

// True when node can be reached again from its own children.
bool OnCycle(VELMVisualizationSceneGraphNode* node) {
    // The search visits each node once, so it also ends on loops that do not contain the starting
    // node. For A to B to C and back to B, starting at A answers false; for A to B and back to A
    // it answers true. The node must not be null.
    std::unordered_set<const VELMVisualizationSceneGraphNode*> seen;
    std::vector<VELMVisualizationSceneGraphNode*> todo{node};
    // The starting node is itself the first entry on the stack, and without this flag taking it
    // off would already count as having come back to it.
    bool first = true;
    while (!todo.empty()) {
        VELMVisualizationSceneGraphNode* at = todo.back();
        todo.pop_back();
        if (!first && at == node) {
            return true;
        }
        first = false;
        if (!seen.insert(at).second && at != node) {
            continue;
        }
        int count = 0;
        at->GetChildCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationSceneGraphNode* child = nullptr;
            if (at->GetChildAt(i, child).IsSuccess()) {
                // Tested before the seen set, which already contains the starting node; the other
                // way round, the link that closes the loop would be skipped.
                if (child == node) {
                    return true;
                }
                if (!seen.count(child)) {
                    todo.push_back(child);
                }
            }
        }
    }
    return false;
}

// DetachChildren leaves the reference the node took on each child to the caller: take the
// children first, detach, then release each one the node held.
void DetachAndRelease(Node* node) {
    int count = 0;
    node->GetChildCount(count);
    // A list and not a set: a child attached twice appears twice and is released twice, once for
    // each reference the node took.
    std::vector<VELMVisualizationSceneGraphNode*> children;
    for (int i = 0; i < count; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        node->GetChildAt(i, child);
        children.push_back(child);
    }
    VELM_API_CHECK(node->DetachChildren().IsSuccess());
    // Starts at -1, so the check fails if the getter writes nothing.
    int now = -1;
    node->GetChildCount(now);
    VELM_API_CHECK(now == 0);
    // Bound by reference, so VELMRelease works on the pointer stored in the list and not on a
    // copy. A child that nobody else holds ends here, so the list must not be used afterwards.
    for (VELMVisualizationSceneGraphNode*& child : children) {
        VELMRelease(child);
    }
}

} // namespace api_fuzz
