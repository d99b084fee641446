// SPDX-License-Identifier: Apache-2.0
#pragma once

// Open CASCADE's parse and transfer of a STEP file, each run so that a fault inside Open
// CASCADE costs what it was doing and not the process. The transfer carries the shapes,
// colours, names, GD&T and saved views in one call: when it fails, the file is parsed and
// transferred again without GD&T and saved views, then without colours and names too, and
// each retry's warning says what was given up.

#include <functional>
#include <string>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>

#include "readers/StepChecks.h"

namespace velmscene {
namespace step {

// How the file is parsed into a reader's work session (from its path, or from a copy of its
// text), and what is taken out of the model before anything transfers.
using Parse = std::function<IFSelect_ReturnStatus(STEPCAFControl_Reader&)>;

// Parses the file into reader's work session with parse; false, with error, when Open
// CASCADE cannot parse it or fails while it does.
bool ParseGuarded(STEPCAFControl_Reader& reader, const Parse& parse, std::string& error);

// Transfers the parsed file into a document made by newDocument, with the GD&T and saved view
// readers as plan allows. transferred is false when Open CASCADE translated nothing. False,
// with error, when even the transfer of the shapes alone failed. On a retry reader holds the
// file parsed again and document is the retry's (the failed one closed).
bool TransferGuarded(STEPCAFControl_Reader& reader, const Parse& parse, const TransferPlan& plan,
                     const std::function<Handle(TDocStd_Document)()>& newDocument,
                     Handle(TDocStd_Document) & document, bool& transferred,
                     EntityFindings& findings, std::string& error);

} // namespace step
} // namespace velmscene
