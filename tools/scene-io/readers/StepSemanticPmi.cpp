// SPDX-License-Identifier: Apache-2.0
#include "readers/StepSemanticPmi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <set>

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <NCollection_DataMap.hxx>
#include <Standard_Failure.hxx>
#include <StepAP242_DraughtingModelItemAssociation.hxx>
#include <StepAP242_ItemIdentifiedRepresentationUsage.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_Line.hxx>
#include <StepGeom_TrimmedCurve.hxx>
#include <StepRepr_HArray1OfRepresentationItem.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <StepRepr_ShapeAspect.hxx>
#include <StepRepr_ShapeAspectRelationship.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TransferBRep.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XCAFDoc_View.hxx>
#include <XCAFDoc_ViewTool.hxx>
#include <XCAFView_Object.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>

#include "SceneWalk.h"
#include "readers/StepCallouts.h"
#include "readers/StepDrawnPmi.h"
#include "readers/StepEntities.h"
#include "readers/StepKindFilter.h"
#include "readers/StepPmiPresentation.h"
#include "readers/StepSemanticValues.h"

namespace velmscene {
namespace step {
namespace {

using Node = VELMVisualizationSceneGraphNode;

// The faces of the file that the shape aspects are: each aspect's geometric item specific
// usages, and for an aspect made of others (a pattern, a centre of symmetry) those of its
// members.
class AspectGeometry {
public:
    // Walks the model once and fills two maps, both keyed by the aspect's number in the file
    // (IdentLabel), not by its position in the model. Find later joins them, and RecoverLostItems
    // adds to the first under the same keys.
    explicit AspectGeometry(const SemanticSources& sources) : m_sources(sources) {
        const Handle(StepData_StepModel)& model = sources.model;
        std::set<int> lost; // usages whose items Open CASCADE did not keep
        KindFilter read({STANDARD_TYPE(StepAP242_ItemIdentifiedRepresentationUsage),
                         STANDARD_TYPE(StepRepr_ShapeAspectRelationship)});
        // Model positions run from 1 to NbEntities inclusive. They differ from the file's own
        // numbers, so a position is never stored.
        for (int number = 1; number <= model->NbEntities(); ++number) {
            const Handle(Standard_Transient)& entity = model->Value(number);
            if (!read.Passes(entity)) {
                continue;
            }
            // Geometric item specific usages and their parent, which may name a set of items.
            auto usage = Handle(StepAP242_ItemIdentifiedRepresentationUsage)::DownCast(entity);
            // A draughting model item association is a subtype of this usage, but it ties an
            // aspect to its annotations. Without the exclusion those would be taken for the
            // aspect's geometry.
            if (usage && !usage->IsKind(STANDARD_TYPE(StepAP242_DraughtingModelItemAssociation))) {
                const Handle(Standard_Transient) aspect = usage->Definition().Value();
                if (aspect.IsNull()) {
                    continue;
                }
                bool any = false;
                if (!usage->IdentifiedItem().IsNull()) {
                    for (const Handle(StepRepr_RepresentationItem) & item :
                         *usage->IdentifiedItem()) {
                        if (!item.IsNull()) {
                            m_items[model->IdentLabel(aspect)].push_back(item);
                            any = true;
                        }
                    }
                }
                if (!any) {
                    // Kept under the usage's own number, not the aspect's, because
                    // RecoverLostItems looks up the usage's record in the file.
                    lost.insert(model->IdentLabel(entity));
                }
            } else if (auto relation = Handle(StepRepr_ShapeAspectRelationship)::DownCast(entity)) {
                if (!relation->RelatingShapeAspect().IsNull() &&
                    !relation->RelatedShapeAspect().IsNull()) {
                    // The relation is followed one way only, from the relating aspect (the whole)
                    // to the related one (a member). Asking for a member therefore does not bring
                    // in its siblings.
                    m_members[model->IdentLabel(relation->RelatingShapeAspect())].push_back(
                        model->IdentLabel(relation->RelatedShapeAspect()));
                }
            }
        }
        // Recovery reads the file a second time, so it is done only when some usage came through
        // without items.
        if (!lost.empty()) {
            RecoverLostItems(lost);
        }
    }

    // The faces of an aspect, and the points of the points and curves it names (a centre of
    // symmetry is an axis, not a face).
    void Find(int aspect, std::vector<TopoDS_Face>& faces, std::vector<gp_Pnt>& points) const {
        // The set is new for each query: within one query an aspect reached by two paths adds its
        // faces once, and the next query may visit it again.
        std::set<int> seen;
        Collect(aspect, 0, seen, faces, points);
    }

private:
    void Collect(int aspect, int depth, std::set<int>& seen, std::vector<TopoDS_Face>& faces,
                 std::vector<gp_Pnt>& points) const {
        // The aspect asked for is at depth 0, so members down to four levels below it are read.
        // The set stops cycles: with A naming B and B naming A, the second visit to A returns at
        // once.
        if (depth > 4 || !seen.insert(aspect).second) {
            return;
        }
        auto items = m_items.find(aspect);
        if (items != m_items.end()) {
            for (const Handle(StepRepr_RepresentationItem) & item : items->second) {
                // The shape comes from the results of the transfer, so this has to run while they
                // still exist; ReleaseEntities drops them. An item that gave no shape yields a
                // null one, over which the explorer finds no face.
                const TopoDS_Shape shape = TransferBRep::ShapeResult(m_sources.process, item);
                for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
                    faces.push_back(TopoDS::Face(face.Current()));
                }
                gp_Pnt point;
                // Coordinates are read from the entity only when the transfer made no shape of the
                // item. An item with a shape but no face, such as a lone edge, adds neither faces
                // nor points.
                if (shape.IsNull() && PointOf(item, point)) {
                    points.push_back(point);
                }
            }
            // An aspect with items of its own is not expanded further: its members are read only
            // when it has none.
            return;
        }
        auto members = m_members.find(aspect);
        if (members != m_members.end()) {
            for (int member : members->second) {
                Collect(member, depth + 1, seen, faces, points);
            }
        }
    }

    static bool PointOf(const Handle(StepGeom_CartesianPoint) & point, gp_Pnt& out) {
        // Points with other than three coordinates, such as those of a curve in a surface's
        // parameter plane, have no place in the model's space and are refused.
        if (point.IsNull() || point->NbCoordinates() != 3) {
            return false;
        }
        out = gp_Pnt(point->CoordinatesValue(1), point->CoordinatesValue(2),
                     point->CoordinatesValue(3));
        return true;
    }

    // A point's place, a trimmed curve's middle between its trimming points, a line's point.
    static bool PointOf(const Handle(StepRepr_RepresentationItem) & item, gp_Pnt& out) {
        if (auto point = Handle(StepGeom_CartesianPoint)::DownCast(item)) {
            return PointOf(point, out);
        }
        if (auto trimmed = Handle(StepGeom_TrimmedCurve)::DownCast(item)) {
            gp_Pnt first, second;
            // Only the first trim of each end is looked at. A trim given as a parameter has a null
            // point, so PointOf returns false and the basis curve is tried instead.
            if (trimmed->NbTrim1() > 0 && trimmed->NbTrim2() > 0 &&
                PointOf(trimmed->Trim1Value(1).CartesianPoint(), first) &&
                PointOf(trimmed->Trim2Value(1).CartesianPoint(), second)) {
                // Ends at (0,0,0) and (0,0,10) give (0,0,5). For an arc this is the middle of its
                // chord, not a point on the arc.
                out = gp_Pnt((first.XYZ() + second.XYZ()) / 2.0);
                return true;
            }
            // A line as basis gives its own point; a basis of a kind not handled here, such as a
            // circle, ends in false and the item adds no point.
            return PointOf(trimmed->BasisCurve(), out);
        }
        if (auto line = Handle(StepGeom_Line)::DownCast(item)) {
            return PointOf(line->Pnt(), out);
        }
        return false;
    }

    // Open CASCADE drops an identified item written as a set in place
    // (SET_REPRESENTATION_ITEM((#1,#2))): the usage's record in the file names its aspect,
    // its representation and then its items.
    void RecoverLostItems(const std::set<int>& lost) {
        FileRecords records;
        if (!records.Load(m_sources.path, {"ITEM_IDENTIFIED_REPRESENTATION_USAGE"})) {
            return;
        }
        const EntityIndex entities(m_sources.model);
        for (int usage : lost) {
            const std::vector<int>& references = records.References(usage);
            // A record that refers to #5, #7, #1 and #2 gives the references 5, 7, 1, 2: items #1
            // and #2 go under aspect 5, and 7, the representation, is passed over. With fewer than
            // three references the loop does not run, so references[0] is not read from an empty
            // list.
            for (std::size_t i = 2; i < references.size(); ++i) {
                if (auto item = Handle(StepRepr_RepresentationItem)::DownCast(
                        entities.Find(references[i]))) {
                    m_items[references[0]].push_back(item);
                }
            }
        }
    }

    // Held by reference: the sources must outlive this object.
    const SemanticSources& m_sources;
    // Aspect number to the representation items it identifies, in the order they were found.
    std::map<int, std::vector<Handle(StepRepr_RepresentationItem)>> m_items;
    // Number of a composite aspect to those of its direct members; deeper levels are reached by
    // Collect's recursion.
    std::map<int, std::vector<int>> m_members;
};

// A point on a face: its centre of area (area), or for a cylinder the point of its axis
// nearest it. Measured once a face: the items of one feature (its size, its tolerance, its
// datum) measure the same faces.
class FacePoints {
public:
    // Sets cylinder and area on each call, but axis and radius only for a cylinder: on another
    // face they keep what the caller had in them.
    gp_Pnt PointOn(const TopoDS_Face& face, bool& cylinder, gp_Ax1& axis, double& radius,
                   gp_Pnt& area) {
        // Seek gives null for a face not measured yet; Bound then stores the measure and returns a
        // pointer to the stored copy.
        const Measure* known = m_measured.Seek(face);
        if (!known) {
            known = m_measured.Bound(face, Measured(face));
        }
        cylinder = known->cylinder;
        area = known->area;
        if (cylinder) {
            axis = known->axis;
            radius = known->radius;
        }
        return known->centre;
    }

private:
    struct Measure {
        gp_Pnt centre, area;
        bool cylinder = false;
        gp_Ax1 axis;
        double radius = 0;
    };

    static Measure Measured(const TopoDS_Face& face) {
        Measure measure;
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(face, properties);
        measure.centre = properties.CentreOfMass();
        // Saved before the cylinder case moves centre onto the axis, so that a cylinder keeps both
        // points.
        measure.area = measure.centre;
        BRepAdaptor_Surface surface(face);
        measure.cylinder = surface.GetType() == GeomAbs_Cylinder;
        if (measure.cylinder) {
            const gp_Cylinder shape = surface.Cylinder();
            const gp_Ax1 line = shape.Axis();
            // The direction has unit length, so the dot product is the signed distance along the
            // axis from its location. With an axis through the origin along Z and a centre of area
            // at (3,0,10), along is 10 and the centre becomes (0,0,10).
            const double along =
                gp_Vec(line.Location(), measure.centre).Dot(gp_Vec(line.Direction()));
            measure.centre = line.Location().Translated(gp_Vec(line.Direction()) * along);
            measure.axis = gp_Ax1(measure.centre, line.Direction());
            measure.radius = shape.Radius();
        }
        return measure;
    }

    // The hasher takes orientation into account, so a face and its reversed twin are measured
    // separately, as is the same face under another placement.
    NCollection_DataMap<TopoDS_Shape, Measure, TopTools_OrientedShapeMapHasher> m_measured;
};

// The PIDs of the faces, through the document's sub-shape labels of the part holding them.
std::vector<std::string> PIDsOf(const SemanticSources& sources,
                                const std::vector<TopoDS_Face>& faces) {
    // Faces that belong to no main shape of the document are skipped, and one face can give
    // several PIDs. The result therefore need not match the faces in number or order of index.
    std::vector<std::string> pids;
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(sources.document->Main());
    for (const TopoDS_Face& face : faces) {
        const TDF_Label part = shapes->FindMainShape(face);
        if (part.IsNull()) {
            continue;
        }
        TDF_Label sub;
        if (!shapes->FindSubShape(part, face, sub)) {
            // A face has a sub-shape label only once one has been asked for, so this may add
            // labels to the document: the call is not read-only.
            sub = shapes->AddSubShape(part, face);
        }
        if (!sub.IsNull()) {
            for (const std::string& pid : sources.facePIDs(sub)) {
                pids.push_back(pid);
            }
        }
    }
    return pids;
}

// The PIDs of the PMI bodies below pmi that show something: polylines, texts, or triangles on
// their node.
std::set<std::string> DrawingsThatShow(const VELMVisualizationSceneGraphNode* pmi) {
    // A null pmi gives an empty set: no item then counts as drawn by the file, and
    // BuildSemanticPmi generates a drawing for each.
    std::set<std::string> showing;
    std::vector<const VELMVisualizationSceneGraphNode*> stack;
    if (pmi) {
        stack.push_back(pmi);
    }
    while (!stack.empty()) {
        const VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        // Children are pushed before the node's own body is examined, since the checks below skip
        // nodes without a PMI body, and branch nodes may still have drawings under them.
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.push_back(child);
        }
        VELMVisualizationPMIBody* body = nullptr;
        VELMVisualizationMeshBody* mesh = nullptr;
        VELMString pid;
        // These start at zero so that a node without a mesh body is judged by its wires and texts
        // alone.
        int wires = 0, texts = 0, faces = 0;
        if (node->GetVisualizationPMIBody(body).IsFailure() || !body ||
            body->GetPID(pid).IsFailure()) {
            continue;
        }
        body->GetWireCount(wires);
        body->GetTextCount(texts);
        if (node->GetVisualizationMeshBody(mesh).IsSuccess() && mesh) {
            mesh->GetFaceCount(faces);
        }
        if (wires + texts + faces > 0) {
            showing.insert(pid.toUTF8());
        }
    }
    return showing;
}

// Generated annotations face the viewers of the file's saved views.
Facing FacingOf(const Handle(TDocStd_Document) & document) {
    Facing facing;
    TDF_LabelSequence labels;
    XCAFDoc_DocumentTool::ViewTool(document->Main())->GetViewLabels(labels);
    for (const TDF_Label& label : labels) {
        Handle(XCAFDoc_View) view;
        if (!label.FindAttribute(XCAFDoc_View::GetID(), view) || view->GetObject().IsNull()) {
            continue;
        }
        const gp_Dir look = view->GetObject()->ViewDirection();
        const gp_Dir up = view->GetObject()->UpDirection();
        // With look and up nearly parallel (within about 8 degrees, cosine 0.99) their cross
        // product is close to zero and gives no reliable direction; such a view is left out.
        // Looking along (0,0,-1) with up (0,1,0), the side faces (0,0,1) and its text runs along
        // (1,0,0).
        if (std::fabs(look.Dot(up)) < 0.99) {
            facing.sides.push_back({look.Reversed(), gp_Dir(gp_Vec(look).Crossed(gp_Vec(up)))});
        }
    }
    return facing;
}

// Kinds other than tolerance and datum fall to the dimensions. The counting switch at the end of
// BuildSemanticPmi's loop divides items the same way, and the two must stay in step.
const VELMString& BranchOf(SemanticItem::Branch branch) {
    switch (branch) {
    case SemanticItem::Branch::kTolerance:
        return Node::VELM_VIS_NODE_GEOMTOLS;
    case SemanticItem::Branch::kDatum:
        return Node::VELM_VIS_NODE_DATUMS;
    default:
        return Node::VELM_VIS_NODE_DIMENSIONS;
    }
}

// Where an item's features are, and the PIDs of their faces (into the item's content).
void MeasureFeatures(const SemanticSources& sources, const AspectGeometry& aspects,
                     FacePoints& measured, SemanticItem& item, FeatureGeometry& feature) {
    // Gathers the faces of each aspect for the PIDs, while the feature's points come from at most
    // two faces an aspect.
    std::vector<TopoDS_Face> all;
    for (std::size_t i = 0; i < item.aspects.size(); ++i) {
        std::vector<TopoDS_Face> faces;
        std::vector<gp_Pnt> points;
        aspects.Find(item.aspects[i], faces, points);
        if (faces.empty()) {
            if (!points.empty()) {
                // An aspect without faces, such as a centre line, is represented by its first
                // point only. It adds no PIDs.
                feature.points.push_back(points.front());
            }
            continue;
        }
        bool cylinder = false;
        gp_Ax1 axis;
        double radius = 0;
        gp_Pnt area;
        feature.points.push_back(measured.PointOn(faces.front(), cylinder, axis, radius, area));
        // Only the first aspect can make the feature a cylinder; a later cylindrical one adds just
        // its point on the axis.
        if (i == 0 && cylinder) {
            feature.cylinder = true;
            feature.axis = axis;
            feature.radius = radius;
            feature.surface = area;
        }
        // A size of two faces (a width, a thickness) is measured between them.
        if (item.aspects.size() == 1 && faces.size() >= 2) {
            // The first and last faces stand for the pair; any between them count only for the
            // PIDs. The locals are overwritten here, which is harmless because the first face's
            // values are already in feature.
            feature.points.push_back(measured.PointOn(faces.back(), cylinder, axis, radius, area));
        }
        // The first plane met gives the normal, and only the leading face of each aspect is
        // tested.
        if (!feature.planar) {
            BRepAdaptor_Surface surface(faces.front());
            if (surface.GetType() == GeomAbs_Plane) {
                feature.planar = true;
                feature.planeNormal = surface.Plane().Axis().Direction();
            }
        }
        all.insert(all.end(), faces.begin(), faces.end());
    }
    // Comes last, so when Open CASCADE throws while measuring, the item has no face PIDs added and
    // the caller goes on without them.
    item.content.appliesTo = PIDsOf(sources, all);
}

} // namespace

std::string SemanticPID(int fileId) {
    return "SEM#" + std::to_string(fileId);
}

// Returns false only when a drawing cannot be built or added, with error set; items handled before
// that stay in branches, extras and links. NameDrawnBySemantic and AddShownByViews use the links
// filled here, so they come after it.
bool BuildSemanticPmi(const SemanticSources& sources, PmiBranches& branches, PmiCounts& counts,
                      ModelExtras& extras, SemanticLinks& links, std::vector<std::string>& warnings,
                      std::string& error) {
    std::vector<SemanticItem> items = ReadSemanticItems(sources.model, warnings);
    if (items.empty()) {
        return true;
    }
    const AspectGeometry aspects(sources);
    FacePoints measured;
    // A model with a diagonal of 200 gets texts 5 high; without a known diagonal the height is
    // 2.5.
    const double fallbackHeight = sources.diagonal > 0 ? sources.diagonal / 40.0 : 2.5;
    const std::set<std::string> showing = DrawingsThatShow(sources.drawn);
    // Shared by the whole loop: a text can keep clear only of those the same placer has already
    // handled.
    TextPlacer placer;
    const Facing facing = FacingOf(sources.document);
    // Set in advance so that each early return below carries it; it is cleared on success.
    error = "out of memory for the PMI";
    // Texts the file places go first, so that generated ones keep clear of them.
    std::stable_partition(items.begin(), items.end(),
                          [](const SemanticItem& item) { return item.placed; });
    for (SemanticItem& item : items) {
        FeatureGeometry feature;
        try {
            MeasureFeatures(sources, aspects, measured, item, feature);
        } catch (const Standard_Failure& failure) {
            // Drawn without its features rather than not at all.
            warnings.push_back("semantic item #" + std::to_string(item.fileId) +
                               ": Open CASCADE cannot measure its features (" +
                               failure.GetMessageString() + "): drawn without leaders");
            // Discards what was measured before the throw, so that no half-filled feature reaches
            // the presentation.
            feature = FeatureGeometry();
        }
        // One drawing that shows something is enough. An item with no drawings, or with empty ones
        // only, goes on to get a generated one.
        const bool shown = std::any_of(item.drawnBy.begin(), item.drawnBy.end(),
                                       [&](int id) { return showing.count(DrawnPID(id)) > 0; });
        if (shown) {
            // Drawn by the file: the drawing carries the content.
            for (int occurrence : item.drawnBy) {
                extras.semantic[DrawnPID(occurrence)] = item.content;
                // Only the pointer is kept, and items is gone when this function returns, so kind
                // has to point to a string that outlives them. If two items share an occurrence,
                // the later one's content and kind remain.
                links.kinds[DrawnPID(occurrence)] = item.kind;
            }
            continue;
        }
        const std::string pid = SemanticPID(item.fileId);
        VELMDefaultVisualizationPMIBodyHandle body(new (std::nothrow)
                                                       VELMDefaultVisualizationPMIBody);
        if (!body ||
            body->SetDisplayName(
                    VELMString((item.name.empty() ? item.content.kind : item.name).c_str()))
                .IsFailure() ||
            body->SetPID(VELMString(pid.c_str())).IsFailure()) {
            return false;
        }
        // A height given by the item wins over the one derived from the model's size.
        const double height = item.textHeight > 0 ? item.textHeight : fallbackHeight;
        if (!BuildPresentation(item, feature, facing, height, placer, *body, counts.polylines)) {
            return false;
        }
        for (const std::string& face : item.content.appliesTo) {
            if (body->AddLinkPID(VELMPersistentID(VELMString(face.c_str()))).IsFailure()) {
                return false;
            }
        }
        if (!branches.Add(BranchOf(item.branch), *item.kind, body)) {
            return false;
        }
        extras.semantic[pid] = item.content;
        for (int callout : item.callouts) {
            // Only callouts of generated drawings are entered, which lets AddShownByViews skip the
            // rest.
            links.calloutPIDs[callout] = pid;
        }
        for (int occurrence : item.drawnBy) {
            // Reached only when none of these drawings shows anything, so replacing them in a view
            // hides nothing.
            links.standIns[DrawnPID(occurrence)] = pid;
        }
        // Items the file draws itself left the loop earlier, so these counts cover generated
        // drawings only.
        switch (item.branch) {
        case SemanticItem::Branch::kTolerance:
            ++counts.tolerances;
            break;
        case SemanticItem::Branch::kDatum:
            ++counts.datums;
            break;
        default:
            ++counts.dimensions;
        }
    }
    error.clear();
    return true;
}

// Gives the nodes of the file's own drawings the name of the semantic kind recorded for their PID.
// Drawings with no recorded kind keep their names.
bool NameDrawnBySemantic(VELMVisualizationSceneGraphNode& pmi, const SemanticLinks& links) {
    std::vector<VELMVisualizationSceneGraphNode*> stack{&pmi};
    while (!stack.empty()) {
        VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        for (VELMVisualizationSceneGraphNode* child : ChildrenOf(*node)) {
            stack.push_back(child);
        }
        VELMVisualizationPMIBody* body = nullptr;
        VELMString pid;
        if (node->GetVisualizationPMIBody(body).IsFailure() || !body ||
            body->GetPID(pid).IsFailure()) {
            continue;
        }
        auto kind = links.kinds.find(pid.toUTF8());
        // SetName is called on the default node class; a node of another class is passed over and
        // is not a failure.
        auto* named = dynamic_cast<VELMDefaultVisualizationSceneGraphNode*>(node);
        if (kind != links.kinds.end() && named && named->SetName(*kind->second).IsFailure()) {
            return false;
        }
    }
    return true;
}

void AddShownByViews(const Handle(StepData_StepModel) & model, const SemanticLinks& links,
                     std::map<std::string, std::vector<std::string>>& shown) {
    // An empty drawing a view lists gives way to the drawing standing in for it.
    for (auto& [camera, pids] : shown) {
        std::vector<std::string> kept;
        for (const std::string& pid : pids) {
            auto standIn = links.standIns.find(pid);
            const std::string& shownPid = standIn != links.standIns.end() ? standIn->second : pid;
            if (std::find(kept.begin(), kept.end(), shownPid) == kept.end()) {
                kept.push_back(shownPid);
            }
        }
        pids = std::move(kept);
    }
    for (const auto& [camera, contents] : ContentsOfViews(model)) {
        std::vector<std::string>& pids = shown[camera];
        // Taken before anything is added. A view that already lists drawings keeps that list and
        // takes no occurrences from the model; its callouts are still added below.
        const bool listed = !pids.empty();
        for (int occurrence : listed ? std::vector<int>() : contents.occurrences) {
            auto standIn = links.standIns.find(DrawnPID(occurrence));
            const std::string pid =
                standIn != links.standIns.end() ? standIn->second : DrawnPID(occurrence);
            if (std::find(pids.begin(), pids.end(), pid) == pids.end()) {
                pids.push_back(pid);
            }
        }
        for (int callout : contents.callouts) {
            auto generated = links.calloutPIDs.find(callout);
            // A callout without a generated drawing is ignored, and one whose drawing is already
            // in the list is not repeated.
            if (generated != links.calloutPIDs.end() &&
                std::find(pids.begin(), pids.end(), generated->second) == pids.end()) {
                pids.push_back(generated->second);
            }
        }
    }
}

} // namespace step
} // namespace velmscene
