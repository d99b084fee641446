#pragma once

// Semantic PMI of an Open CASCADE document: dimensions, geometric tolerances and datums as PMI
// bodies of texts placed in their annotation planes (a feature control frame as its frame and
// one text whose cells are joined by U+25C6, laid out by the library), linked to the faces they
// apply to.

#include <string>

#include <TDocStd_Document.hxx>

#include "readers/StepPmi.h"

namespace velmscene {
namespace step {

// Dimensions, tolerances and datums of the document into branches. False, with error, when
// memory runs out.
bool BuildSemanticPmi(const Handle(TDocStd_Document) & document, const FacePIDs& facePIDs,
                      PmiBranches& branches, PmiCounts& counts, std::string& error);

} // namespace step
} // namespace velmscene
