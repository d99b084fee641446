// SPDX-License-Identifier: Apache-2.0
// Colors, identifiers, attributes, fonts, line types, transforms and bounding volumes.
#include <cstring>

#include "HostClasses.h"
#include "Operations.h"
#include "Readers.h"

namespace api_fuzz {

// One input byte stream chooses both the slot and the action. The slot is a reference into the
// pool, so assigning to it replaces what later operations will find there, and the draws must keep
// their order for an input to replay the same way.
void ColorOperation(World& w, FuzzInput& in) {
    auto& slot = w.colors.Slot(in);
    switch (in.Small(6)) {
    case 0:
        slot = VELMDefaultVisualizationColorHandle(new VELMDefaultVisualizationColor);
        // The temporary handle is gone by the end of the assignment, so the pool's handle must be
        // the one reference left. A count of two would mean a leaked reference, and zero an object
        // nobody holds.
        VELM_API_CHECK(slot->GetReferenceCount() == 1);
        break;
    case 1:
        slot = VELMDefaultVisualizationColorHandle();
        break;
    case 2:
        // The second draw may name the same slot, which makes this a handle assigned to itself.
        // Otherwise two slots now share one object, and a change made through one shows through
        // the other.
        w.colors.Slot(in) = slot;
        break;
    case 3:
        if (slot) {
            std::uint16_t rgb[3];
            // Each channel takes two bytes, and the second pushes it out of range only when it is
            // 0xFF. The bytes 10 and 0xFF give 266, which must be refused, while 10 and 3 give 10.
            for (std::uint16_t& channel : rgb) {
                const std::uint8_t low = in.Next();
                const bool beyond = in.Next() == 0xFF;
                channel = static_cast<std::uint16_t>(low + (beyond ? 256 : 0));
            }
            // A refused color must leave the old one whole. With 266, 0, 0 the set fails and the
            // color read afterwards has to match this copy, so a setter that stored some channels
            // before checking the rest is caught.
            std::uint16_t before[3];
            slot->GetRGBColor(before);
            const bool valid = rgb[0] < 256 && rgb[1] < 256 && rgb[2] < 256;
            VELM_API_CHECK(slot->SetRGBColor(rgb).IsSuccess() == valid);
            std::uint16_t after[3];
            slot->GetRGBColor(after);
            VELM_API_CHECK(std::memcmp(after, valid ? rgb : before, sizeof after) == 0);
            // Doubling a byte reaches both sides of the limit: 127 gives 254, which is accepted,
            // and 128 gives 256, which is refused and must leave the old alpha in place.
            const std::uint16_t alpha = static_cast<std::uint16_t>(in.Next() * 2);
            std::uint16_t read = 0;
            std::uint16_t old = 0;
            slot->GetAlpha(old);
            VELM_API_CHECK(slot->SetAlpha(alpha).IsSuccess() == (alpha < 256));
            slot->GetAlpha(read);
            VELM_API_CHECK(read == (alpha < 256 ? alpha : old));
        }
        break;
    case 4: {
        VELMDefaultVisualizationColor* other = w.colors.Pick(in);
        if (slot && other) {
            // Both the assignment between concrete colors and the one that sees only the interface
            // are tried. The picked color may be the slot's own object, so each must also stand
            // being assigned from itself.
            if (in.Flag()) {
                *slot = *other;
            } else {
                *slot = static_cast<const VELMVisualizationColor&>(*other);
            }
        }
        break;
    }
    default:
        // The slot is passed without a test, so the reader has to accept an empty handle.
        ReadColor(slot);
        break;
    }
}

void IDOperation(World& w, FuzzInput& in) {
    auto& slot = w.ids.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationEntityIDHandle(new VELMDefaultVisualizationEntityID);
        break;
    case 1:
        slot = VELMDefaultVisualizationEntityIDHandle();
        break;
    case 2:
        if (slot) {
            if (in.Flag()) {
                // Going through a signed byte lets negative identifiers in: 0xFF becomes -1, and
                // the range is -128 to 127.
                const std::int32_t value = static_cast<std::int8_t>(in.Next());
                if (slot->SetLongEntityID(value).IsSuccess()) {
                    std::int32_t read = 0;
                    slot->GetLongEntityID(read);
                    VELM_API_CHECK(read == value);
                }
            } else {
                const VELMString text = in.String();
                // The text is compared only when the setter took it, so a refusal is no error
                // here.
                if (slot->SetStringEntityID(text).IsSuccess()) {
                    VELMString read;
                    slot->GetStringEntityID(read);
                    VELM_API_CHECK(read.equals(text));
                }
            }
        }
        break;
    case 3: {
        VELMDefaultVisualizationEntityID* other = w.ids.Pick(in);
        if (slot && other) {
            *slot = *other;
            // Both start at zero because the getters' results are not looked at. If neither getter
            // writes a number, the two still compare equal.
            std::int32_t a = 0;
            std::int32_t b = 0;
            slot->GetLongEntityID(a);
            other->GetLongEntityID(b);
            VELM_API_CHECK(a == b);
        }
        break;
    }
    default:
        ReadID(slot);
        break;
    }
}

void AttributesOperation(World& w, FuzzInput& in) {
    auto& slot = w.attributes.Slot(in);
    switch (in.Small(7)) {
    case 0:
        slot = VELMDefaultVisualizationAttributesHandle(new VELMDefaultVisualizationAttributes);
        break;
    case 1:
        slot = VELMDefaultVisualizationAttributesHandle();
        break;
    case 2: {
        VELMDefaultVisualizationAttributes* other = w.attributes.Pick(in);
        if (other) {
            // The copy is built before the slot lets go of its old object, so copying the
            // attributes that the slot itself holds still reads a live object.
            slot = VELMDefaultVisualizationAttributesHandle(
                new VELMDefaultVisualizationAttributes(*other));
        }
        break;
    }
    case 3:
        if (slot) {
            VELMDefaultVisualizationColor* color = w.colors.Pick(in);
            const bool set = slot->SetColor(VELMVisualizationColorHandle(color)).IsSuccess();
            // Setting a color must fail for null and only for null, and the font and line type
            // below follow the same rule.
            VELM_API_CHECK(set == (color != nullptr));
            VELMVisualizationColorHandle read;
            slot->GetColor(read);
            if (set) {
                // The addresses are compared, not the channels: the attributes must hand back the
                // very object they were given and not a copy of it.
                VELM_API_CHECK(static_cast<VELMVisualizationColor*>(read) == color);
            }
            VELMDefaultVisualizationFont* font = w.fonts.Pick(in);
            VELM_API_CHECK(slot->SetFont(VELMVisualizationFontHandle(font)).IsSuccess() ==
                           (font != nullptr));
        }
        break;
    case 4:
        if (slot) {
            VELMDefaultVisualizationHiddenHandle hidden(new VELMDefaultVisualizationHidden);
            // The first flag decides whether the state is set at all and the second gives its
            // value, so an object still in its constructed state is passed as well.
            if (in.Flag()) {
                hidden->SetHidden(in.Flag());
            }
            slot->SetHidden(VELMVisualizationHiddenHandle(hidden));
            VELMDefaultVisualizationLineType* lineType = w.lineTypes.Pick(in);
            VELM_API_CHECK(
                slot->SetLineType(VELMVisualizationLineTypeHandle(lineType)).IsSuccess() ==
                (lineType != nullptr));
        }
        break;
    case 5: {
        VELMDefaultVisualizationAttributes* other = w.attributes.Pick(in);
        if (slot && other) {
            // There are two kinds of assignment and one override. The source may be the slot's own
            // object in each of them, and the override must succeed even then.
            switch (in.Small(3)) {
            case 0:
                *slot = *other;
                break;
            case 1:
                *slot = static_cast<const VELMVisualizationAttributes&>(*other);
                break;
            default:
                VELM_API_CHECK(slot->OverrideWith(*other).IsSuccess());
                break;
            }
        }
        break;
    }
    default:
        if (slot) {
            VELMVisualizationColorHandle color;
            // The result and the handle must agree: success comes with an object, and failure
            // leaves the handle empty. The line type and font below are not held to this, and
            // their handles go to the readers as they are.
            VELM_API_CHECK(slot->GetColor(color).IsSuccess() == (color != nullptr));
            ReadColor(color);
            VELMVisualizationHiddenHandle hidden;
            VELM_API_CHECK(slot->GetHidden(hidden).IsSuccess() == (hidden != nullptr));
            VELMVisualizationLineTypeHandle lineType;
            slot->GetLineType(lineType);
            ReadLineType(lineType);
            VELMVisualizationFontHandle font;
            slot->GetFont(font);
            ReadFont(font);
        }
        break;
    }
}

void FontOperation(World& w, FuzzInput& in) {
    auto& slot = w.fonts.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationFontHandle(new VELMDefaultVisualizationFont);
        break;
    case 1:
        slot = VELMDefaultVisualizationFontHandle();
        break;
    case 2:
        if (slot) {
            const VELMString name = in.String();
            if (slot->SetFontName(name).IsSuccess()) {
                VELMString read;
                slot->GetFontName(read);
                VELM_API_CHECK(read.equals(name));
            }
            const float height = in.Coordinate();
            slot->SetTextHeight(height);
            float read = 0;
            slot->GetTextHeight(read);
            // SameBits takes the place of == because a NaN height that came back unchanged would
            // compare unequal to itself.
            VELM_API_CHECK(SameBits(&read, &height, 1));
            // The factor widens the range so that both sides of the limit are reached: a
            // coordinate of 10 gives 80, which is accepted, and 12 gives 96, which is refused.
            // Exactly 90 and -90 are refused too, and so is NaN, since both comparisons are false
            // for it.
            const float slant = in.Coordinate() * 8;
            float before = 0;
            slot->GetSlantAngle(before);
            const bool accepted = slot->SetSlantAngle(slant).IsSuccess();
            VELM_API_CHECK(accepted == (slant > -90.0f && slant < 90.0f));
            slot->GetSlantAngle(read);
            // Plain equality is enough for an accepted slant, which lies strictly between -90 and
            // 90 and so cannot be NaN.
            VELM_API_CHECK(read == (accepted ? slant : before));
            slot->SetRotationAngle(in.Coordinate() * 8);
            slot->SetSpacingFactor(in.Coordinate());
            slot->SetWidthScalingFactor(in.Coordinate());
            // The byte is cast without checking that it names a pitch, so the setter has to cope
            // with any value from 0 to 255.
            slot->SetFontPitch(VELMVisualizationFont::VELMVisualizationFontPitch(in.Next()));
        }
        break;
    default:
        ReadFont(slot);
        break;
    }
}

void LineTypeOperation(World& w, FuzzInput& in) {
    auto& slot = w.lineTypes.Slot(in);
    switch (in.Small(4)) {
    case 0:
        slot = VELMDefaultVisualizationLineTypeHandle(new VELMDefaultVisualizationLineType);
        break;
    case 1:
        slot = VELMDefaultVisualizationLineTypeHandle();
        break;
    case 2:
        if (slot) {
            const float weight = in.Coordinate();
            float before = 0;
            slot->GetLineWeightInPoints(before);
            // The test is written as "not below zero" so that NaN counts as accepted; weight >= 0
            // would expect it to be refused.
            VELM_API_CHECK(slot->SetLineWeightInPoints(weight).IsSuccess() == !(weight < 0));
            float read = 0;
            slot->GetLineWeightInPoints(read);
            // After a refused weight such as -2, the earlier weight must come back bit for bit.
            VELM_API_CHECK(SameBits(&read, weight < 0 ? &before : &weight, 1));
            if (in.Flag()) {
                // The shift is at most 24, so the largest value is 255 << 24, or 4278190080, which
                // still fits in 32 bits. The value read back is not compared, so no exact round
                // trip is required.
                const std::uint32_t twips = std::uint32_t(in.Next()) << (in.Next() % 25);
                slot->SetLineWeightInTwips(twips);
                std::uint32_t back = 0;
                slot->GetLineWeightInTwips(back);
            }
            // Multiplying by 257 repeats the byte in both halves: 0xAB becomes 0xABAB, and 255
            // becomes 65535, the largest 16-bit value. The product is zero only for a zero byte,
            // and a zero in either number must make the pattern fail.
            const std::uint16_t first = std::uint16_t(in.Next() * 257);
            const std::uint16_t second = std::uint16_t(in.Next());
            VELM_API_CHECK(slot->SetLinePattern(first, second).IsSuccess() ==
                           (first != 0 && second != 0));
            if (in.Flag()) {
                // The signed cast lets negative styles through, so 0xFF arrives as -1. The check
                // that follows must hold whichever style was passed and whether or not the pattern
                // above was accepted.
                slot->SetLineStyle(VELMVisualizationLineType::VELMVisualizationLineStyle(
                    static_cast<std::int8_t>(in.Next())));
                // A style drops the pattern.
                std::uint16_t a = 0;
                std::uint16_t b = 0;
                VELM_API_CHECK(slot->GetLinePattern(a, b).IsFailure());
            }
        }
        break;
    default:
        ReadLineType(slot);
        break;
    }
}

void TransformOperation(World& w, FuzzInput& in) {
    auto& slot = w.transforms.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationTransformHandle(new VELMDefaultVisualizationTransform);
        VELM_API_CHECK(slot->IsIdentity());
        break;
    case 1:
        slot = VELMDefaultVisualizationTransformHandle();
        break;
    case 2:
        if (slot) {
            // Nothing makes these twelve floats a rotation or an invertible matrix, and the setter
            // must take them all the same.
            float matrix[3][3];
            float translation[3];
            in.Floats(&matrix[0][0], 9);
            in.Floats(translation, 3);
            VELM_API_CHECK(slot->SetTransform(matrix, translation).IsSuccess());
            // This overload hands out pointers instead of filling arrays, so they are compared at
            // once, before anything else touches the slot.
            const float* lentMatrix = nullptr;
            const float* lentTranslation = nullptr;
            slot->GetTransform(lentMatrix, lentTranslation);
            VELM_API_CHECK(SameBits(lentMatrix, &matrix[0][0], 9));
            VELM_API_CHECK(SameBits(lentTranslation, translation, 3));
        }
        break;
    case 3: {
        // The two picks are independent, so a, b and the slot may all be one object, and the
        // composition must allow for its target also being an operand.
        VELMDefaultVisualizationTransform* a = w.transforms.Pick(in);
        VELMDefaultVisualizationTransform* b = w.transforms.Pick(in);
        if (slot && a && b) {
            if (in.Flag()) {
                *slot = *a * *b;
            } else {
                *slot = static_cast<const VELMVisualizationTransform&>(*a);
                // Assignment is to copy the transform's values and leave the reference count
                // alone, since the pool's handle still refers to this object.
                VELM_API_CHECK(slot->GetReferenceCount() >= 1);
            }
        } else if (slot && a) {
            // Composed with a host's transform, which may have no matrix to give.
            const HostInterfaceTransform host(in.Flag());
            // This must hold for either flag, even when the host's GetTransform fails and there is
            // no matrix to compare.
            VELM_API_CHECK(host.IsIdentity());
            *slot = *a * host;
        }
        break;
    }
    default:
        if (slot) {
            float point[3];
            in.Floats(point, 3);
            // The same array is input and output, so the transform must read all three coordinates
            // before it overwrites any that it still needs.
            VELM_API_CHECK(slot->Transform(point, point, in.Flag()).IsSuccess());
            VELM_API_CHECK(slot->Transform(nullptr, point, true).IsFailure());
            VELMString type;
            VELM_API_CHECK(slot->GetType(type).IsSuccess());
        }
        break;
    }
}

void VolumeOperation(World& w, FuzzInput& in) {
    auto& slot = w.volumes.Slot(in);
    switch (in.Small(5)) {
    case 0:
        slot = VELMDefaultVisualizationBoundingVolumeHandle(
            new VELMDefaultVisualizationBoundingVolume);
        break;
    case 1:
        slot = VELMDefaultVisualizationBoundingVolumeHandle();
        break;
    case 2:
        if (slot) {
            float values[6];
            in.Floats(values, 6);
            // The first three values are the lower corner and the last three the upper. They are
            // not sorted, so a box whose lower corner exceeds its upper one must also be accepted
            // and kept as given.
            VELM_API_CHECK(slot->SetBoundingBox(values, values + 3).IsSuccess());
            float read[6];
            slot->GetBoundingBox(read, read + 3);
            VELM_API_CHECK(SameBits(read, values, 6));
            const float radius = in.Coordinate();
            float center[3];
            in.Floats(center, 3);
            const VELMResult result = slot->SetBoundingSphere(center, radius);
            // As with line weights, only a radius below zero is refused, and NaN passes.
            VELM_API_CHECK(result.IsSuccess() == !(radius < 0));
        }
        break;
    case 3: {
        VELMDefaultVisualizationBoundingVolume* other = w.volumes.Pick(in);
        // A copy can fill an empty slot, while the assignments below need an object already there.
        // The flag is drawn only when a source was picked, so an empty pick uses up one draw
        // fewer.
        if (other && in.Flag()) {
            slot = VELMDefaultVisualizationBoundingVolumeHandle(
                new VELMDefaultVisualizationBoundingVolume(*other));
        } else if (slot && other) {
            if (in.Flag()) {
                *slot = *other;
            } else {
                *slot = static_cast<const VELMVisualizationBoundingVolume&>(*other);
            }
        }
        break;
    }
    default:
        if (slot) {
            float lower[3];
            float upper[3];
            float radius = 0;
            slot->GetBoundingBox(lower, upper);
            slot->GetBoundingSphere(lower, radius);
            // The exact code is required here, not just any failure, and a null is tried for the
            // box's lower corner, the sphere's center and the upper corner being set.
            VELM_API_CHECK(slot->GetBoundingBox(nullptr, upper) == VELM_RESULT_INVALID_ARGUMENT);
            VELM_API_CHECK(slot->GetBoundingSphere(nullptr, radius) ==
                           VELM_RESULT_INVALID_ARGUMENT);
            VELM_API_CHECK(slot->SetBoundingBox(lower, nullptr) == VELM_RESULT_INVALID_ARGUMENT);
            VELMString type;
            VELM_API_CHECK(slot->GetType(type).IsSuccess());
        }
        break;
    }
}

// Gives the caller a transform in every case, so it needs no null test. One byte serves twice: its
// remainder picks the slot, and if that is empty its top bit picks the fallback, so 0x80 gives the
// host's transform and 0x00 the identity. The fallbacks are static and outlive the call, but a
// pooled transform lasts only as long as something holds it.
const VELMDefaultVisualizationTransform& TransformOf(World& w, FuzzInput& in) {
    static const VELMDefaultVisualizationTransform identity;
    static const HostTransform host;
    const std::uint8_t pick = in.Next();
    const VELMDefaultVisualizationTransform* transform = w.transforms.slots[pick % kSlots];
    if (transform) {
        return *transform;
    }
    // Both operands are const lvalues, so the result is a reference to the base and no copy is
    // made. A copy would slice off the host's Transform override, which moves the origin to 1, 1,
    // 1.
    return pick & 0x80 ? host : identity;
}

} // namespace api_fuzz
