// SPDX-License-Identifier: Apache-2.0
#include "readers/StepCallouts.h"

#include "readers/StepEntities.h"
#include "readers/StepKindFilter.h"

#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepVisual_AnnotationOccurrence.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_DraughtingCallout.hxx>
#include <StepVisual_DraughtingCalloutElement.hxx>
#include <StepVisual_DraughtingModel.hxx>
#include <StepVisual_HArray1OfDraughtingCalloutElement.hxx>
#include <StepVisual_TessellatedAnnotationOccurrence.hxx>
#include <TCollection_HAsciiString.hxx>

namespace velmscene {
namespace step {

// Finds which annotations each saved view of a STEP model shows, as the label numbers the model
// gives its entities. One function reduces a callout or an annotation to the numbers of what is
// drawn; the other goes through the draughting models, takes the camera's name from the items of
// each and gathers the rest through the first. Both accept entities that Open CASCADE types and
// complex ones it leaves undefined. The first function appends to the caller's list and needs an
// entity that is not null.
void OccurrencesOf(const Handle(StepData_StepModel) & model,
                   const Handle(Standard_Transient) & identified, std::vector<int>& drawn) {
    if (Handle(StepVisual_DraughtingCallout) callout =
            Handle(StepVisual_DraughtingCallout)::DownCast(identified)) {
        // A callout stands for its elements, so their numbers are recorded and not its own. It is
        // opened one level deep only.
        for (int i = 1; i <= callout->NbContents(); ++i) {
            const Handle(Standard_Transient) element = callout->ContentsValue(i).Value();
            if (!element.IsNull()) {
                drawn.push_back(model->IdentLabel(element));
            }
        }
    } else if (Handle(Undefined) callout = PartOf(identified, "DRAUGHTING_CALLOUT")) {
        for (const Handle(Standard_Transient) & member :
             EntityList(callout->UndefinedContent(), 1)) {
            drawn.push_back(model->IdentLabel(member));
        }
    } else if (identified->IsKind(STANDARD_TYPE(StepVisual_AnnotationOccurrence)) ||
               identified->IsKind(STANDARD_TYPE(StepVisual_TessellatedAnnotationOccurrence)) ||
               !PartOf(identified, "ANNOTATION_OCCURRENCE").IsNull()) {
        drawn.push_back(model->IdentLabel(identified));
    }
}

std::map<std::string, ViewContents> ContentsOfViews(const Handle(StepData_StepModel) & model) {
    std::map<std::string, ViewContents> shown;
    // A first sieve by type before the tests by name; an undefined entity that passes may still be
    // no draughting model and is dropped below.
    KindFilter drawings({STANDARD_TYPE(StepVisual_DraughtingModel), STANDARD_TYPE(Undefined)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        if (!drawings.Passes(entity)) {
            continue;
        }
        // A draughting model Open CASCADE types, or a complex one it leaves undefined.
        std::vector<Handle(Standard_Transient)> items;
        if (auto drawing = Handle(StepVisual_DraughtingModel)::DownCast(entity)) {
            for (int i = 1; i <= drawing->NbItems(); ++i) {
                items.push_back(drawing->ItemsValue(i));
            }
        } else if (!PartOf(entity, "DRAUGHTING_MODEL").IsNull()) {
            if (Handle(Undefined) representation = PartOf(entity, "REPRESENTATION")) {
                items = EntityList(representation->UndefinedContent(), 2);
            }
        } else {
            continue;
        }
        std::string camera;
        ViewContents contents;
        for (const Handle(Standard_Transient) & item : items) {
            if (item.IsNull()) {
                continue;
            }
            if (auto model3d = Handle(StepVisual_CameraModelD3)::DownCast(item)) {
                // The camera may stand anywhere among the items, as the contents are filed only
                // after the loop. If there are several, the last one names the view.
                camera = (model3d->Name().IsNull() ? std::string()
                                                   : std::string(model3d->Name()->ToCString()));
                continue;
            }
            // A callout is recorded twice over: its own number here, and the numbers of its
            // elements by the call below.
            if (item->IsKind(STANDARD_TYPE(StepVisual_DraughtingCallout)) ||
                !PartOf(item, "DRAUGHTING_CALLOUT").IsNull()) {
                contents.callouts.push_back(model->IdentLabel(item));
            }
            OccurrencesOf(model, item, contents.occurrences);
        }
        // A model without a camera, or whose camera has an empty name, is left out, as is one that
        // shows no annotation.
        if (!camera.empty() && (!contents.occurrences.empty() || !contents.callouts.empty())) {
            // Models whose cameras share a name are merged. If one "Front" shows 10 and 11 and a
            // later one 15, the entry ends with 10, 11, 15; a number found in both appears twice.
            ViewContents& listed = shown[camera];
            listed.occurrences.insert(listed.occurrences.end(), contents.occurrences.begin(),
                                      contents.occurrences.end());
            listed.callouts.insert(listed.callouts.end(), contents.callouts.begin(),
                                   contents.callouts.end());
        }
    }
    return shown;
}

} // namespace step
} // namespace velmscene
