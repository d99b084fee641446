// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ScenarioDriver.h"
#include "VELMVisualizationRep.h"

// Texts with their properties and fonts, attribute sets copied and laid over each other, and
// named views and captures with their arrays.

namespace {
// Relies on the handle's implicit conversion to a pointer, with T deduced from the argument. The
// result is a plain pointer, so a handle must go on holding the object for as long as the pointer
// is used. The checks below need it for comparing identities and for passing an object by
// reference.
template <class T> T* Raw(const VELMHandle<T>& handle) {
    return handle;
}

// Returns a string of its own, so the result outlives the VELMString locals that the readers below
// pass in.
std::string Utf8(const VELMString& text) {
    return text.toUTF8();
}

// 58 ASCII characters, too long for a small-string buffer, so that storing a copy needs the heap
// and gives the armed failure something to hit. Shorten it and the naming steps may have no
// allocation left to fail. Being ASCII, it also compares byte for byte with the UTF-8 that is read
// back.
const char* const kLongName = "Section A-A, detail of the flange with its tolerance frame";
} // namespace

// Goes from font to properties to text, each object being handed to the next. A null from New or a
// false from Step ends the scenario at once, since the later steps need what the earlier ones
// made.
VELM_ALLOCFAIL_SCENARIO(TextWithPropertiesAndFont) {
    VELMString name;
    VELMString words;
    // The inputs are built unarmed so that the failure falls on the calls being tried and not on
    // their preparation.
    run.Unarmed([&] {
        name = VELMString("A font name longer than the small-string buffer");
        words = VELMString(kLongName);
    });
    VELMDefaultVisualizationFontHandle font(run.New<VELMDefaultVisualizationFont>("new font"));
    if (!font) {
        return;
    }
    // Reads the name through a fresh VELMString, which may itself need memory; a caller outside a
    // check therefore wraps it in Unarmed.
    auto fontName = [&] {
        VELMString held;
        font->GetFontName(held);
        return Utf8(held);
    };
    std::string before;
    // The name of a new font is recorded instead of being taken for empty. A failed SetFontName
    // must leave exactly this name behind.
    run.Unarmed([&] { before = fontName(); });
    if (!run.Step(VELM_CALL(font->SetFontName(name)), [&] { return fontName() == before; })) {
        return;
    }
    run.Keep("font name kept", [&] { return fontName() == Utf8(name); });
    VELMDefaultVisualizationTextPropertiesHandle properties(
        run.New<VELMDefaultVisualizationTextProperties>("new text properties"));
    if (!properties ||
        !run.Step(VELM_CALL(properties->SetFont(VELMVisualizationFontHandle(font))))) {
        return;
    }
    VELMDefaultVisualizationTextHandle text(run.New<VELMDefaultVisualizationText>("new text"));
    if (!text) {
        return;
    }
    // Hands back the result and the string separately, so that a check can demand both a failed
    // read and an empty string.
    auto heldText = [&](std::string& out) {
        VELMString held;
        VELMVisualizationTextProperties* heldProperties = nullptr;
        VELMVisualizationColor* color = nullptr;
        VELMResult result = text->GetText(held, heldProperties, color);
        out = Utf8(held);
        return result;
    };
    // After a failed SetText the text must look as if never set: reading it fails, the string
    // stays empty and there is no entity ID. Testing all three catches a call that stored only
    // some of its arguments.
    if (!run.Step(VELM_CALL(text->SetText(words, properties, nullptr, nullptr)), [&] {
            std::string out;
            VELMVisualizationEntityID* id = nullptr;
            return heldText(out).IsFailure() && out.empty() && text->GetEntityID(id).IsFailure();
        })) {
        return;
    }
    run.Keep("text kept", [&] {
        std::string out;
        return heldText(out).IsSuccess() && out == kLongName;
    });
    std::string copied;
    VELMString read;
    VELMVisualizationTextProperties* lent = nullptr;
    VELMVisualizationColor* color = nullptr;
    // The last step, so its answer is not needed. A read that fails must leave the caller's string
    // empty, not partly filled.
    run.Step(VELM_CALL(text->GetText(read, lent, color)), [&] { return read.length() == 0; });
}

VELM_ALLOCFAIL_SCENARIO(AttributeSetsCopyAndOverride) {
    VELMDefaultVisualizationColorHandle red(run.New<VELMDefaultVisualizationColor>("new color"));
    VELMDefaultVisualizationFontHandle font(run.New<VELMDefaultVisualizationFont>("new font"));
    VELMDefaultVisualizationHiddenHandle hidden(
        run.New<VELMDefaultVisualizationHidden>("new hidden"));
    VELMDefaultVisualizationAttributesHandle first(
        run.New<VELMDefaultVisualizationAttributes>("new attributes"));
    if (!red || !font || !hidden || !first) {
        return;
    }
    const std::uint16_t rgb[3] = {255, 0, 0};
    if (!run.Step(VELM_CALL(red->SetRGBColor(rgb))) ||
        !run.Step(VELM_CALL(first->SetColor(VELMVisualizationColorHandle(red)))) ||
        !run.Step(VELM_CALL(first->SetFont(VELMVisualizationFontHandle(font))))) {
        return;
    }
    // Compares addresses, not color values or font names: a copied set passes only if it shares
    // the very objects red and font. An equal but separate color would not do.
    auto holds = [&](const VELMVisualizationAttributes& set) {
        VELMVisualizationColorHandle color;
        VELMVisualizationFontHandle heldFont;
        set.GetColor(color);
        set.GetFont(heldFont);
        return static_cast<VELMVisualizationColor*>(color) == Raw(red) &&
               static_cast<VELMVisualizationFont*>(heldFont) == Raw(font);
    };
    run.Keep("first set kept", [&] { return holds(*first); });
    VELMDefaultVisualizationAttributesHandle copy(
        run.New<VELMDefaultVisualizationAttributes>("copy-construct attributes", *Raw(first)));
    if (!copy) {
        return;
    }
    // A copy constructor has no VELMResult to return, so the content of the copy is what gets
    // examined.
    run.Quiet("copy-constructed set", [&] { return holds(*copy); });
    VELMDefaultVisualizationAttributesHandle over(
        run.New<VELMDefaultVisualizationAttributes>("new attributes"));
    // over starts with only the hidden attribute, while first was given only a color and a font.
    // After OverrideWith, over must hold all three: the two taken from first, and its own hidden,
    // which first has nothing to replace with.
    if (!over || !run.Step(VELM_CALL(over->SetHidden(VELMVisualizationHiddenHandle(hidden)))) ||
        !run.Step(VELM_CALL(over->OverrideWith(*Raw(first))))) {
        return;
    }
    run.Keep("overridden set", [&] {
        VELMVisualizationHiddenHandle heldHidden;
        over->GetHidden(heldHidden);
        return holds(*over) && static_cast<VELMVisualizationHidden*>(heldHidden) == Raw(hidden);
    });
    *Raw(copy) = *Raw(over);
    // copy had this color and font before the assignment and over has them too, so holds must be
    // true of it afterwards.
    run.Quiet("assigned set", [&] { return holds(*copy); });
}

VELM_ALLOCFAIL_SCENARIO(ViewsAndCapturesFilled) {
    VELMString name;
    VELMString pid;
    VELMString hiddenText;
    run.Unarmed([&] {
        name = VELMString(kLongName);
        pid = VELMString("annotation persistent identifier, long enough for the heap");
        hiddenText = VELMString("hidden text of a capture, long enough for the heap as well");
    });
    const float origin[3] = {0, 0, 0};
    const float x[3] = {1, 0, 0};
    const float y[3] = {0, 1, 0};
    VELMDefaultVisualizationPIDArrayHandle pids(
        run.New<VELMDefaultVisualizationPIDArray>("new PID array"));
    if (!pids) {
        return;
    }
    auto pidCount = [&] {
        int count = 0;
        pids->GetPIDCount(count);
        return count;
    };
    // i is the number of PIDs already added, so it is also the count a failed AddPID must leave:
    // if the third call fails, with i = 2, the count is still 2. The same PID is added each time,
    // and repeats count separately.
    for (int i = 0; i < 3; ++i) {
        if (!run.Step(VELM_CALL(pids->AddPID(pid)), [&] { return pidCount() == i; })) {
            return;
        }
    }
    // Three additions give the indexes 0 to 2, so index 2 reads the last one.
    run.Keep("PIDs kept", [&] {
        VELMString last;
        return pidCount() == 3 && pids->GetPID(2, last).IsSuccess() && last.equals(pid);
    });
    VELMDefaultVisualizationViewArrayHandle views(
        run.New<VELMDefaultVisualizationViewArray>("new view array"));
    VELMDefaultVisualizationCaptureArrayHandle captures(
        run.New<VELMDefaultVisualizationCaptureArray>("new capture array"));
    VELMDefaultVisualizationCameraHandle camera(
        run.New<VELMDefaultVisualizationCamera>("new camera"));
    if (!views || !captures || !camera || !run.Step(VELM_CALL(camera->SetCameraName(name)), [&] {
            VELMString held;
            camera->GetCameraName(held);
            return held.length() == 0;
        })) {
        return;
    }
    VELMString cameraName;
    // Reading copies the name into the caller's string, so a getter can run out of memory as well;
    // the string must then still be empty.
    if (!run.Step(VELM_CALL(camera->GetCameraName(cameraName)),
                  [&] { return cameraName.length() == 0; })) {
        return;
    }
    // Both views are given the same PID array, and the captures below share it and the one camera
    // too.
    for (int i = 0; i < 2; ++i) {
        VELMDefaultVisualizationViewHandle view(run.New<VELMDefaultVisualizationView>("new view"));
        if (!view) {
            return;
        }
        auto viewName = [&] {
            VELMString held;
            view->GetDisplayName(held);
            return Utf8(held);
        };
        if (!run.Step(VELM_CALL(view->SetDisplayName(name)), [&] { return viewName().empty(); }) ||
            !run.Step(VELM_CALL(view->SetViewAxis(origin, x, y))) ||
            !run.Step(VELM_CALL(view->SetAnnotationPIDs(pids))) ||
            !run.Step(VELM_CALL(view->SetPID(pid)))) {
            return;
        }
        // The count just before the call, read unarmed, is what a failed AddView must leave
        // unchanged.
        int count = 0;
        run.Unarmed([&] { views->GetViewCount(count); });
        if (!run.Step(VELM_CALL(views->AddView(view)), [&] {
                int now = 0;
                views->GetViewCount(now);
                return now == count;
            })) {
            return;
        }
        // The handle is captured by value because view goes out of scope at the end of each turn;
        // the copy keeps the object alive as long as the check exists. The global kLongName needs
        // no capture.
        run.Keep("view kept", [view] {
            VELMString held;
            return view->GetDisplayName(held).IsSuccess() && Utf8(held) == kLongName;
        });
    }
    for (int i = 0; i < 2; ++i) {
        VELMDefaultVisualizationCaptureHandle capture(
            run.New<VELMDefaultVisualizationCapture>("new capture"));
        // A plain pointer, not a handle: until SetBodyPIDs succeeds this function owns the array
        // and must delete it on each way out.
        auto* bodies = run.New<VELMDynamicArray<VELMPersistentID>>("new body array");
        if (!capture || !bodies) {
            // Either of the two may be the null one; deleting a null pointer does nothing.
            delete bodies;
            return;
        }
        VELMPersistentID body;
        run.Unarmed([&] { body = VELMPersistentID(pid); });
        // If Add or SetBodyPIDs fails, the array still belongs to this function. The check that
        // the capture has no body PIDs matters for the delete below, which would otherwise leave
        // the capture with a dangling pointer.
        if (!run.Step(VELM_CALL(bodies->Add(body))) ||
            !run.Step(VELM_CALL(capture->SetBodyPIDs(bodies)), [&] {
                VELMDynamicArray<VELMPersistentID>* held = nullptr;
                return capture->GetBodyPIDs(held).IsFailure();
            })) {
            delete bodies;
            return;
        }
        // From here the capture owns bodies, so these exits return without deleting it; a delete
        // here would free it twice.
        if (!run.Step(VELM_CALL(capture->SetDisplayName(name))) ||
            !run.Step(VELM_CALL(capture->SetHiddenText(hiddenText))) ||
            !run.Step(VELM_CALL(capture->SetCamera(camera))) ||
            !run.Step(VELM_CALL(capture->SetClippingPlane(origin, x, y))) ||
            !run.Step(VELM_CALL(capture->SetAnnotationPIDs(pids))) ||
            !run.Step(VELM_CALL(capture->SetNUVCGPIDs(pids))) ||
            !run.Step(VELM_CALL(capture->SetPID(pid))) ||
            !run.Step(VELM_CALL(captures->AddCapture(capture)))) {
            return;
        }
        // capture is copied because it ends with the turn, while hiddenText is declared outside
        // the loop and can be captured by reference. The count of 1 is the single body added
        // above.
        run.Keep("capture kept", [capture, &hiddenText] {
            VELMString text;
            VELMDynamicArray<VELMPersistentID>* held = nullptr;
            return capture->GetHiddenText(text).IsSuccess() && text.equals(hiddenText) &&
                   capture->GetBodyPIDs(held).IsSuccess() && held->Count() == 1;
        });
    }
}

VELM_ALLOCFAIL_SCENARIO(EntityIdentifiersAndBoundingVolumesCopy) {
    VELMString label;
    run.Unarmed([&] { label = VELMString("entity identifier text, long enough for the heap"); });
    VELMDefaultVisualizationEntityIDHandle id(
        run.New<VELMDefaultVisualizationEntityID>("new entity id"));
    if (!id || !run.Step(VELM_CALL(id->SetStringEntityID(label)), [&] {
            VELMString held;
            return id->GetStringEntityID(held).IsFailure();
        })) {
        return;
    }
    // Needs both a successful read and the exact label, so an identifier that answers with a
    // substitute text does not count as the same.
    auto same = [&](const VELMVisualizationEntityID& other) {
        VELMString held;
        return other.GetStringEntityID(held).IsSuccess() && held.equals(label);
    };
    run.Keep("identifier kept", [&] { return same(*Raw(id)); });
    VELMString read;
    run.Step(VELM_CALL(id->GetStringEntityID(read)), [&] { return read.length() == 0; });
    VELMDefaultVisualizationEntityIDHandle copy(
        run.New<VELMDefaultVisualizationEntityID>("copy-construct entity id", *Raw(id)));
    if (!copy) {
        return;
    }
    // The constructor cannot report a failure, so two outcomes are accepted: the copy has the full
    // label, or its getter fails and hands out the unknown-identifier text. A successful read of
    // any other text is rejected.
    run.Quiet("copied identifier", [&] {
        VELMString held;
        return same(*Raw(copy)) ||
               (copy->GetStringEntityID(held).IsFailure() &&
                held.equals(VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_STR_UNKNOWN));
    });
    float lower[3] = {0, 0, 0};
    float upper[3] = {2, 2, 2};
    VELMDefaultVisualizationBoundingVolumeHandle box(
        run.New<VELMDefaultVisualizationBoundingVolume>("new bounding volume"));
    if (!box || !run.Step(VELM_CALL(box->SetBoundingBox(lower, upper)))) {
        return;
    }
    VELMDefaultVisualizationBoundingVolumeHandle boxCopy(
        run.New<VELMDefaultVisualizationBoundingVolume>("copy-construct bounding volume",
                                                        *Raw(box)));
    if (!boxCopy) {
        return;
    }
    // low and high start at zero, so an upper y of 2 can only come from the copied box and not
    // from an output left untouched.
    run.Quiet("copied bounding volume", [&] {
        float low[3] = {};
        float high[3] = {};
        return boxCopy->GetBoundingBox(low, high).IsSuccess() && high[1] == 2;
    });
    VELMDefaultVisualizationColorsArray colors;
    for (int i = 0; i < 3; ++i) {
        // Held by a plain pointer, so until AddColor succeeds the color is this function's to
        // delete. The check that the count is still i confirms that a refused color is not listed
        // in the array when it is deleted.
        VELMDefaultVisualizationColor* color = run.New<VELMDefaultVisualizationColor>("new color");
        if (!color) {
            return;
        }
        if (!run.Step(VELM_CALL(colors.AddColor(color)), [&] {
                const VELMVisualizationColor** held = nullptr;
                int count = 0;
                colors.GetColors(held, count);
                return count == i;
            })) {
            delete color;
            return;
        }
    }
}
