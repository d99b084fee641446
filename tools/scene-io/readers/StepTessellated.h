// SPDX-License-Identifier: Apache-2.0
#pragma once

// The tessellated side of a STEP file, read from Open CASCADE's entity model: the triangulated
// faces it keeps as unrecognised entities (their parameters read through the generic access),
// the tessellated annotation occurrences it recognises but does not translate, and the
// annotations each saved view's draughting model lists.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <Standard_Handle.hxx>

#include "readers/StepAnnotation.h"
#include "readers/StepEntities.h"

class StepData_StepModel;

namespace velmscene {
namespace step {

struct TessellatedFace {
    int fileId = 0;             // the entity's number in the file (#N)
    std::vector<float> xyz;     // one vertex per used coordinate
    std::vector<float> normals; // per vertex; empty when the face has none
    std::vector<int> triangles; // vertex numbers, three per triangle
    int strips = 0;
    int fans = 0;
    bool hasColor = false;
    double rgb[3] = {0, 0, 0};
    double alpha = 1;
};

// A tessellated solid or shell and the faces it lists (indices into the faces).
struct TessellatedGroup {
    std::string name;
    int fileId = 0;
    std::vector<int> faces;
};

struct TessellatedContent {
    std::vector<TessellatedFace> faces;
    std::vector<TessellatedGroup> groups;
    // The tessellated annotation occurrences: each curve of each curve set a polyline, the
    // triangulated surface sets fills, repositioned sets placed.
    std::vector<DrawnAnnotation> annotations;
    // View (camera) name to the file numbers of the annotation occurrences its draughting model
    // shows, directly or through the callouts it lists.
    std::map<std::string, std::vector<int>> viewAnnotations;
    // The references Open CASCADE dropped, from the file's text (loaded only when the model
    // holds triangulated faces or annotations that need them).
    FileRecords records;
    // What was left out (a malformed triangulated face), counted by kind; the warnings name
    // each.
    std::vector<std::pair<std::string, long long>> losses;
    // Faces read from the file's text before the model was parsed, by number: the model's
    // entity of such a face is a placeholder whose lists were left out of Open CASCADE's copy.
    std::map<int, TessellatedFace> streamedFaces;
};

// Triangles of strips and fans over vertex numbers: a strip's k-th triangle alternates its
// winding so that all face the same way; triangles with a repeated vertex (the joints of
// strips) are dropped.
void AppendStripTriangles(const std::vector<int>& strip, std::vector<int>& triangles);
void AppendFanTriangles(const std::vector<int>& fan, std::vector<int>& triangles);

// The lists of a COMPLEX_TRIANGULATED_FACE(name, coordinates, pnmax, normals, geometric_link,
// pnindex, triangle_strips, triangle_fans) as the file gives them. Strips and fans number the
// points of pnindex (from 1), or the coordinates themselves when pnindex is empty; normals
// (xyz each) are one per point of pnindex, or a single one for the whole face. Numbers are
// kept as the floats the face is made of.
struct FaceLists {
    std::vector<int> pnindex;
    std::vector<std::vector<int>> strips, fans;
    std::vector<float> normals;
};

// The face of entity #fileId from its lists over its coordinates list (xyz per point, numbered
// from 1): only the points its triangles use become vertices, in the order of first use. False,
// with error starting with where (the entity in words), when a number or a count is wrong.
bool BuildFace(int fileId, const std::string& where, const FaceLists& lists,
               const std::vector<float>& xyz, TessellatedFace& face, std::string& error);

// Reads what the model holds. The file's own text is consulted only for the references Open
// CASCADE drops because it does not know the type they name: the targets of styled items (the
// faces' colours), of geometric item usages (the faces annotations apply to), the items of
// tessellated annotation occurrences and sets (repositioned sets, triangulated surface sets).
// A malformed face (counted in losses) or annotation item is left out with a line in
// warnings naming its entity. False, with error, only when the file's text cannot be read
// again.
bool ReadTessellated(const Handle(StepData_StepModel) & model, const std::string& path,
                     TessellatedContent& content, std::vector<std::string>& warnings,
                     std::string& error);

// True for an annotation occurrence of any kind: tessellated, of a type Open CASCADE knows, or
// a complex instance of annotation occurrence types.
bool IsAnnotationOccurrence(const Handle(Standard_Transient) & entity);

// The file numbers of the annotation occurrences an item of a draughting model shows: the
// occurrence itself, or every occurrence a callout (or a callout in it) lists.
void ShownOccurrences(const Handle(StepData_StepModel) & model,
                      const Handle(Standard_Transient) & item, std::vector<int>& shown);

} // namespace step
} // namespace velmscene
