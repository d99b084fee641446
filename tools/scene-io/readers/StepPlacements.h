// SPDX-License-Identifier: Apache-2.0
#pragma once

// Large assemblies without Open CASCADE's per-placement cost: its transfer of an assembly
// grows with the square of the assembly's placements (100,000 placements of one part take
// over 20 minutes). The placements of an assembly of many are taken out of the model before
// the transfer, which then transfers each part once, and are put back afterwards as the
// document's components, each with the transformation its next assembly usage's
// representation relationship gives. Only placements whose entities nothing else in the file
// names are taken (no style, name or PMI then refers to them), and only between
// representations in one context (no unit conversion), so the document ends as Open CASCADE
// would have made it.

#include <string>
#include <vector>

#include <STEPCAFControl_Reader.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <TDocStd_Document.hxx>
#include <gp_Trsf.hxx>

namespace velmscene {
namespace step {

class PlacementRoute {
public:
    // Assemblies with fewer placements are left to Open CASCADE.
    static constexpr int kMinimumPlacements = 256;

    // Right after the file is read, before anything transfers or asks for its roots: takes
    // the placements out of reader's model. Returns how many it took.
    int TakeOut(STEPCAFControl_Reader& reader);

    // After the transfer into document: adds the placements taken as components of their
    // assemblies. A placement whose part or assembly the transfer did not make is dropped with
    // a warning. Returns how many it placed.
    int PutBack(STEPCAFControl_Reader& reader, const Handle(TDocStd_Document) & document,
                std::vector<std::string>& warnings);

private:
    struct Placement {
        Handle(StepBasic_ProductDefinition) assembly, part;
        gp_Trsf transformation;
        std::string name;
        int fileId = 0; // the next assembly usage's
    };
    std::vector<Placement> m_placements;
};

} // namespace step
} // namespace velmscene
