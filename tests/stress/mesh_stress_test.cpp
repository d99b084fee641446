// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
// Runs two load checks on reference-counted sharing. The first hands large point and normal arrays
// to a mesh, transforms them through the owning body and compares the result with the source
// floats, then drops the body before the test's own handles. The second shares one color among
// several attribute holders and releases them in each possible order, watching the count fall.
// Both rely on destruction counters to tell when the shared objects go.
constexpr int kPoints = 10000000;

// Ten million points and normals shared by a mesh of a body, placed through the body and
// released: the shared arrays stay as they were and everything else goes with the body.
TEST(Stress, TenMillionPointMeshTransformedThroughItsBody) {
    std::vector<float> floats(static_cast<std::size_t>(kPoints) * 3);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // Multiples of 0.5 up to 499.5 are exact in a float, as are their negation and the small
        // offsets added later, so the results can be compared with EXPECT_EQ.
        floats[i] = static_cast<float>(i % 1000) * 0.5f;
    }
    // Declared before the handles so that it outlives them, even when a failed ASSERT leaves the
    // test early.
    int destroyed = 0;
    VELMDefaultVisualizationPointsArrayHandle points(
        new DestructionCounter<VELMDefaultVisualizationPointsArray>(&destroyed));
    VELMDefaultVisualizationNormalsArrayHandle normals(
        new DestructionCounter<VELMDefaultVisualizationNormalsArray>(&destroyed));
    ASSERT_EQ(points->SetPoints(floats.data(), kPoints), VELM_RESULT_SUCCESS);
    ASSERT_EQ(normals->SetNormals(floats.data(), kPoints), VELM_RESULT_SUCCESS);
    const int triangle[3] = {0, 3, 6};
    VELMDefaultVisualizationTessellationArrayHandle tessellations(
        new VELMDefaultVisualizationTessellationArray);
    tessellations->AddTessellationData(
        static_cast<VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat>(1),
        triangle, 3);
    {
        VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
        VELMDefaultVisualizationMesh* mesh = new VELMDefaultVisualizationMesh;
        ASSERT_EQ(body->AddFace(mesh), VELM_RESULT_SUCCESS);
        ASSERT_EQ(mesh->SetMeshData(points, normals, tessellations, nullptr, nullptr),
                  VELM_RESULT_SUCCESS);
        // Points multiply as row vectors, so x' = -y + 1, y' = x + 2 and z' = z + 3. The last
        // point (498.5, 499, 499.5) becomes (-498, 500.5, 502.5).
        const float matrix[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
        const float translation[3] = {1, 2, 3};
        VELMDefaultVisualizationTransform quarterTurn;
        quarterTurn.SetTransform(matrix, translation);
        ASSERT_EQ(body->ApplyTransformation(quarterTurn), VELM_RESULT_SUCCESS);

        VELMVisualizationPointsArray* placed = nullptr;
        ASSERT_EQ(mesh->GetPoints(placed), VELM_RESULT_SUCCESS);
        // The test still holds the source array, so the mesh must have switched to another one
        // instead of changing it in place.
        ASSERT_NE(placed, static_cast<VELMVisualizationPointsArray*>(points));
        const float* data = nullptr;
        int count = 0;
        ASSERT_EQ(placed->GetPoints(data, count), VELM_RESULT_SUCCESS);
        ASSERT_EQ(count, kPoints);
        const std::size_t last = static_cast<std::size_t>(kPoints - 1) * 3;
        EXPECT_EQ(data[last], -floats[last + 1] + 1);
        EXPECT_EQ(data[last + 1], floats[last] + 2);
        EXPECT_EQ(data[last + 2], floats[last + 2] + 3);
    }
    EXPECT_EQ(destroyed, 0) << "the shared arrays outlive the body";
    EXPECT_EQ(points->GetReferenceCount(), 1u);
    EXPECT_EQ(normals->GetReferenceCount(), 1u);
    EXPECT_FALSE(points->IsTransformed());
    const float* data = nullptr;
    int count = 0;
    points->GetPoints(data, count);
    // The index is 37036, so the untouched y is 18; a transformed one would read 19.5.
    EXPECT_EQ(data[3 * 12345 + 1], floats[3 * 12345 + 1]);
    points = VELMDefaultVisualizationPointsArrayHandle();
    normals = VELMDefaultVisualizationNormalsArrayHandle();
    EXPECT_EQ(destroyed, 2);
}

// One color shared by many holders, the holders released in every order of a small set.
TEST(Stress, SharedObjectReleasedByItsHoldersInEveryOrder) {
    // Must start sorted: next_permutation stops after the highest order, so only an ascending
    // start covers all 120.
    std::vector<int> order = {0, 1, 2, 3, 4};
    do {
        int destroyed = 0;
        auto* color = new DestructionCounter<VELMDefaultVisualizationColor>(&destroyed);
        std::vector<VELMDefaultVisualizationAttributes*> holders;
        for (int i = 0; i < 5; ++i) {
            auto* attributes = new VELMDefaultVisualizationAttributes;
            attributes->RaiseReference();
            // The temporary handle gives its reference back at the end of the statement, leaving
            // one per holder.
            attributes->SetColor(VELMVisualizationColorHandle(color));
            holders.push_back(attributes);
        }
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(destroyed, 0);
            // Read before the release, while at least one holder keeps the color alive; the counts
            // run 5, 4, 3, 2, 1.
            EXPECT_EQ(color->GetReferenceCount(), static_cast<std::uint64_t>(5 - k));
            VELMRelease(holders[order[k]]);
        }
        EXPECT_EQ(destroyed, 1);
    } while (std::next_permutation(order.begin(), order.end()));
}
} // namespace
