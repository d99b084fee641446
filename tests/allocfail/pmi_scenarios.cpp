// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "ScenarioDriver.h"
#include "SteppedScene.h"
#include "VELMVisualizationRep.h"

// The frame-text layout of a PMI body, started by either of its readers, and the bodies
// released afterwards with every text they made.

using namespace stepped_scene;

VELM_ALLOCFAIL_SCENARIO(PMITextLayoutFromEitherReader) {
    const std::vector<ListedText> reference = ReferenceLayout(run);
    run.Keep("reference text laid out into three cells", [&] { return reference.size() == 3; });
    VELMDefaultVisualizationTextHandle texts[2];
    VELMDefaultVisualizationTextPropertiesHandle placements[2];
    VELMDefaultVisualizationPMIBodyHandle bodies[2];
    run.Unarmed([&] {
        for (int i = 0; i < 2; ++i) {
            bodies[i] = NewFlatnessBody(run, &texts[i], &placements[i]);
        }
    });

    // By count: always SUCCESS, and what it reports is what the body then lists.
    int count = 0;
    run.Step(VELM_CALL(bodies[0]->GetTextCount(count)));
    run.Quiet("texts laid out or as they were, counted as listed", [&] {
        return LaidOutOrAsItWas(*Raw(bodies[0]), reference, texts[0], placements[0]) &&
               static_cast<int>(ListTexts(*Raw(bodies[0])).size()) == count;
    });

    // By index: an index outside the texts held lays nothing out, a valid one does.
    VELMVisualizationText* text = nullptr;
    const VELMResult outside = bodies[1]->GetText(1, text);
    run.Quiet("an index outside the texts held refused", [&] {
        return outside == VELMResult(VELM_RESULT_INVALID_ARGUMENT) && text == nullptr;
    });
    if (!run.Step(VELM_CALL(bodies[1]->GetText(0, text)))) {
        return;
    }
    run.Quiet("texts laid out or as they were, the first one lent", [&] {
        VELMVisualizationText* listed = nullptr;
        return LaidOutOrAsItWas(*Raw(bodies[1]), reference, texts[1], placements[1]) &&
               bodies[1]->GetText(0, listed).IsSuccess() && listed == text;
    });
    // The layout runs once: a later read changes nothing.
    std::vector<ListedText> before;
    run.Unarmed([&] { before = ListTexts(*Raw(bodies[1])); });
    run.Step(VELM_CALL(bodies[1]->GetTextCount(count)));
    run.Quiet("a second read lists the same texts", [&] {
        const std::vector<ListedText> now = ListTexts(*Raw(bodies[1]));
        if (now.size() != before.size()) {
            return false;
        }
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i].object != before[i].object) {
                return false;
            }
        }
        return true;
    });
}
