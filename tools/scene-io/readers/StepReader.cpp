#include "readers/StepReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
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
#include "readers/StepDrawnPmi.h"
#include "readers/StepLargeLists.h"
#include "readers/StepLooseShapes.h"
#include "readers/StepPlacements.h"
#include "readers/StepSemanticPmi.h"
#include "readers/StepTessellated.h"
#include "readers/StepTessellatedGeometry.h"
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
    STEPCAFControl_Reader reader;
    ConfigureReader(reader);
    // Large tessellated lists are read here, and Open CASCADE parses the file without them.
    step::LargeLists largeLists;
    if (!largeLists.Read(path, step::LargeLists::kThreshold, error)) {
        return nullptr;
    }
    if (largeLists.Parse(reader.ChangeReader(), path) != IFSelect_RetDone) {
        error = "Open CASCADE cannot parse it";
        return nullptr;
    }
    // The placements of large assemblies are made without Open CASCADE's per-placement cost.
    step::PlacementRoute placements;
    placements.TakeOut(reader);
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
    const Handle(StepData_StepModel) entities = reader.ChangeReader().StepModel();
    if (!entities.IsNull()) {
        cameras = step::ReadCameras(entities, report.warnings);
        step::DisarmCameras(entities, cameras);
    }

    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    if (unit) {
        XCAFDoc_DocumentTool::SetLengthUnit(document, unit->metres);
    }
    const bool transferred = reader.Transfer(document);
    // Solids and shells the product structure does not reach are read on their own.
    const int loose = step::TransferLooseShapes(reader, document, report.warnings);
    placements.PutBack(reader, document, report.warnings);
    if (!transferred && loose == 0) {
        error = "holds no shapes (Open CASCADE translates nothing from it)";
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    step::TessellatedContent tessellated;
    tessellated.streamedFaces = std::move(largeLists.Faces());
    Handle(StepData_StepModel) model =
        Handle(StepData_StepModel)::DownCast(reader.Reader().WS()->Model());
    if (model.IsNull() ||
        !step::ReadTessellated(model, path, tessellated, report.warnings, error)) {
        error = error.empty() ? "Open CASCADE holds no entity model" : error;
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    TDF_LabelSequence freeShapes;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(freeShapes);
    const TopoDS_Compound all = FreeShapesOf(document);
    const bool anyFace = TopExp_Explorer(all, TopAbs_FACE).More();
    if (!anyFace && tessellated.faces.empty()) {
        error = "holds no shapes";
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    fileFault = false;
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
        MeshShapes(all, report.linearDeflection, options);
        built = brep.Build(freeShapes, *geometry);
    } else {
        std::string product = "Part";
        Handle(TDataStd_Name) name;
        if (!freeShapes.IsEmpty() &&
            freeShapes.First().FindAttribute(TDataStd_Name::GetID(), name)) {
            product = TCollection_AsciiString(name->Get()).ToCString();
        }
        built = step::BuildTessellatedGeometry(tessellated, product, *geometry, report, colors);
    }

    step::ReadAnnotationOccurrences(model, report.linearDeflection, options.angularDeflection,
                                    tessellated, report.warnings);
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
    if (built) {
        built = step::BuildViews(document, cameras, shownBy, *views, *captures, report.views,
                                 report.warnings, error);
    }
    XCAFApp_Application::GetApplication()->Close(document);
    if (!built) {
        error = error.empty() ? "out of memory for the visualization" : error;
        return nullptr;
    }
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
// only, and says nothing of what it left (the tool's messages are its own). Without the leak
// checker these functions are never called.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libTK\n";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}
