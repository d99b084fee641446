// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "FloatBits.h"
#include "TestSupport.h"
#include "TransformBuilders.h"
#include "VELMVisualizationRep.h"
#include "primitives/PrimitiveFixtures.h"

namespace {
using Mesh = VELMDefaultVisualizationMesh;

// Returns an array with count 0, so the first handle or mesh that takes it becomes its owner. Some
// tests pair it with a single point and the setters still succeed, so a mesh does not check the
// indexes against its points.
VELMDefaultVisualizationTessellationArray* NewTriangle() {
    auto* array = new VELMDefaultVisualizationTessellationArray;
    const int triangle[3] = {0, 3, 6};
    array->AddTessellationData(
        static_cast<VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat>(1),
        triangle, 3);
    return array;
}

// Everything a caller can read back from a mesh, to show that a refused call changed nothing.
struct Snapshot {
    // The pointers are lent by the mesh and are meant for comparing only; the snapshot keeps none
    // of the objects alive.
    VELMVisualizationPointsArray* points = nullptr;
    VELMVisualizationNormalsArray* normals = nullptr;
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationEntityID* id = nullptr;
    std::string pid;
    bool solid = false;

    // Result codes are ignored on purpose of comparison: a member that is absent reads as null, an
    // empty PID or false, and that state is part of what must stay the same.
    explicit Snapshot(Mesh& mesh) {
        mesh.GetPoints(points);
        mesh.GetNormals(normals);
        mesh.GetTessellations(tessellations);
        mesh.GetMeshColor(color);
        mesh.GetEntityID(id);
        VELMString text;
        mesh.GetPID(text);
        pid = text.toUTF8();
        mesh.GetSolid(solid);
    }
    // Members are compared by address, so swapping an array for an equal copy counts as a change,
    // whereas editing an array in place does not.
    bool operator==(const Snapshot& o) const {
        return points == o.points && normals == o.normals && tessellations == o.tessellations &&
               color == o.color && id == o.id && pid == o.pid && solid == o.solid;
    }
};

// A mesh with every member set, and handles that keep the members' objects in view.
struct FilledMesh {
    // The handles beside the mesh each hold one reference, so every object shared with it starts a
    // test at count 2. A count of 1 later means that the mesh has let go. The mesh itself is held
    // by this handle alone.
    VELMDefaultVisualizationMeshHandle mesh{new Mesh};
    VELMDefaultVisualizationPointsArrayHandle points{NewPoints({0, 0, 0, 1, 0, 0, 0, 1, 0})};
    VELMDefaultVisualizationNormalsArrayHandle normals{NewNormals({0, 0, 1, 0, 0, 1, 0, 0, 1})};
    VELMDefaultVisualizationTessellationArrayHandle tessellations{NewTriangle()};
    VELMDefaultVisualizationColorHandle color{new VELMDefaultVisualizationColor};
    VELMDefaultVisualizationEntityIDHandle id{new VELMDefaultVisualizationEntityID};

    FilledMesh() {
        // Works because the mesh is still empty. PID and solid flag are not among the arguments of
        // SetMeshData and need their own setters.
        mesh->SetMeshData(points, normals, tessellations, color, id);
        mesh->SetPID("face-7");
        mesh->SetSolid(true);
    }
};

TEST(Mesh, NewMeshHoldsNothing) {
    Mesh mesh;
    // Only its address is used, as a non-null value for output pointers that the getters must
    // overwrite. Nothing reads through those pointers.
    int sentinel = 0;
    auto* const stale = reinterpret_cast<VELMVisualizationPointsArray*>(&sentinel);
    VELMVisualizationPointsArray* points = stale;
    EXPECT_EQ(mesh.GetPoints(points), VELM_RESULT_FAILURE);
    EXPECT_EQ(points, nullptr);
    VELMVisualizationNormalsArray* normals = nullptr;
    EXPECT_EQ(mesh.GetNormals(normals), VELM_RESULT_FAILURE);
    VELMVisualizationTessellationArray* tessellations =
        reinterpret_cast<VELMVisualizationTessellationArray*>(&sentinel);
    VELMVisualizationColor* color = reinterpret_cast<VELMVisualizationColor*>(&sentinel);
    // Both outputs start non-null, so a failing call has to clear the two of them and not just
    // report the failure.
    EXPECT_EQ(mesh.GetMeshDefinition(tessellations, color), VELM_RESULT_FAILURE);
    EXPECT_EQ(tessellations, nullptr);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(mesh.GetTessellations(tessellations), VELM_RESULT_FAILURE);
    EXPECT_EQ(mesh.GetMeshColor(color), VELM_RESULT_FAILURE);
    VELMVisualizationEntityID* id = nullptr;
    EXPECT_EQ(mesh.GetEntityID(id), VELM_RESULT_FAILURE);
    // An absent PID must also empty the caller's string, or the old text could be taken for the
    // mesh's.
    VELMString pid("stale");
    EXPECT_EQ(mesh.GetPID(pid), VELM_RESULT_FAILURE);
    EXPECT_EQ(pid.length(), 0);
    // The solid flag has no absent state, so this getter succeeds even on a new mesh and gives
    // false.
    bool solid = true;
    EXPECT_EQ(mesh.GetSolid(solid), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(solid);
    VELMString type;
    EXPECT_EQ(mesh.GetType(type), VELM_RESULT_SUCCESS);
    EXPECT_EQ(type.toUTF8(), "VELMVisualizationMesh");
    // a mesh used through its interface is told apart by its type name
    VELMVisualizationMeshHandle asInterface(new Mesh);
    asInterface->GetType(type);
    EXPECT_TRUE(type.equals(VELMVisualizationData::VELM_VIS_DATA_MESH));
}

TEST(Mesh, MemberSettersShareAndGettersLend) {
    Mesh mesh;
    VELMDefaultVisualizationPointsArrayHandle points(NewPoints({1, 2, 3}));
    VELMDefaultVisualizationNormalsArrayHandle normals(NewNormals({0, 0, 1}));
    VELMDefaultVisualizationTessellationArrayHandle tessellations(NewTriangle());
    EXPECT_EQ(mesh.SetPoints(points), VELM_RESULT_SUCCESS);
    EXPECT_EQ(mesh.SetNormals(normals), VELM_RESULT_SUCCESS);
    EXPECT_EQ(mesh.SetTessellations(tessellations), VELM_RESULT_SUCCESS);
    // One reference is the handle's and one the mesh's: the setters share the arrays and do not
    // copy them.
    EXPECT_EQ(points->GetReferenceCount(), 2u);
    EXPECT_EQ(normals->GetReferenceCount(), 2u);
    EXPECT_EQ(tessellations->GetReferenceCount(), 2u);

    VELMVisualizationPointsArray* readPoints = nullptr;
    EXPECT_EQ(mesh.GetPoints(readPoints), VELM_RESULT_SUCCESS);
    EXPECT_EQ(readPoints, static_cast<VELMDefaultVisualizationPointsArray*>(points));
    VELMVisualizationNormalsArray* readNormals = nullptr;
    EXPECT_EQ(mesh.GetNormals(readNormals), VELM_RESULT_SUCCESS);
    EXPECT_EQ(readNormals, static_cast<VELMDefaultVisualizationNormalsArray*>(normals));
    VELMVisualizationTessellationArray* readTessellations = nullptr;
    VELMVisualizationColor* readColor = nullptr;
    // The tessellations alone decide the result; a missing color is reported as null beside a
    // success.
    EXPECT_EQ(mesh.GetMeshDefinition(readTessellations, readColor), VELM_RESULT_SUCCESS)
        << "tessellations without a color still define the mesh";
    EXPECT_EQ(readTessellations,
              static_cast<VELMDefaultVisualizationTessellationArray*>(tessellations));
    EXPECT_EQ(readColor, nullptr) << "the point set's own color is not the mesh color";
    EXPECT_EQ(points->GetReferenceCount(), 2u) << "getters raise nothing";

    VELMDefaultVisualizationColorHandle color(new VELMDefaultVisualizationColor);
    EXPECT_EQ(mesh.SetMeshColor(color), VELM_RESULT_SUCCESS);
    mesh.GetMeshDefinition(readTessellations, readColor);
    EXPECT_EQ(readColor, static_cast<VELMDefaultVisualizationColor*>(color));
    EXPECT_EQ(mesh.GetMeshColor(readColor), VELM_RESULT_SUCCESS);
    EXPECT_EQ(readColor, static_cast<VELMDefaultVisualizationColor*>(color));
    VELMDefaultVisualizationEntityIDHandle id(new VELMDefaultVisualizationEntityID);
    EXPECT_EQ(mesh.SetEntityID(id), VELM_RESULT_SUCCESS);
    // The identifier is counted like the arrays, one reference for the handle and one for the
    // mesh.
    EXPECT_EQ(id->GetReferenceCount(), 2u) << "the mesh holds its entity identifier";

    EXPECT_EQ(mesh.SetPID("face-1"), VELM_RESULT_SUCCESS);
    VELMString pid;
    EXPECT_EQ(mesh.GetPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(pid.toUTF8(), "face-1");
    // Setting an empty PID is accepted and removes the one held, after which the getter fails as
    // it does on a new mesh.
    EXPECT_EQ(mesh.SetPID(""), VELM_RESULT_SUCCESS);
    EXPECT_EQ(mesh.GetPID(pid), VELM_RESULT_FAILURE);
    EXPECT_EQ(mesh.SetSolid(true), VELM_RESULT_SUCCESS);
    bool solid = false;
    mesh.GetSolid(solid);
    EXPECT_TRUE(solid);
}

// For these two setters a failure code does not mean that nothing happened: null is reported as a
// failure and still empties the member. The setters for points, color and entity identifier
// differ, as they refuse null and keep what they hold.
TEST(Mesh, NullArraysEmptyTheNormalsAndTessellations) {
    FilledMesh filled;
    EXPECT_EQ(filled.mesh->SetNormals(nullptr), VELM_RESULT_FAILURE);
    EXPECT_EQ(filled.mesh->SetTessellations(nullptr), VELM_RESULT_FAILURE);
    VELMVisualizationNormalsArray* normals = nullptr;
    EXPECT_EQ(filled.mesh->GetNormals(normals), VELM_RESULT_FAILURE);
    VELMVisualizationTessellationArray* tessellations = nullptr;
    EXPECT_EQ(filled.mesh->GetTessellations(tessellations), VELM_RESULT_FAILURE);
    // The mesh's reference is gone and the test's handle keeps the last one.
    EXPECT_EQ(filled.normals->GetReferenceCount(), 1u) << "released by the mesh";
    EXPECT_EQ(filled.tessellations->GetReferenceCount(), 1u);
}

TEST(Mesh, RefusedCallsChangeNothing) {
    VELMDefaultVisualizationPointsArrayHandle otherPoints(NewPoints({5, 5, 5}));
    VELMDefaultVisualizationNormalsArrayHandle otherNormals(NewNormals({1, 0, 0}));
    VELMDefaultVisualizationTessellationArrayHandle otherTessellations(NewTriangle());
    VELMDefaultVisualizationColorHandle otherColor(new VELMDefaultVisualizationColor);
    VELMDefaultVisualizationEntityIDHandle otherId(new VELMDefaultVisualizationEntityID);
    // Every case runs against a filled mesh. A null array in SetMeshData gives invalid argument
    // and not the plain failure of the last case, so the arguments are checked before the question
    // whether the mesh is already filled.
    const struct {
        const char* name;
        // A std::function is needed because some of the lambdas capture the other objects by
        // reference, and such lambdas do not convert to a plain function pointer.
        std::function<VELMResult(Mesh&)> call;
        VELMResult expected;
    } cases[] = {
        {"SetPoints(null)", [](Mesh& m) { return m.SetPoints(nullptr); },
         VELM_RESULT_INVALID_ARGUMENT},
        {"SetMeshColor(null)", [](Mesh& m) { return m.SetMeshColor(nullptr); },
         VELM_RESULT_INVALID_ARGUMENT},
        {"SetEntityID(null)", [](Mesh& m) { return m.SetEntityID(nullptr); },
         VELM_RESULT_INVALID_ARGUMENT},
        {"SetMeshData without points",
         [&](Mesh& m) {
             return m.SetMeshData(nullptr, otherNormals, otherTessellations, otherColor, otherId);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"SetMeshData without normals",
         [&](Mesh& m) {
             return m.SetMeshData(otherPoints, nullptr, otherTessellations, otherColor, otherId);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"SetMeshData without tessellations",
         [&](Mesh& m) {
             return m.SetMeshData(otherPoints, otherNormals, nullptr, otherColor, otherId);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"SetMeshData on a filled mesh",
         [&](Mesh& m) {
             return m.SetMeshData(otherPoints, otherNormals, otherTessellations, otherColor,
                                  otherId);
         },
         VELM_RESULT_FAILURE},
    };
    for (const auto& c : cases) {
        // A new mesh for each case keeps the cases independent, so a change made by one cannot
        // hide or cause a mismatch in the next.
        FilledMesh filled;
        const Snapshot before(*filled.mesh);
        EXPECT_EQ(c.call(*filled.mesh), c.expected) << c.name;
        EXPECT_TRUE(Snapshot(*filled.mesh) == before) << c.name;
        // the fill's arrays are held by the filled mesh's handles and the mesh alone
        EXPECT_EQ(filled.points->GetReferenceCount(), 2u) << c.name << ": handle and point set";
        EXPECT_EQ(filled.normals->GetReferenceCount(), 2u) << c.name;
        // A count of 1 is the test's handle alone. It shows that a refused call has not kept a
        // reference to the arguments that were valid, for example the points passed along with
        // null normals.
        EXPECT_EQ(otherPoints->GetReferenceCount(), 1u) << c.name;
        EXPECT_EQ(otherNormals->GetReferenceCount(), 1u) << c.name;
        EXPECT_EQ(otherTessellations->GetReferenceCount(), 1u) << c.name;
        EXPECT_EQ(otherColor->GetReferenceCount(), 1u) << c.name;
        EXPECT_EQ(otherId->GetReferenceCount(), 1u) << c.name;
    }
}

// SetMeshData fills a mesh once: any member but the entity identifier makes it refuse.
TEST(Mesh, SetMeshDataFillsOnlyAnEmptyMesh) {
    VELMDefaultVisualizationPointsArrayHandle points(NewPoints({1, 2, 3}));
    VELMDefaultVisualizationNormalsArrayHandle normals(NewNormals({0, 0, 1}));
    VELMDefaultVisualizationTessellationArrayHandle tessellations(NewTriangle());
    VELMDefaultVisualizationEntityIDHandle earlierId(new VELMDefaultVisualizationEntityID);
    // Points, normals, tessellations or a color each make the mesh count as filled. An entity
    // identifier, a PID or the solid flag do not, so they may be set before the data.
    const struct {
        const char* name;
        std::function<void(Mesh&)> prepare;
        VELMResult expected;
    } cases[] = {
        {"empty", [](Mesh&) {}, VELM_RESULT_SUCCESS},
        {"holding an entity identifier", [&](Mesh& m) { m.SetEntityID(earlierId); },
         VELM_RESULT_SUCCESS},
        {"holding a PID and the solid flag",
         [](Mesh& m) {
             m.SetPID("p");
             m.SetSolid(true);
         },
         VELM_RESULT_SUCCESS},
        {"holding points",
         [](Mesh& m) {
             // The new array starts at count 0 and belongs to the mesh alone, so it goes with the
             // mesh at the end of the turn.
             m.SetPoints(NewPoints({9, 9, 9}));
         },
         VELM_RESULT_FAILURE},
        {"holding normals",
         [](Mesh& m) {
             m.SetNormals(NewNormals({0, 1, 0}));
         },
         VELM_RESULT_FAILURE},
        {"holding tessellations", [](Mesh& m) { m.SetTessellations(NewTriangle()); },
         VELM_RESULT_FAILURE},
        {"holding a color", [](Mesh& m) { m.SetMeshColor(new VELMDefaultVisualizationColor); },
         VELM_RESULT_FAILURE},
    };
    for (const auto& c : cases) {
        Mesh mesh;
        c.prepare(mesh);
        const Snapshot before(mesh);
        // Color and identifier may be null, unlike the three arrays. The same arrays are offered
        // to each mesh, which works because meshes share them by reference.
        EXPECT_EQ(mesh.SetMeshData(points, normals, tessellations, nullptr, nullptr), c.expected)
            << c.name;
        // A refusal must leave the prepared member in place and add nothing beside it. The checks
        // that follow are only for meshes that were filled.
        if (c.expected != VELM_RESULT_SUCCESS) {
            EXPECT_TRUE(Snapshot(mesh) == before) << c.name;
            continue;
        }
        const Snapshot after(mesh);
        EXPECT_EQ(after.points, static_cast<VELMDefaultVisualizationPointsArray*>(points))
            << c.name;
        EXPECT_EQ(after.normals, static_cast<VELMDefaultVisualizationNormalsArray*>(normals))
            << c.name;
        EXPECT_EQ(after.tessellations,
                  static_cast<VELMDefaultVisualizationTessellationArray*>(tessellations))
            << c.name;
        EXPECT_EQ(after.color, nullptr) << c.name << ": a null color leaves none";
        // Null means something different for each optional argument: no color is stored, while an
        // identifier set earlier stays. In the second case earlierId is therefore still held
        // afterwards.
        EXPECT_EQ(after.id, before.id) << c.name << ": a null identifier keeps the one held";
        EXPECT_EQ(after.pid, before.pid) << c.name;
        VELMVisualizationTessellationArray* readTessellations = nullptr;
        VELMVisualizationColor* readColor = nullptr;
        EXPECT_EQ(mesh.GetMeshDefinition(readTessellations, readColor), VELM_RESULT_SUCCESS)
            << c.name;
        EXPECT_EQ(readColor, nullptr) << c.name;
        // The first call filled the mesh, so even the identical arguments are now refused.
        EXPECT_EQ(mesh.SetMeshData(points, normals, tessellations, nullptr, nullptr),
                  VELM_RESULT_FAILURE)
            << c.name << ": only once";
    }
    // Each mesh ended with its loop turn, which leaves the test's handles as the only owners. A
    // reference leaked in any of the cases, refused or not, would show here.
    EXPECT_EQ(points->GetReferenceCount(), 1u) << "every mesh let go of what it shared";
    EXPECT_EQ(normals->GetReferenceCount(), 1u);
    EXPECT_EQ(tessellations->GetReferenceCount(), 1u);
    EXPECT_EQ(earlierId->GetReferenceCount(), 1u);
}

// Follows the references through a whole life: 2 while the mesh lives, 1 as soon as it is gone.
TEST(Mesh, SetMeshDataSharesColorAndIdentifier) {
    FilledMesh filled;
    VELMVisualizationColor* color = nullptr;
    EXPECT_EQ(filled.mesh->GetMeshColor(color), VELM_RESULT_SUCCESS);
    EXPECT_EQ(color, static_cast<VELMDefaultVisualizationColor*>(filled.color));
    VELMVisualizationEntityID* id = nullptr;
    EXPECT_EQ(filled.mesh->GetEntityID(id), VELM_RESULT_SUCCESS);
    EXPECT_EQ(id, static_cast<VELMDefaultVisualizationEntityID*>(filled.id));
    EXPECT_EQ(filled.color->GetReferenceCount(), 2u);
    EXPECT_EQ(filled.id->GetReferenceCount(), 2u);
    EXPECT_EQ(filled.tessellations->GetReferenceCount(), 2u);
    // Assigning an empty handle drops the only reference to the mesh and so destroys it, while the
    // handles in filled keep the shared objects available for counting.
    filled.mesh = VELMDefaultVisualizationMeshHandle();
    EXPECT_EQ(filled.points->GetReferenceCount(), 1u) << "the mesh's point set let go too";
    EXPECT_EQ(filled.normals->GetReferenceCount(), 1u);
    EXPECT_EQ(filled.tessellations->GetReferenceCount(), 1u);
    EXPECT_EQ(filled.color->GetReferenceCount(), 1u);
    EXPECT_EQ(filled.id->GetReferenceCount(), 1u);
}

// Giving a member the object it already holds must neither release it (destroying it while
// held) nor raise it twice (leaking it).
TEST(Mesh, SettingTheHeldObjectAgainKeepsItHeldOnce) {
    // All five objects report to this one counter, which is outside the block because the last of
    // them die with the mesh.
    int destroyed = 0;
    {
        Mesh mesh;
        // No handles are used here, so the mesh is the only owner. Releasing a held object before
        // raising it again would then take its count from 1 to 0 and show up at once as a
        // destruction.
        auto* points = new DestructionCounter<VELMDefaultVisualizationPointsArray>(&destroyed);
        auto* normals = new DestructionCounter<VELMDefaultVisualizationNormalsArray>(&destroyed);
        auto* tessellations =
            new DestructionCounter<VELMDefaultVisualizationTessellationArray>(&destroyed);
        auto* color = new DestructionCounter<VELMDefaultVisualizationColor>(&destroyed);
        auto* id = new DestructionCounter<VELMDefaultVisualizationEntityID>(&destroyed);
        ASSERT_EQ(mesh.SetMeshData(points, normals, tessellations, color, id), VELM_RESULT_SUCCESS);
        EXPECT_EQ(mesh.SetPoints(points), VELM_RESULT_SUCCESS);
        EXPECT_EQ(mesh.SetNormals(normals), VELM_RESULT_SUCCESS);
        EXPECT_EQ(mesh.SetTessellations(tessellations), VELM_RESULT_SUCCESS);
        EXPECT_EQ(mesh.SetMeshColor(color), VELM_RESULT_SUCCESS);
        EXPECT_EQ(mesh.SetEntityID(id), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 0);
        // The five classes differ, so the loop goes through their common counting base. A count of
        // 2 would mean that setting the same object again had added a reference.
        for (VELMReferenceCount* held : std::initializer_list<VELMReferenceCount*>{
                 points, normals, tessellations, color, id}) {
            EXPECT_EQ(held->GetReferenceCount(), 1u);
        }
        // replacing releases the previous object exactly once
        EXPECT_EQ(mesh.SetMeshColor(new VELMDefaultVisualizationColor), VELM_RESULT_SUCCESS);
        EXPECT_EQ(mesh.SetEntityID(new VELMDefaultVisualizationEntityID), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 2);
    }
    EXPECT_EQ(destroyed, 5) << "the rest is released once with the mesh";
}

// Two meshes share their arrays: each is placed by its own transform, twice.
TEST(Mesh, TransformingLeavesSharedArraysAloneAndRunsOnce) {
    VELMDefaultVisualizationPointsArrayHandle points(NewPoints({1, 2, 3, 0.1f, -4, 7}));
    // the second normal is of length 0 and must stay (0, 0, 0)
    VELMDefaultVisualizationNormalsArrayHandle normals(NewNormals({0.3f, 0.4f, 0.5f, 0, 0, 0}));
    VELMDefaultVisualizationTessellationArrayHandle tessellations(NewTriangle());
    // Copies of the values, taken before any transformation, to show at the end that the shared
    // arrays were not written to.
    const std::vector<float> pointsBefore = Floats(points);
    const std::vector<float> normalsBefore = Floats(normals);
    Mesh first;
    Mesh second;
    first.SetMeshData(points, normals, tessellations, nullptr, nullptr);
    second.SetMeshData(points, normals, tessellations, nullptr, nullptr);
    // The two placements differ, so a mesh that changed the shared arrays in place would hand the
    // other one data that had already been moved.
    const float dx[2] = {10.0f, -3.5f};
    Mesh* meshes[2] = {&first, &second};
    for (int m = 0; m < 2; ++m) {
        const VELMDefaultVisualizationTransform transform = Placement(dx[m]);
        EXPECT_EQ(meshes[m]->ApplyTransformation(transform), VELM_RESULT_SUCCESS);
        // what copying and then transforming the shared arrays gives
        VELMDefaultVisualizationPointsArray expectedPoints(*points);
        expectedPoints.ApplyTransformation(transform);
        VELMDefaultVisualizationNormalsArray expectedNormals(*normals);
        expectedNormals.ApplyTransformation(transform);
        VELMVisualizationPointsArray* ownPoints = nullptr;
        VELMVisualizationNormalsArray* ownNormals = nullptr;
        meshes[m]->GetPoints(ownPoints);
        meshes[m]->GetNormals(ownNormals);
        // The mesh has to replace its shared normals with an array of its own before transforming
        // them.
        ASSERT_NE(ownNormals, static_cast<VELMDefaultVisualizationNormalsArray*>(normals));
        EXPECT_EQ(Bits(Floats(ownPoints)), Bits(Floats(&expectedPoints))) << m;
        EXPECT_EQ(Bits(Floats(ownNormals)), Bits(Floats(&expectedNormals))) << m;
        // Normal 1 starts at float 3, so 3 is its x and 5 its z. Dividing by its length of 0 to
        // normalize it would give NaN, which is not equal to 0.
        EXPECT_EQ(Floats(ownNormals)[3], 0.0f);
        EXPECT_EQ(Floats(ownNormals)[5], 0.0f);
        EXPECT_TRUE(ownPoints->IsTransformed());
        EXPECT_TRUE(ownNormals->IsTransformed());
        EXPECT_EQ(ownNormals->GetReferenceCount(), 1u) << "held by the mesh alone";

        // a second placement changes nothing
        EXPECT_EQ(meshes[m]->ApplyTransformation(Placement(100.0f)), VELM_RESULT_SUCCESS);
        VELMVisualizationPointsArray* againPoints = nullptr;
        VELMVisualizationNormalsArray* againNormals = nullptr;
        meshes[m]->GetPoints(againPoints);
        meshes[m]->GetNormals(againNormals);
        EXPECT_EQ(againPoints, ownPoints);
        EXPECT_EQ(againNormals, ownNormals);
        EXPECT_EQ(Bits(Floats(againNormals)), Bits(Floats(&expectedNormals))) << m;
    }
    EXPECT_EQ(Bits(Floats(points)), Bits(pointsBefore));
    EXPECT_EQ(Bits(Floats(normals)), Bits(normalsBefore));
    // The mark belongs to the copies and must not appear on the originals, or a mesh given these
    // arrays later would be left unplaced.
    EXPECT_FALSE(points->IsTransformed());
    EXPECT_FALSE(normals->IsTransformed());
    // The references the meshes took in SetMeshData were given back when they changed to their
    // copies, so the test's handle is the only one left.
    EXPECT_EQ(points->GetReferenceCount(), 1u) << "both meshes hold copies instead";
    EXPECT_EQ(normals->GetReferenceCount(), 1u);
    // The tessellations hold indexes and no coordinates, so the mesh goes on sharing the same
    // object after its points and normals were replaced.
    VELMVisualizationTessellationArray* held = nullptr;
    first.GetTessellations(held);
    EXPECT_EQ(held, static_cast<VELMDefaultVisualizationTessellationArray*>(tessellations))
        << "connectivity is not transformed";
}

TEST(Mesh, TransformKeepsTransformedNormalsAndNeedsNoMembers) {
    // Transforming a mesh without members succeeds and creates none: the points are still absent
    // afterwards.
    Mesh empty;
    EXPECT_EQ(empty.ApplyTransformation(Placement(1.0f)), VELM_RESULT_SUCCESS);
    VELMVisualizationPointsArray* points = nullptr;
    EXPECT_EQ(empty.GetPoints(points), VELM_RESULT_FAILURE);

    Mesh mesh;
    VELMDefaultVisualizationNormalsArrayHandle placed(NewNormals({0, 0, 1}));
    // Transforming the array beforehand marks it as done. The mesh must then keep this very
    // object, neither copying it nor applying the second placement, even though the test's handle
    // shares it.
    placed->ApplyTransformation(Placement(0.0f));
    const std::vector<float> placedFloats = Floats(placed);
    mesh.SetNormals(placed);
    EXPECT_EQ(mesh.ApplyTransformation(Placement(2.0f)), VELM_RESULT_SUCCESS);
    VELMVisualizationNormalsArray* held = nullptr;
    mesh.GetNormals(held);
    EXPECT_EQ(held, static_cast<VELMDefaultVisualizationNormalsArray*>(placed));
    EXPECT_EQ(Floats(held), placedFloats);
}
} // namespace
