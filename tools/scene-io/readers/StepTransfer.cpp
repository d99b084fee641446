// SPDX-License-Identifier: Apache-2.0
#include "readers/StepTransfer.h"

#include <XCAFApp_Application.hxx>
#include <XSControl_WorkSession.hxx>

#include "readers/StepGuard.h"
#include "readers/StepReader.h"

namespace velmscene {
namespace step {
namespace {

// What one attempt of the transfer reads besides the shapes.
struct Attempt {
    // The last flag sets both the colour mode and the name mode, so the two are given up together.
    bool gdt, views, colorsAndNames;
    const char* givenUp; // what the attempt gives up, for the warning of the retry
};

} // namespace

// Tells two failures apart: a fault caught by RunGuarded, whose description goes into error, and a
// parse that ends normally with a status other than IFSelect_RetDone.
bool ParseGuarded(STEPCAFControl_Reader& reader, const Parse& parse, std::string& error) {
    IFSelect_ReturnStatus status = IFSelect_RetVoid;
    std::string fault;
    if (!RunGuarded([&] { status = parse(reader); }, fault)) {
        error = "Open CASCADE failed while parsing it (" + fault + ")";
        return false;
    }
    if (status != IFSelect_RetDone) {
        error = "Open CASCADE cannot parse it";
        return false;
    }
    return true;
}

bool TransferGuarded(STEPCAFControl_Reader& reader, const Parse& parse, const TransferPlan& plan,
                     const std::function<Handle(TDocStd_Document)()>& newDocument,
                     Handle(TDocStd_Document) & document, bool& transferred,
                     EntityFindings& findings, std::string& error) {
    // Each row gives up more than the one before, and the shapes are part of all three. The first
    // row has no text for a warning because it is never a retry.
    const Attempt attempts[] = {
        {plan.gdt, plan.views, true, nullptr},
        {false, false, true, "the semantic PMI (GD&T) and the saved views"},
        {false, false, false, "the colours and names"},
    };
    // Lives outside the loop because a retry's warning quotes the fault of the attempt before it.
    std::string fault;
    bool first = true;
    for (const Attempt& attempt : attempts) {
        if (!first) {
            // The reader still has the modes of the failed attempt here. If plan allowed neither
            // GD&T nor views, the second row equals the first, so it is skipped without a warning
            // and the retry goes straight to the one without colours and names.
            const bool same = reader.GetGDTMode() == attempt.gdt &&
                              reader.GetViewMode() == attempt.views &&
                              reader.GetColorMode() == attempt.colorsAndNames;
            if (same) {
                continue;
            }
            findings.warnings.push_back("Open CASCADE failed in its transfer (" + fault +
                                        "): read again without " + attempt.givenUp);
            findings.losses.emplace_back(std::string(attempt.givenUp) + " of the file", 1);
            // Closes the failed attempt's document before newDocument makes another. The reader
            // then gets a new work session, which has to be configured and parsed again because it
            // holds no model yet.
            XCAFApp_Application::GetApplication()->Close(document);
            reader.Init(new XSControl_WorkSession);
            ConfigureReader(reader);
            if (!ParseGuarded(reader, parse, error)) {
                return false;
            }
        }
        first = false;
        // Set on each attempt, after any new session and before Transfer, which reads the modes.
        reader.SetGDTMode(attempt.gdt);
        reader.SetViewMode(attempt.views);
        reader.SetColorMode(attempt.colorsAndNames);
        reader.SetNameMode(attempt.colorsAndNames);
        document = newDocument();
        // Only a fault leads to a retry. A transfer that ends normally but translates nothing
        // returns true with transferred false.
        if (RunGuarded([&] { transferred = reader.Transfer(document); }, fault)) {
            return true;
        }
    }
    // Reached when the last attempt failed too: its document is closed and the handle cleared, so
    // the caller is not left holding a closed document.
    XCAFApp_Application::GetApplication()->Close(document);
    document.Nullify();
    error = "Open CASCADE failed transferring its shapes (" + fault + ")";
    return false;
}

} // namespace step
} // namespace velmscene
