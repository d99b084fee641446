// SPDX-License-Identifier: Apache-2.0
#include "readers/StepReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <new>
#include <tuple>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomLib.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <StepData_StepModel.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>

#include "readers/StepAnnotations.h"
#include "readers/StepBrep.h"
#include "readers/StepBuild.h"
#include "readers/StepChecks.h"
#include "readers/StepDrawnPmi.h"
#include "readers/StepFileWords.h"
#include "readers/StepGuard.h"
#include "readers/StepLargeLists.h"
#include "readers/StepLooseShapes.h"
#include "readers/StepPhases.h"
#include "readers/StepPlacements.h"
#include "readers/StepRelease.h"
#include "readers/StepSemanticPmi.h"
#include "readers/StepTessellated.h"
#include "readers/StepTessellatedGeometry.h"
#include "readers/StepTransfer.h"
#include "readers/StepViews.h"

namespace velmscene {
namespace {

using Node = VELMVisualizationSceneGraphNode;
using step::Lower;
using step::NewNode;

struct LengthUnit {
    const char* stepName;
    const char* name;
    VELMUnit unit;
    double metres;
};

const LengthUnit* FindUnit(const std::string& stepName) {
    static const LengthUnit units[] = {
        {"millimetre", "millimetre", VELM_UNIT_MILLIMETER, 0.001},
        {"metre", "metre", VELM_UNIT_METER, 1.0},
        {"centimetre", "centimetre", VELM_UNIT_CENTIMETER, 0.01},
        {"micrometre", "micrometre", VELM_UNIT_MICROMETER, 1e-6},
        {"micron", "micrometre", VELM_UNIT_MICROMETER, 1e-6},
        {"inch", "inch", VELM_UNIT_INCH, 0.0254},
        {"foot", "foot", VELM_UNIT_FOOT, 0.3048},
        {"feet", "foot", VELM_UNIT_FOOT, 0.3048},
    };
    const std::string name = Lower(stepName);
    for (const LengthUnit& unit : units) {
        if (name == unit.stepName) {
            return &unit;
        }
    }
    return nullptr;
}

// The checks Open CASCADE does not make itself: a missing file, a file of another kind, a
// file cut short (its reader takes what comes before the cut and says nothing).
bool CheckFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "no such file";
        return false;
    }
    std::string head(64, '\0');
    file.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    const std::size_t start = head.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || head.compare(start, 12, "ISO-10303-21") != 0) {
        error = "not a STEP file (no ISO-10303-21 header)";
        return false;
    }
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    const std::streamoff tailSize = std::min<std::streamoff>(size, 256);
    std::string tail(static_cast<std::size_t>(tailSize), '\0');
    file.seekg(size - tailSize);
    file.read(&tail[0], tailSize);
    const std::size_t end = tail.find_last_not_of(" \t\r\n");
    const std::string marker = "END-ISO-10303-21;";
    if (end == std::string::npos || end + 1 < marker.size() ||
        tail.compare(end + 1 - marker.size(), marker.size(), marker) != 0) {
        error = "truncated (no END-ISO-10303-21; at the end)";
        return false;
    }
    return true;
}

// Open CASCADE reports its progress and its checks on standard output; the tool's output is
// its own.
void SilenceOpenCascade() {
    static const bool silenced = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        return true;
    }();
    (void)silenced;
}

std::unique_ptr<StepScene> Read(const std::string& path, const StepOptions& options,
                                std::string& error, bool& fileFault) {
    // Until the file has been translated, a failure is the file's.
    fileFault = true;
    if (!CheckFile(path, error)) {
        return nullptr;
    }
    SilenceOpenCascade();
    // The scans of the whole entity model below only where the file names what they look for;
    // the check of the geometry's references asks each item for its references only where a
    // record may name itself.
    step::FileWords words(path, {"CAMERA_MODEL_D3", "TESSELLATED", "TRIANGULATED", "ANNOTATION"});
    STEPCAFControl_Reader reader;
    ConfigureReader(reader);
    // Validation properties and materials: the visualization holds neither.
    reader.SetPropsMode(false);
    reader.SetMatMode(false);
    // Large tessellated lists are read here, and Open CASCADE parses the file without them; the
    // placements of large assemblies are made without Open CASCADE's per-placement cost. A
    // retry of the transfer parses the same way. (Not on a thread of its own while the reader
    // is made: what it allocates there would stay resident in that thread's heap.)
    step::LargeLists largeLists;
    if (!largeLists.Read(path, step::LargeLists::kThreshold, error)) {
        return nullptr;
    }
    step::PlacementRoute placements;
    const step::Parse parse = [&](STEPCAFControl_Reader& into) {
        return largeLists.Parse(into.ChangeReader(), path);
    };
    if (!step::ParseGuarded(reader, parse, error)) {
        return nullptr;
    }
    // What the parser could not read, and what the transfer must not be given. The product
    // structure is checked whole, before placements are taken out of it; the placements are
    // taken before anything asks the work session for its roots.
    step::EntityFindings findings;
    Handle(StepData_StepModel) parsed =
        Handle(StepData_StepModel)::DownCast(reader.Reader().WS()->Model());
    if (parsed.IsNull() || !step::CheckProductStructure(parsed, error)) {
        error = error.empty() ? "Open CASCADE holds no entity model" : error;
        return nullptr;
    }
    const bool placementsTaken = placements.TakeOut(reader) > 0;
    Handle(Interface_InterfaceModel) placementsModel = reader.Reader().WS()->Model();
    parsed = Handle(StepData_StepModel)::DownCast(placementsModel);
    if (parsed->NbEntities() > 0 && reader.ChangeReader().WS()->ComputeGraph() &&
        !step::CheckReferenceCycles(reader.ChangeReader().WS()->Graph(), words.MayNameItself(),
                                    error)) {
        return nullptr;
    }
    step::CheckParsedEntities(parsed, findings);
    step::MarkPhase("parse");
    std::unique_ptr<StepScene> scene(new (std::nothrow) StepScene);
    if (!scene) {
        fileFault = false;
        error = "out of memory";
        return nullptr;
    }
    StepReport& report = scene->report;

    // The file's length unit is the document's: Open CASCADE then scales nothing.
    TColStd_SequenceOfAsciiString lengthUnits, angleUnits, solidAngleUnits;
    reader.ChangeReader().FileUnits(lengthUnits, angleUnits, solidAngleUnits);
    const LengthUnit* unit =
        lengthUnits.IsEmpty() ? nullptr : FindUnit(lengthUnits.First().ToCString());
    report.unitName =
        unit ? unit->name : (lengthUnits.IsEmpty() ? "none" : lengthUnits.First().ToCString());
    report.unit = unit ? unit->unit : VELM_UNIT_NONE;
    report.metresPerUnit = unit ? unit->metres : 0.0;
    scene->document.SetUnit(report.unit);

    // The cameras are read before the transfer, which would trip over a bad one.
    std::vector<step::StepCamera> cameras;
    Handle(StepData_StepModel) entities = reader.ChangeReader().StepModel();
    if (!entities.IsNull() && words.Has("CAMERA_MODEL_D3")) {
        cameras = step::ReadCameras(entities, report.warnings);
        step::DisarmCameras(entities, cameras);
    }
    // What the GD&T and view readers would still trip over, once the cameras are disarmed.
    const step::TransferPlan plan = step::PlanTransfer(parsed, findings);
    parsed.Nullify();

    const auto newDocument = [unit] { return NewDocument(unit ? unit->metres : 0.0); };
    Handle(TDocStd_Document) document;
    bool transferred = false;
    if (!step::TransferGuarded(reader, parse, plan, newDocument, document, transferred, findings,
                               error)) {
        return nullptr;
    }
    // What the transfer failed on; the first says why a file that gives no shapes gives none.
    step::EntityFindings transferFaults;
    step::CheckTransferredEntities(reader.ChangeReader().StepModel(),
                                   reader.ChangeReader().WS()->TransferReader()->TransientProcess(),
                                   transferFaults);
    const std::string firstFault =
        transferFaults.warnings.empty()
            ? std::string()
            : "; Open CASCADE could not translate " + transferFaults.warnings.front();
    findings.warnings.insert(findings.warnings.end(), transferFaults.warnings.begin(),
                             transferFaults.warnings.end());
    findings.losses.insert(findings.losses.end(), transferFaults.losses.begin(),
                           transferFaults.losses.end());
    // The placements taken out go back (only when the first transfer stood: a retry parsed the
    // file again, with them); then the solids and shells the product structure still does not
    // reach are read on their own.
    int loose = 0;
    std::string fault;
    if (!step::RunGuarded(
            [&] {
                if (placementsTaken && reader.Reader().WS()->Model() == placementsModel) {
                    placements.PutBack(reader, document, report.warnings);
                }
                loose = step::TransferLooseShapes(reader, document, report.warnings);
            },
            fault)) {
        findings.warnings.push_back("Open CASCADE failed transferring the shapes the product "
                                    "structure does not reach (" +
                                    fault + "); left out");
        findings.losses.emplace_back("shapes the product structure does not reach", 1);
    }
    if (!transferred && loose == 0) {
        error = "holds no shapes (Open CASCADE translates nothing from it)" + firstFault;
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    step::TessellatedContent tessellated;
    tessellated.streamedFaces = std::move(largeLists.Faces());
    Handle(StepData_StepModel) model =
        Handle(StepData_StepModel)::DownCast(reader.Reader().WS()->Model());
    const bool anyTessellated = words.Has("TESSELLATED") || words.Has("TRIANGULATED") ||
                                words.Has("ANNOTATION") || words.Has("CAMERA_MODEL_D3");
    if (model.IsNull() || (anyTessellated && !step::ReadTessellated(model, path, tessellated,
                                                                    report.warnings, error))) {
        error = error.empty() ? "Open CASCADE holds no entity model" : error;
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }
    findings.losses.insert(findings.losses.end(), tessellated.losses.begin(),
                           tessellated.losses.end());

    TDF_LabelSequence freeShapes;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(freeShapes);
    const TopoDS_Compound all = FreeShapesOf(document);
    const bool anyFace = TopExp_Explorer(all, TopAbs_FACE).More();
    if (!anyFace && tessellated.faces.empty()) {
        error = "holds no shapes" + firstFault;
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    fileFault = false;
    report.warnings.insert(report.warnings.begin(), findings.warnings.begin(),
                           findings.warnings.end());
    report.losses = std::move(findings.losses);
    VELMDefaultVisualizationSceneGraphNodeHandle geometryRoot = NewNode(Node::VELM_VIS_NODE_ROOT);
    VELMDefaultVisualizationSceneGraphNodeHandle geometry = NewNode(Node::VELM_VIS_NODE_GEOMETRY);
    VELMDefaultVisualizationSceneGraphNodeHandle pmiRoot = NewNode(Node::VELM_VIS_NODE_ROOT);
    VELMDefaultVisualizationSceneGraphNodeHandle pmi = NewNode(Node::VELM_VIS_NODE_PMI);
    VELMDefaultVisualizationViewArrayHandle views(new (std::nothrow)
                                                      VELMDefaultVisualizationViewArray);
    VELMDefaultVisualizationCaptureArrayHandle captures(new (std::nothrow)
                                                            VELMDefaultVisualizationCaptureArray);
    if (!geometryRoot || !geometry || !pmiRoot || !pmi || !views || !captures ||
        geometryRoot->AddChild(geometry).IsFailure() || pmiRoot->AddChild(pmi).IsFailure()) {
        error = "out of memory for the root nodes";
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    step::ColorCache colors;
    step::BrepBuilder brep(document, report, error);
    bool built = true;
    double diagonal = 0.0;
    if (anyFace) {
        Bnd_Box box;
        BRepBndLib::Add(all, box);
        double xmin, ymin, zmin, xmax, ymax, zmax;
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        const double largest = std::max({xmax - xmin, ymax - ymin, zmax - zmin});
        diagonal = std::sqrt(box.SquareExtent());
        report.linearDeflection =
            options.linearDeflection > 0 ? options.linearDeflection : 0.001 * largest;
    }
    // Before the meshing, with its deflection, so that the entities can go first (below).
    if (words.Has("ANNOTATION")) {
        step::ReadAnnotationOccurrences(model, report.linearDeflection, options.angularDeflection,
                                        tessellated, report.warnings);
    }
    // The PMI before the meshing too: its semantic side reads the entities and the transfer's
    // results; the faces it links to are known before they are meshed.
    if (anyFace) {
        brep.ListParts(freeShapes);
    }
    step::PmiBranches branches(*pmi);
    step::PmiCounts counts;
    // The file's drawings are what is drawn; the semantic items they draw travel with them.
    if (built) {
        built = step::BuildDrawnPmi(tessellated, branches, counts, colors);
    }
    step::SemanticLinks semanticLinks;
    if (built) {
        step::SemanticSources sources;
        sources.path = path;
        sources.model = model;
        sources.process = reader.Reader().WS()->TransferReader()->TransientProcess();
        sources.document = document;
        sources.facePIDs = [&brep](const TDF_Label& label) { return brep.FacePIDs(label); };
        sources.diagonal = diagonal;
        sources.drawn = pmi;
        built = step::BuildSemanticPmi(sources, branches, counts, scene->extras, semanticLinks,
                                       report.warnings, error) &&
                step::NameDrawnBySemantic(*pmi, semanticLinks);
    }
    std::map<std::string, std::vector<std::string>> shownBy;
    for (const auto& view : tessellated.viewAnnotations) {
        for (int fileId : view.second) {
            shownBy[view.first].push_back(step::DrawnPID(fileId));
        }
    }
    // Views whose draughting models show callouts: the drawings in them, and the semantic items.
    step::AddShownByViews(model, semanticLinks, shownBy);
    // Nothing more is read from the entities: they and the transfer's results go before the
    // meshing needs the memory.
    entities.Nullify();
    model.Nullify();
    placementsModel.Nullify();
    step::ReleaseEntities(reader);
    step::MarkPhase("transfer");
    if (built && anyFace) {
        // Faces the mesher gave up on are counted as unmeshed by the build.
        std::string fault;
        if (!step::RunGuarded([&] { MeshShapes(all, report.linearDeflection, options); }, fault)) {
            report.warnings.push_back("Open CASCADE's mesher failed (" + fault +
                                      "): faces it did not reach are left out");
        }
        step::MarkPhase("mesh");
        built = brep.Build(freeShapes, *geometry);
    } else if (built) {
        std::string product = "Part";
        Handle(TDataStd_Name) name;
        if (!freeShapes.IsEmpty() &&
            freeShapes.First().FindAttribute(TDataStd_Name::GetID(), name)) {
            product = TCollection_AsciiString(name->Get()).ToCString();
        }
        built = step::BuildTessellatedGeometry(tessellated, product, *geometry, report, colors);
    }

    if (built) {
        built = step::BuildViews(document, cameras, shownBy, *views, *captures, report.views,
                                 report.warnings, error);
    }
    XCAFApp_Application::GetApplication()->Close(document);
    if (!built) {
        error = error.empty() ? "out of memory for the visualization" : error;
        return nullptr;
    }
    step::MarkPhase("fill");
    report.dimensions = counts.dimensions;
    report.tolerances = counts.tolerances;
    report.datums = counts.datums;
    report.notes = counts.notes;
    report.polylines = counts.polylines;

    scene->geometry.SetSceneRoot(geometryRoot);
    scene->pmi.SetSceneRoot(pmiRoot);
    scene->pmi.SetViews(views);
    scene->pmi.SetCaptures(captures);
    if (scene->merged.PreProcess().IsFailure()) {
        error = "cannot merge the geometry and the PMI";
        return nullptr;
    }
    step::MarkPhase("merge");
    return scene;
}

} // namespace

void ConfigureReader(STEPCAFControl_Reader& reader) {
    reader.SetColorMode(true);
    reader.SetNameMode(true);
    reader.SetLayerMode(false);
    reader.SetGDTMode(true);
    reader.SetViewMode(true);
}

Handle(TDocStd_Document) NewDocument(double metresPerUnit) {
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    if (metresPerUnit > 0) {
        XCAFDoc_DocumentTool::SetLengthUnit(document, metresPerUnit);
    }
    return document;
}

TopoDS_Compound FreeShapesOf(const Handle(TDocStd_Document) & document) {
    TDF_LabelSequence labels;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(labels);
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const TDF_Label& label : labels) {
        builder.Add(all, XCAFDoc_ShapeTool::GetShape(label));
    }
    return all;
}

void MeshShapes(const TopoDS_Shape& shapes, double linearDeflection, const StepOptions& options) {
    BRepMesh_IncrementalMesh(shapes, linearDeflection, Standard_False, options.angularDeflection,
                             options.parallel);
}

StepScene::StepScene() : geometry(&document), pmi(&document), merged(&document, &geometry, &pmi) {}

bool IsStepPath(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string extension = Lower(path.substr(dot + 1));
    return extension == "stp" || extension == "step";
}

std::unique_ptr<StepScene> ReadStep(const std::string& path, const StepOptions& options,
                                    std::string& error, bool& fileFault) {
    error.clear();
    fileFault = false;
    try {
        return Read(path, options, error, fileFault);
    } catch (const Standard_Failure& failure) {
        fileFault = true;
        error = std::string("Open CASCADE failed on it: ") + failure.GetMessageString();
    } catch (const std::bad_alloc&) {
        fileFault = false;
        error = "out of memory";
    } catch (const std::exception& failure) {
        // What the file's numbers drove past a container's limits (a length error) is the
        // file's fault, not the machine's.
        fileFault = true;
        error = std::string("cannot read it: ") + failure.what();
    }
    return nullptr;
}

Outcome ReadStepFile(const std::string& path, const ReadOptions& options, Visualization& into,
                     Report& report) {
    std::string& error = report.error;
    bool fileFault = false;
    std::unique_ptr<StepScene> scene = ReadStep(path, options, error, fileFault);
    if (!scene) {
        return fileFault ? Outcome::kUnreadable : Outcome::kFailed;
    }
    VELMVisualizationExporter& merged = scene->merged;
    VELMVisualizationSceneGraphNode* root = nullptr;
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCaptureArray* captures = nullptr;
    merged.GetSceneRoot(root);
    merged.GetViews(views);
    merged.GetCaptures(captures);
    // The merge's results are default objects made by this reader; the tool's exporter shares
    // them, and they outlive the merge and its sources, which go with scene.
    auto* defaultRoot = dynamic_cast<VELMDefaultVisualizationSceneGraphNode*>(root);
    auto* defaultViews = dynamic_cast<VELMDefaultVisualizationViewArray*>(views);
    auto* defaultCaptures = dynamic_cast<VELMDefaultVisualizationCaptureArray*>(captures);
    if (!defaultRoot || into.exporter.SetSceneRoot(defaultRoot).IsFailure() ||
        (defaultViews && into.exporter.SetViews(defaultViews).IsFailure()) ||
        (defaultCaptures && into.exporter.SetCaptures(defaultCaptures).IsFailure())) {
        error = "the merged exporter holds no scene";
        return Outcome::kFailed;
    }
    into.document.SetUnit(scene->report.unit);
    into.extras = std::move(scene->extras);
    report.warnings.insert(report.warnings.end(), scene->report.warnings.begin(),
                           scene->report.warnings.end());
    for (const auto& loss : scene->report.losses) {
        report.losses.Add(loss.first, loss.second);
    }
    if (scene->report.unmeshedFaces > 0) {
        report.losses.Add("B-rep faces the mesher left without triangles",
                          scene->report.unmeshedFaces);
    }
    return Outcome::kDone;
}

} // namespace velmscene

// Open CASCADE keeps its sessions, its static tables and its allocator's pools in objects it
// never frees. The leak checker of sanitizer builds leaves allocations made inside its
// libraries (libTK*) to it, so that the tool and its tests are checked for their own leaks
// only, and says nothing of what it left (the tool's messages are its own). assimp's glTF
// importer loses the stream its DefaultIOSystem::Open made when the parse of a malformed file
// throws (some 107 bytes a read): that one allocation is left to it by name, so any other
// leak inside assimp is still reported. Without the leak checker these functions are never
// called. The sanitizers read their options' hook before this library is searched, so the
// sanitizer test preset sets print_suppressions=0 itself.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libTK\n"
           "leak:Assimp::DefaultIOSystem::Open\n";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
