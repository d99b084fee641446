// SPDX-License-Identifier: Apache-2.0
#pragma once

// PMI as the file draws it: the tessellated annotation occurrences, each a PMI body of
// polylines on a node of the kind its name gives, linked to the faces it applies to.

#include <string>

#include "readers/StepBuild.h"
#include "readers/StepPmi.h"
#include "readers/StepTessellated.h"

namespace velmscene {
namespace step {

// The PID of the drawn annotation of entity #fileId.
std::string DrawnPID(int fileId);

// Every drawn annotation of content into branches. False when memory runs out.
bool BuildDrawnPmi(const TessellatedContent& content, PmiBranches& branches, PmiCounts& counts,
                   ColorCache& colors);

} // namespace step
} // namespace velmscene
