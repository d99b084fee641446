// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FloatBits.h"
#include "TestSupport.h"
#include "TransformBuilders.h"
#include "VELMVisualizationRep.h"
#include "primitives/PrimitiveFixtures.h"

namespace {
// Reads the points the member lends at the time of the call.
template <class Member>
std::function<VELMVisualizationPointsArray*()> PointsOf(const Member& member) {
    // The lambda keeps a reference to the handle, not a copy, so the handle must outlive the
    // returned function. It asks the member again at each call, which lets one function show the
    // array held before and after a placement. The pointer starts as null, so a member that lends
    // nothing yields null, which the test asserts against.
    return [&member] {
        VELMVisualizationPointsArray* points = nullptr;
        member->GetPoints(points);
        return points;
    };
}

// One points array and one normals array shared by every member of three bodies: two faces
// and an edge of a mesh body, a point set of a point body, and a polyline that a wire body
// holds twice.
TEST(BodyTransform, SharedArraysStayUntouchedAndASecondPlacementChangesNothing) {
    VELMDefaultVisualizationPointsArrayHandle points(NewPoints({1, 2, 3, 0.1f, -4, 7}));
    VELMDefaultVisualizationNormalsArrayHandle normals(NewNormals({0.3f, 0.4f, 0.5f, 0, 0, 1}));
    // These snapshots are taken before the arrays are handed out, because comparing an array with
    // itself later could not show a change made in place.
    const std::vector<float> pointsBefore = Floats(points);
    const std::vector<float> normalsBefore = Floats(normals);

    VELMDefaultVisualizationMeshBodyHandle meshBody(new VELMDefaultVisualizationMeshBody);
    VELMDefaultVisualizationPointBodyHandle pointBody(new VELMDefaultVisualizationPointBody);
    VELMDefaultVisualizationWireBodyHandle wireBody(new VELMDefaultVisualizationWireBody);
    VELMDefaultVisualizationMeshHandle faces[2] = {new VELMDefaultVisualizationMesh,
                                                   new VELMDefaultVisualizationMesh};
    // Both faces get the very same two arrays, so a face that transformed them in place would also
    // move the data of the other holders.
    for (VELMDefaultVisualizationMesh* face : faces) {
        face->SetPoints(points);
        face->SetNormals(normals);
        meshBody->AddFace(face);
    }
    VELMDefaultVisualizationPolylineHandle edge(new VELMDefaultVisualizationPolyline);
    edge->SetPoints(points);
    meshBody->AddEdge(edge);
    VELMDefaultVisualizationPointsHandle pointSet(new VELMDefaultVisualizationPoints);
    pointSet->SetPoints(points, nullptr, nullptr);
    pointBody->AddPointSet(pointSet);
    VELMDefaultVisualizationPolylineHandle wire(new VELMDefaultVisualizationPolyline);
    wire->SetPoints(points);
    wireBody->AddWire(wire);
    // The second entry refers to the same wire, so placing the wire body can reach that object
    // twice. The expected array below is transformed once, so a wire that moved again on the
    // second visit would fail the comparison.
    wireBody->AddWire(wire);

    // each member's points, as it lends them
    const std::vector<std::function<VELMVisualizationPointsArray*()>> placedPoints = {
        PointsOf(faces[0]), PointsOf(faces[1]), PointsOf(edge), PointsOf(pointSet), PointsOf(wire)};

    const VELMDefaultVisualizationTransform transform = Placement(10.0f);
    EXPECT_EQ(meshBody->ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    EXPECT_EQ(pointBody->ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    EXPECT_EQ(wireBody->ApplyTransformation(transform), VELM_RESULT_SUCCESS);

    // what copying and then transforming the shared arrays gives
    VELMDefaultVisualizationPointsArray expectedPoints(*points);
    // The expected values start from the shared array after the bodies were placed, so they are
    // right only while that array still has its original values. The comparison with pointsBefore
    // at the end confirms this premise.
    expectedPoints.ApplyTransformation(transform);
    VELMDefaultVisualizationNormalsArray expectedNormals(*normals);
    expectedNormals.ApplyTransformation(transform);

    // These pointers are borrowed; the members go on owning the arrays. They are kept to tell
    // later whether a second placement replaced an array.
    std::vector<VELMVisualizationPointsArray*> placed;
    for (size_t m = 0; m < placedPoints.size(); ++m) {
        VELMVisualizationPointsArray* own = placedPoints[m]();
        ASSERT_NE(own, nullptr) << m;
        EXPECT_NE(own, static_cast<VELMDefaultVisualizationPointsArray*>(points)) << m;
        EXPECT_EQ(Bits(Floats(own)), Bits(Floats(&expectedPoints)))
            << m << ": placed once, the wire held twice included";
        // The count is one although the test holds the pointer too, because GetPoints lends the
        // array without adding a reference. A higher count would mean that something else still
        // shares this copy.
        EXPECT_EQ(own->GetReferenceCount(), 1u) << m;
        placed.push_back(own);
    }
    std::vector<VELMVisualizationNormalsArray*> placedNormals;
    for (VELMDefaultVisualizationMesh* face : faces) {
        VELMVisualizationNormalsArray* own = nullptr;
        face->GetNormals(own);
        EXPECT_NE(own, static_cast<VELMDefaultVisualizationNormalsArray*>(normals));
        EXPECT_EQ(Bits(Floats(own)), Bits(Floats(&expectedNormals)));
        placedNormals.push_back(own);
    }

    // a second placement of every body changes nothing
    const VELMDefaultVisualizationTransform other = Placement(-250.0f);
    meshBody->ApplyTransformation(other);
    pointBody->ApplyTransformation(other);
    wireBody->ApplyTransformation(other);
    for (size_t m = 0; m < placedPoints.size(); ++m) {
        // Identity and contents are checked separately: a member that made a fresh copy would fail
        // this line, and one that transformed its own copy again in place would fail the next.
        EXPECT_EQ(placedPoints[m](), placed[m]) << m;
        EXPECT_EQ(Bits(Floats(placed[m])), Bits(Floats(&expectedPoints))) << m;
    }
    for (int f = 0; f < 2; ++f) {
        VELMVisualizationNormalsArray* own = nullptr;
        faces[f]->GetNormals(own);
        EXPECT_EQ(own, placedNormals[f]);
        EXPECT_EQ(Bits(Floats(own)), Bits(Floats(&expectedNormals)));
    }

    EXPECT_EQ(Bits(Floats(points)), Bits(pointsBefore));
    EXPECT_EQ(Bits(Floats(normals)), Bits(normalsBefore));
    EXPECT_FALSE(points->IsTransformed());
    EXPECT_FALSE(normals->IsTransformed());
    // The local handle is one owner by itself, so both faces, the edge, the point set and the wire
    // must have given up the shared array when they took their own.
    EXPECT_EQ(points->GetReferenceCount(), 1u) << "every member holds its own copy instead";
    EXPECT_EQ(normals->GetReferenceCount(), 1u);
}

// A default member that notes each placement it is given.
template <class Base> class Recording : public Base {
public:
    // The log is borrowed and has to outlive the member. The base class is built by its default
    // constructor, so the member starts without points.
    Recording(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
    VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform) override {
        // The name is noted before the base class runs, so the log shows that the member was
        // reached even when it has nothing to transform. The base result is passed on unchanged.
        m_log->push_back(m_name);
        return Base::ApplyTransformation(transform);
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

// Members of a host's own classes, derived from the interfaces only; every primitive
// interface declares the members of Foreign.
template <class Interface> class Foreign : public Interface {
public:
    // The methods refuse and leave their output arguments as they were. No ApplyTransformation is
    // declared here, and the classes below can still be created, so the interfaces do not demand
    // one.
    VELMResult GetType(VELMString&) override { return VELM_RESULT_NOT_IMPLEMENTED; }
    VELMResult GetEntityID(VELMVisualizationEntityID*&) override {
        return VELM_RESULT_NOT_IMPLEMENTED;
    }
    VELMResult GetPID(VELMString&) const override { return VELM_RESULT_NOT_IMPLEMENTED; }
    VELMResult GetPoints(VELMVisualizationPointsArray*&) const override {
        return VELM_RESULT_NOT_IMPLEMENTED;
    }
};
class ForeignPoints : public Foreign<VELMVisualizationPoints> {
public:
    VELMResult GetPointData(const int*&, int&, VELMVisualizationColor*&,
                            VELMVisualizationMarkerStyle&) const override {
        return VELM_RESULT_NOT_IMPLEMENTED;
    }
    VELMResult GetMarkerStyle(VELMVisualizationMarkerStyle&) const override {
        return VELM_RESULT_NOT_IMPLEMENTED;
    }
};
class ForeignWire : public Foreign<VELMVisualizationWire> {
public:
    VELMResult GetLineDefinition(VELMVisualizationLineDefinitionArray*&,
                                 VELMVisualizationColor*&) const override {
        return VELM_RESULT_NOT_IMPLEMENTED;
    }
};
class ForeignMesh : public Foreign<VELMVisualizationMesh> {
public:
    VELMResult GetNormals(VELMVisualizationNormalsArray*&) const override {
        return VELM_RESULT_NOT_IMPLEMENTED;
    }
    VELMResult GetMeshDefinition(VELMVisualizationTessellationArray*&,
                                 VELMVisualizationColor*&) const override {
        return VELM_RESULT_NOT_IMPLEMENTED;
    }
    VELMResult GetSolid(bool&) const override { return VELM_RESULT_NOT_IMPLEMENTED; }
};

// Members without data answer NOT_AVAILABLE or nothing at all; the bodies report SUCCESS
// whatever their members answer.
TEST(BodyTransform, EveryHeldMemberIsReachedInOrderAndForeignOnesAreLeftAlone) {
    // Declared before the bodies and members, the log is destroyed after them, so the pointer held
    // by each recording member stays valid.
    std::vector<std::string> log;
    const VELMDefaultVisualizationTransform transform = Placement(1.0f);

    VELMDefaultVisualizationMeshBody meshBody;
    VELMDefaultVisualizationMeshHandle f1(new Recording<VELMDefaultVisualizationMesh>(&log, "f1"));
    VELMDefaultVisualizationMeshHandle f2(new Recording<VELMDefaultVisualizationMesh>(&log, "f2"));
    VELMDefaultVisualizationWireHandle e1(new Recording<VELMDefaultVisualizationWire>(&log, "e1"));
    VELMVisualizationMeshHandle foreignFace(new ForeignMesh);
    VELMVisualizationWireHandle foreignEdge(new ForeignWire);
    // Edges and faces are added in mixed order with e1 first, so a body that simply followed the
    // order of adding would log e1 before f1.
    meshBody.AddEdge(e1);
    meshBody.AddFace(foreignFace);
    meshBody.AddFace(f1);
    meshBody.AddEdge(foreignEdge);
    meshBody.AddEdge(e1);
    meshBody.AddFace(f2);
    // The foreign face and edge leave no entry, f1 and f2 keep their order of adding, and e1 is
    // called once per entry. The body does not filter duplicates, so it is up to the member to
    // make a repeated call harmless.
    EXPECT_EQ(meshBody.ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    EXPECT_EQ(log, (std::vector<std::string>{"f1", "f2", "e1", "e1"})) << "faces, then edges";

    log.clear();
    VELMDefaultVisualizationPointBody pointBody;
    VELMDefaultVisualizationPointsHandle s1(
        new Recording<VELMDefaultVisualizationPoints>(&log, "s1"));
    VELMVisualizationPointsHandle foreignSet(new ForeignPoints);
    pointBody.AddPointSet(s1);
    pointBody.AddPointSet(foreignSet);
    pointBody.AddPointSet(s1);
    EXPECT_EQ(pointBody.ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    EXPECT_EQ(log, (std::vector<std::string>{"s1", "s1"}));

    log.clear();
    VELMDefaultVisualizationWireBody wireBody;
    VELMDefaultVisualizationPolylineHandle w1(
        new Recording<VELMDefaultVisualizationPolyline>(&log, "w1"));
    VELMDefaultVisualizationWireHandle w2(new Recording<VELMDefaultVisualizationWire>(&log, "w2"));
    // The wire body takes a polyline and a plain wire side by side, and both must be reached. The
    // foreign edge is the object that meshBody already holds.
    wireBody.AddWire(w1);
    wireBody.AddWire(w2);
    wireBody.AddWire(foreignEdge);
    wireBody.AddWire(w1);
    EXPECT_EQ(wireBody.ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    EXPECT_EQ(log, (std::vector<std::string>{"w1", "w2", "w1"}));

    VELMDefaultVisualizationMeshBody empty;
    // With no members there is nothing to visit, and that still counts as success.
    EXPECT_EQ(empty.ApplyTransformation(transform), VELM_RESULT_SUCCESS);
}
} // namespace
