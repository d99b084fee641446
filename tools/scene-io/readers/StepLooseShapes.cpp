// SPDX-License-Identifier: Apache-2.0
#include "readers/StepLooseShapes.h"

#include <map>

#include <BRep_Builder.hxx>
#include <STEPControl_Reader.hxx>
#include <StepShape_ManifoldSolidBrep.hxx>
#include <StepShape_ShapeRepresentation.hxx>
#include <StepShape_ShellBasedSurfaceModel.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "readers/StepKindFilter.h"
#include "readers/StepProductLinks.h"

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
    // A representation without an item list has nothing to transfer, so it is not loose.
    if (representation->Items().IsNull()) {
        return false;
    }
    bool any = false;
    for (const Handle(StepRepr_RepresentationItem) & item : *representation->Items()) {
        if (item.IsNull() || !IsSolidOrShell(item)) {
            continue;
        }
        // One reached item settles it: with three solids of which the second has a result, the
        // answer is false although the first already set any. Transferring such a representation
        // whole would bring the reached solid in twice. With a null process no item counts as
        // reached.
        if (!process.IsNull() && !TransferBRep::ShapeResult(process, item).IsNull()) {
            return false;
        }
        any = true;
    }
    return any;
}

// The explorer visits a face once for each place it is used, so a face shared by two solids counts
// twice.
int FaceCount(const TopoDS_Shape& shape) {
    int faces = 0;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        ++faces;
    }
    return faces;
}

} // namespace

// Call this after the reader's own transfer into the document: what that transfer left in the
// process decides which representations are loose. Each loose one adds one warning, whether or not
// it yields faces; the result counts only those placed.
int TransferLooseShapes(STEPCAFControl_Reader& reader, const Handle(TDocStd_Document) & document,
                        std::vector<std::string>& warnings) {
    STEPControl_Reader& shapeReader = reader.ChangeReader();
    const Handle(XSControl_WorkSession)& session = shapeReader.WS();
    Handle(StepData_StepModel) model = Handle(StepData_StepModel)::DownCast(session->Model());
    if (model.IsNull()) {
        return 0;
    }
    Handle(Transfer_TransientProcess) process = session->TransferReader()->TransientProcess();
    // The list is completed before anything in it is transferred, because each transfer adds
    // results to the process IsLoose looks at. Judged later, a representation sharing a solid with
    // an earlier one would seem reached.
    std::vector<Handle(Representation)> loose;
    KindFilter representations({STANDARD_TYPE(StepShape_ShapeRepresentation)});
    // Open CASCADE numbers a model's entities from 1, so the last one is NbEntities() itself.
    for (int number = 1; number <= model->NbEntities(); ++number) {
        if (!representations.Passes(model->Value(number))) {
            continue;
        }
        Handle(StepShape_ShapeRepresentation) representation =
            Handle(StepShape_ShapeRepresentation)::DownCast(model->Value(number));
        if (!representation.IsNull() && IsLoose(representation, process)) {
            loose.push_back(representation);
        }
    }
    if (loose.empty()) {
        return 0;
    }
    const ProductLinks links(model);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    // The part of each product definition, once found or made: a part that gained faces is no
    // longer the shape its product definition was transferred to.
    std::map<const Standard_Transient*, TDF_Label> parts;
    int placed = 0;
    for (const Handle(Representation) & representation : loose) {
        const std::string where = "shape representation #" +
                                  std::to_string(model->IdentLabel(representation)) + " '" +
                                  TextOf(representation->Name()) + "'";
        shapeReader.TransferEntity(representation);
        // The work session's process may be new when the transfer had found nothing to do.
        process = session->TransferReader()->TransientProcess();
        // A null process or a missing result gives a null shape, which counts 0 faces and ends in
        // the warning below.
        const TopoDS_Shape shape =
            process.IsNull() ? TopoDS_Shape() : TransferBRep::ShapeResult(process, representation);
        const int faces = FaceCount(shape);
        if (faces == 0) {
            warnings.push_back(where + ": the product structure does not reach it, and Open "
                                       "CASCADE translates no face from it");
            continue;
        }
        const Handle(StepBasic_ProductDefinition) owner = links.OwnerOf(representation);
        TDF_Label part;
        if (!owner.IsNull()) {
            auto known = parts.find(owner.get());
            part = known != parts.end() ? known->second : LabelOf(reader, owner, shapes);
        }
        std::string destination;
        // An assembly's shape is composed from its components, so the faces join it as one more
        // component instead of replacing its shape.
        if (!part.IsNull() && shapes->IsAssembly(part)) {
            const TDF_Label component = shapes->AddComponent(part, shape);
            TDF_Label added;
            // AddComponent returns the label of the instance; the shape it refers to has its own
            // label, and both are given the name.
            shapes->GetReferredShape(component, added);
            TDataStd_Name::Set(added, TextOf(representation->Name()).c_str());
            TDataStd_Name::Set(component, TextOf(representation->Name()).c_str());
            destination = "a new component of assembly '" + ProductName(owner) + "'";
        } else if (!part.IsNull()) {
            // The part keeps what it had and gains the faces; its instances all refer to it.
            BRep_Builder builder;
            // A second loose representation of the same part wraps the result again: first (old,
            // A), then ((old, A), B).
            TopoDS_Compound both;
            builder.MakeCompound(both);
            builder.Add(both, shapes->GetShape(part));
            builder.Add(both, shape);
            shapes->SetShape(part, both);
            parts[owner.get()] = part;
            destination = "part '" + ProductName(owner) + "'";
        } else {
            // Standard_False keeps a compound as a single part instead of splitting it into an
            // assembly.
            const TDF_Label added = shapes->AddShape(shape, Standard_False);
            const std::string name =
                owner.IsNull() ? TextOf(representation->Name()) : ProductName(owner);
            TDataStd_Name::Set(added, name.c_str());
            if (!owner.IsNull()) {
                // The next loose representation of this product finds this label and is merged
                // into the part, so two of them make one part. Those without an owner are not
                // remembered.
                parts[owner.get()] = added;
            }
            destination = owner.IsNull() ? "a part of its own under Geometry"
                                         : "a new part for product '" + name + "'";
        }
        warnings.push_back(where + ": the product structure does not reach it; its " +
                           std::to_string(faces) + (faces == 1 ? " face was" : " faces were") +
                           " read directly into " + destination);
        ++placed;
    }
    // Assemblies hold compounds built from their parts, so they are rebuilt once, after the last
    // SetShape or AddComponent; otherwise they would still show the old geometry.
    shapes->UpdateAssemblies();
    return placed;
}

} // namespace step
} // namespace velmscene
