// SPDX-License-Identifier: Apache-2.0
#include "readers/StepDrawnPmi.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "readers/StepBuild.h"

namespace velmscene {
namespace step {
namespace {

using Node = VELMVisualizationSceneGraphNode;

// A PMI item drawn as tessellated curves: its kind from the name the authoring system gave it.
struct DrawnKind {
    // Written in lower case, because KindOfDrawn compares it with the lowered name.
    const char* prefix;
    // Points at the node class's own constant rather than a copy; BuildDrawnPmi later compares
    // this address to choose a counter.
    const VELMString* branch;
    const VELMString* kind;
};

// Takes the first table entry whose prefix starts the name, ignoring case. Both pointers are set
// on every path, so the caller may dereference them without a check.
void KindOfDrawn(const std::string& name, const VELMString*& branch, const VELMString*& kind) {
    // The order matters, since the first match ends the search: a longer prefix must stand before
    // a shorter one that begins it. "Datum Target A1" reaches "datum target" before "datum"; with
    // the two swapped it would become a datum of unknown kind. The same holds for "linear size"
    // and "linear", and for "position surfacic profile" and "position".
    static const DrawnKind kinds[] = {
        {"surfacic profile", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE},
        {"position surfacic profile", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE},
        {"profile of surface", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE},
        {"profile of line", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_LINE},
        {"flatness", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_FLATNESS},
        {"straightness", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_STRAIGHTNESS},
        {"circularity", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_CIRCULARITY},
        {"cylindricity", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_CYLINDRICITY},
        {"parallelism", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_PARALLELISM},
        {"perpendicularity", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PERPENDICULARITY},
        {"angularity", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_ANGULARITY},
        {"position", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_POSITION},
        {"concentricity", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY},
        {"symmetry", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_SYMMETRY},
        {"total runout", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_TOTAL},
        {"circular runout", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR},
        {"simple datum", &Node::VELM_VIS_NODE_DATUMS, &Node::VELM_VIS_NODE_DATUM_SIMPLE},
        {"datum target", &Node::VELM_VIS_NODE_DATUMS, &Node::VELM_VIS_NODE_DATUM_TARGET},
        {"datum", &Node::VELM_VIS_NODE_DATUMS, &Node::VELM_VIS_NODE_DATUM_UNKNOWN},
        {"linear size", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_LINEAR},
        {"oriented linear", &Node::VELM_VIS_NODE_DIMENSIONS,
         &Node::VELM_VIS_NODE_DIMENSION_ORIENTED_LINEAR},
        {"linear", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_LINEAR},
        {"diameter", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_DIAMETER},
        {"radius", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_RADIUS},
        {"angular", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_ANGLE},
        {"distance", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_DISTANCE},
        {"dimension", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_UNKNOWN},
        {"text", &Node::VELM_VIS_NODE_NOTES, &Node::VELM_VIS_NODE_NOTE},
        {"note", &Node::VELM_VIS_NODE_NOTES, &Node::VELM_VIS_NODE_NOTE},
    };
    const std::string lower = Lower(name);
    for (const DrawnKind& entry : kinds) {
        // A name shorter than the prefix compares as unequal, so no length check is needed.
        if (lower.compare(0, std::strlen(entry.prefix), entry.prefix) == 0) {
            branch = entry.branch;
            kind = entry.kind;
            return;
        }
    }
    // A name that no prefix fits, an empty one included, is still kept, as an undefined kind among
    // the notes.
    branch = &Node::VELM_VIS_NODE_NOTES;
    kind = &Node::VELM_VIS_NODE_UNDEFINED;
}

// A text of the file: its string at its anchor, direction and normal, its height as the font's.
VELMDefaultVisualizationTextHandle NewDrawnText(const DrawnText& drawn,
                                                VELMVisualizationColor* color) {
    // Allocation does not throw here: a failed one leaves a null handle, which is tested before
    // use. Every failure in this function comes back as a null text, which BuildDrawnPmi turns
    // into false.
    VELMDefaultVisualizationTextPropertiesHandle properties(
        new (std::nothrow) VELMDefaultVisualizationTextProperties);
    VELMDefaultVisualizationTextHandle text(new (std::nothrow) VELMDefaultVisualizationText);
    if (!properties || !text) {
        return VELMDefaultVisualizationTextHandle();
    }
    float anchor[3], direction[3], normal[3];
    for (int k = 0; k < 3; ++k) {
        anchor[k] = static_cast<float>(drawn.anchor[k]);
        direction[k] = static_cast<float>(drawn.direction[k]);
        normal[k] = static_cast<float>(drawn.normal[k]);
    }
    if (properties->SetTextProperties(anchor, direction, normal).IsFailure()) {
        return VELMDefaultVisualizationTextHandle();
    }
    // A height of zero or less sets no font at all, and the text is still built.
    if (drawn.height > 0) {
        VELMDefaultVisualizationFontHandle font(new (std::nothrow) VELMDefaultVisualizationFont);
        if (!font || font->SetTextHeight(static_cast<float>(drawn.height)).IsFailure() ||
            properties
                ->SetFont(
                    VELMVisualizationFontHandle(static_cast<VELMDefaultVisualizationFont*>(font)))
                .IsFailure()) {
            return VELMDefaultVisualizationTextHandle();
        }
    }
    // color may be null, which is what the caller passes for an annotation without a colour of its
    // own.
    if (text->SetText(VELMString(drawn.string.c_str()), properties, color, nullptr).IsFailure()) {
        return VELMDefaultVisualizationTextHandle();
    }
    return text;
}

// Marks the node hidden; false when memory runs out.
bool SetHidden(VELMDefaultVisualizationSceneGraphNode& node) {
    VELMDefaultVisualizationAttributesHandle attributes(new (std::nothrow)
                                                            VELMDefaultVisualizationAttributes);
    VELMDefaultVisualizationHiddenHandle hidden(new (std::nothrow) VELMDefaultVisualizationHidden);
    // The chain stops at the first failure, so neither handle is dereferenced when its allocation
    // failed, and the node gets the attributes only once the hidden flag is in them.
    return attributes && hidden && hidden->SetHidden(true).IsSuccess() &&
           attributes
               ->SetHidden(VELMVisualizationHiddenHandle(
                   static_cast<VELMDefaultVisualizationHidden*>(hidden)))
               .IsSuccess() &&
           node.SetAttributes(attributes).IsSuccess();
}

} // namespace

// Entity 512 gives "TAO#512". The prefix keeps this PID apart from the plain "#512" form that
// BuildDrawnPmi uses for links to faces.
std::string DrawnPID(int fileId) {
    return "TAO#" + std::to_string(fileId);
}

// Each annotation is built as a complete PMI body first and then hung on a new node. On false, the
// nodes and counts of the annotations already handled stay in branches and counts, so the caller
// must not take them as the full set.
bool BuildDrawnPmi(const TessellatedContent& content, PmiBranches& branches, PmiCounts& counts,
                   ColorCache& colors) {
    for (const DrawnAnnotation& annotation : content.annotations) {
        const VELMString* branch = nullptr;
        const VELMString* kind = nullptr;
        // The annotation's own kind text decides when there is one; the display name is only the
        // fallback.
        KindOfDrawn(annotation.kind.empty() ? annotation.name : annotation.kind, branch, kind);
        const VELMString pid(DrawnPID(annotation.fileId).c_str());
        VELMDefaultVisualizationPMIBodyHandle body(new (std::nothrow)
                                                       VELMDefaultVisualizationPMIBody);
        if (!body || body->SetDisplayName(VELMString(annotation.name.c_str())).IsFailure() ||
            body->SetPID(pid).IsFailure()) {
            return false;
        }
        // Null stands for no colour and is handed on as such to the polylines, texts and mesh. The
        // one pointer is shared by everything this annotation draws.
        VELMVisualizationColor* color =
            annotation.hasColor
                ? colors.Get(annotation.rgb[0], annotation.rgb[1], annotation.rgb[2], 1.0)
                : nullptr;
        for (int face : annotation.faces) {
            // Face 87 is linked as "#87", so the link resolves only if the face's body was given
            // its PID in the same form.
            if (body->AddLinkPID(VELMPersistentID(VELMString(("#" + std::to_string(face)).c_str())))
                    .IsFailure()) {
                return false;
            }
        }
        for (const std::vector<float>& xyz : annotation.polylines) {
            VELMDefaultVisualizationPolylineHandle polyline = NewPolyline(xyz, color, VELMString());
            if (!polyline || body->AddWire(polyline).IsFailure()) {
                return false;
            }
            // Counted per stroke and only once the body has accepted it, whereas the counters at
            // the end of the loop go up once per annotation.
            ++counts.polylines;
        }
        for (const DrawnText& drawn : annotation.texts) {
            VELMDefaultVisualizationTextHandle text = NewDrawnText(drawn, color);
            if (!text || body->AddText(text).IsFailure()) {
                return false;
            }
        }
        // The node is added only after the body has its links, wires and texts, so a failure up to
        // here leaves no empty node in the branches.
        VELMDefaultVisualizationSceneGraphNode* node = branches.AddNode(*branch, *kind);
        if (!node || node->SetVisualizationPMIBody(body).IsFailure()) {
            return false;
        }
        // The filled parts beside the strokes: a mesh body on the annotation's own node, under
        // the annotation's PID, in its colour.
        if (!annotation.fillTriangles.empty()) {
            VELMDefaultVisualizationMeshBodyHandle fills(new (std::nothrow)
                                                             VELMDefaultVisualizationMeshBody);
            VELMDefaultVisualizationMeshHandle mesh = NewMesh(
                annotation.fillXyz, std::vector<float>(), annotation.fillTriangles, color, pid);
            // The two null checks must come first, as the calls after them dereference fills and
            // pass on mesh.
            if (!fills || !mesh ||
                fills->SetDisplayName(VELMString(annotation.name.c_str())).IsFailure() ||
                fills->SetPID(pid).IsFailure() || fills->AddFace(mesh).IsFailure() ||
                node->SetVisualizationMeshBody(fills).IsFailure()) {
                return false;
            }
        }
        if (annotation.hidden && !SetHidden(*node)) {
            return false;
        }
        // Compares addresses, not text. This works because KindOfDrawn hands out the addresses of
        // these same constants; giving the table copies of the strings would send every annotation
        // to the notes.
        if (branch == &Node::VELM_VIS_NODE_DIMENSIONS) {
            ++counts.dimensions;
        } else if (branch == &Node::VELM_VIS_NODE_GEOMTOLS) {
            ++counts.tolerances;
        } else if (branch == &Node::VELM_VIS_NODE_DATUMS) {
            ++counts.datums;
        } else {
            // Takes the undefined kinds too, since KindOfDrawn files them under the notes branch.
            ++counts.notes;
        }
    }
    return true;
}

} // namespace step
} // namespace velmscene
