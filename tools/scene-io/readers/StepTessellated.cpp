#include "readers/StepTessellated.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <Interface_UndefinedContent.hxx>
#include <Quantity_Color.hxx>
#include <STEPConstruct_Styles.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_Colour.hxx>
#include <StepVisual_ColourRgb.hxx>
#include <StepVisual_CoordinatesList.hxx>
#include <StepVisual_DraughtingModel.hxx>
#include <StepVisual_StyledItem.hxx>
#include <StepVisual_TessellatedAnnotationOccurrence.hxx>
#include <StepVisual_TessellatedCurveSet.hxx>
#include <StepVisual_TessellatedGeometricSet.hxx>
#include <TColStd_HSequenceOfInteger.hxx>
#include <TColgp_HArray1OfXYZ.hxx>

#include "readers/StepFileText.h"

namespace velmscene {
namespace step {
namespace {

using Undefined = StepData_UndefinedEntity;

Handle(Undefined) SubList(const Handle(Interface_UndefinedContent) & content, int param) {
    if (param > content->NbParams() || content->ParamType(param) != Interface_ParamSub) {
        return Handle(Undefined)();
    }
    return Handle(Undefined)::DownCast(content->ParamEntity(param));
}

// A list of integers; false when a member is not one. "$" or a missing list gives an empty one.
bool IntList(const Handle(Interface_UndefinedContent) & content, int param,
             std::vector<int>& values) {
    values.clear();
    Handle(Undefined) list = SubList(content, param);
    if (list.IsNull()) {
        return true;
    }
    const Handle(Interface_UndefinedContent)& members = list->UndefinedContent();
    values.reserve(static_cast<std::size_t>(members->NbParams()));
    for (int i = 1; i <= members->NbParams(); ++i) {
        if (members->ParamType(i) != Interface_ParamInteger) {
            return false;
        }
        values.push_back(std::atoi(members->ParamValue(i)->ToCString()));
    }
    return true;
}

bool IntLists(const Handle(Interface_UndefinedContent) & content, int param,
              std::vector<std::vector<int>>& lists) {
    lists.clear();
    Handle(Undefined) outer = SubList(content, param);
    if (outer.IsNull()) {
        return true;
    }
    const Handle(Interface_UndefinedContent)& members = outer->UndefinedContent();
    lists.resize(static_cast<std::size_t>(members->NbParams()));
    for (int i = 1; i <= members->NbParams(); ++i) {
        if (!IntList(members, i, lists[static_cast<std::size_t>(i - 1)])) {
            return false;
        }
    }
    return true;
}

// A list of real triples (the normals).
bool Triples(const Handle(Interface_UndefinedContent) & content, int param,
             std::vector<float>& values) {
    values.clear();
    Handle(Undefined) outer = SubList(content, param);
    if (outer.IsNull()) {
        return true;
    }
    const Handle(Interface_UndefinedContent)& members = outer->UndefinedContent();
    for (int i = 1; i <= members->NbParams(); ++i) {
        Handle(Undefined) triple = SubList(members, i);
        if (triple.IsNull() || triple->UndefinedContent()->NbParams() != 3) {
            return false;
        }
        for (int k = 1; k <= 3; ++k) {
            const Interface_ParamType type = triple->UndefinedContent()->ParamType(k);
            if (type != Interface_ParamReal && type != Interface_ParamInteger) {
                return false;
            }
            values.push_back(static_cast<float>(
                std::atof(triple->UndefinedContent()->ParamValue(k)->ToCString())));
        }
    }
    return true;
}

std::string Text(const Handle(Interface_UndefinedContent) & content, int param) {
    if (param > content->NbParams() || content->ParamType(param) != Interface_ParamText) {
        return std::string();
    }
    std::string text = content->ParamValue(param)->ToCString();
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

// COMPLEX_TRIANGULATED_FACE(name, coordinates, pnmax, normals, geometric_link, pnindex,
// triangle_strips, triangle_fans). Strips and fans number the points of pnindex (from 1), or
// the coordinates themselves when pnindex is empty; normals are one per point of pnindex, or a
// single one for the whole face.
bool ReadFace(const Handle(Undefined) & entity, int fileId, TessellatedFace& face,
              std::string& error) {
    const Handle(Interface_UndefinedContent)& content = entity->UndefinedContent();
    const std::string where = "triangulated face #" + std::to_string(fileId);
    if (content->NbParams() < 8) {
        error = where + " has " + std::to_string(content->NbParams()) + " parameters, not 8";
        return false;
    }
    Handle(StepVisual_CoordinatesList) coordinates =
        Handle(StepVisual_CoordinatesList)::DownCast(content->ParamEntity(2));
    if (coordinates.IsNull() || coordinates->Points().IsNull()) {
        error = where + " names no coordinates list";
        return false;
    }
    const TColgp_HArray1OfXYZ& points = *coordinates->Points();
    FaceLists lists;
    if (!IntList(content, 6, lists.pnindex) || !IntLists(content, 7, lists.strips) ||
        !IntLists(content, 8, lists.fans) || !Triples(content, 4, lists.normals)) {
        error = where + " has a malformed point, strip, fan or normal list";
        return false;
    }
    std::vector<float> xyz;
    xyz.reserve(3 * static_cast<std::size_t>(points.Length()));
    for (const gp_XYZ& p : points) {
        xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                               static_cast<float>(p.Z())});
    }
    return BuildFace(fileId, lists, xyz, face, error);
}

// TESSELLATED_SOLID / TESSELLATED_SHELL(name, items, geometric_link).
void ReadGroup(const Handle(Undefined) & entity, int fileId,
               const std::map<const Standard_Transient*, int>& faceIndex, TessellatedGroup& group) {
    const Handle(Interface_UndefinedContent)& content = entity->UndefinedContent();
    group.name = Text(content, 1);
    group.fileId = fileId;
    Handle(Undefined) items = SubList(content, 2);
    if (items.IsNull()) {
        return;
    }
    const Handle(Interface_UndefinedContent)& members = items->UndefinedContent();
    for (int i = 1; i <= members->NbParams(); ++i) {
        if (!members->IsParamEntity(i)) {
            continue;
        }
        auto found = faceIndex.find(members->ParamEntity(i).get());
        if (found != faceIndex.end()) {
            group.faces.push_back(found->second);
        }
    }
}

// The entity references of every record of the given types in the file, by the record's
// number, in their order (quoted texts skipped). Open CASCADE leaves a reference empty where
// it names an entity of a type it does not know, such as a triangulated face.
std::map<std::string, std::map<int, std::vector<int>>>
RecordReferences(const std::string& path, const std::vector<std::string>& types) {
    std::map<std::string, std::map<int, std::vector<int>>> records;
    FileText file;
    file.Open(path);
    const std::string_view text = file.Text();
    for (const std::string& type : types) {
        const std::string keyword = "=" + type + "(";
        for (std::size_t at = text.find(keyword); at != std::string::npos;
             at = text.find(keyword, at + keyword.size())) {
            const std::size_t hash = text.rfind('#', at);
            if (hash == std::string::npos) {
                continue;
            }
            std::vector<int>& references = records[type][std::atoi(text.data() + hash + 1)];
            bool quoted = false;
            for (std::size_t i = at + keyword.size(); i < text.size() && (quoted || text[i] != ';');
                 ++i) {
                if (text[i] == '\'') {
                    quoted = !quoted;
                } else if (!quoted && text[i] == '#') {
                    references.push_back(std::atoi(text.data() + i + 1));
                }
            }
        }
    }
    return records;
}

bool ColorOf(const Handle(StepVisual_Colour) & colour, double rgb[3]) {
    if (colour.IsNull()) {
        return false;
    }
    if (Handle(StepVisual_ColourRgb) exact = Handle(StepVisual_ColourRgb)::DownCast(colour)) {
        rgb[0] = exact->Red();
        rgb[1] = exact->Green();
        rgb[2] = exact->Blue();
        return true;
    }
    Quantity_Color named;
    if (!STEPConstruct_Styles::DecodeColor(colour, named)) {
        return false;
    }
    named.Values(rgb[0], rgb[1], rgb[2], Quantity_TOC_sRGB);
    return true;
}

void ReadAnnotation(const Handle(StepVisual_TessellatedAnnotationOccurrence) & occurrence,
                    int fileId, const STEPConstruct_Styles& styles,
                    TessellatedAnnotation& annotation) {
    annotation.fileId = fileId;
    annotation.name = occurrence->Name().IsNull() ? "" : occurrence->Name()->ToCString();
    Handle(StepVisual_Colour) surface, boundary, curve, render;
    double transparency = 0;
    Standard_Boolean component = Standard_False;
    if (styles.GetColors(occurrence, surface, boundary, curve, render, transparency, component)) {
        annotation.hasColor = ColorOf(curve, annotation.rgb);
    }
    Handle(StepVisual_TessellatedGeometricSet) set =
        Handle(StepVisual_TessellatedGeometricSet)::DownCast(occurrence->Item());
    if (set.IsNull() || set->Items().IsNull()) {
        return;
    }
    for (const Handle(StepVisual_TessellatedItem) & item : *set->Items()) {
        Handle(StepVisual_TessellatedCurveSet) curves =
            Handle(StepVisual_TessellatedCurveSet)::DownCast(item);
        if (curves.IsNull() || curves->CoordList().IsNull() ||
            curves->CoordList()->Points().IsNull() || curves->Curves().IsNull()) {
            continue;
        }
        const TColgp_HArray1OfXYZ& points = *curves->CoordList()->Points();
        for (const Handle(TColStd_HSequenceOfInteger) & indices : *curves->Curves()) {
            if (indices.IsNull()) {
                continue;
            }
            std::vector<float> xyz;
            xyz.reserve(static_cast<std::size_t>(3 * indices->Length()));
            for (int index : indices->Sequence()) {
                if (index < points.Lower() || index > points.Upper()) {
                    continue;
                }
                const gp_XYZ& p = points.Value(index);
                xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                       static_cast<float>(p.Z())});
            }
            annotation.polylines.push_back(std::move(xyz));
        }
    }
}

} // namespace

void AppendStripTriangles(const std::vector<int>& strip, std::vector<int>& triangles) {
    for (std::size_t k = 2; k < strip.size(); ++k) {
        const int a = strip[k - 2], b = strip[k - 1], c = strip[k];
        if (a == b || b == c || a == c) {
            continue;
        }
        if (k % 2 == 0) {
            triangles.insert(triangles.end(), {a, b, c});
        } else {
            triangles.insert(triangles.end(), {b, a, c});
        }
    }
}

void AppendFanTriangles(const std::vector<int>& fan, std::vector<int>& triangles) {
    for (std::size_t k = 2; k < fan.size(); ++k) {
        const int a = fan[0], b = fan[k - 1], c = fan[k];
        if (a != b && b != c && a != c) {
            triangles.insert(triangles.end(), {a, b, c});
        }
    }
}

bool BuildFace(int fileId, const FaceLists& lists, const std::vector<float>& xyz,
               TessellatedFace& face, std::string& error) {
    const std::string where = "triangulated face #" + std::to_string(fileId);
    const std::vector<int>& pnindex = lists.pnindex;
    const std::vector<float>& normals = lists.normals;
    const int points = static_cast<int>(xyz.size() / 3);
    const int localCount = pnindex.empty() ? points : static_cast<int>(pnindex.size());
    const std::size_t normalCount = normals.size() / 3;
    if (normalCount > 1 && normalCount != static_cast<std::size_t>(localCount)) {
        error = where + " has " + std::to_string(normalCount) + " normals for " +
                std::to_string(localCount) + " points";
        return false;
    }
    // Sized once: a face may hold millions of triangles.
    std::size_t corners = 0;
    for (const std::vector<std::vector<int>>* runs : {&lists.strips, &lists.fans}) {
        for (const std::vector<int>& run : *runs) {
            corners += run.size() > 2 ? 3 * (run.size() - 2) : 0;
        }
    }
    const std::size_t vertices = std::min(corners, static_cast<std::size_t>(localCount));
    face.xyz.reserve(3 * vertices);
    face.normals.reserve(normalCount > 0 ? 3 * vertices : 0);
    std::vector<int> local; // local point numbers (from 1), three per triangle
    local.reserve(corners);
    for (const std::vector<int>& strip : lists.strips) {
        AppendStripTriangles(strip, local);
    }
    for (const std::vector<int>& fan : lists.fans) {
        AppendFanTriangles(fan, local);
    }
    face.fileId = fileId;
    face.strips = static_cast<int>(lists.strips.size());
    face.fans = static_cast<int>(lists.fans.size());
    // Only the points the triangles use become vertices, in the order of first use.
    std::vector<int> vertexOf(static_cast<std::size_t>(localCount) + 1, -1);
    for (int& point : local) {
        if (point < 1 || point > localCount) {
            error = where + " names point " + std::to_string(point) + " of " +
                    std::to_string(localCount);
            return false;
        }
        int& vertex = vertexOf[static_cast<std::size_t>(point)];
        if (vertex < 0) {
            const int coordinate = pnindex.empty() ? point : pnindex[point - 1];
            if (coordinate < 1 || coordinate > points) {
                error = where + " names coordinate " + std::to_string(coordinate) + " of " +
                        std::to_string(points);
                return false;
            }
            vertex = static_cast<int>(face.xyz.size() / 3);
            const float* p = &xyz[3 * static_cast<std::size_t>(coordinate - 1)];
            face.xyz.insert(face.xyz.end(), p, p + 3);
            if (normalCount > 0) {
                const std::size_t n = normalCount == 1 ? 0 : static_cast<std::size_t>(point - 1);
                face.normals.insert(face.normals.end(), {static_cast<float>(normals[3 * n]),
                                                         static_cast<float>(normals[3 * n + 1]),
                                                         static_cast<float>(normals[3 * n + 2])});
            }
        }
        point = vertex;
    }
    face.triangles = std::move(local);
    return true;
}

bool ReadTessellated(const Handle(StepData_StepModel) & model, const std::string& path,
                     TessellatedContent& content, std::string& error) {
    std::map<const Standard_Transient*, int> faceIndex;
    std::map<int, int> faceByFileId;
    std::vector<std::pair<Handle(Undefined), int>> groups;
    std::vector<Handle(StepVisual_StyledItem)> untargeted;
    STEPConstruct_Styles styles;
    const int count = model->NbEntities();
    for (int number = 1; number <= count; ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        const int fileId = model->IdentLabel(entity);
        if (Handle(Undefined) undefined = Handle(Undefined)::DownCast(entity)) {
            const std::string type = undefined->StepType();
            if (type == "COMPLEX_TRIANGULATED_FACE") {
                TessellatedFace face;
                auto streamed = content.streamedFaces.find(fileId);
                if (streamed != content.streamedFaces.end()) {
                    face = std::move(streamed->second);
                } else if (!ReadFace(undefined, fileId, face, error)) {
                    return false;
                }
                faceIndex[entity.get()] = static_cast<int>(content.faces.size());
                faceByFileId[fileId] = static_cast<int>(content.faces.size());
                content.faces.push_back(std::move(face));
            } else if (type == "TESSELLATED_SOLID" || type == "TESSELLATED_SHELL") {
                groups.emplace_back(undefined, fileId);
            }
        } else if (Handle(StepVisual_TessellatedAnnotationOccurrence) occurrence =
                       Handle(StepVisual_TessellatedAnnotationOccurrence)::DownCast(entity)) {
            TessellatedAnnotation annotation;
            ReadAnnotation(occurrence, fileId, styles, annotation);
            content.annotations.push_back(std::move(annotation));
        } else if (Handle(StepVisual_StyledItem) styled =
                       Handle(StepVisual_StyledItem)::DownCast(entity)) {
            if (styled->Item().IsNull()) {
                untargeted.push_back(styled);
            }
        } else if (Handle(StepVisual_DraughtingModel) drawing =
                       Handle(StepVisual_DraughtingModel)::DownCast(entity)) {
            std::string camera;
            std::vector<int> shown;
            for (int i = 1; i <= drawing->NbItems(); ++i) {
                const Handle(StepRepr_RepresentationItem)& item = drawing->ItemsValue(i);
                if (Handle(StepVisual_CameraModelD3) model3d =
                        Handle(StepVisual_CameraModelD3)::DownCast(item)) {
                    camera = model3d->Name().IsNull() ? "" : model3d->Name()->ToCString();
                } else if (item->IsKind(
                               STANDARD_TYPE(StepVisual_TessellatedAnnotationOccurrence))) {
                    shown.push_back(model->IdentLabel(item));
                }
            }
            if (!camera.empty()) {
                content.viewAnnotations[camera] = shown;
            }
        }
    }
    // Groups after all faces: a group may list faces that come later in the file.
    for (const auto& group : groups) {
        content.groups.emplace_back();
        ReadGroup(group.first, group.second, faceIndex, content.groups.back());
    }
    if (content.faces.empty()) {
        return true;
    }
    auto records = RecordReferences(path, {"STYLED_ITEM", "DRAUGHTING_MODEL_ITEM_ASSOCIATION",
                                           "GEOMETRIC_ITEM_SPECIFIC_USAGE"});
    // An annotation applies to the faces that share its shape aspect: the association names
    // the aspect first and the annotation last, the usage the aspect first and the face last.
    std::map<int, std::vector<int>> facesOfAspect;
    for (const auto& usage : records["GEOMETRIC_ITEM_SPECIFIC_USAGE"]) {
        const std::vector<int>& references = usage.second;
        if (references.size() >= 2 && faceByFileId.count(references.back())) {
            facesOfAspect[references.front()].push_back(references.back());
        }
    }
    std::map<int, TessellatedAnnotation*> annotationByFileId;
    for (TessellatedAnnotation& annotation : content.annotations) {
        annotationByFileId[annotation.fileId] = &annotation;
    }
    for (const auto& association : records["DRAUGHTING_MODEL_ITEM_ASSOCIATION"]) {
        const std::vector<int>& references = association.second;
        if (references.size() < 2) {
            continue;
        }
        auto annotation = annotationByFileId.find(references.back());
        auto faces = facesOfAspect.find(references.front());
        if (annotation != annotationByFileId.end() && faces != facesOfAspect.end()) {
            std::vector<int>& linked = annotation->second->faces;
            linked.insert(linked.end(), faces->second.begin(), faces->second.end());
        }
    }
    const std::map<int, std::vector<int>>& styledItems = records["STYLED_ITEM"];
    for (const Handle(StepVisual_StyledItem) & styled : untargeted) {
        auto target = styledItems.find(model->IdentLabel(styled));
        if (target == styledItems.end() || target->second.empty()) {
            continue;
        }
        auto face = faceByFileId.find(target->second.back());
        if (face == faceByFileId.end()) {
            continue;
        }
        Handle(StepVisual_Colour) surface, boundary, curve, render;
        double transparency = 0;
        Standard_Boolean component = Standard_False;
        TessellatedFace& tessellated = content.faces[static_cast<std::size_t>(face->second)];
        if (styles.GetColors(styled, surface, boundary, curve, render, transparency, component) &&
            ColorOf(surface.IsNull() ? render : surface, tessellated.rgb)) {
            tessellated.hasColor = true;
            tessellated.alpha = 1.0 - transparency;
        }
    }
    return true;
}

} // namespace step
} // namespace velmscene
