// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using CameraType = VELMVisualizationCamera::VELMVisualizationCameraType;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::nanf("");

// The most negative float that still lies within Gk_Def::FuzzReal of 0, and the next one down.
float LowestWithinFuzz() {
    // The cast to float rounds and may land just outside the limit. Comparing back in double shows
    // this, and one step towards zero then brings f inside again.
    float f = static_cast<float>(-Gk_Def::FuzzReal);
    if (-static_cast<double>(f) > Gk_Def::FuzzReal) {
        f = std::nextafterf(f, 0.0f);
    }
    return f;
}
float JustBelowFuzz() {
    // The step goes towards -1, so it gives the next float down as long as the limit itself lies
    // above -1. Together the two helpers pin the boundary to a single float.
    return std::nextafterf(LowestWithinFuzz(), -1.0f);
}

struct Projection {
    CameraType type;
    VELMResult typeResult, angleResult, zoomResult;
    float angle, zoom;
};

// Each output starts at 7 or -7, values that no test expects back, so a getter that leaves its
// output alone is seen even where it reports failure.
Projection Read(const VELMVisualizationCamera& camera) {
    Projection p{};
    p.type = static_cast<CameraType>(7);
    p.angle = p.zoom = -7.0f;
    p.typeResult = camera.GetCameraType(p.type);
    p.angleResult = camera.GetPerspectiveViewAngle(p.angle);
    p.zoomResult = camera.GetOrthographicZoomFactor(p.zoom);
    return p;
}

struct Orientation {
    float first[3], second[3], vector[3];
};

// Failure alone is not enough: each getter also has to overwrite its output, with 0 for type and
// angle, 1 for zoom, an empty name and FLT_MAX for the nine orientation floats.
TEST(Camera, NewCameraDefinesNothingAndWritesTheMarkers) {
    VELMDefaultVisualizationCameraHandle handle(new VELMDefaultVisualizationCamera);
    const VELMVisualizationCamera& camera = *static_cast<VELMDefaultVisualizationCamera*>(handle);

    Projection p = Read(camera);
    EXPECT_EQ(p.typeResult, VELM_RESULT_FAILURE);
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.angleResult, VELM_RESULT_FAILURE);
    EXPECT_EQ(p.angle, 0.0f);
    EXPECT_EQ(p.zoomResult, VELM_RESULT_FAILURE);
    EXPECT_EQ(p.zoom, 1.0f);

    VELMString name("stale");
    EXPECT_EQ(camera.GetCameraName(name), VELM_RESULT_FAILURE);
    EXPECT_EQ(name.length(), 0);

    Orientation o;
    // The struct's three arrays are filled and checked as one run of nine floats. They start at 0,
    // so an output the getter skips fails the FLT_MAX check below.
    std::fill(&o.first[0], &o.vector[3], 0.0f);
    EXPECT_EQ(camera.GetOrientation(o.first, o.second, o.vector), VELM_RESULT_FAILURE);
    for (const float* value = &o.first[0]; value != &o.vector[3]; ++value) {
        EXPECT_EQ(*value, FLT_MAX);
    }
}

TEST(Camera, PerspectiveAngleBoundsAndRefusalsKeepTheProjection) {
    struct Case {
        float angle;
        bool accepted;
    } cases[] = {
        {45.0f, true},
        {0.0f, true},
        {360.0f, true},
        {LowestWithinFuzz(), true},
        {JustBelowFuzz(), false},
        {std::nextafterf(360.0f, kInf), false},
        {361.0f, false},
        {-1.0f, false},
        {kNaN, false},
        {kInf, false},
        {-kInf, false},
    };
    // Each case gets a camera that is already orthographic with zoom 3. An accepted angle must
    // switch the projection; a refused one must leave both the type and the 3 as they were.
    for (const Case& c : cases) {
        VELMDefaultVisualizationCamera camera;
        ASSERT_EQ(camera.SetOrthographicCamera(3.0f), VELM_RESULT_SUCCESS);
        EXPECT_EQ(camera.SetPerspectiveCamera(c.angle),
                  c.accepted ? VELM_RESULT_SUCCESS : VELM_RESULT_INVALID_ARGUMENT)
            << c.angle;
        Projection p = Read(camera);
        if (c.accepted) {
            EXPECT_EQ(p.type, VELMVisualizationCamera::VELM_VIS_CAMERA_PERSPECTIVE) << c.angle;
            EXPECT_EQ(p.angleResult, VELM_RESULT_SUCCESS) << c.angle;
            // Exact equality: the slightly negative angle that is still accepted must come back as
            // it was given, not clamped to 0.
            EXPECT_EQ(p.angle, c.angle);
            EXPECT_EQ(p.zoomResult, VELM_RESULT_FAILURE) << c.angle;
            EXPECT_EQ(p.zoom, 1.0f) << "the stored factor is not reported: " << c.angle;
        } else {
            EXPECT_EQ(p.type, VELMVisualizationCamera::VELM_VIS_CAMERA_ORTHOGRAPHIC) << c.angle;
            EXPECT_EQ(p.zoomResult, VELM_RESULT_SUCCESS) << c.angle;
            EXPECT_EQ(p.zoom, 3.0f) << c.angle;
            EXPECT_EQ(p.angleResult, VELM_RESULT_FAILURE) << c.angle;
        }
    }
}

TEST(Camera, OrthographicZoomBoundsAndRefusalsKeepTheProjection) {
    struct Case {
        float zoom;
        bool accepted;
    } cases[] = {
        {2.5f, true},
        {0.0f, true},
        {FLT_MAX, true},
        {LowestWithinFuzz(), true},
        {JustBelowFuzz(), false},
        {-0.5f, false},
        {kNaN, false},
        {kInf, false},
        {-kInf, false},
    };
    // The mirror of the perspective cases, starting from an angle of 30. Zoom has no upper limit
    // except that it must be finite: FLT_MAX is accepted and infinity refused.
    for (const Case& c : cases) {
        VELMDefaultVisualizationCamera camera;
        ASSERT_EQ(camera.SetPerspectiveCamera(30.0f), VELM_RESULT_SUCCESS);
        EXPECT_EQ(camera.SetOrthographicCamera(c.zoom),
                  c.accepted ? VELM_RESULT_SUCCESS : VELM_RESULT_INVALID_ARGUMENT)
            << c.zoom;
        Projection p = Read(camera);
        if (c.accepted) {
            EXPECT_EQ(p.type, VELMVisualizationCamera::VELM_VIS_CAMERA_ORTHOGRAPHIC) << c.zoom;
            EXPECT_EQ(p.zoom, c.zoom);
            EXPECT_EQ(p.angleResult, VELM_RESULT_FAILURE) << c.zoom;
            EXPECT_EQ(p.angle, 0.0f) << "the stored angle is not reported: " << c.zoom;
        } else {
            EXPECT_EQ(p.type, VELMVisualizationCamera::VELM_VIS_CAMERA_PERSPECTIVE) << c.zoom;
            EXPECT_EQ(p.angle, 30.0f) << c.zoom;
            EXPECT_EQ(p.zoomResult, VELM_RESULT_FAILURE) << c.zoom;
        }
    }
}

TEST(Camera, TypeFollowsTheLastAcceptedProjection) {
    VELMDefaultVisualizationCamera camera;
    camera.SetPerspectiveCamera(45.0f);
    camera.SetOrthographicCamera(2.0f);
    camera.SetPerspectiveCamera(-1.0f); // refused: still orthographic
    // After 45, 2 and the refused -1 the last accepted call is the zoom of 2, so that is what
    // reads back and the angle getter fails. Accepting 60 then turns the two around.
    Projection p = Read(camera);
    EXPECT_EQ(p.typeResult, VELM_RESULT_SUCCESS);
    EXPECT_EQ(p.type, VELMVisualizationCamera::VELM_VIS_CAMERA_ORTHOGRAPHIC);
    EXPECT_EQ(p.zoom, 2.0f);
    EXPECT_EQ(p.angleResult, VELM_RESULT_FAILURE);
    camera.SetPerspectiveCamera(60.0f);
    p = Read(camera);
    EXPECT_EQ(p.type, VELMVisualizationCamera::VELM_VIS_CAMERA_PERSPECTIVE);
    EXPECT_EQ(p.angle, 60.0f);
    EXPECT_EQ(p.zoomResult, VELM_RESULT_FAILURE);
}

class CameraOrientationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(camera.SetOrientation(valid.first, valid.second, valid.vector),
                  VELM_RESULT_SUCCESS);
    }
    Orientation Stored() const {
        Orientation o{};
        EXPECT_EQ(camera.GetOrientation(o.first, o.second, o.vector), VELM_RESULT_SUCCESS);
        return o;
    }
    // Compares nine floats with ==, so 0 and -0 count as equal and a NaN equals nothing. The
    // arrays have to keep their order and stay adjacent in Orientation, as the walk runs from the
    // start of the first to the end of the last.
    static bool Same(const Orientation& a, const Orientation& b) {
        return std::equal(&a.first[0], &a.vector[3], &b.first[0]);
    }

    Orientation valid{{0, 0, 10}, {0, 0, 0}, {0, 1, 0}};
    VELMDefaultVisualizationCamera camera;
};

TEST_F(CameraOrientationTest, StoresExactlyWhatItIsGiven) {
    EXPECT_TRUE(Same(Stored(), valid));
    // Nothing is normalised or made orthogonal: a vector of length 5 along the view line.
    Orientation other{{1.5f, -2, 3}, {1.5f, -2, 3.0000002f}, {0, 3, 4}};
    // The two points differ only in z, by the smallest step a float can take upwards from 3, and
    // the vector (0, 3, 4) has length 5 since 9 + 16 = 25. Both must come back unchanged.
    EXPECT_EQ(camera.SetOrientation(other.first, other.second, other.vector), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(Same(Stored(), other));
}

TEST_F(CameraOrientationTest, RefusalsKeepTheLastValidOrientation) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* what;
        Orientation o;
    } cases[] = {
        {"equal points", {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}}},
        {"signed zeros are equal points", {{-0.0f, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
        {"zero vector", {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}}},
        {"negative zero vector", {{0, 0, 1}, {0, 0, 0}, {-0.0f, 0, -0.0f}}},
        {"NaN vector", {{0, 0, 1}, {0, 0, 0}, {kNaN, kNaN, kNaN}}},
        {"NaN point", {{kNaN, 0, 1}, {0, 0, 0}, {0, 1, 0}}},
        {"infinite point", {{kInf, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
        {"infinite vector", {{0, 0, 1}, {0, 0, 0}, {0, -kInf, 0}}},
    };
    // The same camera goes through all cases, so a refused orientation that was stored even in
    // part would show in the comparison with valid.
    for (const Case& c : cases) {
        EXPECT_EQ(camera.SetOrientation(c.o.first, c.o.second, c.o.vector),
                  VELM_RESULT_INVALID_ARGUMENT)
            << c.what;
        EXPECT_TRUE(Same(Stored(), valid)) << c.what;
    }
    EXPECT_EQ(camera.SetOrientation(nullptr, valid.second, valid.vector),
              VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(camera.SetOrientation(valid.first, valid.second, nullptr),
              VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_TRUE(Same(Stored(), valid));

    // The smallest possible differences are still differences.
    Orientation close{{tiny, 0, 0}, {0, 0, 0}, {0, 0, tiny}};
    // Squaring the smallest float gives 0 in single precision, so a check by squared distance or
    // squared length in float would take these points as equal and this vector as zero. The setter
    // has to accept them.
    EXPECT_EQ(camera.SetOrientation(close.first, close.second, close.vector), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(Same(Stored(), close));
}

// One null output makes the whole call fail with nothing written. The same array is passed for the
// two other outputs, so its first value shows a write through either.
TEST_F(CameraOrientationTest, NullOutputsWriteNothing) {
    float out[3] = {-1, -1, -1};
    EXPECT_EQ(camera.GetOrientation(out, nullptr, out), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(out[0], -1.0f);
}

// A refusal before the first good name leaves the camera unnamed, and one after it leaves "Front"
// in place; only another accepted name replaces it.
TEST(Camera, NameRefusesEmptyAndKeepsThePrevious) {
    VELMDefaultVisualizationCamera camera;
    EXPECT_EQ(camera.SetCameraName(""), VELM_RESULT_INVALID_ARGUMENT);
    VELMString name;
    EXPECT_EQ(camera.GetCameraName(name), VELM_RESULT_FAILURE);
    EXPECT_EQ(camera.SetCameraName("Front"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(camera.SetCameraName(VELMString()), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(camera.GetCameraName(name), VELM_RESULT_SUCCESS);
    EXPECT_EQ(name.toUTF8(), "Front");
    EXPECT_EQ(camera.SetCameraName("Top"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(camera.GetCameraName(name), VELM_RESULT_SUCCESS);
    EXPECT_EQ(name.toUTF8(), "Top");
}

} // namespace
