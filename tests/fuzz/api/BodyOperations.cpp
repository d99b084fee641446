// SPDX-License-Identifier: Apache-2.0
// The four bodies, and the line segments the PMI layout measures frames with.
#include "Operations.h"
#include "Readers.h"

namespace api_fuzz {

// Body must not be null; the caller tests its slot first. The PMI body does not come through here
// because it has to refuse the geometry type that is set at the end.
template <class Body> void BodyCommon(World& w, FuzzInput& in, Body* body) {
    const VELMString name = in.String();
    body->SetDisplayName(name);
    VELMString read;
    body->GetDisplayName(read);
    VELM_API_CHECK(read.equals(name));
    VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
    VELM_API_CHECK(body->SetEntityID(id).IsSuccess() == (id != nullptr));
    body->SetPID(in.String());
    // Subtracting one turns a draw of zero into -1, so a value below the range is tried too. The
    // result is not checked.
    body->SetGeometryType(VELMVisualizationBody::VizGeometryType_t(in.Small(6) - 1));
}

// The point, wire and mesh bodies alike: made, released, given a member by add, named, placed
// and read.
template <class Body, class Add, class Read>
void GeometryBodyOperation(World& w, FuzzInput& in, Pool<Body>& pool, Add add, Read read) {
    auto& slot = pool.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMHandle<Body>(new Body);
        break;
    case 1:
        slot = VELMHandle<Body>();
        break;
    case 2:
        // The add callback takes a reference, so it may run only when the slot holds a body. It
        // draws its member from the same input, after the slot and the action.
        if (slot) {
            add(*slot);
        }
        break;
    case 3:
        if (slot) {
            BodyCommon(w, in, static_cast<Body*>(slot));
        }
        break;
    case 4:
        if (slot) {
            // TransformOf may return a pooled transform, the host's own or the identity, and
            // applying any of them must succeed.
            VELM_API_CHECK(slot->ApplyTransformation(TransformOf(w, in)).IsSuccess());
        }
        break;
    default:
        read(slot);
        break;
    }
}

void PointBodyOperation(World& w, FuzzInput& in) {
    // The lambda captures by reference, which is sound because it is called before this function
    // returns and is not kept.
    GeometryBodyOperation(
        w, in, w.pointBodies,
        [&](VELMDefaultVisualizationPointBody& body) {
            VELMDefaultVisualizationPoints* pointSet = w.pointSets.Pick(in);
            VELM_API_CHECK(body.AddPointSet(pointSet).IsSuccess() == (pointSet != nullptr));
        },
        ReadPointBody);
}

void WireBodyOperation(World& w, FuzzInput& in) {
    GeometryBodyOperation(
        w, in, w.wireBodies,
        [&](VELMDefaultVisualizationWireBody& body) {
            VELMDefaultVisualizationWire* wire = w.wires.Pick(in);
            VELM_API_CHECK(body.AddWire(wire).IsSuccess() == (wire != nullptr));
        },
        ReadWireBody);
}

void MeshBodyOperation(World& w, FuzzInput& in) {
    GeometryBodyOperation(
        w, in, w.meshBodies,
        [&](VELMDefaultVisualizationMeshBody& body) {
            // A mesh body takes two kinds of member, so the flag is drawn first and decides which
            // pool is asked. Null is refused for both.
            if (in.Flag()) {
                VELMDefaultVisualizationMesh* face = w.meshes.Pick(in);
                VELM_API_CHECK(body.AddFace(face).IsSuccess() == (face != nullptr));
            } else {
                VELMDefaultVisualizationWire* edge = w.wires.Pick(in);
                VELM_API_CHECK(body.AddEdge(edge).IsSuccess() == (edge != nullptr));
            }
        },
        ReadMeshBody);
}

void PMIBodyOperation(World& w, FuzzInput& in) {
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
            VELM_API_CHECK(slot->AddWire(wire).IsSuccess() == (wire != nullptr));
        }
        break;
    case 3:
        if (slot) {
            VELMDefaultVisualizationText* text = w.texts.Pick(in);
            VELM_API_CHECK(slot->AddText(text).IsSuccess() == (text != nullptr));
        }
        break;
    case 4:
        if (slot) {
            const VELMString name = in.String();
            slot->SetDisplayName(name);
            // The pick may be null and the result is not checked, unlike in BodyCommon.
            slot->SetEntityID(w.ids.Pick(in));
            slot->SetPID(in.String());
            // A PMI body must refuse a geometry type even when the value is a proper one.
            VELM_API_CHECK(
                slot->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART).IsFailure());
            // There are three outcomes: one link is appended, a whole list is handed over, or null
            // is passed in place of a list. The second flag is drawn only when the first is false.
            if (in.Flag()) {
                slot->AddLinkPID(VELMPersistentID(in.String()));
            } else if (in.Flag()) {
                // The pointer is declared outside the inner block so that HostWork ends before
                // SetLinkPIDs runs. Only the building of the list counts as the host's work, and
                // what the setter does falls to the library. The list must not be deleted here
                // afterwards.
                VELMDynamicArray<VELMPersistentID>* links = nullptr;
                {
                    HostWork work; // the host's own list, built whole
                    links = new VELMDynamicArray<VELMPersistentID>;
                    links->Add(VELMPersistentID(in.String()));
                }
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

namespace {
VELMPoint3D PointFrom(FuzzInput& in) {
    // Each coordinate is drawn in its own statement because C++ leaves the order of function
    // arguments open. Drawn inside the call, one input could give different points on different
    // compilers.
    const float x = in.Coordinate();
    const float y = in.Coordinate();
    const float z = in.Coordinate();
    return VELMPoint3D(x, y, z);
}
VELMVector VectorFrom(FuzzInput& in) {
    const VELMPoint3D p = PointFrom(in);
    return VELMVector(p[0], p[1], p[2]);
}
VELMVisualizationLineSegment SegmentFrom(FuzzInput& in) {
    // A draw of zero gives the default-constructed segment, so the queries also meet one that was
    // never given points.
    if (in.Small(8) == 0) {
        return VELMVisualizationLineSegment();
    }
    const VELMPoint3D start = PointFrom(in);
    const VELMPoint3D end = PointFrom(in);
    return VELMVisualizationLineSegment(start, end, VectorFrom(in));
}
} // namespace

// Every query of two segments, degenerate and non-finite ones included.
void LineSegmentOperation(World&, FuzzInput& in) {
    VELMVisualizationLineSegment a = SegmentFrom(in);
    const VELMVisualizationLineSegment b = SegmentFrom(in);
    // After this a holds the same values as b, so the comparisons at the end are also run on equal
    // segments.
    if (in.Flag()) {
        VELMVisualizationLineSegment copy(b);
        a = copy;
        const VELMVisualizationLineSegment& same = a;
        a = same; // onto itself
    }
    VELMPoint3D start;
    VELMPoint3D end;
    VELM_API_CHECK(a.GetPoints(start, end).IsSuccess());
    // The negated form fails only for a length that is truly below zero. A NaN from non-finite
    // points passes, where >= 0 would reject it.
    VELM_API_CHECK(!(a.GetLineLength() < 0));
    a.GetMidPoint();
    const VELMPoint3D point = PointFrom(in);
    float nearer = 0;
    float farther = 0;
    // The distances are compared only after success, as they mean nothing otherwise.
    if (a.GetEndPointDistances(point, nearer, farther).IsSuccess()) {
        VELM_API_CHECK(!(nearer > farther));
    }
    VELM_API_CHECK(!(a.GetClosestPointDistance(point) < 0));
    a.GetClosestPoint(point);
    // GetMargins fills these and GetResolvedPoint takes them as input, so the two calls must stay
    // in this order. Starting at zero keeps them defined if GetMargins writes nothing.
    float referenceMargin = 0;
    float directionMargin = 0;
    a.GetMargins(point, referenceMargin, directionMargin);
    a.GetResolvedPoint(point, referenceMargin, directionMargin);
    a.IsOrthogonal(VectorFrom(in));
    a.IsCellEdge(point, in.Coordinate());
    // The order may not hold both ways at once, and "less" must imply "less or equal". Segments
    // that compare false every way, as NaN can cause, still pass.
    VELM_API_CHECK(!(a < b && a > b));
    VELM_API_CHECK(!(a < b) || a <= b);
    (void)(a == b);
}

} // namespace api_fuzz
