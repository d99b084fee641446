// SPDX-License-Identifier: Apache-2.0
#pragma once

// Which product definition a shape representation belongs to: the one whose shape definition
// representation uses it, or uses a representation it is tied to by relationships without a
// placement (shape representation relationships, and the mechanical design and draughting
// relationships Open CASCADE 7.6 keeps unread), the nearest first.

#include <map>
#include <string>
#include <vector>

#include <STEPCAFControl_Reader.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepData_StepModel.hxx>
#include <StepRepr_Representation.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_Label.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace velmscene {
namespace step {

class ProductLinks {
public:
    // Reads the links of every entity of the model once.
    explicit ProductLinks(const Handle(StepData_StepModel) & model);

    // The owner of a representation; null when none.
    Handle(StepBasic_ProductDefinition)
        OwnerOf(const Handle(StepRepr_Representation) & representation) const;

private:
    void Relate(const Handle(StepRepr_Representation) & one,
                const Handle(StepRepr_Representation) & other);

    std::map<const Standard_Transient*, std::vector<Handle(StepRepr_Representation)>> m_related;
    std::map<const Standard_Transient*, Handle(StepBasic_ProductDefinition)> m_product;
};

// A STEP string as text; empty for a null one.
std::string TextOf(const Handle(TCollection_HAsciiString) & text);

// The product's name, else its id (files often leave the name empty), as Open CASCADE names
// its part; empty when the definition names no product.
std::string ProductName(const Handle(StepBasic_ProductDefinition) & definition);

// The document's label of what reader's transfer made of a product definition (a part or an
// assembly); null when it made nothing.
TDF_Label LabelOf(const STEPCAFControl_Reader& reader,
                  const Handle(StepBasic_ProductDefinition) & definition,
                  const Handle(XCAFDoc_ShapeTool) & shapes);

} // namespace step
} // namespace velmscene
