// Sequences of API calls from any bytes, on small pools of objects of every kind: create, set,
// add, add child (cycles included), set body, copy-assign, transform, read through the getters,
// ask the scene queries through exporters on a document, and release handles in any order.
//
// The harness keeps to the ownership rules a host must keep: every object it creates is held by
// a handle in a fixed-size pool, lent pointers are read only while their holder is alive, the
// colors array is handed only fresh colors, and entity identifiers given to a point set (which
// does not count them) stay alive until the end of the sequence. At the end every cycle of
// nodes is broken, every handle is released in an order the input chooses, and the sanitizer's
// leak check sees whether anything stayed behind.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "VELMDocument.h"
#include "VELMRepType.h"
#include "VELMVisualizationRep.h"

namespace {
constexpr int kSlots = 4;
// Nodes are also kept here, one handle per node created, so that the cycles the sequence builds
// can be found and broken before the end; entity identifiers lent to point sets likewise.
constexpr int kMaxNodes = 24;
constexpr int kMaxKeptIDs = 16;
constexpr int kMaxOperations = 400;
constexpr int kMaxWalk = 64;

// Reads the input front to back; an exhausted input reads as zeros.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Done() const { return m_at >= m_size; }
    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool Flag() { return Next() & 1; }
    int Small(int bound) { return Next() % bound; }

    // Mostly small coordinates on a half-unit grid, a few special values.
    float Coordinate() {
        const std::uint8_t b = Next();
        switch (b) {
        case 0xF0:
            return std::nanf("");
        case 0xF1:
            return HUGE_VALF;
        case 0xF2:
            return -HUGE_VALF;
        case 0xF3:
            return FLT_MAX;
        case 0xF4:
            return -FLT_MAX;
        case 0xF5:
            return FLT_MIN / 4.0f;
        default:
            return static_cast<float>(static_cast<std::int8_t>(b)) * 0.5f;
        }
    }

    void Floats(float* out, int count) {
        for (int i = 0; i < count; ++i) {
            out[i] = Coordinate();
        }
    }

    // Mostly offsets of points, sometimes anything.
    int Index() {
        const std::uint8_t b = Next();
        if (b == 0xFE) {
            return INT_MAX;
        }
        if (b == 0xFF) {
            return INT_MIN;
        }
        if (b & 0x80) {
            return static_cast<std::int8_t>(b);
        }
        return (b % 8) * 3;
    }

    // A few letters, the frame separator among them; names the scene queries look for too.
    VELMString String() {
        const std::uint8_t kind = Next();
        switch (kind % 8) {
        case 0:
            return VELMString();
        case 1:
            return VELMString("Geometry");
        case 2:
            return VELMString("PMI");
        case 3:
            return VELMString("Root");
        default:
            break;
        }
        std::u16string units;
        const int length = Small(8);
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = Next();
            units.push_back(b % 5 == 0 ? char16_t(0x25C6) : static_cast<char16_t>(u'a' + b % 26));
        }
        return VELMString(units);
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

bool SameBits(const float* a, const float* b, int count) {
    return std::memcmp(a, b, sizeof(float) * static_cast<std::size_t>(count)) == 0;
}

// A fixed number of handles on objects of one class.
template <class T> struct Pool {
    VELMHandle<T> slots[kSlots];

    VELMHandle<T>& Slot(Bytes& in) { return slots[in.Small(kSlots)]; }
    // The object of a slot the input chooses: null when that slot is empty.
    T* Pick(Bytes& in) { return Slot(in); }

    // A slot holds a reference, so an object several slots hold counts at least that many.
    void Check(int alsoHeld(const T*) = nullptr) const {
        for (int i = 0; i < kSlots; ++i) {
            const T* object = slots[i];
            if (!object) {
                continue;
            }
            std::uint64_t holders = 0;
            for (int j = 0; j < kSlots; ++j) {
                holders += static_cast<const T*>(slots[j]) == object ? 1 : 0;
            }
            if (alsoHeld) {
                holders += static_cast<std::uint64_t>(alsoHeld(object));
            }
            VELM_FUZZ_CHECK(object->GetReferenceCount() >= holders);
        }
    }
};

using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;
// The colors array has no handle alias of its own; it is counted all the same.
using ColorsArrayHandle = VELMHandle<VELMDefaultVisualizationColorsArray>;
using ExporterHandle = VELMHandle<VELMDefaultVisualizationExporter>;
using MergedExporterHandle = VELMHandle<VELMPMIGeneratedBRepVizExporter>;

struct World {
    Pool<VELMDefaultVisualizationColor> colors;
    Pool<VELMDefaultVisualizationEntityID> ids;
    Pool<VELMDefaultVisualizationAttributes> attributes;
    Pool<VELMDefaultVisualizationFont> fonts;
    Pool<VELMDefaultVisualizationTransform> transforms;
    Pool<VELMDefaultVisualizationBoundingVolume> volumes;
    Pool<VELMDefaultVisualizationPointsArray> points;
    Pool<VELMDefaultVisualizationNormalsArray> normals;
    Pool<VELMDefaultVisualizationTessellationArray> tessellations;
    Pool<VELMDefaultVisualizationLineDefinitionArray> definitions;
    Pool<VELMDefaultVisualizationPIDArray> pids;
    Pool<VELMDefaultVisualizationColorsArray> colorArrays;
    Pool<VELMDefaultVisualizationPoints> pointSets;
    Pool<VELMDefaultVisualizationWire> wires; // plain wires and polylines
    Pool<VELMDefaultVisualizationMesh> meshes;
    Pool<VELMDefaultVisualizationText> texts;
    Pool<VELMDefaultVisualizationTextProperties> textProperties;
    Pool<VELMDefaultVisualizationPointBody> pointBodies;
    Pool<VELMDefaultVisualizationWireBody> wireBodies;
    Pool<VELMDefaultVisualizationMeshBody> meshBodies;
    Pool<VELMDefaultVisualizationPMIBody> pmiBodies;
    Pool<Node> nodes;
    Pool<VELMDefaultVisualizationView> views;
    Pool<VELMDefaultVisualizationViewArray> viewArrays;
    Pool<VELMDefaultVisualizationCamera> cameras;
    Pool<VELMDefaultVisualizationCapture> captures;
    Pool<VELMDefaultVisualizationCaptureArray> captureArrays;

    NodeHandle allNodes[kMaxNodes];
    int nodeCount = 0;
    VELMDefaultVisualizationEntityIDHandle keptIDs[kMaxKeptIDs];
    int keptIDCount = 0;

    VELMDocument document;
    ExporterHandle exporters[2]; // the geometry source and the PMI source of the merged one
    MergedExporterHandle merged;

    // Registers a new node; false, and the node not created, once the registry is full.
    bool NewNode(NodeHandle& slot, Node* node) {
        if (nodeCount == kMaxNodes) {
            delete node; // nobody took it: still at count 0, the creator's to delete
            return false;
        }
        allNodes[nodeCount++] = NodeHandle(node);
        slot = NodeHandle(node);
        return true;
    }

    // An identifier that lives to the end of the sequence, for a holder that does not count it;
    // null once no more can be kept.
    VELMVisualizationEntityID* KeptID(Bytes& in) {
        VELMDefaultVisualizationEntityID* id = ids.Pick(in);
        if (!id || keptIDCount == kMaxKeptIDs) {
            return nullptr;
        }
        keptIDs[keptIDCount++] = VELMDefaultVisualizationEntityIDHandle(id);
        return id;
    }
};

World* g_world = nullptr;

int RegisteredNodes(const Node* node) {
    int held = 0;
    for (int i = 0; i < g_world->nodeCount; ++i) {
        held += static_cast<const Node*>(g_world->allNodes[i]) == node ? 1 : 0;
    }
    return held;
}

// ---- Readers: every getter of an object reached through the interface, checked for what
// holds whatever the object's history. ----

void ReadColor(const VELMVisualizationColor* color) {
    if (!color) {
        return;
    }
    std::uint16_t rgb[3] = {0, 0, 0};
    const bool defined = color->GetRGBColor(rgb).IsSuccess();
    VELM_FUZZ_CHECK(defined == (rgb[0] < 256 && rgb[1] < 256 && rgb[2] < 256));
    VELM_FUZZ_CHECK(color->GetRGBColor(nullptr) == VELM_RESULT_INVALID_ARGUMENT);
    std::uint16_t alpha = 0;
    VELM_FUZZ_CHECK(color->GetAlpha(alpha).IsSuccess() == (alpha < 256));
}

void ReadID(const VELMVisualizationEntityID* id) {
    if (!id) {
        return;
    }
    std::int32_t number = 0;
    VELMString text;
    const bool hasNumber = id->GetLongEntityID(number).IsSuccess();
    const bool hasText = id->GetStringEntityID(text).IsSuccess();
    VELM_FUZZ_CHECK(!(hasNumber && hasText));
    VELM_FUZZ_CHECK(hasNumber ==
                    (number != VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_NUM_UNKNOWN));
}

void ReadObject(VELMVisualizationObject* object) {
    VELMVisualizationEntityID* id = nullptr;
    if (object->GetEntityID(id).IsSuccess()) {
        VELM_FUZZ_CHECK(id != nullptr);
        ReadID(id);
    } else {
        VELM_FUZZ_CHECK(id == nullptr);
    }
    VELMString pid;
    VELM_FUZZ_CHECK(object->GetPID(pid).IsSuccess() == (pid.length() > 0));
}

void ReadFont(const VELMVisualizationFont* font) {
    if (!font) {
        return;
    }
    VELMString name;
    VELM_FUZZ_CHECK(font->GetFontName(name).IsSuccess() == (name.length() > 0));
    float value = 0;
    font->GetSpacingFactor(value);
    font->GetWidthScalingFactor(value);
    font->GetTextHeight(value);
    VELM_FUZZ_CHECK(font->GetSlantAngle(value).IsSuccess() && value > -90.0f && value < 90.0f);
    VELM_FUZZ_CHECK(font->GetRotationAngle(value).IsSuccess());
}

void ReadPointsArray(const VELMVisualizationPointsArray* array) {
    if (!array) {
        return;
    }
    const float* data = nullptr;
    int count = -1;
    const bool some = array->GetPoints(data, count).IsSuccess();
    VELM_FUZZ_CHECK(some == (count > 0) && some == (data != nullptr));
    int again = -1;
    array->GetPointCount(again);
    VELM_FUZZ_CHECK(again == count);
    VELM_FUZZ_CHECK(array->IsEmpty() == !some);
    float sum = 0;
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
    VELM_FUZZ_CHECK(some == (count > 0) && some == (data != nullptr));
    if (some) {
        volatile float last = data[3 * count - 1];
        (void)last;
    }
}

void ReadTessellations(const VELMVisualizationTessellationArray* array) {
    if (!array) {
        return;
    }
    int count = -1;
    VELM_FUZZ_CHECK(array->GetTessellationCount(count).IsSuccess() && count >= 0);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
        const int* data = nullptr;
        int length = -1;
        const bool found = array->GetTessellationData(i, format, data, length).IsSuccess();
        VELM_FUZZ_CHECK(found == (i >= 0 && i < count));
        if (found) {
            VELM_FUZZ_CHECK(format != 0 && data && length >= 3);
            volatile int last = data[length - 1];
            (void)last;
        } else {
            VELM_FUZZ_CHECK(format == 0 && !data && length == 0);
        }
    }
}

void ReadDefinition(VELMVisualizationLineDefinitionArray* definition) {
    if (!definition) {
        return;
    }
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format{};
    const int* data = nullptr;
    int count = -1;
    if (definition->GetLineDefinitionData(format, data, count).IsSuccess()) {
        VELM_FUZZ_CHECK(format != 0 && data && count > 0);
        volatile int last = data[count - 1];
        (void)last;
    } else {
        VELM_FUZZ_CHECK(format == 0 && !data && count == 0);
    }
}

void ReadPIDs(const VELMVisualizationPIDArray* pids) {
    if (!pids) {
        return;
    }
    int count = -1;
    VELM_FUZZ_CHECK(pids->GetPIDCount(count).IsSuccess() && count >= 0);
    for (int i = -1; i <= count; ++i) {
        VELMString pid("x");
        const bool found = pids->GetPID(i, pid).IsSuccess();
        VELM_FUZZ_CHECK(found == (i >= 0 && i < count));
        VELM_FUZZ_CHECK(found == (pid.length() > 0));
    }
}

void ReadPointSet(const VELMVisualizationPoints* pointSet) {
    if (!pointSet) {
        return;
    }
    VELMVisualizationPointsArray* array = nullptr;
    const bool has = pointSet->GetPoints(array).IsSuccess();
    VELM_FUZZ_CHECK(has == (array != nullptr));
    ReadPointsArray(array);
    const int* indices = nullptr;
    int count = -1;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
    if (pointSet->GetPointData(indices, count, color, style).IsSuccess() && count > 0) {
        volatile int last = indices[count - 1];
        (void)last;
    }
    ReadColor(color);
    ReadObject(const_cast<VELMVisualizationPoints*>(pointSet));
}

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
    VELM_FUZZ_CHECK(has == (definition != nullptr));
    ReadDefinition(definition);
    ReadColor(color);
    VELMString type;
    const_cast<VELMVisualizationWire*>(wire)->GetType(type);
    ReadObject(const_cast<VELMVisualizationWire*>(wire));
}

void ReadMesh(const VELMVisualizationMesh* mesh) {
    if (!mesh) {
        return;
    }
    VELMVisualizationPointsArray* array = nullptr;
    VELM_FUZZ_CHECK(mesh->GetPoints(array).IsSuccess() == (array != nullptr));
    ReadPointsArray(array);
    VELMVisualizationNormalsArray* normals = nullptr;
    VELM_FUZZ_CHECK(mesh->GetNormals(normals).IsSuccess() == (normals != nullptr));
    ReadNormalsArray(normals);
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELM_FUZZ_CHECK(mesh->GetMeshDefinition(tessellations, color).IsSuccess() ==
                    (tessellations != nullptr));
    ReadTessellations(tessellations);
    ReadColor(color);
    bool solid = false;
    mesh->GetSolid(solid);
    ReadObject(const_cast<VELMVisualizationMesh*>(mesh));
}

void ReadTextProperties(VELMVisualizationTextProperties* properties) {
    if (!properties) {
        return;
    }
    float values[9];
    const bool placed = properties->GetTextProperties(values, values + 3, values + 6).IsSuccess();
    VELM_FUZZ_CHECK(placed ==
                    (values[0] != FLT_MAX && values[3] != FLT_MAX && values[6] != FLT_MAX));
    VELM_FUZZ_CHECK(properties->GetTextProperties(nullptr, values, values) ==
                    VELM_RESULT_INVALID_ARGUMENT);
    VELMVisualizationFontHandle font;
    VELM_FUZZ_CHECK(properties->GetFont(font).IsSuccess() == (font != nullptr));
    ReadFont(font);
}

void ReadText(const VELMVisualizationText* text) {
    if (!text) {
        return;
    }
    VELMString string;
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    if (text->GetText(string, properties, color).IsFailure()) {
        VELM_FUZZ_CHECK(!properties && !color && string.length() == 0);
    }
    ReadTextProperties(properties);
    ReadColor(color);
    ReadObject(const_cast<VELMVisualizationText*>(text));
}

void ReadBody(VELMVisualizationBody* body) {
    VELMString text;
    VELM_FUZZ_CHECK(body->GetType(text).IsSuccess());
    VELM_FUZZ_CHECK(body->GetDisplayName(text).IsSuccess() == (text.length() > 0));
    const int type = body->GetGeometryType();
    VELM_FUZZ_CHECK(body->IsPart() == (type == 1));
    VELM_FUZZ_CHECK(body->IsConstruction() == (type == 2));
    VELM_FUZZ_CHECK(body->IsNUVCG() == (type == 3));
    ReadObject(body);
}

void ReadPointBody(VELMVisualizationPointBody* body) {
    if (!body) {
        return;
    }
    int count = -1;
    body->GetPointSetCount(count);
    VELM_FUZZ_CHECK(count >= 0);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationPoints* pointSet = nullptr;
        VELM_FUZZ_CHECK(body->GetPointSet(i, pointSet).IsSuccess() == (i >= 0 && i < count));
        VELM_FUZZ_CHECK((pointSet != nullptr) == (i >= 0 && i < count));
        ReadPointSet(pointSet);
    }
    ReadBody(body);
}

void ReadWireBody(VELMVisualizationWireBody* body) {
    if (!body) {
        return;
    }
    int count = -1;
    body->GetWireCount(count);
    VELM_FUZZ_CHECK(count >= 0);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationWire* wire = nullptr;
        VELM_FUZZ_CHECK(body->GetWire(i, wire).IsSuccess() == (i >= 0 && i < count));
        ReadWire(wire);
    }
    ReadBody(body);
}

void ReadMeshBody(VELMVisualizationMeshBody* body) {
    if (!body) {
        return;
    }
    int count = -1;
    body->GetFaceCount(count);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationMesh* face = nullptr;
        VELM_FUZZ_CHECK(body->GetFace(i, face).IsSuccess() == (i >= 0 && i < count));
        ReadMesh(face);
    }
    body->GetEdgeCount(count);
    for (int i = -1; i <= count; ++i) {
        VELMVisualizationWire* edge = nullptr;
        VELM_FUZZ_CHECK(body->GetEdge(i, edge).IsSuccess() == (i >= 0 && i < count));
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
        VELM_FUZZ_CHECK(body->GetWire(i, wire).IsSuccess());
        ReadWire(wire);
    }
    int count = -1;
    body->GetTextCount(count);
    VELM_FUZZ_CHECK(count >= 0);
    for (int i = 0; i <= count; ++i) {
        VELMVisualizationText* text = nullptr;
        VELM_FUZZ_CHECK(body->GetText(i, text).IsSuccess() == (i < count));
        ReadText(text);
    }
    int again = -1;
    body->GetTextCount(again);
    VELM_FUZZ_CHECK(again == count);
    const VELMDynamicArray<VELMPersistentID>* links = nullptr;
    if (body->GetLinkPIDs(links).IsSuccess() && links) {
        for (int i = 0; i < links->Count(); ++i) {
            VELM_FUZZ_CHECK(links->Get(i) != nullptr);
        }
    }
    VELMString type;
    body->GetType(type);
    ReadObject(body);
}

void ReadOneNode(VELMVisualizationSceneGraphNode* node) {
    VELMString name;
    node->GetName(name);
    node->GetGroupName(name);
    int count = -1;
    VELM_FUZZ_CHECK(node->GetChildCount(count).IsSuccess() && count >= 0);
    bool leaf = false;
    node->IsLeaf(leaf);
    VELM_FUZZ_CHECK(leaf == (count == 0));
    VELMVisualizationAttributes* attributes = nullptr;
    if (node->GetAttributes(attributes).IsSuccess()) {
        VELMVisualizationColorHandle color;
        attributes->GetColor(color);
        ReadColor(color);
        VELMVisualizationFontHandle font;
        attributes->GetFont(font);
        ReadFont(font);
    }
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
    std::unordered_set<const VELMVisualizationSceneGraphNode*> seen;
    std::vector<VELMVisualizationSceneGraphNode*> todo{root};
    while (!todo.empty() && static_cast<int>(seen.size()) < kMaxWalk) {
        VELMVisualizationSceneGraphNode* node = todo.back();
        todo.pop_back();
        if (!seen.insert(node).second) {
            continue;
        }
        VELM_FUZZ_CHECK(node->GetReferenceCount() >= 1);
        ReadOneNode(node);
        int count = 0;
        node->GetChildCount(count);
        for (int i = -1; i <= count; ++i) {
            VELMVisualizationSceneGraphNode* child = nullptr;
            const bool found = node->GetChildAt(i, child).IsSuccess();
            VELM_FUZZ_CHECK(found == (i >= 0 && i < count) && found == (child != nullptr));
            if (child) {
                todo.push_back(child);
            }
        }
    }
}

// True when node can be reached again from its own children.
bool OnCycle(VELMVisualizationSceneGraphNode* node) {
    std::unordered_set<const VELMVisualizationSceneGraphNode*> seen;
    std::vector<VELMVisualizationSceneGraphNode*> todo{node};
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
    std::vector<VELMVisualizationSceneGraphNode*> children;
    for (int i = 0; i < count; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        node->GetChildAt(i, child);
        children.push_back(child);
    }
    VELM_FUZZ_CHECK(node->DetachChildren().IsSuccess());
    int now = -1;
    node->GetChildCount(now);
    VELM_FUZZ_CHECK(now == 0);
    for (VELMVisualizationSceneGraphNode*& child : children) {
        VELMRelease(child);
    }
}

// ---- Operations, one kind of object each. The first byte picks the action. ----

void ColorOperation(World& w, Bytes& in) {
    auto& slot = w.colors.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMDefaultVisualizationColorHandle(new VELMDefaultVisualizationColor);
        VELM_FUZZ_CHECK(slot->GetReferenceCount() == 1);
        break;
    case 1:
        slot = VELMDefaultVisualizationColorHandle();
        break;
    case 2:
        w.colors.Slot(in) = slot;
        break;
    case 3:
        if (slot) {
            std::uint16_t rgb[3];
            for (std::uint16_t& channel : rgb) {
                const std::uint8_t low = in.Next();
                const bool beyond = in.Next() == 0xFF;
                channel = static_cast<std::uint16_t>(low + (beyond ? 256 : 0));
            }
            std::uint16_t before[3];
            slot->GetRGBColor(before);
            const bool valid = rgb[0] < 256 && rgb[1] < 256 && rgb[2] < 256;
            VELM_FUZZ_CHECK(slot->SetRGBColor(rgb).IsSuccess() == valid);
            std::uint16_t after[3];
            slot->GetRGBColor(after);
            VELM_FUZZ_CHECK(std::memcmp(after, valid ? rgb : before, sizeof after) == 0);
            const std::uint16_t alpha = static_cast<std::uint16_t>(in.Next() * 2);
            std::uint16_t read = 0;
            std::uint16_t old = 0;
            slot->GetAlpha(old);
            VELM_FUZZ_CHECK(slot->SetAlpha(alpha).IsSuccess() == (alpha < 256));
            slot->GetAlpha(read);
            VELM_FUZZ_CHECK(read == (alpha < 256 ? alpha : old));
        }
        break;
    case 4: {
        VELMDefaultVisualizationColor* other = w.colors.Pick(in);
        if (slot && other) {
            if (in.Flag()) {
                *slot = *other;
            } else {
                *slot = static_cast<const VELMVisualizationColor&>(*other);
            }
        }
        break;
    }
    default:
        ReadColor(slot);
        break;
    }
}

void IDOperation(World& w, Bytes& in) {
    auto& slot = w.ids.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationEntityIDHandle(new VELMDefaultVisualizationEntityID);
        break;
    case 1:
        slot = VELMDefaultVisualizationEntityIDHandle();
        break;
    case 2:
        if (slot) {
            if (in.Flag()) {
                const std::int32_t value = static_cast<std::int8_t>(in.Next());
                if (slot->SetLongEntityID(value).IsSuccess()) {
                    std::int32_t read = 0;
                    slot->GetLongEntityID(read);
                    VELM_FUZZ_CHECK(read == value);
                }
            } else {
                const VELMString text = in.String();
                if (slot->SetStringEntityID(text).IsSuccess()) {
                    VELMString read;
                    slot->GetStringEntityID(read);
                    VELM_FUZZ_CHECK(read.equals(text));
                }
            }
        }
        break;
    case 3: {
        VELMDefaultVisualizationEntityID* other = w.ids.Pick(in);
        if (slot && other) {
            *slot = *other;
            std::int32_t a = 0;
            std::int32_t b = 0;
            slot->GetLongEntityID(a);
            other->GetLongEntityID(b);
            VELM_FUZZ_CHECK(a == b);
        }
        break;
    }
    default:
        ReadID(slot);
        break;
    }
}

void AttributesOperation(World& w, Bytes& in) {
    auto& slot = w.attributes.Slot(in);
    switch (in.Small(7)) {
    case 0:
        slot = VELMDefaultVisualizationAttributesHandle(new VELMDefaultVisualizationAttributes);
        break;
    case 1:
        slot = VELMDefaultVisualizationAttributesHandle();
        break;
    case 2: {
        VELMDefaultVisualizationAttributes* other = w.attributes.Pick(in);
        if (other) {
            slot = VELMDefaultVisualizationAttributesHandle(
                new VELMDefaultVisualizationAttributes(*other));
        }
        break;
    }
    case 3:
        if (slot) {
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            const bool set = slot->SetColor(VELMVisualizationColorHandle(color)).IsSuccess();
            VELM_FUZZ_CHECK(set == (color != nullptr));
            VELMVisualizationColorHandle read;
            slot->GetColor(read);
            if (set) {
                VELM_FUZZ_CHECK(static_cast<VELMVisualizationColor*>(read) == color);
            }
            VELMDefaultVisualizationFont* font = w.fonts.Pick(in);
            VELM_FUZZ_CHECK(slot->SetFont(VELMVisualizationFontHandle(font)).IsSuccess() ==
                            (font != nullptr));
        }
        break;
    case 4:
        if (slot) {
            VELMDefaultVisualizationHiddenHandle hidden(new VELMDefaultVisualizationHidden);
            if (in.Flag()) {
                hidden->SetHidden(in.Flag());
            }
            slot->SetHidden(VELMVisualizationHiddenHandle(hidden));
            VELMDefaultVisualizationLineTypeHandle lineType(new VELMDefaultVisualizationLineType);
            lineType->SetLineWeightInPoints(in.Coordinate());
            const std::uint16_t first = in.Next();
            const std::uint16_t second = in.Next();
            lineType->SetLinePattern(first, second);
            slot->SetLineType(VELMVisualizationLineTypeHandle(lineType));
        }
        break;
    case 5: {
        VELMDefaultVisualizationAttributes* other = w.attributes.Pick(in);
        if (slot && other) {
            switch (in.Small(3)) {
            case 0:
                *slot = *other;
                break;
            case 1:
                *slot = static_cast<const VELMVisualizationAttributes&>(*other);
                break;
            default:
                VELM_FUZZ_CHECK(slot->OverrideWith(*other).IsSuccess());
                break;
            }
        }
        break;
    }
    default:
        if (slot) {
            VELMVisualizationColorHandle color;
            VELM_FUZZ_CHECK(slot->GetColor(color).IsSuccess() == (color != nullptr));
            ReadColor(color);
            VELMVisualizationHiddenHandle hidden;
            VELM_FUZZ_CHECK(slot->GetHidden(hidden).IsSuccess() == (hidden != nullptr));
            VELMVisualizationLineTypeHandle lineType;
            if (slot->GetLineType(lineType).IsSuccess()) {
                std::uint32_t twips = 0;
                lineType->GetLineWeightInTwips(twips);
            }
            VELMVisualizationFontHandle font;
            slot->GetFont(font);
            ReadFont(font);
        }
        break;
    }
}

void FontOperation(World& w, Bytes& in) {
    auto& slot = w.fonts.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationFontHandle(new VELMDefaultVisualizationFont);
        break;
    case 1:
        slot = VELMDefaultVisualizationFontHandle();
        break;
    case 2:
        if (slot) {
            const VELMString name = in.String();
            if (slot->SetFontName(name).IsSuccess()) {
                VELMString read;
                slot->GetFontName(read);
                VELM_FUZZ_CHECK(read.equals(name));
            }
            const float height = in.Coordinate();
            slot->SetTextHeight(height);
            float read = 0;
            slot->GetTextHeight(read);
            VELM_FUZZ_CHECK(SameBits(&read, &height, 1));
            const float slant = in.Coordinate() * 8;
            float before = 0;
            slot->GetSlantAngle(before);
            const bool accepted = slot->SetSlantAngle(slant).IsSuccess();
            VELM_FUZZ_CHECK(accepted == (slant > -90.0f && slant < 90.0f));
            slot->GetSlantAngle(read);
            VELM_FUZZ_CHECK(read == (accepted ? slant : before));
            slot->SetRotationAngle(in.Coordinate() * 8);
            slot->SetSpacingFactor(in.Coordinate());
            slot->SetWidthScalingFactor(in.Coordinate());
            slot->SetFontPitch(VELMVisualizationFont::VELMVisualizationFontPitch(in.Next()));
        }
        break;
    default:
        ReadFont(slot);
        break;
    }
}

void TransformOperation(World& w, Bytes& in) {
    auto& slot = w.transforms.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationTransformHandle(new VELMDefaultVisualizationTransform);
        VELM_FUZZ_CHECK(slot->IsIdentity());
        break;
    case 1:
        slot = VELMDefaultVisualizationTransformHandle();
        break;
    case 2:
        if (slot) {
            float matrix[3][3];
            float translation[3];
            in.Floats(&matrix[0][0], 9);
            in.Floats(translation, 3);
            VELM_FUZZ_CHECK(slot->SetTransform(matrix, translation).IsSuccess());
            const float* lentMatrix = nullptr;
            const float* lentTranslation = nullptr;
            slot->GetTransform(lentMatrix, lentTranslation);
            VELM_FUZZ_CHECK(SameBits(lentMatrix, &matrix[0][0], 9));
            VELM_FUZZ_CHECK(SameBits(lentTranslation, translation, 3));
        }
        break;
    case 3: {
        VELMDefaultVisualizationTransform* a = w.transforms.Pick(in);
        VELMDefaultVisualizationTransform* b = w.transforms.Pick(in);
        if (slot && a && b) {
            if (in.Flag()) {
                *slot = *a * *b;
            } else {
                *slot = static_cast<const VELMVisualizationTransform&>(*a);
                VELM_FUZZ_CHECK(slot->GetReferenceCount() >= 1);
            }
        }
        break;
    }
    default:
        if (slot) {
            float point[3];
            in.Floats(point, 3);
            VELM_FUZZ_CHECK(slot->Transform(point, point, in.Flag()).IsSuccess());
            VELM_FUZZ_CHECK(slot->Transform(nullptr, point, true).IsFailure());
        }
        break;
    }
}

void VolumeOperation(World& w, Bytes& in) {
    auto& slot = w.volumes.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationBoundingVolumeHandle(
            new VELMDefaultVisualizationBoundingVolume);
        break;
    case 1:
        slot = VELMDefaultVisualizationBoundingVolumeHandle();
        break;
    case 2:
        if (slot) {
            float values[6];
            in.Floats(values, 6);
            VELM_FUZZ_CHECK(slot->SetBoundingBox(values, values + 3).IsSuccess());
            float read[6];
            slot->GetBoundingBox(read, read + 3);
            VELM_FUZZ_CHECK(SameBits(read, values, 6));
            const float radius = in.Coordinate();
            float center[3];
            in.Floats(center, 3);
            const VELMResult result = slot->SetBoundingSphere(center, radius);
            VELM_FUZZ_CHECK(result.IsSuccess() == !(radius < 0));
        }
        break;
    case 3: {
        VELMDefaultVisualizationBoundingVolume* other = w.volumes.Pick(in);
        if (slot && other) {
            *slot = static_cast<const VELMVisualizationBoundingVolume&>(*other);
        }
        break;
    }
    default:
        if (slot) {
            float lower[3];
            float upper[3];
            float radius = 0;
            slot->GetBoundingBox(lower, upper);
            slot->GetBoundingSphere(lower, radius);
            VELM_FUZZ_CHECK(slot->GetBoundingBox(nullptr, upper) == VELM_RESULT_INVALID_ARGUMENT);
        }
        break;
    }
}

const VELMDefaultVisualizationTransform& TransformOf(World& w, Bytes& in) {
    static const VELMDefaultVisualizationTransform identity;
    VELMDefaultVisualizationTransform* transform = w.transforms.Pick(in);
    return transform ? *transform : identity;
}

void PointsArrayOperation(World& w, Bytes& in) {
    auto& slot = w.points.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMDefaultVisualizationPointsArrayHandle(new VELMDefaultVisualizationPointsArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationPointsArrayHandle();
        break;
    case 2:
        if (slot) {
            const int count = in.Small(6);
            float floats[15] = {};
            in.Floats(floats, 3 * count);
            int before = 0;
            slot->GetPointCount(before);
            VELM_FUZZ_CHECK(slot->SetPoints(floats, count).IsSuccess() == (count > 0));
            int after = 0;
            slot->GetPointCount(after);
            VELM_FUZZ_CHECK(after == before + count);
            if (in.Flag()) {
                const float* data = nullptr;
                int n = 0;
                if (slot->GetPoints(data, n).IsSuccess()) {
                    slot->AddPoint(data);     // its own floats
                    slot->GetPoints(data, n); // the storage may have moved
                    slot->SetPoints(data, n);
                }
            }
        }
        break;
    case 3:
        if (slot) {
            const bool was = slot->IsTransformed();
            const VELMResult result = slot->ApplyTransformation(TransformOf(w, in));
            VELM_FUZZ_CHECK(result.IsSuccess() != was && slot->IsTransformed());
        }
        break;
    case 4: {
        VELMDefaultVisualizationPointsArray* other = w.points.Pick(in);
        if (other) {
            if (in.Flag()) {
                slot = VELMDefaultVisualizationPointsArrayHandle(
                    new VELMDefaultVisualizationPointsArray(*other));
            } else {
                slot = VELMDefaultVisualizationPointsArrayHandle(
                    new VELMDefaultVisualizationPointsArray(*other, TransformOf(w, in)));
                VELM_FUZZ_CHECK(slot->IsTransformed());
            }
        }
        break;
    }
    default:
        ReadPointsArray(slot);
        break;
    }
}

void NormalsOperation(World& w, Bytes& in) {
    auto& slot = w.normals.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationNormalsArrayHandle(new VELMDefaultVisualizationNormalsArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationNormalsArrayHandle();
        break;
    case 2:
        if (slot) {
            const int count = in.Small(6);
            float floats[15] = {};
            in.Floats(floats, 3 * count);
            VELM_FUZZ_CHECK(slot->SetNormals(floats, count).IsSuccess() == (count > 0));
            if (in.Flag()) {
                slot->AddNormal(floats);
            }
        }
        break;
    case 3:
        if (slot) {
            if (in.Flag()) {
                slot->ApplyTransformation(TransformOf(w, in));
                VELM_FUZZ_CHECK(slot->IsTransformed());
            } else {
                slot = VELMDefaultVisualizationNormalsArrayHandle(
                    new VELMDefaultVisualizationNormalsArray(*slot, TransformOf(w, in)));
            }
        }
        break;
    default:
        ReadNormalsArray(slot);
        break;
    }
}

void TessellationOperation(World& w, Bytes& in) {
    auto& slot = w.tessellations.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationTessellationArrayHandle(
            new VELMDefaultVisualizationTessellationArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationTessellationArrayHandle();
        break;
    case 2:
        if (slot) {
            const int format = static_cast<std::int8_t>(in.Next()) % 4;
            const int count = in.Small(7);
            int data[6] = {};
            for (int i = 0; i < count; ++i) {
                data[i] = in.Index();
            }
            const VELMResult result = slot->AddTessellationData(
                VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat(format),
                data, count);
            VELM_FUZZ_CHECK(result.IsSuccess() == (format != 0 && count >= 3));
        }
        break;
    case 3:
        if (slot) {
            // Adopted: the array deletes the list; a refused list stays ours.
            auto* list = new VELMDynamicArray<int>;
            const int count = in.Small(6);
            for (int i = 0; i < count; ++i) {
                list->Add(in.Index());
            }
            const auto format =
                VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat(
                    in.Small(3));
            if (slot->AddTessellationData(format, list).IsSuccess()) {
                if (in.Flag()) {
                    slot->AddTessellationData(format, list); // the same list twice
                }
            } else {
                delete list;
            }
        }
        break;
    default:
        ReadTessellations(slot);
        break;
    }
}

void DefinitionOperation(World& w, Bytes& in) {
    auto& slot = w.definitions.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationLineDefinitionArrayHandle(
            new VELMDefaultVisualizationLineDefinitionArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationLineDefinitionArrayHandle();
        break;
    case 2:
        if (slot) {
            const int format = static_cast<std::int8_t>(in.Next()) % 5;
            const int count = in.Small(9);
            int data[8] = {};
            for (int i = 0; i < count; ++i) {
                data[i] = in.Index();
            }
            const VELMResult result = slot->SetLineDefinitionData(
                VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat(format), data,
                count);
            VELM_FUZZ_CHECK(result.IsSuccess() == (format != 0));
            if (result.IsSuccess() && count > 0) {
                VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat read{};
                const int* lent = nullptr;
                int n = 0;
                VELM_FUZZ_CHECK(slot->GetLineDefinitionData(read, lent, n).IsSuccess());
                VELM_FUZZ_CHECK(read == format && n == count &&
                                std::memcmp(lent, data, sizeof(int) * count) == 0);
            }
        }
        break;
    default:
        ReadDefinition(slot);
        break;
    }
}

void PIDOperation(World& w, Bytes& in) {
    auto& slot = w.pids.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationPIDArrayHandle(new VELMDefaultVisualizationPIDArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationPIDArrayHandle();
        break;
    case 2:
        if (slot) {
            const VELMString pid = in.String();
            int before = 0;
            slot->GetPIDCount(before);
            VELM_FUZZ_CHECK(slot->AddPID(pid).IsSuccess() == (pid.length() > 0));
            int after = 0;
            slot->GetPIDCount(after);
            VELM_FUZZ_CHECK(after == before + (pid.length() > 0 ? 1 : 0));
        }
        break;
    default:
        ReadPIDs(slot);
        break;
    }
}

void ColorsArrayOperation(World& w, Bytes& in) {
    auto& slot = w.colorArrays.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = ColorsArrayHandle(new VELMDefaultVisualizationColorsArray);
        break;
    case 1:
        slot = ColorsArrayHandle();
        break;
    case 2:
        if (slot) {
            // Only a color nobody else holds: the array deletes it whatever its count.
            VELMDefaultVisualizationColor* color = nullptr;
            if (in.Flag()) {
                color = new VELMDefaultVisualizationColor;
                const std::uint16_t rgb[3] = {in.Next(), in.Next(), in.Next()};
                color->SetRGBColor(rgb);
            }
            if (slot->AddColor(color).IsFailure()) {
                delete color;
            }
        }
        break;
    default:
        if (slot) {
            const VELMVisualizationColor** colors = nullptr;
            int count = -1;
            if (slot->GetColors(colors, count).IsSuccess()) {
                for (int i = 0; i < count; ++i) {
                    ReadColor(colors[i]);
                }
            } else {
                VELM_FUZZ_CHECK(!colors && count == 0);
            }
        }
        break;
    }
}

void PointSetOperation(World& w, Bytes& in) {
    auto& slot = w.pointSets.Slot(in);
    switch (in.Small(7)) {
    case 0:
        slot = VELMDefaultVisualizationPointsHandle(new VELMDefaultVisualizationPoints);
        break;
    case 1:
        slot = VELMDefaultVisualizationPointsHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMVisualizationEntityID* id = in.Flag() ? w.KeptID(in) : nullptr;
            VELMResult result;
            if (in.Flag()) {
                int indices[4] = {};
                const int count = in.Small(5);
                for (int i = 0; i < count; ++i) {
                    indices[i] = in.Index();
                }
                result = slot->SetPoints(points, indices, count, color, id);
            } else {
                result = slot->SetPoints(points, color, id);
            }
            VELM_FUZZ_CHECK(result.IsSuccess() == (points != nullptr));
            if (result.IsSuccess()) {
                VELMVisualizationPointsArray* read = nullptr;
                slot->GetPoints(read);
                VELM_FUZZ_CHECK(read == points);
            }
        }
        break;
    case 3:
        if (slot) {
            VELMVisualizationEntityID* id = w.KeptID(in);
            VELM_FUZZ_CHECK(slot->SetEntityID(id).IsSuccess() == (id != nullptr));
            slot->SetPointsColor(w.colors.Pick(in));
            slot->SetMarkerStyle(VELMVisualizationPoints::VELMVisualizationMarkerStyle(in.Next()));
            slot->SetPID(in.String());
        }
        break;
    case 4:
        if (slot) {
            slot->RemovePoints();
            VELMVisualizationPointsArray* read = nullptr;
            VELM_FUZZ_CHECK(slot->GetPoints(read).IsFailure() && !read);
        }
        break;
    case 5:
        if (slot) {
            VELMVisualizationPointsArray* before = nullptr;
            slot->GetPoints(before);
            const bool shared = before && before->GetReferenceCount() > 1;
            const bool was = before && before->IsTransformed();
            const VELMResult result = slot->ApplyTransformation(TransformOf(w, in));
            VELM_FUZZ_CHECK(result.IsSuccess() == (before != nullptr));
            VELMVisualizationPointsArray* after = nullptr;
            slot->GetPoints(after);
            if (shared && !was) {
                VELM_FUZZ_CHECK(after != before); // a shared array is never changed
                VELM_FUZZ_CHECK(!before->IsTransformed());
            }
        }
        break;
    default:
        ReadPointSet(slot);
        break;
    }
}

void WireOperation(World& w, Bytes& in) {
    auto& slot = w.wires.Slot(in);
    auto* polyline = dynamic_cast<VELMDefaultVisualizationPolyline*>(
        static_cast<VELMDefaultVisualizationWire*>(slot));
    switch (in.Small(7)) {
    case 0:
        if (in.Flag()) {
            slot = VELMDefaultVisualizationWireHandle(new VELMDefaultVisualizationPolyline);
        } else {
            slot = VELMDefaultVisualizationWireHandle(new VELMDefaultVisualizationWire);
        }
        break;
    case 1:
        slot = VELMDefaultVisualizationWireHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELM_FUZZ_CHECK(slot->SetWireColor(color).IsSuccess() == (color != nullptr));
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            VELM_FUZZ_CHECK(slot->SetEntityID(id).IsSuccess() == (id != nullptr));
            slot->SetPID(in.String());
        }
        break;
    case 3:
        if (polyline) {
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            polyline->SetPoints(points);
            VELMDefaultVisualizationLineDefinitionArray* definition = w.definitions.Pick(in);
            VELM_FUZZ_CHECK(polyline->SetLineDefinition(definition).IsSuccess() ==
                            (definition != nullptr));
        }
        break;
    case 4:
        if (polyline) {
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            VELMDefaultVisualizationLineDefinitionArray* definition = w.definitions.Pick(in);
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            const VELMResult result = polyline->SetPolylineData(points, definition, color, id);
            if (!points || !definition) {
                VELM_FUZZ_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
        }
        break;
    case 5:
        if (slot) {
            slot->ApplyTransformation(TransformOf(w, in));
        }
        break;
    default:
        ReadWire(slot);
        break;
    }
}

void MeshOperation(World& w, Bytes& in) {
    auto& slot = w.meshes.Slot(in);
    switch (in.Small(7)) {
    case 0:
        slot = VELMDefaultVisualizationMeshHandle(new VELMDefaultVisualizationMesh);
        break;
    case 1:
        slot = VELMDefaultVisualizationMeshHandle();
        break;
    case 2:
        if (slot) {
            switch (in.Small(3)) {
            case 0:
                slot->SetPoints(w.points.Pick(in));
                break;
            case 1: {
                VELMDefaultVisualizationNormalsArray* normals = w.normals.Pick(in);
                VELM_FUZZ_CHECK(slot->SetNormals(normals).IsSuccess() == (normals != nullptr));
                VELMVisualizationNormalsArray* read = nullptr;
                slot->GetNormals(read);
                VELM_FUZZ_CHECK(read == normals);
                break;
            }
            default: {
                VELMDefaultVisualizationTessellationArray* tessellations = w.tessellations.Pick(in);
                VELM_FUZZ_CHECK(slot->SetTessellations(tessellations).IsSuccess() ==
                                (tessellations != nullptr));
                break;
            }
            }
        }
        break;
    case 3:
        if (slot) {
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            VELMDefaultVisualizationNormalsArray* normals = w.normals.Pick(in);
            VELMDefaultVisualizationTessellationArray* tessellations = w.tessellations.Pick(in);
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            const VELMResult result = slot->SetMeshData(points, normals, tessellations, color, id);
            if (!points || !normals || !tessellations) {
                VELM_FUZZ_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
        }
        break;
    case 4:
        if (slot) {
            slot->SetMeshColor(w.colors.Pick(in));
            slot->SetEntityID(w.ids.Pick(in));
            slot->SetPID(in.String());
            const bool solid = in.Flag();
            slot->SetSolid(solid);
            bool read = !solid;
            slot->GetSolid(read);
            VELM_FUZZ_CHECK(read == solid);
        }
        break;
    case 5:
        if (slot) {
            slot->ApplyTransformation(TransformOf(w, in));
        }
        break;
    default:
        ReadMesh(slot);
        break;
    }
}

void TextPropertiesOperation(World& w, Bytes& in) {
    auto& slot = w.textProperties.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationTextPropertiesHandle(
            new VELMDefaultVisualizationTextProperties);
        break;
    case 1:
        slot = VELMDefaultVisualizationTextPropertiesHandle();
        break;
    case 2:
        if (slot) {
            float values[9];
            in.Floats(values, 9);
            VELM_FUZZ_CHECK(slot->SetTextProperties(values, values + 3, values + 6).IsSuccess());
            float read[9];
            slot->GetTextProperties(read, read + 3, read + 6);
            VELM_FUZZ_CHECK(SameBits(read, values, 9));
            VELMDefaultVisualizationFont* font = w.fonts.Pick(in);
            VELM_FUZZ_CHECK(slot->SetFont(VELMVisualizationFontHandle(font)).IsSuccess());
            VELMVisualizationFontHandle held;
            slot->GetFont(held);
            VELM_FUZZ_CHECK(static_cast<VELMVisualizationFont*>(held) == font);
        }
        break;
    default:
        ReadTextProperties(slot);
        break;
    }
}

void TextOperation(World& w, Bytes& in) {
    auto& slot = w.texts.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationTextHandle(new VELMDefaultVisualizationText);
        break;
    case 1:
        slot = VELMDefaultVisualizationTextHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationTextProperties* properties = w.textProperties.Pick(in);
            const VELMString string = in.String();
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            const VELMResult result = slot->SetText(string, properties, color, id);
            if (!properties) {
                VELM_FUZZ_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
            if (result.IsSuccess()) {
                VELMString read;
                VELMVisualizationTextProperties* heldProperties = nullptr;
                VELMVisualizationColor* heldColor = nullptr;
                VELM_FUZZ_CHECK(slot->GetText(read, heldProperties, heldColor).IsSuccess());
                VELM_FUZZ_CHECK(read.equals(string) && heldProperties == properties && heldColor);
            }
        }
        break;
    case 3:
        if (slot) {
            slot->SetTextColor(w.colors.Pick(in));
            slot->SetEntityID(w.ids.Pick(in));
            slot->SetPID(in.String());
        }
        break;
    default:
        ReadText(slot);
        break;
    }
}

template <class Body> void BodyCommon(World& w, Bytes& in, Body* body) {
    const VELMString name = in.String();
    body->SetDisplayName(name);
    VELMString read;
    body->GetDisplayName(read);
    VELM_FUZZ_CHECK(read.equals(name));
    VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
    VELM_FUZZ_CHECK(body->SetEntityID(id).IsSuccess() == (id != nullptr));
    body->SetPID(in.String());
    body->SetGeometryType(VELMVisualizationBody::VizGeometryType_t(in.Small(6) - 1));
}

void PointBodyOperation(World& w, Bytes& in) {
    auto& slot = w.pointBodies.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMDefaultVisualizationPointBodyHandle(new VELMDefaultVisualizationPointBody);
        break;
    case 1:
        slot = VELMDefaultVisualizationPointBodyHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationPoints* pointSet = w.pointSets.Pick(in);
            VELM_FUZZ_CHECK(slot->AddPointSet(pointSet).IsSuccess() == (pointSet != nullptr));
        }
        break;
    case 3:
        if (slot) {
            BodyCommon(w, in, static_cast<VELMDefaultVisualizationPointBody*>(slot));
        }
        break;
    case 4:
        if (slot) {
            VELM_FUZZ_CHECK(slot->ApplyTransformation(TransformOf(w, in)).IsSuccess());
        }
        break;
    default:
        ReadPointBody(slot);
        break;
    }
}

void WireBodyOperation(World& w, Bytes& in) {
    auto& slot = w.wireBodies.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMDefaultVisualizationWireBodyHandle(new VELMDefaultVisualizationWireBody);
        break;
    case 1:
        slot = VELMDefaultVisualizationWireBodyHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationWire* wire = w.wires.Pick(in);
            VELM_FUZZ_CHECK(slot->AddWire(wire).IsSuccess() == (wire != nullptr));
        }
        break;
    case 3:
        if (slot) {
            BodyCommon(w, in, static_cast<VELMDefaultVisualizationWireBody*>(slot));
        }
        break;
    case 4:
        if (slot) {
            VELM_FUZZ_CHECK(slot->ApplyTransformation(TransformOf(w, in)).IsSuccess());
        }
        break;
    default:
        ReadWireBody(slot);
        break;
    }
}

void MeshBodyOperation(World& w, Bytes& in) {
    auto& slot = w.meshBodies.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMDefaultVisualizationMeshBodyHandle(new VELMDefaultVisualizationMeshBody);
        break;
    case 1:
        slot = VELMDefaultVisualizationMeshBodyHandle();
        break;
    case 2:
        if (slot) {
            if (in.Flag()) {
                VELMDefaultVisualizationMesh* face = w.meshes.Pick(in);
                VELM_FUZZ_CHECK(slot->AddFace(face).IsSuccess() == (face != nullptr));
            } else {
                VELMDefaultVisualizationWire* edge = w.wires.Pick(in);
                VELM_FUZZ_CHECK(slot->AddEdge(edge).IsSuccess() == (edge != nullptr));
            }
        }
        break;
    case 3:
        if (slot) {
            BodyCommon(w, in, static_cast<VELMDefaultVisualizationMeshBody*>(slot));
        }
        break;
    case 4:
        if (slot) {
            VELM_FUZZ_CHECK(slot->ApplyTransformation(TransformOf(w, in)).IsSuccess());
        }
        break;
    default:
        ReadMeshBody(slot);
        break;
    }
}

void PMIBodyOperation(World& w, Bytes& in) {
    auto& slot = w.pmiBodies.Slot(in);
    switch (in.Small(7)) {
    case 0:
        slot = VELMDefaultVisualizationPMIBodyHandle(new VELMDefaultVisualizationPMIBody);
        break;
    case 1:
        slot = VELMDefaultVisualizationPMIBodyHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationWire* wire = w.wires.Pick(in);
            VELM_FUZZ_CHECK(slot->AddWire(wire).IsSuccess() == (wire != nullptr));
        }
        break;
    case 3:
        if (slot) {
            VELMDefaultVisualizationText* text = w.texts.Pick(in);
            VELM_FUZZ_CHECK(slot->AddText(text).IsSuccess() == (text != nullptr));
        }
        break;
    case 4:
        if (slot) {
            const VELMString name = in.String();
            slot->SetDisplayName(name);
            slot->SetEntityID(w.ids.Pick(in));
            slot->SetPID(in.String());
            VELM_FUZZ_CHECK(
                slot->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART).IsFailure());
            if (in.Flag()) {
                slot->AddLinkPID(VELMPersistentID(in.String()));
            } else if (in.Flag()) {
                auto* links = new VELMDynamicArray<VELMPersistentID>;
                links->Add(VELMPersistentID(in.String()));
                slot->SetLinkPIDs(links); // adopted
            } else {
                slot->SetLinkPIDs(nullptr);
            }
        }
        break;
    default:
        ReadPMIBody(slot);
        break;
    }
}

void NodeOperation(World& w, Bytes& in) {
    auto& slot = w.nodes.Slot(in);
    switch (in.Small(10)) {
    case 0:
        w.NewNode(slot, new Node);
        break;
    case 1:
        slot = NodeHandle();
        break;
    case 2:
        w.nodes.Slot(in) = slot;
        break;
    case 3: {
        Node* other = w.nodes.Pick(in);
        if (other) {
            if (in.Flag()) {
                w.NewNode(slot, new Node(*other));
            } else {
                w.NewNode(slot,
                          new Node(static_cast<const VELMVisualizationSceneGraphNode&>(*other)));
            }
        }
        break;
    }
    case 4: {
        Node* other = w.nodes.Pick(in);
        if (slot && other) {
            if (in.Flag()) {
                *slot = *other;
            } else {
                *slot = static_cast<const VELMVisualizationSceneGraphNode&>(*other);
            }
        }
        break;
    }
    case 5:
        if (slot) {
            // Any node, the slot's own included: cycles are allowed.
            Node* child = w.nodes.Pick(in);
            int before = 0;
            slot->GetChildCount(before);
            const VELMResult result = slot->AddChild(child);
            int after = 0;
            slot->GetChildCount(after);
            VELM_FUZZ_CHECK(after == before + (result.IsSuccess() ? 1 : 0));
            if (!child) {
                VELM_FUZZ_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
        }
        break;
    case 6:
        if (slot) {
            int children = 0;
            slot->GetChildCount(children);
            VELMResult result;
            switch (in.Small(4)) {
            case 0: {
                VELMDefaultVisualizationPointBody* body = w.pointBodies.Pick(in);
                result = slot->SetVisualizationPointBody(body);
                VELM_FUZZ_CHECK(result.IsSuccess() == (body && children == 0));
                break;
            }
            case 1: {
                VELMDefaultVisualizationWireBody* body = w.wireBodies.Pick(in);
                result = slot->SetVisualizationWireBody(body);
                VELM_FUZZ_CHECK(result.IsSuccess() == (body && children == 0));
                break;
            }
            case 2: {
                VELMDefaultVisualizationMeshBody* body = w.meshBodies.Pick(in);
                result = slot->SetVisualizationMeshBody(body);
                VELM_FUZZ_CHECK(result.IsSuccess() == (body && children == 0));
                if (result.IsSuccess()) {
                    VELMVisualizationMeshBody* read = nullptr;
                    slot->GetVisualizationMeshBody(read);
                    VELM_FUZZ_CHECK(read == body);
                }
                break;
            }
            default: {
                VELMDefaultVisualizationPMIBody* body = w.pmiBodies.Pick(in);
                result = slot->SetVisualizationPMIBody(body);
                VELM_FUZZ_CHECK(result.IsSuccess() == (body && children == 0));
                break;
            }
            }
        }
        break;
    case 7:
        if (slot) {
            slot->SetAttributes(w.attributes.Pick(in));
            VELMDefaultVisualizationTransform* transform = w.transforms.Pick(in);
            slot->SetTransform(transform);
            VELMVisualizationTransform* read = nullptr;
            slot->GetTransform(read);
            VELM_FUZZ_CHECK(read == transform);
            slot->SetBoundingVolume(w.volumes.Pick(in));
            const VELMString name = in.String();
            slot->SetName(name);
            VELMString readName;
            slot->GetName(readName);
            VELM_FUZZ_CHECK(readName.equals(name));
            slot->SetGroupName(in.String());
        }
        break;
    case 8:
        if (slot) {
            DetachAndRelease(slot);
        }
        break;
    default:
        Walk(slot);
        break;
    }
}

void ViewOperation(World& w, Bytes& in) {
    switch (in.Small(8)) {
    case 0:
        w.views.Slot(in) = VELMDefaultVisualizationViewHandle(new VELMDefaultVisualizationView);
        break;
    case 1:
        w.views.Slot(in) = VELMDefaultVisualizationViewHandle();
        break;
    case 2:
        if (VELMDefaultVisualizationView* view = w.views.Pick(in)) {
            view->SetDisplayName(in.String());
            view->SetIsHidden(in.Flag());
            float axis[9];
            in.Floats(axis, 9);
            view->SetViewAxis(axis, axis + 3, axis + 6);
            view->SetAnnotationPIDs(w.pids.Pick(in));
            view->SetEntityID(w.ids.Pick(in));
            view->SetPID(in.String());
            float read[9];
            view->GetViewAxis(read, read + 3, read + 6);
            VELMVisualizationPIDArray* pids = nullptr;
            view->GetAnnotationPIDs(pids);
            ReadPIDs(pids);
        }
        break;
    case 3:
        w.viewArrays.Slot(in) =
            VELMDefaultVisualizationViewArrayHandle(new VELMDefaultVisualizationViewArray);
        break;
    case 4:
        if (VELMDefaultVisualizationViewArray* array = w.viewArrays.Pick(in)) {
            VELMDefaultVisualizationView* view = w.views.Pick(in);
            VELM_FUZZ_CHECK(array->AddView(view).IsSuccess() == (view != nullptr));
        }
        break;
    case 5:
        w.viewArrays.Slot(in) = VELMDefaultVisualizationViewArrayHandle();
        break;
    default:
        if (VELMDefaultVisualizationViewArray* array = w.viewArrays.Pick(in)) {
            int count = -1;
            array->GetViewCount(count);
            for (int i = 0; i <= count; ++i) {
                VELMVisualizationView* view = nullptr;
                VELM_FUZZ_CHECK(array->GetView(i, view).IsSuccess() == (i < count));
                if (view) {
                    VELMString name;
                    view->GetDisplayName(name);
                    VELMVisualizationEntityID* id = nullptr;
                    view->GetEntityID(id);
                    ReadID(id);
                }
            }
        }
        break;
    }
}

void CaptureOperation(World& w, Bytes& in) {
    switch (in.Small(9)) {
    case 0:
        w.cameras.Slot(in) =
            VELMDefaultVisualizationCameraHandle(new VELMDefaultVisualizationCamera);
        break;
    case 1:
        if (VELMDefaultVisualizationCamera* camera = w.cameras.Pick(in)) {
            camera->SetCameraName(in.String());
            if (in.Flag()) {
                camera->SetPerspectiveCamera(in.Coordinate() * 4);
            } else {
                camera->SetOrthographicCamera(in.Coordinate());
            }
            float values[9];
            in.Floats(values, 9);
            camera->SetOrientation(values, values + 3, values + 6);
        }
        break;
    case 2:
        w.captures.Slot(in) =
            VELMDefaultVisualizationCaptureHandle(new VELMDefaultVisualizationCapture);
        break;
    case 3:
        if (VELMDefaultVisualizationCapture* capture = w.captures.Pick(in)) {
            capture->SetDisplayName(in.String());
            capture->SetIsHidden(in.Flag());
            capture->SetIsActive(in.Flag());
            capture->SetHiddenText(in.String());
            capture->SetCamera(w.cameras.Pick(in));
            float plane[9];
            in.Floats(plane, 9);
            capture->SetClippingPlane(plane, plane + 3, plane + 6);
            capture->SetAnnotationPIDs(w.pids.Pick(in));
            capture->SetNUVCGPIDs(w.pids.Pick(in));
            if (in.Flag()) {
                auto* bodies = new VELMDynamicArray<VELMPersistentID>;
                bodies->Add(VELMPersistentID(in.String()));
                capture->SetBodyPIDs(bodies); // adopted
            }
            capture->SetManagesGeometry(in.Flag());
            capture->SetEntityID(w.ids.Pick(in));
            capture->SetPID(in.String());
        }
        break;
    case 4:
        w.captureArrays.Slot(in) =
            VELMDefaultVisualizationCaptureArrayHandle(new VELMDefaultVisualizationCaptureArray);
        break;
    case 5:
        if (VELMDefaultVisualizationCaptureArray* array = w.captureArrays.Pick(in)) {
            VELMDefaultVisualizationCapture* capture = w.captures.Pick(in);
            VELM_FUZZ_CHECK(array->AddCapture(capture).IsSuccess() == (capture != nullptr));
        }
        break;
    case 6:
        switch (in.Small(3)) {
        case 0:
            w.cameras.Slot(in) = VELMDefaultVisualizationCameraHandle();
            break;
        case 1:
            w.captures.Slot(in) = VELMDefaultVisualizationCaptureHandle();
            break;
        default:
            w.captureArrays.Slot(in) = VELMDefaultVisualizationCaptureArrayHandle();
            break;
        }
        break;
    default:
        if (VELMDefaultVisualizationCaptureArray* array = w.captureArrays.Pick(in)) {
            int count = -1;
            array->GetCaptureCount(count);
            for (int i = 0; i <= count; ++i) {
                VELMVisualizationCapture* capture = nullptr;
                VELM_FUZZ_CHECK(array->GetCapture(i, capture).IsSuccess() == (i < count));
                if (!capture) {
                    continue;
                }
                VELMVisualizationCamera* camera = nullptr;
                if (capture->GetCamera(camera).IsSuccess()) {
                    float values[9];
                    camera->GetOrientation(values, values + 3, values + 6);
                }
                float a = 0, b = 0, c = 0, d = 0;
                capture->GetClippingPlaneCoefficients(a, b, c, d);
                VELMDynamicArray<VELMPersistentID>* bodies = nullptr;
                capture->GetBodyPIDs(bodies);
                VELMVisualizationPIDArray* pids = nullptr;
                capture->GetNUVCGPIDs(pids);
                ReadPIDs(pids);
            }
        }
        break;
    }
}

VELMVisualizationExporter* ExporterOf(World& w, Bytes& in) {
    switch (in.Small(4)) {
    case 0:
        return w.exporters[0];
    case 1:
        return w.exporters[1];
    case 2:
        return w.merged;
    default:
        return nullptr;
    }
}

void ExporterOperation(World& w, Bytes& in) {
    switch (in.Small(8)) {
    case 0:
        if (VELMDefaultVisualizationExporter* exporter = w.exporters[in.Small(2)]) {
            Node* root = w.nodes.Pick(in);
            VELM_FUZZ_CHECK(exporter->SetSceneRoot(root).IsSuccess() == (root != nullptr));
        }
        break;
    case 1:
        if (VELMDefaultVisualizationExporter* exporter = w.exporters[in.Small(2)]) {
            exporter->SetViews(w.viewArrays.Pick(in));
            exporter->SetCaptures(w.captureArrays.Pick(in));
        }
        break;
    case 2: {
        VELMVisualizationExporter* exporter = ExporterOf(w, in);
        w.document.SetExportRep(VELMRepType("Visualization"), exporter);
        break;
    }
    case 3: {
        const bool noBRep = VELMVizUtils::HasNoBRepViz(&w.document);
        const bool pmiOnly = VELMVizUtils::HasPmiVizButNoBRepViz(&w.document);
        VELM_FUZZ_CHECK(!pmiOnly || noBRep);
        break;
    }
    case 4:
        if (VELMVisualizationExporter* exporter = ExporterOf(w, in)) {
            const bool noBRep = VELMVizUtils::HasNoBRepViz(exporter);
            const bool pmiOnly = VELMVizUtils::HasPmiVizButNoBRepViz(exporter);
            VELM_FUZZ_CHECK(!pmiOnly || noBRep);
        }
        break;
    case 5:
        if (in.Flag()) {
            w.merged->PreProcess();
        } else {
            VELMVizUtils::PreProcess(w.merged);
        }
        break;
    case 6: {
        // A new merged exporter in place of the old one; the sources live on. The document does
        // not own what it registers, so the old one leaves it first.
        VELMRepType type("Visualization");
        VELMExportRepresentation* registered = nullptr;
        w.document.GetExportRep(type, registered);
        if (registered == static_cast<VELMExportRepresentation*>(w.merged)) {
            w.document.SetExportRep(type, nullptr);
        }
        VELMDefaultVisualizationExporter* geometry = in.Flag() ? w.exporters[0] : nullptr;
        VELMDefaultVisualizationExporter* pmi = in.Flag() ? w.exporters[1] : nullptr;
        w.merged =
            MergedExporterHandle(new VELMPMIGeneratedBRepVizExporter(&w.document, geometry, pmi));
        break;
    }
    default:
        if (VELMVisualizationExporter* exporter = ExporterOf(w, in)) {
            VELMVisualizationSceneGraphNode* root = nullptr;
            if (exporter->GetSceneRoot(root).IsSuccess()) {
                Walk(root);
            }
            VELMVisualizationViewArray* views = nullptr;
            if (exporter->GetViews(views).IsSuccess() && views) {
                int count = 0;
                views->GetViewCount(count);
            }
            VELMVisualizationCaptureArray* captures = nullptr;
            if (exporter->GetCaptures(captures).IsSuccess() && captures) {
                int count = 0;
                captures->GetCaptureCount(count);
            }
            VELMUnit unit{};
            exporter->GetVisualizationUnit(unit);
            VELMVisualizationExporter::VELMVisualizationDataSharing sharing{};
            exporter->GetVisualizationDataSharing(sharing);
        }
        break;
    }
}

void CheckPools(const World& w) {
    w.colors.Check();
    w.ids.Check();
    w.attributes.Check();
    w.fonts.Check();
    w.transforms.Check();
    w.volumes.Check();
    w.points.Check();
    w.normals.Check();
    w.tessellations.Check();
    w.definitions.Check();
    w.pids.Check();
    w.colorArrays.Check();
    w.pointSets.Check();
    w.wires.Check();
    w.meshes.Check();
    w.texts.Check();
    w.textProperties.Check();
    w.pointBodies.Check();
    w.wireBodies.Check();
    w.meshBodies.Check();
    w.pmiBodies.Check();
    w.nodes.Check(RegisteredNodes);
    w.views.Check();
    w.viewArrays.Check();
    w.cameras.Check();
    w.captures.Check();
    w.captureArrays.Check();
}

using Operation = void (*)(World&, Bytes&);
const Operation kOperations[] = {
    ColorOperation,        IDOperation,         AttributesOperation,  FontOperation,
    TransformOperation,    VolumeOperation,     PointsArrayOperation, NormalsOperation,
    TessellationOperation, DefinitionOperation, PIDOperation,         ColorsArrayOperation,
    PointSetOperation,     WireOperation,       MeshOperation,        TextPropertiesOperation,
    TextOperation,         PointBodyOperation,  WireBodyOperation,    MeshBodyOperation,
    PMIBodyOperation,      NodeOperation,       NodeOperation,        NodeOperation,
    ViewOperation,         CaptureOperation,    ExporterOperation,    ExporterOperation,
};
constexpr int kOperationCount = static_cast<int>(sizeof kOperations / sizeof kOperations[0]);

template <class T> void Collect(Pool<T>& pool, std::vector<VELMReferenceHandle*>& out) {
    for (VELMHandle<T>& slot : pool.slots) {
        out.push_back(&slot);
    }
}

void ReleaseEverything(World& w, Bytes& in) {
    // A cycle of counted references never frees itself: detach every registered node that can
    // reach itself. Every cycle passes through one (the nodes only the exporters create are
    // given their children once, at creation), and detaching only removes edges.
    for (int i = 0; i < w.nodeCount; ++i) {
        if (OnCycle(w.allNodes[i])) {
            DetachAndRelease(w.allNodes[i]);
        }
    }
    for (int i = 0; i < w.nodeCount; ++i) {
        VELM_FUZZ_CHECK(!OnCycle(w.allNodes[i]));
    }

    std::vector<VELMReferenceHandle*> handles;
    Collect(w.colors, handles);
    Collect(w.ids, handles);
    Collect(w.attributes, handles);
    Collect(w.fonts, handles);
    Collect(w.transforms, handles);
    Collect(w.volumes, handles);
    Collect(w.points, handles);
    Collect(w.normals, handles);
    Collect(w.tessellations, handles);
    Collect(w.definitions, handles);
    Collect(w.pids, handles);
    Collect(w.colorArrays, handles);
    Collect(w.pointSets, handles);
    Collect(w.wires, handles);
    Collect(w.meshes, handles);
    Collect(w.texts, handles);
    Collect(w.textProperties, handles);
    Collect(w.pointBodies, handles);
    Collect(w.wireBodies, handles);
    Collect(w.meshBodies, handles);
    Collect(w.pmiBodies, handles);
    Collect(w.nodes, handles);
    Collect(w.views, handles);
    Collect(w.viewArrays, handles);
    Collect(w.cameras, handles);
    Collect(w.captures, handles);
    Collect(w.captureArrays, handles);
    for (int i = 0; i < w.nodeCount; ++i) {
        handles.push_back(&w.allNodes[i]);
    }
    handles.push_back(&w.merged);
    handles.push_back(&w.exporters[0]);
    handles.push_back(&w.exporters[1]);
    // The input orders the release: each byte takes one of the handles left.
    while (!handles.empty()) {
        const std::size_t pick = in.Next() % handles.size();
        *handles[pick] = VELMReferenceHandle();
        handles[pick] = handles.back();
        handles.pop_back();
    }
    // Last, the identifiers point sets referred to without counting them.
    for (int i = 0; i < w.keptIDCount; ++i) {
        w.keptIDs[i] = VELMDefaultVisualizationEntityIDHandle();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    World* world = new World;
    g_world = world;
    world->exporters[0] = ExporterHandle(new VELMDefaultVisualizationExporter(world->document));
    world->exporters[1] = ExporterHandle(new VELMDefaultVisualizationExporter(&world->document));
    world->merged = MergedExporterHandle(new VELMPMIGeneratedBRepVizExporter(
        &world->document, world->exporters[0], world->exporters[1]));
    // The stretch before the first 0xFF byte of the input is the sequence; what follows orders
    // the release.
    for (int n = 0; n < kMaxOperations && !in.Done(); ++n) {
        const std::uint8_t code = in.Next();
        if (code == 0xFF) {
            break;
        }
        kOperations[code % kOperationCount](*world, in);
        CheckPools(*world);
    }
    ReleaseEverything(*world, in);
    g_world = nullptr;
    delete world;
    return 0;
}
