// SPDX-License-Identifier: Apache-2.0
#include "readers/StepStyles.h"

#include <Quantity_Color.hxx>
#include <STEPConstruct_Styles.hxx>
#include <StepData_StepModel.hxx>
#include <StepVisual_Colour.hxx>
#include <StepVisual_ColourRgb.hxx>
#include <StepVisual_CurveStyle.hxx>
#include <StepVisual_FillAreaStyle.hxx>
#include <StepVisual_FillAreaStyleColour.hxx>
#include <StepVisual_FillStyleSelect.hxx>
#include <StepVisual_HArray1OfBoxCharacteristicSelect.hxx>
#include <StepVisual_HArray1OfFillStyleSelect.hxx>
#include <StepVisual_HArray1OfPresentationStyleSelect.hxx>
#include <StepVisual_HArray1OfSurfaceStyleElementSelect.hxx>
#include <StepVisual_PresentationStyleAssignment.hxx>
#include <StepVisual_SurfaceSideStyle.hxx>
#include <StepVisual_SurfaceStyleElementSelect.hxx>
#include <StepVisual_SurfaceStyleFillArea.hxx>
#include <StepVisual_SurfaceStyleUsage.hxx>
#include <StepVisual_TextStyle.hxx>
#include <StepVisual_TextStyleForDefinedFont.hxx>
#include <StepVisual_TextStyleWithBoxCharacteristics.hxx>

namespace velmscene {
namespace step {
namespace {

// BOX_HEIGHT, as Open CASCADE numbers the box characteristics.
constexpr int kBoxHeight = 1;

// Takes the first fill style whose colour ColorOf can read; entries that are not a fill colour are
// passed over. rgb is written only on success, so a caller may pass a buffer that already holds a
// value it wants to keep.
bool FillColorOf(const Handle(StepVisual_FillAreaStyle) & fill, double rgb[3]) {
    if (fill.IsNull() || fill->FillStyles().IsNull()) {
        return false;
    }
    // Open CASCADE's arrays of select values are read from 1 up to and including the count, here
    // and in the loops below.
    for (int i = 1; i <= fill->NbFillStyles(); ++i) {
        Handle(StepVisual_FillAreaStyleColour) colour =
            fill->FillStylesValue(i).FillAreaStyleColour();
        if (!colour.IsNull() && ColorOf(colour->FillColour(), rgb)) {
            return true;
        }
    }
    return false;
}

// Goes from the usage to its side style, then hands each fill area to FillColorOf and stops at the
// first colour found. Like FillColorOf, it leaves rgb alone when it returns false.
bool SurfaceColorOf(const Handle(StepVisual_SurfaceStyleUsage) & usage, double rgb[3]) {
    if (usage.IsNull() || usage->Style().IsNull() || usage->Style()->Styles().IsNull()) {
        return false;
    }
    const Handle(StepVisual_SurfaceSideStyle) side = usage->Style();
    for (int i = 1; i <= side->NbStyles(); ++i) {
        Handle(StepVisual_SurfaceStyleFillArea) area = side->StylesValue(i).SurfaceStyleFillArea();
        if (!area.IsNull() && FillColorOf(area->FillArea(), rgb)) {
            return true;
        }
    }
    return false;
}

// A style entity Open CASCADE left out of the assignment: a text style (its colour and box
// height), a fill area style, or a symbol style (SYMBOL_STYLE(name, SYMBOL_COLOUR(colour))).
void ReadDroppedStyle(const Handle(Standard_Transient) & entity, AnnotationStyle& style,
                      bool& colored) {
    if (Handle(StepVisual_TextStyle) text = Handle(StepVisual_TextStyle)::DownCast(entity)) {
        // An earlier colour stays, but the box height below is read even when colored is already
        // true.
        if (!colored && !text->CharacterAppearance().IsNull()) {
            colored = ColorOf(text->CharacterAppearance()->TextColour(), style.rgb);
        }
        auto box = Handle(StepVisual_TextStyleWithBoxCharacteristics)::DownCast(entity);
        if (!box.IsNull() && !box->Characteristics().IsNull()) {
            for (int i = 1; i <= box->NbCharacteristics(); ++i) {
                const StepVisual_BoxCharacteristicSelect value = box->CharacteristicsValue(i);
                // Zero and negative heights are ignored, and the last positive one wins: heights
                // 3.5, 0 and 5 give 5.
                if (value.TypeOfContent() == kBoxHeight && value.RealValue() > 0) {
                    style.textHeight = value.RealValue();
                }
            }
        }
    } else if (auto fill = Handle(StepVisual_FillAreaStyle)::DownCast(entity)) {
        colored = colored || FillColorOf(fill, style.rgb);
    } else if (Handle(Undefined) symbol = PartOf(entity, "SYMBOL_STYLE")) {
        // Parameters count from 1, so 2 skips the symbol style's name and 1 below is the colour
        // inside SYMBOL_COLOUR.
        Handle(Undefined) colour =
            PartOf(EntityParam(symbol->UndefinedContent(), 2), "SYMBOL_COLOUR");
        if (!colored && !colour.IsNull()) {
            colored = ColorOf(
                Handle(StepVisual_Colour)::DownCast(EntityParam(colour->UndefinedContent(), 1)),
                style.rgb);
        }
    }
}

} // namespace

// Returns false and leaves rgb untouched for a null or undecodable colour; the callers rely on
// this to go on to the next candidate.
bool ColorOf(const Handle(StepVisual_Colour) & colour, double rgb[3]) {
    if (colour.IsNull()) {
        return false;
    }
    // Explicit components are copied as the file gives them, with no colour space conversion.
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
    // Quantity_Color holds linear RGB, so the sRGB form has to be asked for by name.
    named.Values(rgb[0], rgb[1], rgb[2], Quantity_TOC_sRGB);
    return true;
}

// Merges all assignments into one style. A curve colour beats any other colour, wherever it stands
// in the list; within each of the two groups the first readable colour wins. For the text height,
// the last assignment that gives a positive one wins.
AnnotationStyle StyleOf(const std::vector<Handle(Standard_Transient)>& assignments,
                        const Handle(StepData_StepModel) & model, const FileRecords& records,
                        const EntityIndex& entities) {
    AnnotationStyle style;
    bool curveColored = false, otherColored = false;
    // Kept apart from style.rgb so that a surface, text, fill or symbol colour cannot overwrite a
    // curve colour.
    double other[3] = {0, 0, 0};
    for (const Handle(Standard_Transient) & entity : assignments) {
        auto assignment = Handle(StepVisual_PresentationStyleAssignment)::DownCast(entity);
        if (assignment.IsNull()) {
            continue;
        }
        // The null test belongs to the loop condition so that an assignment without a style array
        // still reaches the pass over its references below.
        for (int i = 1; !assignment->Styles().IsNull() && i <= assignment->NbStyles(); ++i) {
            const StepVisual_PresentationStyleSelect select = assignment->StylesValue(i);
            if (Handle(StepVisual_CurveStyle) curve = select.CurveStyle()) {
                // The short circuit keeps the first curve colour: once the flag is set, ColorOf is
                // not called again.
                curveColored = curveColored || ColorOf(curve->CurveColour(), style.rgb);
            } else if (Handle(StepVisual_SurfaceStyleUsage) usage = select.SurfaceStyleUsage()) {
                otherColored = otherColored || SurfaceColorOf(usage, other);
            }
        }
        // A fresh style for each assignment, because ReadDroppedStyle writes rgb directly and
        // would replace a curve colour already in style.
        AnnotationStyle dropped;
        bool droppedColored = false;
        for (int id : records.References(model->IdentLabel(assignment))) {
            ReadDroppedStyle(entities.Find(id), dropped, droppedColored);
        }
        if (dropped.textHeight > 0) {
            style.textHeight = dropped.textHeight;
        }
        // Runs after the select loop, so a surface colour of the same assignment takes precedence;
        // a dropped colour from an earlier assignment still beats a later surface colour.
        if (droppedColored && !otherColored) {
            otherColored = true;
            std::copy(dropped.rgb, dropped.rgb + 3, other);
        }
    }
    style.hasColor = curveColored || otherColored;
    // With neither flag set, style.rgb keeps its initial value and hasColor tells the caller not
    // to use it.
    if (!curveColored && otherColored) {
        std::copy(other, other + 3, style.rgb);
    }
    return style;
}

} // namespace step
} // namespace velmscene
