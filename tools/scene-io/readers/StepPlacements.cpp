// SPDX-License-Identifier: Apache-2.0
#include "readers/StepPlacements.h"

#include <algorithm>
#include <map>
#include <set>

#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_ProductDefinitionRelationship.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_Direction.hxx>
#include <StepRepr_ItemDefinedTransformation.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_ProductDefinitionShape.hxx>
#include <StepRepr_RepresentationContext.hxx>
#include <StepRepr_RepresentationRelationshipWithTransformation.hxx>
#include <StepRepr_Transformation.hxx>
#include <StepShape_ContextDependentShapeRepresentation.hxx>
#include <TDataStd_Name.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Ax3.hxx>

#include "readers/StepKindFilter.h"
#include "readers/StepProductLinks.h"

namespace velmscene {
namespace step {
namespace {

using Representation = StepRepr_Representation;

// The entities of one placement: the next assembly usage, its product definition shape, the
// context dependent shape representation, its relationship and the relationship's
// transformation.
struct Candidate {
    Handle(StepRepr_NextAssemblyUsageOccurrence) usage;
    Handle(StepRepr_ProductDefinitionShape) shape;
    Handle(StepShape_ContextDependentShapeRepresentation) context;
    Handle(StepRepr_RepresentationRelationshipWithTransformation) relationship;
    Handle(StepRepr_ItemDefinedTransformation) transformation;

    // The pointers are borrowed: they hold as long as the candidate or the model keeps the
    // entities alive.
    std::vector<const Standard_Transient*> Entities() const {
        return {usage.get(), shape.get(), context.get(), relationship.get(), transformation.get()};
    }
};

// Follows the links from the context dependent shape representation to the other four entities.
// DownCast gives null for an entity of another kind, so a different sort of usage or relationship
// is refused just like a missing one. On false the candidate may be partly filled and must be
// discarded.
bool CandidateOf(const Handle(StepShape_ContextDependentShapeRepresentation) & context,
                 Candidate& candidate) {
    candidate.context = context;
    candidate.shape = context->RepresentedProductRelation();
    if (candidate.shape.IsNull()) {
        return false;
    }
    candidate.usage = Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(
        candidate.shape->Definition().ProductDefinitionRelationship());
    candidate.relationship =
        Handle(StepRepr_RepresentationRelationshipWithTransformation)::DownCast(
            context->RepresentationRelation());
    if (candidate.usage.IsNull() || candidate.relationship.IsNull() ||
        candidate.usage->RelatingProductDefinition().IsNull() ||
        candidate.usage->RelatedProductDefinition().IsNull()) {
        return false;
    }
    candidate.transformation =
        candidate.relationship->TransformationOperator().ItemDefinedTransformation();
    return !candidate.transformation.IsNull();
}

// The xyz of a point or direction with three values.
bool Triple(const Handle(TColStd_HArray1OfReal) & values, double xyz[3]) {
    if (values.IsNull() || values->Length() != 3) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        // Counted from Lower() because an Open CASCADE array carries its own lower bound, which
        // need not be 0.
        xyz[k] = values->Value(values->Lower() + k);
    }
    return true;
}

// An axis placement as a coordinate system; false for anything else, or a placement whose
// directions are missing values, null or parallel (left to Open CASCADE's own defaults).
bool AxesOf(const Handle(StepRepr_RepresentationItem) & item, gp_Ax3& axes) {
    Handle(StepGeom_Axis2Placement3d) placement = Handle(StepGeom_Axis2Placement3d)::DownCast(item);
    // The initial z and x stand in for directions the file omits. With an axis of (1, 0, 0) and no
    // reference direction, x keeps (1, 0, 0), the two are parallel and the placement is refused
    // below.
    double p[3], z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    if (placement.IsNull() || placement->Location().IsNull() ||
        !Triple(placement->Location()->Coordinates(), p)) {
        return false;
    }
    if (placement->HasAxis() &&
        (placement->Axis().IsNull() || !Triple(placement->Axis()->DirectionRatios(), z))) {
        return false;
    }
    if (placement->HasRefDirection() &&
        (placement->RefDirection().IsNull() ||
         !Triple(placement->RefDirection()->DirectionRatios(), x))) {
        return false;
    }
    const gp_Vec axis(z[0], z[1], z[2]), reference(x[0], x[1], x[2]);
    // The lengths are tested first because neither an angle nor a gp_Dir can be made from a null
    // vector; Open CASCADE raises an exception for one.
    if (axis.Magnitude() <= gp::Resolution() || reference.Magnitude() <= gp::Resolution() ||
        axis.IsParallel(reference, Precision::Angular())) {
        return false;
    }
    // The reference need not be perpendicular to the axis: gp_Ax3 keeps the axis and uses the
    // reference's component across it as the X direction.
    axes = gp_Ax3(gp_Pnt(p[0], p[1], p[2]), gp_Dir(axis), gp_Dir(reference));
    return true;
}

// True when the assembly's representation holds nothing but placements: the assembly has no
// geometry of its own that becoming a document assembly would drop.
bool OnlyPlacements(const Handle(Representation) & representation) {
    if (representation->Items().IsNull()) {
        return true;
    }
    for (const Handle(StepRepr_RepresentationItem) & item : *representation->Items()) {
        // A null item counts as geometry, so the doubtful case keeps the placement with Open
        // CASCADE.
        if (item.IsNull() || !item->IsKind(STANDARD_TYPE(StepGeom_Placement))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Works in three steps: group the candidates by assembly, test each one in the large groups, then
// give the session a model without those that passed. Each early return leaves the session's model
// as it was. Neither this method nor PutBack clears m_placements, so each read needs a route of
// its own.
int PlacementRoute::TakeOut(STEPCAFControl_Reader& reader) {
    const Handle(XSControl_WorkSession)& session = reader.ChangeReader().WS();
    Handle(StepData_StepModel) model = Handle(StepData_StepModel)::DownCast(session->Model());
    if (model.IsNull()) {
        return 0;
    }
    // Keyed by the address of the assembly's product definition, which the model keeps alive.
    // Assemblies are therefore visited in address order, while the placements within one stay in
    // model order.
    std::map<const Standard_Transient*, std::vector<Candidate>> byAssembly;
    KindFilter contexts({STANDARD_TYPE(StepShape_ContextDependentShapeRepresentation)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        if (!contexts.Passes(model->Value(number))) {
            continue;
        }
        Handle(StepShape_ContextDependentShapeRepresentation) context =
            Handle(StepShape_ContextDependentShapeRepresentation)::DownCast(model->Value(number));
        Candidate candidate;
        if (!context.IsNull() && CandidateOf(context, candidate)) {
            byAssembly[candidate.usage->RelatingProductDefinition().get()].push_back(candidate);
        }
    }
    // Settled before the product links and the sharing graph are asked for, so a file without a
    // large assembly skips that work. The size counts candidates, not placements finally taken: of
    // 256 candidates, 10 may fail the tests below and the other 246 still go.
    bool large = false;
    for (const auto& assembly : byAssembly) {
        large = large || assembly.second.size() >= static_cast<std::size_t>(kMinimumPlacements);
    }
    if (!large) {
        return 0;
    }
    const ProductLinks links(model);
    // The links and the graph describe the model as it was read, so they may be used only until
    // SetModel replaces it below.
    const Interface_Graph& graph = session->Graph();
    std::set<const Standard_Transient*> taken;
    // Every placement of an assembly asks of the same representation.
    std::map<const Standard_Transient*, bool> onlyPlacements;
    // Scanning anew for each placement would grow with the square of their number: 1,000
    // placements against 1,000 items make a million looks, the cache a thousand.
    auto holdsOnlyPlacements = [&onlyPlacements](const Handle(Representation) & representation) {
        auto known = onlyPlacements.find(representation.get());
        if (known == onlyPlacements.end()) {
            known =
                onlyPlacements.emplace(representation.get(), OnlyPlacements(representation)).first;
        }
        return known->second;
    };
    for (const auto& assembly : byAssembly) {
        if (assembly.second.size() < static_cast<std::size_t>(kMinimumPlacements)) {
            continue;
        }
        for (const Candidate& candidate : assembly.second) {
            const Handle(StepBasic_ProductDefinition)& whole =
                candidate.usage->RelatingProductDefinition();
            const Handle(StepBasic_ProductDefinition)& part =
                candidate.usage->RelatedProductDefinition();
            const Handle(Representation)& one = candidate.relationship->Rep1();
            const Handle(Representation)& two = candidate.relationship->Rep2();
            // The contexts are compared as objects, not by content: two separate contexts with
            // equal units still leave the placement to Open CASCADE.
            if (one.IsNull() || two.IsNull() || one->ContextOfItems() != two->ContextOfItems()) {
                continue;
            }
            // Usually rep_1 is the part's and rep_2 the assembly's; some systems write them the
            // other way round.
            const Handle(StepBasic_ProductDefinition) ownerOne = links.OwnerOf(one);
            const Handle(StepBasic_ProductDefinition) ownerTwo = links.OwnerOf(two);
            const bool forward = ownerOne == part && ownerTwo == whole;
            const bool backward = ownerOne == whole && ownerTwo == part;
            gp_Ax3 origin, target;
            // TransformItem1 goes with rep_1 and TransformItem2 with rep_2, so the backward case
            // swaps the outputs. Either way origin ends up as the part's axes and target as the
            // assembly's, and the representation tested for geometry is the assembly's. A
            // transposed pair would give the inverse transformation.
            if ((!forward && !backward) || !holdsOnlyPlacements(forward ? two : one) ||
                !AxesOf(candidate.transformation->TransformItem1(), forward ? origin : target) ||
                !AxesOf(candidate.transformation->TransformItem2(), forward ? target : origin)) {
                continue;
            }
            // Nothing outside the placement may name its entities.
            const std::vector<const Standard_Transient*> own = candidate.Entities();
            bool alone = true;
            for (const Standard_Transient* entity : own) {
                // Sharings lists the entities that refer to this one. Within a placement the shape
                // names the usage, the context names the shape and the relationship, and the
                // relationship names the transformation; those users are expected. One style
                // naming the usage, or one user of the context itself, clears alone and the
                // placement stays in the model.
                for (Interface_EntityIterator users = graph.Sharings(entity); users.More();
                     users.Next()) {
                    alone = alone && std::find(own.begin(), own.end(),
                                               static_cast<const Standard_Transient*>(
                                                   users.Value().get())) != own.end();
                }
            }
            if (!alone) {
                continue;
            }
            Placement placement;
            placement.assembly = whole;
            placement.part = part;
            // The displacement carries the part's axes onto the assembly's. With equal directions,
            // origin at (0, 0, 0) and target at (10, 0, 0), it is a translation by 10 along X.
            placement.transformation.SetDisplacement(origin, target);
            // Open CASCADE names an instance by its usage's name, else its id.
            placement.name = TextOf(candidate.usage->Name());
            placement.name =
                placement.name.empty() ? TextOf(candidate.usage->Id()) : placement.name;
            // Read now because the usage will be absent from the session's new model, and PutBack
            // needs its number for a warning.
            placement.fileId = model->IdentLabel(candidate.usage);
            m_placements.push_back(placement);
            // Only the placement's five entities are removed; the part and assembly definitions
            // stay, since the transfer must still make both.
            taken.insert(own.begin(), own.end());
        }
    }
    if (m_placements.empty()) {
        return 0;
    }
    // The work session reads a copy of the model without them; the entities keep their
    // numbers.
    Handle(StepData_StepModel) copy = Handle(StepData_StepModel)::DownCast(model->NewEmptyModel());
    // The new model starts empty, so its header, general tool and length units are carried over
    // explicitly. The units matter to the transfer, which scales lengths by them.
    copy->GetFromAnother(model);
    copy->SetGTool(model->GTool());
    copy->SetLocalLengthUnit(model->LocalLengthUnit());
    copy->SetWriteLengthUnit(model->WriteLengthUnit());
    // Room for what remains: 300 placements of five entities each leave the copy 1,500 entities
    // smaller.
    copy->Reservate(model->NbEntities() - static_cast<int>(taken.size()));
    for (int number = 1; number <= model->NbEntities(); ++number) {
        if (!taken.count(model->Value(number).get())) {
            // Adds the entity alone, without what it refers to. No kept entity names a taken one,
            // as the sharing test ensured, so the copy has no reference leading outside it.
            copy->AddEntity(model->Value(number));
        }
    }
    for (int number = 1; number <= copy->NbEntities(); ++number) {
        // Positions shift once entities are gone, but the #N label must not: an entity that moves
        // from position 10 to 5 keeps the label it had in the file, so messages still point to the
        // right line.
        copy->SetIdentLabel(copy->Value(number), model->IdentLabel(copy->Value(number)));
    }
    session->SetModel(copy);
    // Follows SetModel so that the transfer reader is prepared for the reduced model.
    session->InitTransferReader(4);
    return static_cast<int>(m_placements.size());
}

// Relies on the transfer having run on the model TakeOut left, because the labels of parts and
// assemblies come from its results.
int PlacementRoute::PutBack(STEPCAFControl_Reader& reader,
                            const Handle(TDocStd_Document) & document,
                            std::vector<std::string>& warnings) {
    if (m_placements.empty()) {
        return 0;
    }
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    // Each definition is looked up once, and a null label is remembered too. For 100,000
    // placements of one part in one assembly that makes two lookups instead of 200,000.
    std::map<const Standard_Transient*, TDF_Label> labels;
    auto labelOf = [&](const Handle(StepBasic_ProductDefinition) & definition) {
        auto known = labels.find(definition.get());
        if (known == labels.end()) {
            known = labels.emplace(definition.get(), LabelOf(reader, definition, shapes)).first;
        }
        return known->second;
    };
    int placed = 0;
    for (const Placement& placement : m_placements) {
        const TDF_Label assembly = labelOf(placement.assembly);
        const TDF_Label part = labelOf(placement.part);
        TDF_Label component;
        if (!assembly.IsNull() && !part.IsNull()) {
            // The component refers to the part's label with a location of its own, so the many
            // instances share one shape.
            component =
                shapes->AddComponent(assembly, part, TopLoc_Location(placement.transformation));
        }
        if (component.IsNull()) {
            warnings.push_back("next assembly usage #" + std::to_string(placement.fileId) +
                               ": Open CASCADE made no part of '" + ProductName(placement.part) +
                               "' or no assembly of '" + ProductName(placement.assembly) +
                               "'; the placement is left out");
            // Skipped placements are not counted, so the result can be lower than what TakeOut
            // returned.
            continue;
        }
        TDataStd_Name::Set(component, placement.name.c_str());
        ++placed;
    }
    // Adding components does not by itself rebuild the compound shapes of their assemblies. One
    // update after the loop does it for all of them; inside the loop its cost would recur with
    // each placement.
    shapes->UpdateAssemblies();
    return placed;
}

} // namespace step
} // namespace velmscene
