// SPDX-License-Identifier: Apache-2.0
#include "readers/StepProductLinks.h"

#include <deque>
#include <set>

#include <Interface_UndefinedContent.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_RepresentationRelationship.hxx>
#include <StepRepr_RepresentationRelationshipWithTransformation.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

namespace velmscene {
namespace step {

using Representation = StepRepr_Representation;

// Fills both maps in one pass over the model, whose entities are numbered from 1. The order of the
// entities does not matter, because links are only followed later, in OwnerOf. The maps are keyed
// by raw entity addresses and m_product holds no handle to its keys, so the model has to outlive
// the lookups.
ProductLinks::ProductLinks(const Handle(StepData_StepModel) & model) {
    for (int number = 1; number <= model->NbEntities(); ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        if (Handle(StepShape_ShapeDefinitionRepresentation) definition =
                Handle(StepShape_ShapeDefinitionRepresentation)::DownCast(entity)) {
            const Handle(StepRepr_PropertyDefinition) property =
                definition->Definition().PropertyDefinition();
            // The definition is a choice of several types, and the accessor gives null when it
            // holds something other than a property definition.
            if (property.IsNull() || definition->UsedRepresentation().IsNull()) {
                continue;
            }
            const Handle(StepBasic_ProductDefinition) product =
                property->Definition().ProductDefinition();
            // Null when the property describes something else, such as a shape aspect; that says
            // nothing about who owns the whole representation.
            if (!product.IsNull()) {
                // If two definitions use the same representation, the one with the higher entity
                // number wins.
                m_product[definition->UsedRepresentation().get()] = product;
            }
        } else if (Handle(StepRepr_RepresentationRelationship) relationship =
                       Handle(StepRepr_RepresentationRelationship)::DownCast(entity)) {
            // A relationship with a placement puts a component in an assembly: the product
            // structure's business, not a part's second representation.
            if (!relationship->IsKind(
                    STANDARD_TYPE(StepRepr_RepresentationRelationshipWithTransformation))) {
                Relate(relationship->Rep1(), relationship->Rep2());
            }
        } else if (Handle(StepData_UndefinedEntity) undefined =
                       Handle(StepData_UndefinedEntity)::DownCast(entity)) {
            // Open CASCADE 7.6 does not know this relationship (name, description, rep_1,
            // rep_2): it keeps the entity unread, its references to known types resolved.
            const Handle(Interface_UndefinedContent)& content = undefined->UndefinedContent();
            // Parameters count from 1, so rep_1 and rep_2 are 3 and 4. Both are tested to be
            // references before ParamEntity is asked for them, and the null test has to precede
            // every use of content.
            if (std::string(undefined->StepType()) ==
                    "MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP" &&
                !content.IsNull() && content->NbParams() == 4 && content->IsParamEntity(3) &&
                content->IsParamEntity(4)) {
                // A referenced entity that is no representation casts to null, and Relate then
                // drops the pair.
                Relate(Handle(Representation)::DownCast(content->ParamEntity(3)),
                       Handle(Representation)::DownCast(content->ParamEntity(4)));
            }
        }
    }
}

void ProductLinks::Relate(const Handle(Representation) & one,
                          const Handle(Representation) & other) {
    // Kept in both directions, so a search can start from either end. A pair related twice is
    // stored twice, which OwnerOf's seen set absorbs.
    if (!one.IsNull() && !other.IsNull()) {
        m_related[one.get()].push_back(other);
        m_related[other.get()].push_back(one);
    }
}

// Breadth-first search, so the fewest links win. With A tied to B and C, B tied to D, and products
// on C and D, A's queue runs B, C, D and C's product is returned before D is looked at. A null
// representation is in neither map and yields null.
Handle(StepBasic_ProductDefinition) ProductLinks::OwnerOf(const Handle(Representation) &
                                                          representation) const {
    std::set<const Standard_Transient*> seen{representation.get()};
    std::deque<const Standard_Transient*> next{representation.get()};
    while (!next.empty()) {
        const Standard_Transient* at = next.front();
        next.pop_front();
        auto product = m_product.find(at);
        if (product != m_product.end()) {
            return product->second;
        }
        auto related = m_related.find(at);
        if (related == m_related.end()) {
            continue;
        }
        for (const Handle(Representation) & other : related->second) {
            // Links run both ways, so without this test two related representations would queue
            // each other forever.
            if (seen.insert(other.get()).second) {
                next.push_back(other.get());
            }
        }
    }
    return Handle(StepBasic_ProductDefinition)();
}

std::string TextOf(const Handle(TCollection_HAsciiString) & text) {
    return text.IsNull() ? std::string() : std::string(text->ToCString());
}

std::string ProductName(const Handle(StepBasic_ProductDefinition) & definition) {
    // Each step of the chain from definition to formation to product may be null, and is tested
    // before the next is followed.
    if (definition.IsNull() || definition->Formation().IsNull() ||
        definition->Formation()->OfProduct().IsNull()) {
        return std::string();
    }
    const Handle(StepBasic_Product)& product = definition->Formation()->OfProduct();
    const std::string name = TextOf(product->Name());
    return name.empty() ? TextOf(product->Id()) : name;
}

// Goes from definition to shape through the transfer's results, then from shape to label, so it
// works only after the transfer and while its results are still held.
TDF_Label LabelOf(const STEPCAFControl_Reader& reader,
                  const Handle(StepBasic_ProductDefinition) & definition,
                  const Handle(XCAFDoc_ShapeTool) & shapes) {
    TDF_Label label;
    const Handle(Transfer_TransientProcess) process =
        reader.Reader().WS()->TransferReader()->TransientProcess();
    const TopoDS_Shape shape =
        process.IsNull() ? TopoDS_Shape() : TransferBRep::ShapeResult(process, definition);
    if (shape.IsNull()) {
        return label;
    }
    // The reader's own map first: an assembly's shape is no free shape of the document.
    if (!reader.GetShapeLabelMap().Find(shape, label)) {
        // By default FindShape ignores the shape's location and looks among the original shapes,
        // not their placed instances.
        shapes->FindShape(shape, label);
    }
    return label;
}

} // namespace step
} // namespace velmscene
