// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "primitives/PrimitiveFixtures.h"

namespace {
// Covers what a point set answers before it is given anything. Queries with a neutral answer
// succeed (the type name, marker style 0), while those for a missing part fail.
TEST(PointSet, NewPointSet) {
    VELMDefaultVisualizationPoints points;
    VELMString type;
    EXPECT_EQ(points.GetType(type), VELM_RESULT_SUCCESS);
    EXPECT_EQ(type.toUTF8(), "VELMVisualizationPoints");
    // The start value 7 differs from the expected 0, so the check also fails if GetMarkerStyle
    // reports success without writing its argument.
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style =
        static_cast<VELMVisualizationPoints::VELMVisualizationMarkerStyle>(7);
    EXPECT_EQ(points.GetMarkerStyle(style), VELM_RESULT_SUCCESS);
    EXPECT_EQ(style, 0);
    // The stack array only gives the pointer a non-null start. A failing GetPoints has to reset it
    // to null, or a caller who ignores the result would go on with an old array.
    VELMDefaultVisualizationPointsArray stale;
    VELMVisualizationPointsArray* array = &stale;
    EXPECT_EQ(points.GetPoints(array), VELM_RESULT_FAILURE);
    EXPECT_EQ(array, nullptr);
    VELMVisualizationEntityID* id = nullptr;
    EXPECT_EQ(points.GetEntityID(id), VELM_RESULT_FAILURE);
    VELMString pid;
    EXPECT_EQ(points.GetPID(pid), VELM_RESULT_FAILURE);
    // The address of points is just a recognizable non-null value; it is compared, never read
    // through. When GetPointData fails it sets count to 0 but leaves indices alone, so callers
    // must go by the result or the count, not by a null test on indices.
    const int* indices = reinterpret_cast<const int*>(&points);
    int count = 5;
    VELMVisualizationColor* color = nullptr;
    EXPECT_EQ(points.GetPointData(indices, count, color, style), VELM_RESULT_FAILURE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(indices, reinterpret_cast<const int*>(&points)) << "left as the caller had it";
    EXPECT_EQ(VELMVisualizationData::VELM_VIS_DATA_WIRE.toUTF8(), "VELMVisualizationWire");
    EXPECT_EQ(VELMVisualizationData::VELM_VIS_DATA_POLYLINE.toUTF8(), "VELMVisualizationPolyline");
    EXPECT_EQ(VELMVisualizationData::VELM_VIS_DATA_MESH.toUTF8(), "VELMVisualizationMesh");
    EXPECT_EQ(VELMVisualizationData::VELM_VIS_DATA_TEXT.toUTF8(), "VELMVisualizationText");
}

// Without caller indices the point set makes its own list, one entry per point. An entry is the
// offset of the point's first coordinate in the flat float array, so two points in six floats give
// 0 and 3, not 0 and 1.
TEST(PointSet, TrivialIndicesAreGeneratedOnceAndKept) {
    VELMDefaultVisualizationPoints points;
    VELMDefaultVisualizationPointsArrayHandle array(NewPoints({0, 0, 0, 1, 1, 1}));
    ASSERT_EQ(points.SetPoints(array, nullptr, nullptr), VELM_RESULT_SUCCESS);
    const int* indices = nullptr;
    int count = 0;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style;
    ASSERT_EQ(points.GetPointData(indices, count, color, style), VELM_RESULT_SUCCESS);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 3);
    ASSERT_NE(color, nullptr) << "a point set with points always has a color";
    std::uint16_t rgb[3];
    // No color was passed in, so this one is a stand-alone default whose RGB value was never set,
    // and reading it fails.
    EXPECT_EQ(color->GetRGBColor(rgb), VELM_RESULT_FAILURE);
    // The array now holds three points, for which a newly made list would be 0, 3, 6. The count
    // stays 2 because the existing list is reused rather than compared with the array's size.
    const float more[3] = {2, 2, 2};
    array->AddPoint(more);
    EXPECT_EQ(points.GetPointData(indices, count, color, style), VELM_RESULT_SUCCESS);
    EXPECT_EQ(count, 2) << "later points get no indices until the list is emptied";
}

// Caller indices are float offsets too and replace the generated list: the single entry 3 selects
// the second point, so the count is 1 although the array has two points.
TEST(PointSet, CallerIndicesAreKeptAsTheyCome) {
    VELMDefaultVisualizationPoints points;
    VELMDefaultVisualizationPointsArrayHandle array(NewPoints({0, 0, 0, 1, 1, 1}));
    const int given[1] = {3};
    VELMDefaultVisualizationColorHandle red(new VELMDefaultVisualizationColor);
    // This id lives on the stack and must not be deleted through reference counting. The point set
    // therefore stores the bare pointer, and whoever passes an id has to keep it alive as long as
    // the point set may hand it out.
    VELMDefaultVisualizationEntityID id;
    ASSERT_EQ(points.SetPoints(array, given, 1, red, &id), VELM_RESULT_SUCCESS);
    const int* indices = nullptr;
    int count = 0;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style;
    ASSERT_EQ(points.GetPointData(indices, count, color, style), VELM_RESULT_SUCCESS);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(color, static_cast<VELMDefaultVisualizationColor*>(red));
    // One reference belongs to the handle red, the other to the point set.
    EXPECT_EQ(red->GetReferenceCount(), 2u);
    EXPECT_EQ(id.GetReferenceCount(), 0u) << "the entity id pointer holds no reference";
    VELMVisualizationEntityID* readId = nullptr;
    EXPECT_EQ(points.GetEntityID(readId), VELM_RESULT_SUCCESS);
    EXPECT_EQ(readId, &id);
    // Empties the point set while id still exists; id is declared later than points and so is
    // destroyed before it.
    points.RemovePoints();
}

// Starts from a point set that holds an array and a default color, offers it bad arguments, then
// checks that both are still there.
TEST(PointSet, RefusedSettersChangeNothing) {
    VELMDefaultVisualizationPoints points;
    VELMDefaultVisualizationPointsArrayHandle array(NewPoints({1, 2, 3}));
    VELMDefaultVisualizationPointsArrayHandle other(NewPoints({4, 5, 6}));
    points.SetPoints(array, nullptr, nullptr);
    EXPECT_EQ(points.SetPoints(nullptr, nullptr, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(points.SetPoints(other, nullptr, 2, nullptr, nullptr), VELM_RESULT_INVALID_ARGUMENT)
        << "null indices with a positive count";
    EXPECT_EQ(points.SetPointsColor(nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(points.SetEntityID(nullptr), VELM_RESULT_INVALID_ARGUMENT);
    VELMVisualizationPointsArray* held = nullptr;
    points.GetPoints(held);
    EXPECT_EQ(held, static_cast<VELMDefaultVisualizationPointsArray*>(array));
    // Only the test's handle counts here, so the refused call took no reference to the array it
    // was offered.
    EXPECT_EQ(other->GetReferenceCount(), 1u);
    const int* indices = nullptr;
    int count = 0;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style;
    EXPECT_EQ(points.GetPointData(indices, count, color, style), VELM_RESULT_SUCCESS);
    EXPECT_NE(color, nullptr);
}

// The point set holds the only reference to each object. A setter that released the old pointer
// before taking the new one would drop the count from 1 to 0, delete the object and then store a
// dangling pointer.
TEST(PointSet, SettingTheHeldArrayOrColorAgainKeepsIt) {
    int destroyed = 0;
    using ProbeArray = DestructionCounter<VELMDefaultVisualizationPointsArray>;
    using ProbeColor = DestructionCounter<VELMDefaultVisualizationColor>;
    {
        VELMDefaultVisualizationPoints points;
        ProbeArray* array = new ProbeArray(&destroyed);
        ProbeColor* color = new ProbeColor(&destroyed);
        points.SetPoints(array, color, nullptr);
        points.SetPoints(array, color, nullptr);
        points.SetPointsColor(color);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(array->GetReferenceCount(), 1u);
        EXPECT_EQ(color->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(destroyed, 2) << "each released once with the point set";
}

// Transforming must not write into an array that others may hold. Each point set swaps the shared
// array for a transformed copy, so the shared count falls from 3 to 1.
TEST(PointSet, TransformingSharedArraysLeavesThemUntouched) {
    VELMDefaultVisualizationPointsArrayHandle shared(NewPoints({1, 2, 3, 4, 5, 6}));
    VELMDefaultVisualizationPoints first;
    VELMDefaultVisualizationPoints second;
    first.SetPoints(shared, nullptr, nullptr);
    second.SetPoints(shared, nullptr, nullptr);
    EXPECT_EQ(first.ApplyTransformation(Shift(10, 0, 0)), VELM_RESULT_SUCCESS);
    // The second point set starts from the original values: its x stays 1 and y goes from 2 to 22.
    // Had the first shift reached the shared array, x would be 11 here.
    EXPECT_EQ(second.ApplyTransformation(Shift(0, 20, 0)), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Floats(shared), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(shared->IsTransformed());
    EXPECT_EQ(shared->GetReferenceCount(), 1u) << "both point sets let go of the shared array";
    VELMVisualizationPointsArray* mine = nullptr;
    first.GetPoints(mine);
    EXPECT_EQ(Floats(mine), (std::vector<float>{11, 2, 3, 14, 5, 6}));
    EXPECT_TRUE(mine->IsTransformed());
    // The call reports success although nothing moves; applying it again would have turned 11 into
    // 111. Success therefore does not prove that this call changed coordinates.
    EXPECT_EQ(first.ApplyTransformation(Shift(100, 0, 0)), VELM_RESULT_SUCCESS);
    VELMVisualizationPointsArray* again = nullptr;
    first.GetPoints(again);
    EXPECT_EQ(again, mine) << "a second transformation changes nothing";
    EXPECT_EQ(Floats(again), (std::vector<float>{11, 2, 3, 14, 5, 6}));
    second.GetPoints(mine);
    EXPECT_EQ(Floats(mine), (std::vector<float>{1, 22, 3, 4, 25, 6}));

    VELMDefaultVisualizationPoints empty;
    // Having no array gives a result of its own here, not the general failure that the queries
    // return.
    EXPECT_EQ(empty.ApplyTransformation(Shift(1, 1, 1)), VELM_RESULT_NOT_AVAILABLE);
}

// RemovePoints drops the array reference but leaves the PID and marker style, so a refilled point
// set still carries the old ones unless they are set again.
TEST(PointSet, RemovePointsKeepsPidAndStyle) {
    VELMDefaultVisualizationPoints points;
    VELMDefaultVisualizationPointsArrayHandle array(NewPoints({1, 2, 3}));
    points.SetPoints(array, nullptr, nullptr);
    points.SetPID("P-1");
    points.SetMarkerStyle(static_cast<VELMVisualizationPoints::VELMVisualizationMarkerStyle>(4));
    EXPECT_EQ(points.RemovePoints(), VELM_RESULT_SUCCESS);
    EXPECT_EQ(array->GetReferenceCount(), 1u);
    VELMVisualizationPointsArray* held = nullptr;
    EXPECT_EQ(points.GetPoints(held), VELM_RESULT_FAILURE);
    VELMString pid;
    EXPECT_EQ(points.GetPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(pid.toUTF8(), "P-1");
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style;
    points.GetMarkerStyle(style);
    EXPECT_EQ(style, 4);
    // An empty PID is accepted and counts as none: the setter succeeds, yet the next query fails.
    EXPECT_EQ(points.SetPID(""), VELM_RESULT_SUCCESS);
    EXPECT_EQ(points.GetPID(pid), VELM_RESULT_FAILURE);
}

// Unlike the point set, this object counts its reference to the entity id, so it can be the sole
// owner of one made with new.
TEST(DefaultObject, EntityIdByHandleAndPid) {
    int destroyed = 0;
    using ProbeID = DestructionCounter<VELMDefaultVisualizationEntityID>;
    {
        VELMDefaultVisualizationObject object;
        VELMVisualizationEntityID* id = nullptr;
        EXPECT_EQ(object.GetEntityID(id), VELM_RESULT_FAILURE);
        EXPECT_EQ(object.SetEntityID(nullptr), VELM_RESULT_INVALID_ARGUMENT);
        ProbeID* probe = new ProbeID(&destroyed);
        EXPECT_EQ(object.SetEntityID(probe), VELM_RESULT_SUCCESS);
        EXPECT_EQ(object.SetEntityID(probe), VELM_RESULT_SUCCESS) << "the held one again";
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(probe->GetReferenceCount(), 1u);
        EXPECT_EQ(object.GetEntityID(id), VELM_RESULT_SUCCESS);
        EXPECT_EQ(id, probe);
        // The object held the only reference to the first probe, so replacing it deletes that
        // probe and the pointer must not be used afterwards. The new probe goes with the object,
        // which makes two destructions in all.
        object.SetEntityID(new ProbeID(&destroyed));
        EXPECT_EQ(destroyed, 1) << "the previous one is released";
        VELMString pid;
        EXPECT_EQ(object.GetPID(pid), VELM_RESULT_FAILURE);
        object.SetPID("solid");
        EXPECT_EQ(object.GetPID(pid), VELM_RESULT_SUCCESS);
    }
    EXPECT_EQ(destroyed, 2);
}
} // namespace
