#include "readers/StepLooseShapes.h"

#include <deque>
#include <map>
#include <set>

#include <BRep_Builder.hxx>
#include <Interface_UndefinedContent.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepRepr_ProductDefinitionShape.hxx>
#include <StepRepr_PropertyDefinition.hxx>
#include <StepRepr_RepresentationRelationship.hxx>
#include <StepRepr_RepresentationRelationshipWithTransformation.hxx>
#include <StepShape_ManifoldSolidBrep.hxx>
#include <StepShape_ShapeDefinitionRepresentation.hxx>
#include <StepShape_ShapeRepresentation.hxx>
#include <StepShape_ShellBasedSurfaceModel.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

namespace velmscene {
namespace step {
namespace {

using Representation = StepRepr_Representation;

bool IsSolidOrShell(const Handle(Standard_Transient) & item) {
    // A faceted B-rep and a B-rep with voids are manifold solid B-reps.
    return item->IsKind(STANDARD_TYPE(StepShape_ManifoldSolidBrep)) ||
           item->IsKind(STANDARD_TYPE(StepShape_ShellBasedSurfaceModel));
}

// True when the representation holds solids or shells and the transfer reached none of them.
bool IsLoose(const Handle(Representation) & representation,
             const Handle(Transfer_TransientProcess) & process) {
    if (representation->Items().IsNull()) {
        return false;
    }
    bool any = false;
    for (const Handle(StepRepr_RepresentationItem) & item : *representation->Items()) {
        if (item.IsNull() || !IsSolidOrShell(item)) {
            continue;
        }
        if (!process.IsNull() && !TransferBRep::ShapeResult(process, item).IsNull()) {
            return false;
        }
        any = true;
    }
    return any;
}

std::string NameOf(const Handle(TCollection_HAsciiString) & name) {
    return name.IsNull() ? std::string() : std::string(name->ToCString());
}

int FaceCount(const TopoDS_Shape& shape) {
    int faces = 0;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        ++faces;
    }
    return faces;
}

// How the model's representations are tied to each other and to product definitions.
struct Links {
    // Each representation to those a relationship without a placement ties it to, both ways.
    std::map<const Standard_Transient*, std::vector<Handle(Representation)>> related;
    // A representation a shape definition representation uses to its product definition.
    std::map<const Standard_Transient*, Handle(StepBasic_ProductDefinition)> product;

    void Relate(const Handle(Representation) & one, const Handle(Representation) & other) {
        if (!one.IsNull() && !other.IsNull()) {
            related[one.get()].push_back(other);
            related[other.get()].push_back(one);
        }
    }
};

Links LinksOf(const Handle(StepData_StepModel) & model) {
    Links links;
    for (int number = 1; number <= model->NbEntities(); ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        if (Handle(StepShape_ShapeDefinitionRepresentation) definition =
                Handle(StepShape_ShapeDefinitionRepresentation)::DownCast(entity)) {
            const Handle(StepRepr_PropertyDefinition) property =
                definition->Definition().PropertyDefinition();
            if (property.IsNull() || definition->UsedRepresentation().IsNull()) {
                continue;
            }
            const Handle(StepBasic_ProductDefinition) product =
                property->Definition().ProductDefinition();
            if (!product.IsNull()) {
                links.product[definition->UsedRepresentation().get()] = product;
            }
        } else if (Handle(StepRepr_RepresentationRelationship) relationship =
                       Handle(StepRepr_RepresentationRelationship)::DownCast(entity)) {
            // A relationship with a placement puts a component in an assembly: the product
            // structure's own business, not a part's second representation.
            if (relationship->IsKind(
                    STANDARD_TYPE(StepRepr_RepresentationRelationshipWithTransformation))) {
                continue;
            }
            links.Relate(relationship->Rep1(), relationship->Rep2());
        } else if (Handle(StepData_UndefinedEntity) undefined =
                       Handle(StepData_UndefinedEntity)::DownCast(entity)) {
            // Open CASCADE 7.6 does not know this relationship (name, description, rep_1,
            // rep_2): it keeps the entity unread, its references to known types resolved.
            const Handle(Interface_UndefinedContent)& content = undefined->UndefinedContent();
            if (std::string(undefined->StepType()) !=
                    "MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP" ||
                content.IsNull() || content->NbParams() != 4 || !content->IsParamEntity(3) ||
                !content->IsParamEntity(4)) {
                continue;
            }
            links.Relate(Handle(Representation)::DownCast(content->ParamEntity(3)),
                         Handle(Representation)::DownCast(content->ParamEntity(4)));
        }
    }
    return links;
}

// The product definition whose shape the representation belongs to, through the
// relationships, the nearest first; null when none.
Handle(StepBasic_ProductDefinition)
    OwnerOf(const Handle(Representation) & representation, const Links& links) {
    std::set<const Standard_Transient*> seen{representation.get()};
    std::deque<const Standard_Transient*> next{representation.get()};
    while (!next.empty()) {
        const Standard_Transient* at = next.front();
        next.pop_front();
        auto product = links.product.find(at);
        if (product != links.product.end()) {
            return product->second;
        }
        auto related = links.related.find(at);
        if (related == links.related.end()) {
            continue;
        }
        for (const Handle(Representation) & other : related->second) {
            if (seen.insert(other.get()).second) {
                next.push_back(other.get());
            }
        }
    }
    return Handle(StepBasic_ProductDefinition)();
}

// The product's name, else its id (files often leave the name empty), as Open CASCADE names
// its part.
std::string ProductName(const Handle(StepBasic_ProductDefinition) & definition) {
    if (definition->Formation().IsNull() || definition->Formation()->OfProduct().IsNull()) {
        return std::string();
    }
    const Handle(StepBasic_Product)& product = definition->Formation()->OfProduct();
    const std::string name = NameOf(product->Name());
    return name.empty() ? NameOf(product->Id()) : name;
}

// The document's label of the part transferred from the product definition; null when the
// transfer made none.
TDF_Label LabelOf(const Handle(StepBasic_ProductDefinition) & definition,
                  const Handle(Transfer_TransientProcess) & process,
                  const Handle(XCAFDoc_ShapeTool) & shapes) {
    TDF_Label label;
    if (process.IsNull()) {
        return label;
    }
    const TopoDS_Shape shape = TransferBRep::ShapeResult(process, definition);
    if (!shape.IsNull()) {
        shapes->FindShape(shape, label);
    }
    return label;
}

} // namespace

int TransferLooseShapes(STEPCAFControl_Reader& reader, const Handle(TDocStd_Document) & document,
                        std::vector<std::string>& warnings) {
    STEPControl_Reader& shapeReader = reader.ChangeReader();
    const Handle(XSControl_WorkSession)& session = shapeReader.WS();
    Handle(StepData_StepModel) model = Handle(StepData_StepModel)::DownCast(session->Model());
    if (model.IsNull()) {
        return 0;
    }
    Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
    std::vector<Handle(Representation)> loose;
    for (int number = 1; number <= model->NbEntities(); ++number) {
        Handle(StepShape_ShapeRepresentation) representation =
            Handle(StepShape_ShapeRepresentation)::DownCast(model->Value(number));
        if (!representation.IsNull() && IsLoose(representation, process)) {
            loose.push_back(representation);
        }
    }
    if (loose.empty()) {
        return 0;
    }
    const Links links = LinksOf(model);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    // The part of each product definition, once found or made: a part that gained faces is no
    // longer the shape its product definition was transferred to.
    std::map<const Standard_Transient*, TDF_Label> parts;
    int placed = 0;
    for (const Handle(Representation) & representation : loose) {
        const std::string where = "shape representation #" +
                                  std::to_string(model->IdentLabel(representation)) + " '" +
                                  NameOf(representation->Name()) + "'";
        shapeReader.TransferEntity(representation);
        // The work session's process may be new when the transfer had found nothing to do.
        process = session->TransferReader()->TransientProcess();
        const TopoDS_Shape shape =
            process.IsNull() ? TopoDS_Shape() : TransferBRep::ShapeResult(process, representation);
        const int faces = FaceCount(shape);
        if (faces == 0) {
            warnings.push_back(where + ": the product structure does not reach it, and Open "
                                       "CASCADE translates no face from it");
            continue;
        }
        const Handle(StepBasic_ProductDefinition) owner = OwnerOf(representation, links);
        TDF_Label part;
        if (!owner.IsNull()) {
            auto known = parts.find(owner.get());
            part = known != parts.end() ? known->second : LabelOf(owner, process, shapes);
        }
        std::string destination;
        if (!part.IsNull() && shapes->IsAssembly(part)) {
            const TDF_Label component = shapes->AddComponent(part, shape);
            TDF_Label added;
            shapes->GetReferredShape(component, added);
            TDataStd_Name::Set(added, NameOf(representation->Name()).c_str());
            destination = "a new component of assembly '" + ProductName(owner) + "'";
        } else if (!part.IsNull()) {
            // The part keeps what it had and gains the faces; its instances all refer to it.
            BRep_Builder builder;
            TopoDS_Compound both;
            builder.MakeCompound(both);
            builder.Add(both, shapes->GetShape(part));
            builder.Add(both, shape);
            shapes->SetShape(part, both);
            parts[owner.get()] = part;
            destination = "part '" + ProductName(owner) + "'";
        } else {
            const TDF_Label added = shapes->AddShape(shape, Standard_False);
            const std::string name =
                owner.IsNull() ? NameOf(representation->Name()) : ProductName(owner);
            TDataStd_Name::Set(added, name.c_str());
            if (!owner.IsNull()) {
                parts[owner.get()] = added;
            }
            destination = owner.IsNull() ? "a part of its own under Geometry"
                                         : "a new part for product '" + name + "'";
        }
        warnings.push_back(where + ": the product structure does not reach it; its " +
                           std::to_string(faces) + " faces were read directly into " + destination);
        ++placed;
    }
    shapes->UpdateAssemblies();
    return placed;
}

} // namespace step
} // namespace velmscene
