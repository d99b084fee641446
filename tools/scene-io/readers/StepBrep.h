// SPDX-License-Identifier: Apache-2.0
#pragma once

// The product structure and the B-rep faces of an Open CASCADE document: a node per assembly,
// instance and part (the instance's placement its transform), each part's faces meshed once
// into a mesh body with a mesh per face (its colour and PID) and its edges as polylines, shared
// by every instance of the part.

#include <memory>
#include <string>
#include <vector>

#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>

#include <VELMVisualizationRep.h>

#include "readers/StepReader.h"

namespace velmscene {
namespace step {

class BrepBuilder {
public:
    // Counts what it builds in report; says in error why it failed.
    BrepBuilder(const Handle(TDocStd_Document) & document, StepReport& report, std::string& error);
    ~BrepBuilder();
    BrepBuilder(const BrepBuilder&) = delete;
    BrepBuilder& operator=(const BrepBuilder&) = delete;

    // Lists the parts below the free shapes and their faces, so that FacePIDs answers before
    // the faces are meshed and built (Build lists them itself if this was not called).
    void ListParts(const TDF_LabelSequence& freeShapes);

    // One child of geometry per free shape, from the faces already meshed. False, with the
    // error, when memory runs out.
    bool Build(const TDF_LabelSequence& freeShapes,
               VELMDefaultVisualizationSceneGraphNode& geometry);

    // The PIDs of the faces of the shape at a label: a part, an instance or a sub-shape.
    std::vector<std::string> FacePIDs(const TDF_Label& label) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace step
} // namespace velmscene
