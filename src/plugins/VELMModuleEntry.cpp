// SPDX-License-Identifier: Apache-2.0
// What the module does when it is loaded: on Windows the loader calls DllMain, which turns off
// thread notifications (the library starts and tracks no threads) and reports success.
// Elsewhere static construction builds the constants and there is nothing else to do.
#include "VELMVisualizationRepModule.h"

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}
#endif

extern "C" int ORVANDE_QRN5_INTERNAL_VELMVisualizationRep() {
    return 1;
}
