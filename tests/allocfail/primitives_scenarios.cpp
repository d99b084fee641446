// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "PrimitiveFixtures.h"
#include "ScenarioDriver.h"
#include "SteppedScene.h"
#include "VELMVisualizationRep.h"

// Meshes, point sets and polylines built from shared arrays and then transformed.

namespace {
using stepped_scene::AddTriangles;
using stepped_scene::kSquare;
using stepped_scene::kUp;
using stepped_scene::LineFormat;
using stepped_scene::Raw;
using stepped_scene::TessFormat;

// Offsets of the first float of each point in kSquare: four points of three floats start at 0, 3,
// 6 and 9.
const int kChain[4] = {0, 3, 6, 9};

std::vector<float> Square() {
    return std::vector<float>(kSquare, kSquare + 12);
}
std::vector<float> Up() {
    return std::vector<float>(kUp, kUp + 12);
}

// Takes the floats by value, so the caller's vector stays as it was. The length must be a multiple
// of three, or the last round would write past the end; an empty vector comes back empty.
// Shifted(Square(), 2, 0, 0) adds 2 to elements 0, 3, 6 and 9.
std::vector<float> Shifted(std::vector<float> floats, float x, float y, float z) {
    for (std::size_t i = 0; i < floats.size(); i += 3) {
        floats[i] += x;
        floats[i + 1] += y;
        floats[i + 2] += z;
    }
    return floats;
}

// A points array of its own holding kSquare, or null when the scenario must stop.
VELMDefaultVisualizationPointsArray* SharedSquare(Run& run) {
    // Two failures lead to null: the array itself could not be made, or its floats could not be
    // stored. In the second case the array must still report itself empty, so no partial set of
    // points is left behind.
    auto* points = run.New<VELMDefaultVisualizationPointsArray>("new points array");
    if (points && !run.Step(VELM_CALL(points->SetPoints(kSquare, 4)),
                            [points] { return points->IsEmpty(); })) {
        // No handle has taken the array yet, so it is deleted by hand; on success the callers put
        // the returned pointer into a handle.
        delete points;
        return nullptr;
    }
    return points;
}
} // namespace

// Points, normals and tessellations are made once and given to two meshes, and the transforms
// start after both meshes exist. While the first is being moved the second still uses the shared
// arrays, so a transform in place would show up as a change to them.
VELM_ALLOCFAIL_SCENARIO(MeshesShareArraysAndTransformCopies) {
    VELMDefaultVisualizationTransform shift;
    VELMString pid;
    run.Unarmed([&] {
        shift = Shift(2, 0, 0);
        // The identifier is long so that storing it needs memory of its own, which gives SetPID
        // something to fail on.
        pid = VELMString("mesh face with a rather long persistent identifier");
    });
    VELMDefaultVisualizationPointsArrayHandle points(SharedSquare(run));
    if (!points) {
        return;
    }
    // Stated before the first mesh is built, so the claim spans the transforms that follow.
    run.Keep("shared points unchanged", [&] { return Floats(points) == Square(); });
    VELMDefaultVisualizationNormalsArrayHandle normals(
        run.New<VELMDefaultVisualizationNormalsArray>("new normals array"));
    if (!normals || !run.Step(VELM_CALL(normals->SetNormals(kUp, 4)),
                              [&] { return Floats(normals).empty(); })) {
        return;
    }
    run.Keep("shared normals unchanged", [&] { return Floats(normals) == Up(); });
    VELMDefaultVisualizationTessellationArrayHandle tessellations(
        run.New<VELMDefaultVisualizationTessellationArray>("new tessellation array"));
    if (!tessellations || !AddTriangles(run, tessellations)) {
        return;
    }
    // Reads back the second triangle: three indices, the last being 9, the offset of the fourth
    // point. Size is tested before data[2] is read.
    run.Keep("shared tessellations kept", [&] {
        int count = 0;
        tessellations->GetTessellationCount(count);
        TessFormat format{};
        const int* data = nullptr;
        int size = 0;
        return count == 2 &&
               tessellations->GetTessellationData(1, format, data, size).IsSuccess() && size == 3 &&
               data[2] == 9;
    });

    std::vector<VELMDefaultVisualizationMeshHandle> meshes;
    // Room for both handles is set aside unarmed, and the later push_back is unarmed as well, so
    // the test's own bookkeeping is not where an allocation fails.
    run.Unarmed([&] { meshes.reserve(2); });
    for (int i = 0; i < 2; ++i) {
        VELMDefaultVisualizationMeshHandle mesh(run.New<VELMDefaultVisualizationMesh>("new mesh"));
        if (!mesh) {
            return;
        }
        // SetMeshData is held to all or nothing: after a failure none of the three arrays may be
        // attached, not even those that needed no memory.
        auto empty = [&] {
            VELMVisualizationPointsArray* held = nullptr;
            VELMVisualizationNormalsArray* heldNormals = nullptr;
            VELMVisualizationTessellationArray* heldTessellations = nullptr;
            return mesh->GetPoints(held).IsFailure() && mesh->GetNormals(heldNormals).IsFailure() &&
                   mesh->GetTessellations(heldTessellations).IsFailure();
        };
        if (!run.Step(
                VELM_CALL(mesh->SetMeshData(points, normals, tessellations, nullptr, nullptr)),
                empty)) {
            return;
        }
        // A failed SetPID must leave the mesh without an identifier, so a cut-off string would be
        // caught here.
        if (!run.Step(VELM_CALL(mesh->SetPID(pid)), [&] {
                VELMString held;
                return mesh->GetPID(held).IsFailure();
            })) {
            return;
        }
        run.Unarmed([&] { meshes.push_back(mesh); });
    }
    // Either array of a mesh is the shared one or a transformed copy of it, whatever failed.
    auto placed = [&](VELMDefaultVisualizationMesh* mesh) {
        VELMVisualizationPointsArray* held = nullptr;
        VELMVisualizationNormalsArray* heldNormals = nullptr;
        if (mesh->GetPoints(held).IsFailure() || mesh->GetNormals(heldNormals).IsFailure()) {
            return false;
        }
        // The two arrays are judged apart, because a failure between them may leave moved points
        // beside shared normals. The shift by 2 along x leaves directions alone, so copied normals
        // are still compared with Up().
        bool pointsOk = held == Raw(points) ||
                        (held->IsTransformed() && Floats(held) == Shifted(Square(), 2, 0, 0));
        bool normalsOk = heldNormals == Raw(normals) ||
                         (heldNormals->IsTransformed() && Floats(heldNormals) == Up());
        return pointsOk && normalsOk;
    };
    for (auto& mesh : meshes) {
        VELMDefaultVisualizationMesh* held = Raw(mesh);
        if (!run.Step(VELM_CALL(held->ApplyTransformation(shift)), [&] { return placed(held); })) {
            return;
        }
        // The placed test alone would accept the shared arrays, so after success the addresses are
        // compared too. The raw pointer is captured by value because held ends with this round of
        // the loop; the handles in meshes keep the object alive.
        run.Keep("transformed mesh keeps its copies", [held, &points, &normals, &placed] {
            VELMVisualizationPointsArray* own = nullptr;
            VELMVisualizationNormalsArray* ownNormals = nullptr;
            held->GetPoints(own);
            held->GetNormals(ownNormals);
            return placed(held) && own != Raw(points) && ownNormals != Raw(normals);
        });
    }
}

// Two sets use the same points. The first has indices and a color and is moved; the second is
// given the shared array afterwards, which must still hold the unmoved square.
VELM_ALLOCFAIL_SCENARIO(PointSetWithIndicesIsTransformed) {
    VELMDefaultVisualizationTransform shift;
    run.Unarmed([&] { shift = Shift(0, 0, 5); });
    VELMDefaultVisualizationPointsArrayHandle points(SharedSquare(run));
    if (!points) {
        return;
    }
    run.Keep("shared points unchanged", [&] { return Floats(points) == Square(); });
    VELMDefaultVisualizationColorHandle color(run.New<VELMDefaultVisualizationColor>("new color"));
    VELMDefaultVisualizationPointsHandle set(
        run.New<VELMDefaultVisualizationPoints>("new point set"));
    if (!color || !set) {
        return;
    }
    // Yields null while the set has no array, so one lambda serves both failure checks: null after
    // a failed SetPoints, the shared array after a failed transform.
    auto heldArray = [&] {
        VELMVisualizationPointsArray* held = nullptr;
        set->GetPoints(held);
        return held;
    };
    // Three of the four points are picked by float offset; the one at offset 3 is left out, so
    // this list cannot be mistaken for the trivial one.
    const int indices[3] = {0, 6, 9};
    if (!run.Step(VELM_CALL(set->SetPoints(points, indices, 3, color, nullptr)),
                  [&] { return heldArray() == nullptr; })) {
        return;
    }
    // Stated before the transform, which may swap the points array but must keep the indices and
    // the color object. Count is tested before data[1] is read.
    run.Keep("indices kept", [&] {
        const int* data = nullptr;
        int count = 0;
        VELMVisualizationColor* heldColor = nullptr;
        VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
        return set->GetPointData(data, count, heldColor, style).IsSuccess() && count == 3 &&
               data[1] == 6 && heldColor == Raw(color);
    });
    // A failed move must fall back to the array held before, neither to null nor to a copy that is
    // only partly filled.
    if (!run.Step(VELM_CALL(set->ApplyTransformation(shift)),
                  [&] { return heldArray() == Raw(points); })) {
        return;
    }
    run.Keep("point set holds a moved copy", [&] {
        return heldArray() != Raw(points) && Floats(heldArray()) == Shifted(Square(), 0, 0, 5);
    });
    // A second set without indices of its own builds the trivial list on demand.
    VELMDefaultVisualizationPointsHandle plain(
        run.New<VELMDefaultVisualizationPoints>("new point set"));
    if (!plain || !run.Step(VELM_CALL(plain->SetPoints(points, nullptr, nullptr)))) {
        return;
    }
    // Starting from null and zero lets the check below see whether a failed GetPointData handed
    // out a pointer or a count.
    const int* data = nullptr;
    int count = 0;
    VELMVisualizationColor* heldColor = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
    run.Step(VELM_CALL(plain->GetPointData(data, count, heldColor, style)),
             [&] { return data == nullptr && count == 0; });
}

// Two polylines reach the same state by different routes, then each is named and moved. Both use
// one points array and one line definition, which must come through unchanged.
VELM_ALLOCFAIL_SCENARIO(PolylinesShareDefinitionAndTransform) {
    VELMDefaultVisualizationTransform shift;
    VELMString pid;
    run.Unarmed([&] {
        shift = Shift(0, 3, 0);
        pid = VELMString("polyline with a persistent identifier too long to sit inline");
    });
    VELMDefaultVisualizationPointsArrayHandle points(SharedSquare(run));
    if (!points) {
        return;
    }
    run.Keep("shared points unchanged", [&] { return Floats(points) == Square(); });
    VELMDefaultVisualizationLineDefinitionArrayHandle definition(
        run.New<VELMDefaultVisualizationLineDefinitionArray>("new line definition"));
    if (!definition) {
        return;
    }
    // The count starts at 0, so a definition without data reads as 0: that is the required state
    // after a failed store, and 4 is the required state from then on.
    auto stored = [&] {
        LineFormat format{};
        const int* data = nullptr;
        int count = 0;
        definition->GetLineDefinitionData(format, data, count);
        return count;
    };
    if (!run.Step(VELM_CALL(definition->SetLineDefinitionData(LineFormat(2), kChain, 4)),
                  [&] { return stored() == 0; })) {
        return;
    }
    run.Keep("definition kept", [&] { return stored() == 4; });
    for (int i = 0; i < 2; ++i) {
        VELMDefaultVisualizationPolylineHandle line(
            run.New<VELMDefaultVisualizationPolyline>("new polyline"));
        if (!line) {
            return;
        }
        auto heldPoints = [&] {
            VELMVisualizationPointsArray* held = nullptr;
            line->GetPoints(held);
            return held;
        };
        // The first polyline gets points and definition in one call, the second through separate
        // setters, so each setter's own failure is met as well.
        if (i == 0) {
            if (!run.Step(VELM_CALL(line->SetPolylineData(points, definition, nullptr, nullptr)),
                          [&] { return heldPoints() == nullptr; })) {
                return;
            }
        } else {
            // The || keeps the order: SetLineDefinition is tried once SetPoints has succeeded.
            // Each step checks just the part it was meant to set, since the points are rightly in
            // place when the definition fails.
            if (!run.Step(VELM_CALL(line->SetPoints(points)),
                          [&] { return heldPoints() == nullptr; }) ||
                !run.Step(VELM_CALL(line->SetLineDefinition(definition)), [&] {
                    VELMVisualizationLineDefinitionArray* held = nullptr;
                    VELMVisualizationColor* color = nullptr;
                    return line->GetLineDefinition(held, color).IsFailure();
                })) {
                return;
            }
        }
        if (!run.Step(VELM_CALL(line->SetPID(pid)))) {
            return;
        }
        if (!run.Step(VELM_CALL(line->ApplyTransformation(shift)),
                      [&] { return heldPoints() == Raw(points); })) {
            return;
        }
        // The handle is copied into the check so the polyline outlives this round of the loop.
        // That is also why the lookup is written out again: heldPoints refers to line by reference
        // and could not be used after the round ends.
        run.Keep("transformed polyline holds a moved copy", [line, &points] {
            VELMVisualizationPointsArray* held = nullptr;
            line->GetPoints(held);
            return held != Raw(points) && Floats(held) == Shifted(Square(), 0, 3, 0);
        });
    }
}

namespace {
// An array holding floats and a twin of it placed by transform, with the floats of both.
template <class Array> struct PlacedTwins {
    VELMHandle<Array> untransformed;
    VELMHandle<Array> transformed;
    // Both vectors are snapshots taken before the first copy is made, so they serve to check the
    // sources as well as the copies.
    std::vector<float> original;
    std::vector<float> placed;
};

// Built unarmed: fill adds the floats to an empty array.
template <class Array, class Fill>
void BuildTwins(Run& run, PlacedTwins<Array>& twins, const Fill& fill,
                const VELMDefaultVisualizationTransform& transform) {
    // Both twins get the same floats, then one is transformed in place. The placed floats are read
    // back from that twin and not computed here, so a placing copy is measured against what
    // ApplyTransformation itself produces.
    run.Unarmed([&] {
        twins.untransformed = new Array;
        twins.transformed = new Array;
        fill(*twins.untransformed);
        fill(*twins.transformed);
        twins.transformed->ApplyTransformation(transform);
        twins.original = Floats(twins.untransformed);
        twins.placed = Floats(twins.transformed);
    });
}

// Copies of a points or normals array, placing or plain, from a source placed or not: a copy is
// marked transformed only when it holds every float, which are then the placed ones.
template <class Array>
void CopiesAreWholeOrUntransformed(Run& run, const char* what, const PlacedTwins<Array>& twins,
                                   const VELMDefaultVisualizationTransform& transform) {
    run.Keep("the sources stay", [&twins] {
        return Floats(twins.untransformed) == twins.original &&
               !twins.untransformed->IsTransformed() && Floats(twins.transformed) == twins.placed;
    });
    // The flag picks the constructor: source and transform when placing, source alone for a plain
    // copy.
    struct Case {
        Array* source;
        bool placing;
    };
    // All three cases must end with the same floats. The second matters most: placing an array
    // already transformed must not move it twice, so a point shifted by 1 in x is not shifted by
    // 2. A plain copy of the untransformed twin is left out because it would be full but not
    // marked, which the check below refuses.
    const Case cases[] = {
        {twins.untransformed, true},
        {twins.transformed, true},
        {twins.transformed, false},
    };
    for (const Case& c : cases) {
        // The cast passes the source as a const reference, the form a copy constructor takes.
        Array* copy = c.placing ? run.New<Array>(what, *c.source, transform)
                                : run.New<Array>(what, static_cast<const Array&>(*c.source));
        // Owns the copy for this round and releases it at the end; when no object could be made
        // the check is skipped.
        VELMHandle<Array> keep(copy);
        if (copy) {
            run.Quiet("a copy is whole and transformed, or empty and not transformed", [&] {
                // A constructor has no result to return, so the transformed mark is the sign of
                // success. Marked means the full placed floats, unmarked means none; a full copy
                // without the mark fails just as a partial one with it does.
                const std::vector<float> held = Floats(copy);
                return copy->IsTransformed() ? held == twins.placed : held.empty();
            });
        }
    }
}
} // namespace

VELM_ALLOCFAIL_SCENARIO(PointsAndNormalsCopiedAndPlaced) {
    // a quarter turn about z, then a shift: points move, normals turn
    const float matrix[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const float translation[3] = {1, 2, 3};
    // The normals lie along x, y, z and x again. The turn changes those along x and y and leaves
    // the one along z, so unlike the pure shifts above, the copied floats differ from the source.
    // The translation must not show in them.
    const float normals[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
    VELMDefaultVisualizationTransform turn;
    PlacedTwins<VELMDefaultVisualizationPointsArray> points;
    PlacedTwins<VELMDefaultVisualizationNormalsArray> normalsTwins;
    run.Unarmed([&] { turn.SetTransform(matrix, translation); });
    // One transform serves both kinds of array, and the fill lambda is the only part that differs,
    // as points and normals have setters of different names. Each takes 4 triples, that is 12
    // floats.
    BuildTwins(
        run, points, [](VELMDefaultVisualizationPointsArray& a) { a.SetPoints(kSquare, 4); }, turn);
    BuildTwins(
        run, normalsTwins,
        [&normals](VELMDefaultVisualizationNormalsArray& a) { a.SetNormals(normals, 4); }, turn);
    CopiesAreWholeOrUntransformed(run, "new points array copy", points, turn);
    CopiesAreWholeOrUntransformed(run, "new normals array copy", normalsTwins, turn);
}
