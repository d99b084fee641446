// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "VELMString.h"

namespace {
// Mangled name of VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_STR_UNKNOWN (Itanium ABI).
const char* const kUnknownEntityText =
    "_ZN25VELMVisualizationEntityID30VELM_VIS_ENTITY_ID_STR_UNKNOWNE";
const char* const kColorTypeName = "_ZN26VELMVisualizationAttribute19VELM_VIS_ATTR_COLORE";

TEST(ModuleLoading, MarkerAndConstantsBetweenLoadAndUnload) {
    // The second round shows that the library can be loaded again after dlclose and gives the same
    // answers.
    for (int round = 0; round < 2; ++round) {
        // RTLD_NOW resolves the undefined functions at once, so a missing one fails here and not
        // at a later call. RTLD_LOCAL keeps the symbols out of the global scope, leaving the
        // handle to reach them.
        void* module = dlopen(VELM_VISREP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto marker = reinterpret_cast<int (*)()>(
            dlsym(module, "ORVANDE_QRN5_INTERNAL_VELMVisualizationRep"));
        ASSERT_NE(marker, nullptr) << "the marker is exported under its unadorned name";
        EXPECT_EQ(marker(), 1);
        EXPECT_EQ(marker(), 1);

        // For data, dlsym gives the address of the object itself, which must not be used after
        // dlclose.
        auto unknown = static_cast<const VELMString*>(dlsym(module, kUnknownEntityText));
        ASSERT_NE(unknown, nullptr) << dlerror();
        EXPECT_EQ(unknown->toUTF8(), "VELMVisualizationEntityIDUnknown");
        auto color = static_cast<const VELMString*>(dlsym(module, kColorTypeName));
        ASSERT_NE(color, nullptr) << dlerror();
        EXPECT_EQ(color->toUTF8(), "VELMVisualizationColor");

        EXPECT_EQ(dlsym(module, "_Z20VisualizationRepTypev"), nullptr) << "internals stay hidden";
        EXPECT_EQ(dlclose(module), 0);
    }
}
} // namespace
