// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scene/VELMVisitedNodes.h"

namespace {
// Addresses 8 bytes apart within a page, and pages far apart, across many table growths: every
// address is new once and seen ever after, its neighbours untouched.
TEST(VisitedNodes, EachAddressIsNewOnceAcrossGrowth) {
    VELMVisitedNodes visited;
    std::vector<std::uintptr_t> marked;
    for (std::uintptr_t page = 1; page <= 3000; ++page) {
        const std::uintptr_t base = page * 4096 * 7;
        for (std::uintptr_t offset : {0u, 8u, 4088u}) {
            marked.push_back(base + offset);
        }
    }
    for (std::uintptr_t address : marked) {
        ASSERT_EQ(visited.Mark(reinterpret_cast<const void*>(address)), VELMVisitedNodes::kNew);
    }
    for (std::uintptr_t address : marked) {
        ASSERT_EQ(visited.Mark(reinterpret_cast<const void*>(address)), VELMVisitedNodes::kSeen);
    }
    EXPECT_EQ(visited.Mark(reinterpret_cast<const void*>(marked[0] + 16)), VELMVisitedNodes::kNew);
}
} // namespace
