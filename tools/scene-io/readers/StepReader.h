// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reads STEP files (AP203, AP214, AP242) with Open CASCADE into visualizations: the product
// structure and a mesh per B-rep face under Geometry, the triangulated faces of tessellated
// files, the PMI (semantic, through Open CASCADE's GD&T reader, and as drawn, from tessellated
// annotation occurrences) under PMI, and the saved views as views and captures. Open CASCADE
// belongs to the velm-scene tool: the library never sees it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Compound.hxx>

#include <VELMVisualizationRep.h>

#include "SceneWalk.h"

namespace velmscene {

using StepOptions = ReadOptions;

// What a read found, for the tool's report and the tests.
struct StepReport {
    std::string unitName;           // the file's length unit, e.g. "millimetre"
    VELMUnit unit = VELM_UNIT_NONE; // the same as the library's unit, NONE when it has none
    double metresPerUnit = 0.0;     // the unit in metres, 0 when it is unknown
    double linearDeflection = 0.0;  // the deflection the meshing used
    int parts = 0;                  // distinct parts (bodies built once each)
    int instances = 0;              // leaf nodes placing a part
    int faces = 0;                  // B-rep and triangulated faces made meshes
    int unmeshedFaces = 0;          // B-rep faces the mesher left without triangles
    long long triangles = 0;
    int dimensions = 0, tolerances = 0, datums = 0, notes = 0; // PMI items by branch
    long long polylines = 0; // PMI polylines, frames and drawn annotations
    int views = 0;
    // What the file held that the read dropped: one line each, naming the entity; and the
    // counts by kind.
    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, long long>> losses;
};

// A read model: the geometry exporter (Root / Geometry) and the PMI exporter (Root / PMI, the
// views and the captures) merged by the PMI-generated exporter, whose pre-processing has run.
// The merge reads its two sources through their pointers, so the sources are members declared
// before it: they are destroyed after it. Consumers read `merged`.
struct StepScene {
    StepScene();
    VELMDocument document;
    VELMDefaultVisualizationExporter geometry;
    VELMDefaultVisualizationExporter pmi;
    VELMPMIGeneratedBRepVizExporter merged;
    StepReport report;
    ModelExtras extras; // the semantic content of the annotations, by PID
};

// Open CASCADE's STEP reader as this reader sets it up: names, colours, GD&T and saved views,
// no layers. The baselines of the tests and the bench use the same.
void ConfigureReader(STEPCAFControl_Reader& reader);

// A new Open CASCADE document in the file's length unit (metresPerUnit; 0 leaves Open
// CASCADE's default), as the reader transfers into; the baselines use the same.
Handle(TDocStd_Document) NewDocument(double metresPerUnit);

// The free shapes of an Open CASCADE document in one compound, and their meshing with the
// given linear deflection and options' angle, as the reader meshes them.
TopoDS_Compound FreeShapesOf(const Handle(TDocStd_Document) & document);
void MeshShapes(const TopoDS_Shape& shapes, double linearDeflection, const StepOptions& options);

// True for the .stp and .step extensions, in any case.
bool IsStepPath(const std::string& path);

// Reads path. Null on failure, with error saying why in one line: the file is missing, is no
// STEP file, is truncated or holds no shapes (fileFault set), or the visualization cannot be
// built (memory ran out).
std::unique_ptr<StepScene> ReadStep(const std::string& path, const StepOptions& options,
                                    std::string& error, bool& fileFault);

// The reader of the tool's table: reads path and hands the merged scene, views and captures
// to into's exporter (the file's unit to its document). Faces the mesher left without
// triangles are counted as losses. kUnreadable for a bad file, kFailed when memory runs out.
Outcome ReadStepFile(const std::string& path, const ReadOptions& options, Visualization& into,
                     Report& report);

} // namespace velmscene
