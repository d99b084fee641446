#include "readers/StepRelease.h"

#include <BRep_Builder.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS.hxx>
#include <XSControl_WorkSession.hxx>

namespace velmscene {
namespace step {

void ReleaseEntities(STEPCAFControl_Reader& reader) {
    // The session owns the model, its graph and the transfer's results; Init clears the
    // reader's own maps of them and the list of roots.
    reader.Init(new XSControl_WorkSession, Standard_True);
}

void ReleaseTriangulations(const TopTools_IndexedMapOfShape& faces) {
    BRep_Builder builder;
    for (int index = 1; index <= faces.Extent(); ++index) {
        builder.UpdateFace(TopoDS::Face(faces(index)), Handle(Poly_Triangulation)());
    }
}

} // namespace step
} // namespace velmscene
