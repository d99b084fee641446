// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "PrimitiveFixtures.h"
#include "ScenarioDriver.h"
#include "SteppedScene.h"
#include "VELMVisualizationRep.h"

// Mesh, wire and point bodies whose members share their arrays, placed by a transform: each
// member ends up with a moved copy of its own or, where memory ran out, with the shared array
// as it was, and the shared arrays never move. A body that reports SUCCESS has placed every
// member.

using namespace stepped_scene;

namespace {
// Expected floats for a moved copy, worked out with plain additions and not through the library's
// transform. Steps of three rely on kSquare holding 12 floats, x, y and z of four points;
// SquareShifted(0, 0, 4) adds 4 to elements 2, 5, 8 and 11.
std::vector<float> SquareShifted(float x, float y, float z) {
    std::vector<float> floats(kSquare, kSquare + 12);
    for (std::size_t i = 0; i < floats.size(); i += 3) {
        floats[i] += x;
        floats[i + 1] += y;
        floats[i + 2] += z;
    }
    return floats;
}

// The member's array is a transformed copy of its own holding moved or, unless the body
// reported its placement whole, the shared one.
bool Placed(const VELMVisualizationPointsArray* held, const VELMVisualizationPointsArray* shared,
            const std::vector<float>& moved, bool whole) {
    // Null is refused in either mode. With whole false the shared pointer is accepted, but a
    // separate array must still be marked transformed and match moved exactly, so a half-written
    // copy fails even after an allocation failure.
    return held && ((!whole && held == shared) ||
                    (held != shared && held->IsTransformed() && Floats(held) == moved));
}

// Comes back without a handle around it; the callers pass it straight to AddEdge or AddWire.
VELMDefaultVisualizationPolyline* NewSharedPolyline(VELMDefaultVisualizationPointsArray* points,
                                                    VELMVisualizationLineDefinitionArray* line) {
    auto* polyline = new VELMDefaultVisualizationPolyline;
    polyline->SetPolylineData(points, line, nullptr, nullptr);
    return polyline;
}

// GetPoints' result is dropped because held starts as null, and Placed turns a null down.
VELMVisualizationPointsArray* PointsOf(const VELMVisualizationWire* wire) {
    VELMVisualizationPointsArray* held = nullptr;
    wire->GetPoints(held);
    return held;
}
} // namespace

// The three bodies are transformed one after another over the same arrays. A failed step doesn't
// end the scenario: its result becomes the strictness of the check that follows, and the next body
// is still tried.
VELM_ALLOCFAIL_SCENARIO(BodiesWithSharedArraysTransformed) {
    SharedArrays arrays;
    VELMDefaultVisualizationLineDefinitionArrayHandle chain;
    VELMDefaultVisualizationMeshBodyHandle meshBody;
    VELMDefaultVisualizationWireBodyHandle wireBody;
    VELMDefaultVisualizationPointBodyHandle pointBody;
    VELMDefaultVisualizationTransform shift;
    std::vector<float> moved;
    std::vector<float> square;
    std::vector<float> up;
    // Expected values and bodies are built unarmed, so the allocations under test are those of the
    // three ApplyTransformation calls.
    run.Unarmed([&] {
        square.assign(kSquare, kSquare + 12);
        up.assign(kUp, kUp + 12);
        BuildSharedArrays(run, arrays);
        meshBody = NewMeshBody(run, arrays, 2);
        chain = new VELMDefaultVisualizationLineDefinitionArray;
        // These are offsets into the float array, not point numbers: point n starts at 3 * n, so 9
        // is the last of four points.
        const int indices[4] = {0, 3, 6, 9};
        chain->SetLineDefinitionData(LineFormat(2), indices, 4);
        meshBody->AddEdge(NewSharedPolyline(arrays.points, chain));
        wireBody = new VELMDefaultVisualizationWireBody;
        pointBody = new VELMDefaultVisualizationPointBody;
        const int markers[2] = {0, 9};
        for (int i = 0; i < 2; ++i) {
            wireBody->AddWire(NewSharedPolyline(arrays.points, chain));
            auto* set = new VELMDefaultVisualizationPoints;
            // The two sets take different forms: the first names its markers, offsets 0 and 9, and
            // the second has no list of its own. The marker check further down therefore reads set
            // 0.
            if (i == 0) {
                set->SetPoints(arrays.points, markers, 2, nullptr, nullptr);
            } else {
                set->SetPoints(arrays.points, nullptr, nullptr);
            }
            pointBody->AddPointSet(set);
        }
        // The shift and moved must be changed together, since copies are compared with moved for
        // exact equality.
        shift = Shift(0, 0, 4);
        moved = SquareShifted(0, 0, 4);
    });
    // The normals are held to the same rule as the points, as the mesh faces share them too.
    run.Keep("shared arrays unmoved",
             [&] { return Floats(arrays.points) == square && Floats(arrays.normals) == up; });

    auto meshBodyPlaced = [&](bool whole) {
        int faces = 0;
        int edges = 0;
        meshBody->GetFaceCount(faces);
        meshBody->GetEdgeCount(edges);
        // A failed transform may leave a member unplaced but may not drop one. Passing this test
        // also makes index 0 valid for the edge read below.
        if (faces != 2 || edges != 1) {
            return false;
        }
        for (int i = 0; i < faces; ++i) {
            VELMVisualizationMesh* face = nullptr;
            VELMVisualizationPointsArray* points = nullptr;
            VELMVisualizationNormalsArray* normals = nullptr;
            meshBody->GetFace(i, face);
            // The getters come first so that a failure returns before normals is dereferenced. A
            // translation doesn't turn normals, so a copy's floats still equal up; its address and
            // its transformed mark are what set it apart from the shared array.
            if (face->GetPoints(points).IsFailure() || face->GetNormals(normals).IsFailure() ||
                !Placed(points, arrays.points, moved, whole) ||
                !((!whole && normals == Raw(arrays.normals)) ||
                  (normals != Raw(arrays.normals) && normals->IsTransformed() &&
                   Floats(normals) == up))) {
                return false;
            }
        }
        VELMVisualizationWire* edge = nullptr;
        meshBody->GetEdge(0, edge);
        return Placed(PointsOf(edge), arrays.points, moved, whole);
    };
    // The check given to Step is the lenient one: a failure between members may leave face 0 moved
    // and face 1 on the shared array.
    const bool meshBodyWhole = run.Step(VELM_CALL(meshBody->ApplyTransformation(shift)),
                                        [&] { return meshBodyPlaced(false); });
    // After SUCCESS the same test turns strict, and one member still on the shared array fails it.
    run.Quiet("mesh body's faces and edge placed, or as they were where it failed",
              [&] { return meshBodyPlaced(meshBodyWhole); });

    auto wireBodyPlaced = [&](bool whole) {
        int wires = 0;
        wireBody->GetWireCount(wires);
        for (int i = 0; i < wires; ++i) {
            VELMVisualizationWire* wire = nullptr;
            wireBody->GetWire(i, wire);
            VELMVisualizationLineDefinitionArray* definition = nullptr;
            VELMVisualizationColor* color = nullptr;
            // Moving a wire replaces its points and nothing else: the line definition must still
            // be the very object both wires were given.
            if (!Placed(PointsOf(wire), arrays.points, moved, whole) ||
                wire->GetLineDefinition(definition, color).IsFailure() || definition != chain) {
                return false;
            }
        }
        // Tested after the loop because a body with no wires would pass the loop untouched.
        return wires == 2;
    };
    const bool wireBodyWhole = run.Step(VELM_CALL(wireBody->ApplyTransformation(shift)),
                                        [&] { return wireBodyPlaced(false); });
    run.Quiet("wire body's polylines placed, or as they were where it failed",
              [&] { return wireBodyPlaced(wireBodyWhole); });

    auto pointBodyPlaced = [&](bool whole) {
        int sets = 0;
        pointBody->GetPointSetCount(sets);
        for (int i = 0; i < sets; ++i) {
            VELMVisualizationPoints* set = nullptr;
            VELMVisualizationPointsArray* points = nullptr;
            pointBody->GetPointSet(i, set);
            if (set->GetPoints(points).IsFailure() ||
                !Placed(points, arrays.points, moved, whole)) {
                return false;
            }
        }
        const int* markers = nullptr;
        int count = 0;
        VELMVisualizationColor* color = nullptr;
        VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
        VELMVisualizationPoints* first = nullptr;
        pointBody->GetPointSet(0, first);
        // The order guards the reads: first is used once two sets are known to exist, and
        // markers[1] once count is 2. The value 9 shows that the marker list survived the change
        // of points array.
        return sets == 2 && first->GetPointData(markers, count, color, style).IsSuccess() &&
               count == 2 && markers[1] == 9;
    };
    const bool pointBodyWhole = run.Step(VELM_CALL(pointBody->ApplyTransformation(shift)),
                                         [&] { return pointBodyPlaced(false); });
    run.Quiet("point body's sets placed, or as they were where it failed, markers kept",
              [&] { return pointBodyPlaced(pointBodyWhole); });
}
