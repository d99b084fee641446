// SPDX-License-Identifier: Apache-2.0
#pragma once

// The project's STEP test files (tests/data/step), and a read of one as the tests make it.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "readers/StepReader.h"

namespace velmscene::testing {

inline std::string StepPath(const std::string& name) {
    return std::string(VELM_STEP_DATA) + "/" + name;
}

// Reads path with the reader's default options; null, with a failure that names the file and
// says why, when it cannot be read.
inline std::unique_ptr<velmscene::StepScene> ReadStepScene(const std::string& path) {
    std::string error;
    bool fileFault = false;
    std::unique_ptr<velmscene::StepScene> scene =
        velmscene::ReadStep(path, velmscene::StepOptions(), error, fileFault);
    EXPECT_TRUE(scene) << path << ": " << error;
    return scene;
}

} // namespace velmscene::testing
