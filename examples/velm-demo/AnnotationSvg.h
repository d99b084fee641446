// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <VELMVisualizationRep.h>

namespace demo {

// Writes an SVG picture of one annotation as a user would check it: every wire drawn as the
// chain its line definition gives, a dot at every text's anchor and the text itself there, all
// seen in the plane of the first text (its direction to the right, looking against its
// normal). One <text> element per text the body lists; its texts are read, so a body not read
// before is laid out now. false, with error set, when the file cannot be written.
bool WriteAnnotationSvg(const VELMVisualizationPMIBody& body, const std::string& path,
                        std::string& error);

} // namespace demo
