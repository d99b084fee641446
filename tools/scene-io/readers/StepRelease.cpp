// SPDX-License-Identifier: Apache-2.0
#include "readers/StepRelease.h"

#include <BRepTools.hxx>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <XSControl_WorkSession.hxx>

namespace velmscene {
namespace step {

void ReleaseEntities(STEPCAFControl_Reader& reader) {
    // The session owns the model, its graph and the transfer's results; Init clears the
    // reader's own maps of them and the list of roots.
    reader.Init(new XSControl_WorkSession, Standard_True);
#if defined(__GLIBC__)
    // The entities were many small blocks among the document's, which stays: the pages they
    // leave free are given back, or they would stay resident while the meshing takes new ones.
    malloc_trim(0);
#endif
}

void ReleaseTriangulations(const TopTools_IndexedMapOfShape& faces) {
    // The polygons of the edges on a triangulation hold it too: Clean drops both.
    for (int index = 1; index <= faces.Extent(); ++index) {
        BRepTools::Clean(faces(index));
    }
}

} // namespace step
} // namespace velmscene
