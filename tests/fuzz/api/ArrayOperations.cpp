// SPDX-License-Identifier: Apache-2.0
// The flat arrays: points, normals, tessellations, line definitions, PIDs and colors.
#include <memory>

#include "Operations.h"
#include "Readers.h"

namespace api_fuzz {

// Runs one step on one slot of the world, with the input choosing both. A slot may be empty, so
// cases that call into the array test it first. An exhausted input reads as zeros and therefore
// selects case 0, which makes a fresh array.
void PointsArrayOperation(World& w, FuzzInput& in) {
    auto& slot = w.points.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMDefaultVisualizationPointsArrayHandle(new VELMDefaultVisualizationPointsArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationPointsArrayHandle();
        break;
    case 2:
        if (slot) {
            // A count beyond the buffer is always one the array must refuse unread.
            const int count = in.PointCount(6);
            // PointCount(6) gives 0 to 5, a negative value, or a count too large for the buffer.
            // Five points fill the 15 floats exactly; zero is expected to be refused as well.
            const bool fits = count > 0 && count < 6;
            float floats[15] = {};
            // The product is formed only for a fitting count: with INT_MAX / 3 + 1 = 715827883
            // points, 3 * count would be 2147483649 and overflow int.
            in.Floats(floats, fits ? 3 * count : 0);
            int before = 0;
            slot->GetPointCount(before);
            VELM_API_CHECK(slot->SetPoints(floats, count).IsSuccess() == fits);
            int after = 0;
            slot->GetPointCount(after);
            // SetPoints appends: 2 points before and a count of 3 give 5, while a refused call
            // leaves 2.
            VELM_API_CHECK(after == before + (fits ? count : 0));
            if (in.Flag()) {
                const float* data = nullptr;
                int n = 0;
                if (slot->GetPoints(data, n).IsSuccess()) {
                    // The argument points into the array's own storage, so the floats must survive
                    // if adding makes that storage move. The pointer is stale afterwards and is
                    // fetched again before the whole array is appended to itself.
                    slot->AddPoint(data);     // its own floats
                    slot->GetPoints(data, n); // the storage may have moved
                    slot->SetPoints(data, n);
                }
            }
        }
        break;
    case 3:
        if (slot) {
            const bool was = slot->IsTransformed();
            const VELMResult result = slot->ApplyTransformation(TransformOf(w, in));
            // A transformation can be applied once: the call succeeds only if the array was not
            // yet transformed, and the array counts as transformed either way.
            VELM_API_CHECK(result.IsSuccess() != was && slot->IsTransformed());
        }
        break;
    case 4: {
        VELMDefaultVisualizationPointsArray* other = w.points.Pick(in);
        if (other) {
            if (in.Flag()) {
                // The other array may be the very one in this slot. That works because the copy is
                // complete before the assignment lets go of the old object.
                slot = VELMDefaultVisualizationPointsArrayHandle(
                    new VELMDefaultVisualizationPointsArray(*other));
            } else {
                slot = VELMDefaultVisualizationPointsArrayHandle(
                    new VELMDefaultVisualizationPointsArray(*other, TransformOf(w, in)));
                VELM_API_CHECK(slot->IsTransformed());
            }
        }
        break;
    }
    default:
        ReadPointsArray(slot);
        break;
    }
}

void NormalsOperation(World& w, FuzzInput& in) {
    auto& slot = w.normals.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationNormalsArrayHandle(new VELMDefaultVisualizationNormalsArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationNormalsArrayHandle();
        break;
    case 2:
        if (slot) {
            const int count = in.PointCount(6);
            const bool fits = count > 0 && count < 6;
            float floats[15] = {};
            in.Floats(floats, fits ? 3 * count : 0);
            VELM_API_CHECK(slot->SetNormals(floats, count).IsSuccess() == fits);
            if (in.Flag()) {
                // The buffer starts zeroed, so after a refused count this adds a zero normal
                // instead of reading uninitialized floats.
                slot->AddNormal(floats);
            }
        }
        break;
    case 3:
        if (slot) {
            if (in.Flag()) {
                slot->ApplyTransformation(TransformOf(w, in));
                VELM_API_CHECK(slot->IsTransformed());
            } else {
                // The new array reads from the old one, which the slot keeps alive until the
                // assignment.
                slot = VELMDefaultVisualizationNormalsArrayHandle(
                    new VELMDefaultVisualizationNormalsArray(*slot, TransformOf(w, in)));
            }
        }
        break;
    default:
        ReadNormalsArray(slot);
        break;
    }
}

void TessellationOperation(World& w, FuzzInput& in) {
    auto& slot = w.tessellations.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationTessellationArrayHandle(
            new VELMDefaultVisualizationTessellationArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationTessellationArrayHandle();
        break;
    case 2:
        if (slot) {
            // The signed cast lets the remainder be negative, so formats run from -3 to 3; byte
            // 0xFF gives -1. Of these the check expects only 0 to be refused, provided there are
            // at least three indices.
            const int format = static_cast<std::int8_t>(in.Next()) % 4;
            int data[6] = {};
            // The count is 0 to 6, or negative with nothing read. A negative count goes on to the
            // array unchanged.
            const int count = in.Indices(data);
            const VELMResult result = slot->AddTessellationData(
                VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat(format),
                data, count);
            VELM_API_CHECK(result.IsSuccess() == (format != 0 && count >= 3));
        }
        break;
    case 3:
        if (slot) {
            // Adopted: the array deletes the list; a refused list stays ours.
            std::unique_ptr<VELMDynamicArray<int>> list(new VELMDynamicArray<int>);
            const int count = in.Small(6);
            for (int i = 0; i < count; ++i) {
                list->Add(in.Index());
            }
            const auto format =
                VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat(
                    in.Small(3));
            // Kept as a raw pointer because release() empties the unique_ptr, and the list is
            // still needed for the second call.
            VELMDynamicArray<int>* adopted = list.get();
            if (slot->AddTessellationData(format, adopted).IsSuccess()) {
                // Ownership is given up only after success. Releasing earlier would leak a refused
                // list, and not releasing would delete an adopted one twice.
                list.release();
                if (in.Flag()) {
                    slot->AddTessellationData(format, adopted); // the same list twice
                }
            }
        }
        break;
    default:
        ReadTessellations(slot);
        break;
    }
}

void DefinitionOperation(World& w, FuzzInput& in) {
    auto& slot = w.definitions.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationLineDefinitionArrayHandle(
            new VELMDefaultVisualizationLineDefinitionArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationLineDefinitionArrayHandle();
        break;
    case 2:
        if (slot) {
            const int format = static_cast<std::int8_t>(in.Next()) % 5;
            int data[8] = {};
            const int count = in.Indices(data);
            const VELMResult result = slot->SetLineDefinitionData(
                VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat(format), data,
                count);
            // Unlike tessellation data, an empty definition is accepted, so a count of 0 succeeds
            // with any nonzero format.
            VELM_API_CHECK(result.IsSuccess() == (format != 0 && count >= 0));
            // Reading back is limited to nonempty data, so memcmp always has something to compare.
            if (result.IsSuccess() && count > 0) {
                VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat read{};
                const int* lent = nullptr;
                int n = 0;
                VELM_API_CHECK(slot->GetLineDefinitionData(read, lent, n).IsSuccess());
                VELM_API_CHECK(read == format && n == count &&
                               std::memcmp(lent, data, sizeof(int) * count) == 0);
            }
        }
        break;
    default:
        ReadDefinition(slot);
        break;
    }
}

void PIDOperation(World& w, FuzzInput& in) {
    auto& slot = w.pids.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationPIDArrayHandle(new VELMDefaultVisualizationPIDArray);
        break;
    case 1:
        slot = VELMDefaultVisualizationPIDArrayHandle();
        break;
    case 2:
        if (slot) {
            const VELMString pid = in.String();
            int before = 0;
            slot->GetPIDCount(before);
            // An empty string is no valid PID: it is refused and the count stays as it was.
            VELM_API_CHECK(slot->AddPID(pid).IsSuccess() == (pid.length() > 0));
            int after = 0;
            slot->GetPIDCount(after);
            VELM_API_CHECK(after == before + (pid.length() > 0 ? 1 : 0));
        }
        break;
    default:
        ReadPIDs(slot);
        break;
    }
}

void ColorsArrayOperation(World& w, FuzzInput& in) {
    auto& slot = w.colorArrays.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = ColorsArrayHandle(new VELMDefaultVisualizationColorsArray);
        break;
    case 1:
        slot = ColorsArrayHandle();
        break;
    case 2:
        if (slot) {
            // Only a color nobody else holds: the array deletes it whatever its count.
            VELMDefaultVisualizationColor* color = nullptr;
            if (in.Flag()) {
                color = new VELMDefaultVisualizationColor;
                // Braced initializers are evaluated left to right, so the three bytes are taken in
                // input order and a saved input replays the same color.
                const std::uint16_t rgb[3] = {in.Next(), in.Next(), in.Next()};
                color->SetRGBColor(rgb);
            }
            // After a failure the color still belongs to this function. With the flag off it is
            // null, and deleting null does nothing.
            if (slot->AddColor(color).IsFailure()) {
                delete color;
            }
        }
        break;
    default:
        if (slot) {
            const VELMVisualizationColor** colors = nullptr;
            // Starting at -1 makes the check below prove that a failing GetColors really writes 0.
            int count = -1;
            if (slot->GetColors(colors, count).IsSuccess()) {
                for (int i = 0; i < count; ++i) {
                    ReadColor(colors[i]);
                }
            } else {
                VELM_API_CHECK(!colors && count == 0);
            }
        }
        break;
    }
}

} // namespace api_fuzz
