// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <windows.h>

#include "VELMString.h"

namespace {
// The exported constants under their mangled names (mingw uses the Itanium ABI).
const char* const kUnknownEntityText =
    "_ZN25VELMVisualizationEntityID30VELM_VIS_ENTITY_ID_STR_UNKNOWNE";
const char* const kColorTypeName = "_ZN26VELMVisualizationAttribute19VELM_VIS_ATTR_COLORE";

// GetProcAddress gives every export as a function pointer; a data export is the object's address.
const VELMString* ExportedString(HMODULE module, const char* name) {
    // The step through void* turns the function pointer into an object pointer. A missing export
    // stays null, which the callers check before reading the string.
    return reinterpret_cast<const VELMString*>(
        reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(ModuleLoading, MarkerAndConstantsBetweenLoadAndUnload) {
    for (int round = 0; round < 2; ++round) {
        // If the module were already loaded, LoadLibrary would only raise its count, and the
        // unload check at the end of the round could not hold.
        ASSERT_EQ(GetModuleHandleA(VELM_VISREP_LIBRARY), nullptr)
            << "the module is loaded only by the test";
        HMODULE module = LoadLibraryA(VELM_VISREP_LIBRARY);
        ASSERT_NE(module, nullptr) << "LoadLibrary failed, error " << GetLastError();
        // The cast goes through void (*)(), which GCC accepts as a generic function type without a
        // warning about mismatched signatures.
        auto marker = reinterpret_cast<int (*)()>(reinterpret_cast<void (*)()>(
            GetProcAddress(module, "ORVANDE_QRN5_INTERNAL_VELMVisualizationRep")));
        ASSERT_NE(marker, nullptr) << "the marker is exported under its unadorned name";
        EXPECT_EQ(marker(), 1);
        EXPECT_EQ(marker(), 1);

        // Both strings live inside the module, so they are read before FreeLibrary.
        const VELMString* unknown = ExportedString(module, kUnknownEntityText);
        ASSERT_NE(unknown, nullptr);
        EXPECT_EQ(unknown->toUTF8(), "VELMVisualizationEntityIDUnknown");
        const VELMString* color = ExportedString(module, kColorTypeName);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->toUTF8(), "VELMVisualizationColor");

        EXPECT_EQ(GetProcAddress(module, "_Z20VisualizationRepTypev"), nullptr)
            << "internals stay hidden";
        // FreeLibrary reports success with a nonzero value, the reverse of dlclose.
        EXPECT_NE(FreeLibrary(module), 0);
        // GetModuleHandle takes no reference, so asking does not keep the module loaded.
        EXPECT_EQ(GetModuleHandleA(VELM_VISREP_LIBRARY), nullptr) << "FreeLibrary unloads it";
    }
}
} // namespace
