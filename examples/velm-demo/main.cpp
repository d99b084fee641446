// A first look at the library: builds a few appearance values, shares them through handles
// and reads them back with the library's result codes.
#include <VELMVisualizationRep.h>

#include <cstdio>

namespace {
const char* Describe(const VELMResult& result) {
    switch (static_cast<std::int32_t>(result)) {
    case VELM_RESULT_SUCCESS:
        return "success";
    case VELM_RESULT_FAILURE:
        return "failure";
    case VELM_RESULT_INVALID_ARGUMENT:
        return "refused";
    default:
        return "other";
    }
}
} // namespace

int main() {
    VELMDefaultVisualizationColorHandle color(new VELMDefaultVisualizationColor);
    std::uint16_t rgb[3];
    std::printf("new color:         %s\n", Describe(color->GetRGBColor(rgb)));
    const std::uint16_t steel[3] = {70, 130, 180};
    color->SetRGBColor(steel);
    VELMResult read = color->GetRGBColor(rgb);
    std::printf("color after set:   %s (%u, %u, %u)\n", Describe(read), rgb[0], rgb[1], rgb[2]);
    const std::uint16_t bad[3] = {10, 256, 30};
    std::printf("channel 256:       %s\n", Describe(color->SetRGBColor(bad)));

    VELMVisualizationColorHandle shared(color);
    std::printf("holders of color:  %llu\n",
                static_cast<unsigned long long>(color->GetReferenceCount()));

    VELMDefaultVisualizationEntityIDHandle id(new VELMDefaultVisualizationEntityID);
    id->SetLongEntityID(42);
    std::printf("text after number: %s\n", Describe(id->SetStringEntityID("face-7")));
    id->SetLongEntityID(VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_NUM_UNKNOWN);
    id->SetStringEntityID("face-7");
    VELMString text;
    read = id->GetStringEntityID(text);
    std::printf("text identifier:   %s (%s)\n", Describe(read), text.toUTF8().c_str());

    VELMDefaultVisualizationHiddenHandle hidden(new VELMDefaultVisualizationHidden);
    bool flag = true;
    read = hidden->GetHidden(flag);
    std::printf("new hidden flag:   %s (%s)\n", Describe(read), flag ? "true" : "false");
    return 0;
}
