// SPDX-License-Identifier: Apache-2.0
#include "readers/StepTextLiterals.h"

#include <StepData_StepModel.hxx>
#include <StepGeom_Axis2Placement.hxx>
#include <StepVisual_CompositeText.hxx>
#include <StepVisual_HArray1OfTextOrCharacter.hxx>
#include <StepVisual_TextLiteral.hxx>
#include <StepVisual_TextOrCharacter.hxx>
#include <TCollection_HAsciiString.hxx>
#include <gp_Ax3.hxx>

#include "readers/StepEntities.h"

namespace velmscene {
namespace step {
namespace {

// Every message starts with the entity's number in the model, as in "#42: composite text of no
// texts", so that a reader can find it in the file.
void Problem(const Handle(StepData_StepModel) & model, const Handle(Standard_Transient) & entity,
             const std::string& what, std::vector<std::string>& problems) {
    problems.push_back("#" + std::to_string(model->IdentLabel(entity)) + ": " + what);
}

// A literal at its placement.
void AddLiteral(const Handle(StepData_StepModel) & model, const Handle(Standard_Transient) & item,
                const std::string& literal, const Handle(Standard_Transient) & placement,
                std::vector<PlacedText>& texts, std::vector<std::string>& problems) {
    gp_Ax3 frame;
    PlacedText text;
    // The placement is tested before the characters, so a literal that lacks both is reported
    // once, for its placement. FrameOf also sets text.planar, which travels with the text from
    // here on.
    if (!FrameOf(placement, frame, text.planar)) {
        Problem(model, item, "text literal without an axis placement", problems);
        return;
    }
    if (literal.empty()) {
        Problem(model, item, "text literal of no characters", problems);
        return;
    }
    // Nothing is appended until both tests have passed, so texts holds only literals that have
    // characters and a frame. The frame's X direction is the way the text runs, and its main
    // direction is the text's normal.
    text.string = literal;
    text.anchor = frame.Location();
    text.direction = frame.XDirection();
    text.normal = frame.Direction();
    texts.push_back(std::move(text));
}

// Walks item and, for a composite, its members depth first, so texts come out in the order the
// composites list them. A member that cannot be read adds a line to problems and the walk goes on
// with the next. Item must not be null, since the last branch asks it for its type.
void Read(const Handle(StepData_StepModel) & model, const Handle(Standard_Transient) & item,
          int depth, std::vector<PlacedText>& texts, std::vector<std::string>& problems) {
    // The item passed to ReadTexts is at depth 0, so members down to depth 8 are read and one at
    // depth 9 is reported. The limit also ends the recursion when a composite contains itself.
    if (depth > 8) {
        Problem(model, item, "composite texts nest deeper than 8", problems);
        return;
    }
    if (auto literal = Handle(StepVisual_TextLiteral)::DownCast(item)) {
        // A literal without a string is passed on as an empty one, so AddLiteral reports it like
        // any other text of no characters.
        AddLiteral(model, item, literal->Literal().IsNull() ? "" : literal->Literal()->ToCString(),
                   literal->Placement().Value(), texts, problems);
    } else if (auto composite = Handle(StepVisual_CompositeText)::DownCast(item)) {
        // Without a list the count is 0, which is reported below and keeps the loop from running.
        const int count = composite->CollectedText().IsNull() ? 0 : composite->NbCollectedText();
        if (count == 0) {
            Problem(model, item, "composite text of no texts", problems);
        }
        // The members are numbered from 1, as in Open CASCADE's arrays, so the last index is count
        // itself.
        for (int i = 1; i <= count; ++i) {
            const Handle(Standard_Transient) member = composite->CollectedTextValue(i).Value();
            if (member.IsNull()) {
                Problem(model, item, "composite text names a text that does not exist", problems);
            } else {
                // The member is passed as the new item, so its problems name the member's own
                // number and not that of the composite around it.
                Read(model, member, depth + 1, texts, problems);
            }
        }
    } else if (Handle(Undefined) part = PartOf(item, "TEXT_LITERAL")) {
        // TEXT_LITERAL(literal, placement, alignment, path, font) in a complex instance.
        AddLiteral(model, item, Text(part->UndefinedContent(), 1),
                   EntityParam(part->UndefinedContent(), 2), texts, problems);
    } else if (Handle(Undefined) dimension = PartOf(item, "DIMENSION_TEXT_ASSOCIATIVITY")) {
        // DIMENSION_TEXT_ASSOCIATIVITY(name, literal, placement, alignment, path, font,
        // mapping_source, mapping_target) as a simple instance.
        AddLiteral(model, item, Text(dimension->UndefinedContent(), 2),
                   EntityParam(dimension->UndefinedContent(), 3), texts, problems);
    } else {
        Problem(model, item, std::string("a ") + item->DynamicType()->Name() + " is no text",
                problems);
    }
}

} // namespace

// The four tests match the branches of Read, so an item accepted here never ends in its "is no
// text" branch. It may still yield no text, for example when its literal is empty.
bool IsTextItem(const Handle(Standard_Transient) & item) {
    return !item.IsNull() && (item->IsKind(STANDARD_TYPE(StepVisual_TextLiteral)) ||
                              item->IsKind(STANDARD_TYPE(StepVisual_CompositeText)) ||
                              !PartOf(item, "TEXT_LITERAL").IsNull() ||
                              !PartOf(item, "DIMENSION_TEXT_ASSOCIATIVITY").IsNull());
}

// Appends to texts and problems without clearing them, so a caller can gather several items in the
// same lists.
void ReadTexts(const Handle(StepData_StepModel) & model, const Handle(Standard_Transient) & item,
               std::vector<PlacedText>& texts, std::vector<std::string>& problems) {
    Read(model, item, 0, texts, problems);
}

} // namespace step
} // namespace velmscene
