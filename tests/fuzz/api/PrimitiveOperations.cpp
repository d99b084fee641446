// SPDX-License-Identifier: Apache-2.0
// Point sets, wires and polylines, meshes, texts and their placements.
#include "Operations.h"
#include "Readers.h"

namespace api_fuzz {

namespace {
// One to four triples of coordinates from the input, for an array of a primitive filled whole
// in one call; answers how many.
int FreshTriples(FuzzInput& in, float (&floats)[12]) {
    // Adding 1 keeps the count from being zero. The largest count, 4, needs 3 * 4 = 12 floats,
    // exactly the size of the array, so a higher limit here also needs larger buffers in
    // FreshPoints and in the mesh action that calls this.
    const int count = 1 + in.Small(4);
    in.Floats(floats, 3 * count);
    return count;
}

// Gives the wire and mesh actions an array that is certain to have been filled, whatever earlier
// operations left in the World. The handle keeps it alive for the caller; it is not put in any
// slot.
VELMDefaultVisualizationPointsArrayHandle FreshPoints(FuzzInput& in) {
    float floats[12];
    const int count = FreshTriples(in, floats);
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    points->SetPoints(floats, count);
    return points;
}
} // namespace

// Runs one action on one slot of point sets. The slot is bound by reference, so assigning a handle
// replaces the set kept in the World. Every action that needs a set does nothing when the slot is
// empty, and the default action only reads.
void PointSetOperation(World& w, FuzzInput& in) {
    auto& slot = w.pointSets.Slot(in);
    switch (in.Small(7)) {
    case 0:
        slot = VELMDefaultVisualizationPointsHandle(new VELMDefaultVisualizationPoints);
        break;
    case 1:
        slot = VELMDefaultVisualizationPointsHandle();
        break;
    case 2:
        if (slot) {
            // Pick may give null. Success has to follow from the points alone, so a null color or
            // a null ID must not make either form of SetPoints fail.
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMVisualizationEntityID* id = in.Flag() ? w.KeptID(in) : nullptr;
            VELMResult result;
            // The flag chooses between the form with an index list and the form without one; both
            // are held to the same rule below.
            if (in.Flag()) {
                int indices[4] = {};
                const int count = in.Indices(indices);
                result = slot->SetPoints(points, indices, count, color, id);
            } else {
                result = slot->SetPoints(points, color, id);
            }
            VELM_API_CHECK(result.IsSuccess() == (points != nullptr));
            if (result.IsSuccess()) {
                // The getter must hand back the very array that was passed, not an equal copy.
                VELMVisualizationPointsArray* read = nullptr;
                slot->GetPoints(read);
                VELM_API_CHECK(read == points);
            }
        }
        break;
    case 3:
        if (slot) {
            VELMVisualizationEntityID* id = w.KeptID(in);
            VELM_API_CHECK(slot->SetEntityID(id).IsSuccess() == (id != nullptr));
            slot->SetPointsColor(w.colors.Pick(in));
            // The style is cast straight from an input value, so numbers that match no enumerator
            // can reach the setter too.
            slot->SetMarkerStyle(VELMVisualizationPoints::VELMVisualizationMarkerStyle(in.Next()));
            slot->SetPID(in.String());
        }
        break;
    case 4:
        if (slot) {
            slot->RemovePoints();
            // After the removal the getter has to fail and leave the pointer null, not return the
            // array that was held before.
            VELMVisualizationPointsArray* read = nullptr;
            VELM_API_CHECK(slot->GetPoints(read).IsFailure() && !read);
        }
        break;
    case 5:
        if (slot) {
            // The state is taken before the call, because the transformation may replace the set's
            // array. With a count of 2 and an array not yet transformed, the set must end up with
            // a different array while the old one stays untransformed.
            VELMVisualizationPointsArray* before = nullptr;
            slot->GetPoints(before);
            // A count above 1 means someone besides the set holds the array, which is also why
            // before can still be read after the set has let go of it.
            const bool shared = before && before->GetReferenceCount() > 1;
            // An array that was already transformed is left out of the checks below, since
            // IsTransformed could no longer show whether this call touched it.
            const bool was = before && before->IsTransformed();
            const VELMResult result = slot->ApplyTransformation(TransformOf(w, in));
            // Success depends only on there being an array to transform, whatever TransformOf
            // returned.
            VELM_API_CHECK(result.IsSuccess() == (before != nullptr));
            VELMVisualizationPointsArray* after = nullptr;
            slot->GetPoints(after);
            if (shared && !was) {
                VELM_API_CHECK(after != before); // a shared array is never changed
                VELM_API_CHECK(!before->IsTransformed());
            }
        }
        break;
    default:
        ReadPointSet(slot);
        break;
    }
}

// Runs one action on one slot that can hold either a plain wire or a polyline. Color, ID, PID and
// transformation apply to both kinds, while points and line definitions are set only on a
// polyline.
void WireOperation(World& w, FuzzInput& in) {
    auto& slot = w.wires.Slot(in);
    // The cast gives null for an empty slot and for a plain wire, so the polyline actions skip
    // both. It is taken before the switch and describes the old content of the slot, so an action
    // that assigns the slot must not use it afterwards.
    auto* polyline = dynamic_cast<VELMDefaultVisualizationPolyline*>(
        static_cast<VELMDefaultVisualizationWire*>(slot));
    switch (in.Small(8)) {
    case 0:
        if (in.Flag()) {
            slot = VELMDefaultVisualizationWireHandle(new VELMDefaultVisualizationPolyline);
        } else {
            slot = VELMDefaultVisualizationWireHandle(new VELMDefaultVisualizationWire);
        }
        break;
    case 1:
        slot = VELMDefaultVisualizationWireHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            // Unlike SetPoints on a point set, which accepts a missing color, this setter must
            // refuse null, and so must SetEntityID below.
            VELM_API_CHECK(slot->SetWireColor(color).IsSuccess() == (color != nullptr));
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            VELM_API_CHECK(slot->SetEntityID(id).IsSuccess() == (id != nullptr));
            slot->SetPID(in.String());
        }
        break;
    case 3:
        if (polyline) {
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            polyline->SetPoints(points);
            VELMDefaultVisualizationLineDefinitionArray* definition = w.definitions.Pick(in);
            VELM_API_CHECK(polyline->SetLineDefinition(definition).IsSuccess() ==
                           (definition != nullptr));
        }
        break;
    case 4:
        if (polyline) {
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            VELMDefaultVisualizationLineDefinitionArray* definition = w.definitions.Pick(in);
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            const VELMResult result = polyline->SetPolylineData(points, definition, color, id);
            // The check goes one way: a missing array must give this exact result, but with both
            // present nothing is demanded, so the call may still fail because of what the arrays
            // contain.
            if (!points || !definition) {
                VELM_API_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
        }
        break;
    case 5:
        if (slot) {
            slot->ApplyTransformation(TransformOf(w, in));
        }
        break;
    case 6:
        if (polyline) {
            // Builds the arrays on the spot, so that a filled polyline is reached in a single
            // operation instead of needing several earlier ones to line up.
            VELMDefaultVisualizationPointsArrayHandle points = FreshPoints(in);
            VELMDefaultVisualizationLineDefinitionArrayHandle definition(
                new VELMDefaultVisualizationLineDefinitionArray);
            // The list is fixed while the number of fresh points runs from one to four, so the two
            // need not agree: one point holds three floats, and 3, 6 and 9 lie past them. Success
            // is therefore not demanded below.
            const int indices[4] = {0, 3, 6, 9};
            // Adding 1 keeps the format away from 0, the value ReadDefinition expects only when
            // there is no definition.
            definition->SetLineDefinitionData(
                VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat(1 + in.Small(4)),
                indices, in.Count(5));
            const VELMResult result =
                polyline->SetPolylineData(points, definition, w.colors.Pick(in), w.ids.Pick(in));
            VELMVisualizationPointsArray* read = nullptr;
            // The comparison runs only if both the setter and the getter succeeded. The local
            // handle still holds the array at this point, so the pointer compared is that of a
            // live object.
            if (result.IsSuccess() && polyline->GetPoints(read).IsSuccess()) {
                VELM_API_CHECK(read == points);
            }
        }
        break;
    default:
        ReadWire(slot);
        break;
    }
}

// Runs one action on one slot of meshes. The parts can be set one at a time, all together from the
// World, or all together from fresh arrays, so readers meet meshes that are empty, partly filled
// and complete.
void MeshOperation(World& w, FuzzInput& in) {
    auto& slot = w.meshes.Slot(in);
    switch (in.Small(8)) {
    case 0:
        slot = VELMDefaultVisualizationMeshHandle(new VELMDefaultVisualizationMesh);
        break;
    case 1:
        slot = VELMDefaultVisualizationMeshHandle();
        break;
    case 2:
        if (slot) {
            // Sets just one of the three parts, which leaves the others as they were and can
            // produce a mesh with, say, normals but no points.
            switch (in.Small(3)) {
            case 0:
                slot->SetPoints(w.points.Pick(in));
                break;
            case 1: {
                VELMDefaultVisualizationNormalsArray* normals = w.normals.Pick(in);
                VELM_API_CHECK(slot->SetNormals(normals).IsSuccess() == (normals != nullptr));
                VELMVisualizationNormalsArray* read = nullptr;
                slot->GetNormals(read);
                // This holds for null as well: the setter reports failure for null, yet the getter
                // must then give null, so a refused null also clears the normals held before.
                VELM_API_CHECK(read == normals);
                break;
            }
            default: {
                VELMDefaultVisualizationTessellationArray* tessellations = w.tessellations.Pick(in);
                VELM_API_CHECK(slot->SetTessellations(tessellations).IsSuccess() ==
                               (tessellations != nullptr));
                break;
            }
            }
        }
        break;
    case 3:
        if (slot) {
            VELMDefaultVisualizationPointsArray* points = w.points.Pick(in);
            VELMDefaultVisualizationNormalsArray* normals = w.normals.Pick(in);
            VELMDefaultVisualizationTessellationArray* tessellations = w.tessellations.Pick(in);
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            const VELMResult result = slot->SetMeshData(points, normals, tessellations, color, id);
            // Any one missing array must be refused with this result. A missing color or ID is not
            // tested, and neither is the outcome when all three arrays are present.
            if (!points || !normals || !tessellations) {
                VELM_API_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
        }
        break;
    case 4:
        if (slot) {
            slot->SetMeshColor(w.colors.Pick(in));
            slot->SetEntityID(w.ids.Pick(in));
            slot->SetPID(in.String());
            const bool solid = in.Flag();
            slot->SetSolid(solid);
            // Starts as the opposite of the value just set, so a getter that writes nothing fails
            // the check.
            bool read = !solid;
            slot->GetSolid(read);
            VELM_API_CHECK(read == solid);
        }
        break;
    case 5:
        if (slot) {
            slot->ApplyTransformation(TransformOf(w, in));
        }
        break;
    case 6:
        if (slot) {
            // Builds a complete mesh without relying on the World's arrays, then reads it at once
            // while its content is known to be fresh.
            VELMDefaultVisualizationPointsArrayHandle points = FreshPoints(in);
            VELMDefaultVisualizationNormalsArrayHandle normals(
                new VELMDefaultVisualizationNormalsArray);
            float floats[12];
            // The normals are counted separately from the points, so a mesh with four points and
            // two normals is possible and has to be handled.
            const int count = FreshTriples(in, floats);
            normals->SetNormals(floats, count);
            VELMDefaultVisualizationTessellationArrayHandle tessellations(
                new VELMDefaultVisualizationTessellationArray);
            // Elements of a braced list are evaluated from left to right, so the three indices
            // take their input in a fixed order. They are not limited to the number of points made
            // above.
            const int triangle[3] = {in.Index(), in.Index(), in.Index()};
            tessellations->AddTessellationData(
                VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat(
                    1 + in.Small(3)),
                triangle, 3);
            // The result is ignored on purpose of the next line: whether the data was accepted or
            // refused, the mesh must still be readable.
            slot->SetMeshData(points, normals, tessellations, w.colors.Pick(in), w.ids.Pick(in));
            ReadMesh(slot);
        }
        break;
    default:
        ReadMesh(slot);
        break;
    }
}

// Runs one action on one slot of text properties: create, clear, set and read back, or read only.
void TextPropertiesOperation(World& w, FuzzInput& in) {
    auto& slot = w.textProperties.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationTextPropertiesHandle(
            new VELMDefaultVisualizationTextProperties);
        break;
    case 1:
        slot = VELMDefaultVisualizationTextPropertiesHandle();
        break;
    case 2:
        if (slot) {
            // One buffer serves as three triples, starting at 0, 3 and 6. The getter fills a
            // second buffer with the same layout, so a single comparison of nine floats covers all
            // of them.
            float values[9];
            in.Floats(values, 9);
            VELM_API_CHECK(slot->SetTextProperties(values, values + 3, values + 6).IsSuccess());
            float read[9];
            slot->GetTextProperties(read, read + 3, read + 6);
            // A plain == would reject a NaN even when it came back unchanged, so the values go
            // through SameBits instead.
            VELM_API_CHECK(SameBits(read, values, 9));
            VELMDefaultVisualizationFont* font = w.fonts.Pick(in);
            // A null font is a valid argument here, unlike a null color on a wire. The handle read
            // back must then be empty, and otherwise it must hold the same font.
            VELM_API_CHECK(slot->SetFont(VELMVisualizationFontHandle(font)).IsSuccess());
            VELMVisualizationFontHandle held;
            slot->GetFont(held);
            VELM_API_CHECK(static_cast<VELMVisualizationFont*>(held) == font);
        }
        break;
    default:
        ReadTextProperties(slot);
        break;
    }
}

// Runs one action on one slot of texts. Setting the whole text is checked against what can be read
// back; setting the color, ID and PID one by one is not.
void TextOperation(World& w, FuzzInput& in) {
    auto& slot = w.texts.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationTextHandle(new VELMDefaultVisualizationText);
        break;
    case 1:
        slot = VELMDefaultVisualizationTextHandle();
        break;
    case 2:
        if (slot) {
            VELMDefaultVisualizationTextProperties* properties = w.textProperties.Pick(in);
            // The string is kept in a variable because it is needed twice, once for the setter and
            // once for the comparison; drawing it again would take different input.
            const VELMString string = in.String();
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            VELMDefaultVisualizationEntityID* id = w.ids.Pick(in);
            const VELMResult result = slot->SetText(string, properties, color, id);
            // Only the properties are tested as required. A null color or ID has no fixed result
            // here, so it may be accepted or refused.
            if (!properties) {
                VELM_API_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
            if (result.IsSuccess()) {
                VELMString read;
                VELMVisualizationTextProperties* heldProperties = nullptr;
                VELMVisualizationColor* heldColor = nullptr;
                VELM_API_CHECK(slot->GetText(read, heldProperties, heldColor).IsSuccess());
                // String and properties must be the ones passed in. The color is only required to
                // exist, so a text that was accepted without a color must still answer with one.
                VELM_API_CHECK(read.equals(string) && heldProperties == properties && heldColor);
            }
        }
        break;
    case 3:
        if (slot) {
            slot->SetTextColor(w.colors.Pick(in));
            slot->SetEntityID(w.ids.Pick(in));
            slot->SetPID(in.String());
        }
        break;
    default:
        ReadText(slot);
        break;
    }
}

} // namespace api_fuzz
