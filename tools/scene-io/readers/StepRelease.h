// SPDX-License-Identifier: Apache-2.0
#pragma once

// What Open CASCADE holds of a read that the visualization no longer needs, released as soon as
// nothing more is read from it, so that its memory serves what comes next.

#include <STEPCAFControl_Reader.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

namespace velmscene {
namespace step {

// Drops the reader's entity model, the transfer's results and the graph of the entities: the
// reader is left on a new, empty session. The caller's own handles to the model must be
// released first, or the model stays with them.
void ReleaseEntities(STEPCAFControl_Reader& reader);

// Drops the triangulations of the faces (and with them the polygons of their edges on them).
void ReleaseTriangulations(const TopTools_IndexedMapOfShape& faces);

} // namespace step
} // namespace velmscene
