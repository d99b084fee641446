// SPDX-License-Identifier: Apache-2.0
#pragma once

// The assimp test models the tool's tests run on, and their world-space geometry read back.

#include <string>
#include <utility>
#include <vector>

#include <assimp/scene.h>

#include <gtest/gtest.h>

#include "WorldGeometry.h"

namespace velmscene::testing {

// Models with node hierarchies whose accumulated transforms are rigid, small to medium.
inline const char* const kModels[] = {
    "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
    "X/BCN_Epileptic.X",
    "3DS/cubes_with_alpha.3DS",
    "glTF/CesiumMilkTruck/CesiumMilkTruck.gltf",
    "Collada/anims_with_full_rotations_between_keys.DAE",
};

inline std::string ModelPath(const std::string& model) {
    return std::string(VELM_ASSIMP_MODELS) + "/" + model;
}

// path as assimp places it, a test failure when assimp cannot read it.
inline WorldGeometry ReadWorld(const std::string& path) {
    WorldGeometry world;
    std::string error;
    EXPECT_TRUE(ReadWorld(path, world, error)) << path << ": " << error;
    return world;
}

// Two node trees alike: names, transforms (within 1e-5), children and, with meshes, the
// number of meshes per node.
inline void ExpectSameTree(const aiNode& expected, const aiNode& actual, bool meshes = true) {
    std::vector<std::pair<const aiNode*, const aiNode*>> stack{{&expected, &actual}};
    while (!stack.empty()) {
        const auto [expected, actual] = stack.back();
        stack.pop_back();
        EXPECT_STREQ(actual->mName.C_Str(), expected->mName.C_Str());
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(actual->mTransformation[r][c], expected->mTransformation[r][c], 1e-5f);
            }
        }
        ASSERT_EQ(actual->mNumChildren, expected->mNumChildren) << expected->mName.C_Str();
        if (meshes) {
            ASSERT_EQ(actual->mNumMeshes, expected->mNumMeshes) << expected->mName.C_Str();
        }
        for (unsigned int i = 0; i < expected->mNumChildren; ++i) {
            stack.emplace_back(expected->mChildren[i], actual->mChildren[i]);
        }
    }
}

} // namespace velmscene::testing
