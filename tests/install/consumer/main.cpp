// SPDX-License-Identifier: Apache-2.0
#include <VELMVisualizationRep.h>

#include <cstdio>

// Sets a colour through a handle, reads it back and prints it with a type string from the library;
// exit codes 1 and 2 tell which call failed.
int main() {
    VELMDefaultVisualizationColorHandle color(new VELMDefaultVisualizationColor);
    const std::uint16_t orange[3] = {255, 128, 0};
    if (color->SetRGBColor(orange).IsFailure()) {
        return 1;
    }
    std::uint16_t rgb[3] = {};
    if (color->GetRGBColor(rgb).IsFailure()) {
        return 2;
    }
    std::printf("consumer: %u %u %u %s\n", rgb[0], rgb[1], rgb[2],
                VELMVisualizationAttribute::VELM_VIS_ATTR_COLOR.toUTF8().c_str());
    return 0;
}
