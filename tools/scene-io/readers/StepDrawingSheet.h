// SPDX-License-Identifier: Apache-2.0
#pragma once

// The views of a drawing (AP214 draughting): each view is placed on the drawing sheet, and its
// camera image maps the camera's view window onto a box of the view at a scale. What the sheet
// draws in two dimensions beside a view belongs in the model in that view's plane: a sheet
// point goes through the view's placement, the image's box and scale, the window's placement
// and the camera's view reference system into the model.

#include <string>
#include <vector>

#include <Standard_Handle.hxx>
#include <gp_Trsf.hxx>

#include "readers/StepEntities.h"

class StepData_StepModel;

namespace velmscene {
namespace step {

struct SheetView {
    std::string camera;           // the camera model's name, as the views carry it
    double box[4] = {0, 0, 0, 0}; // the camera image on the sheet: x and y from, x and y to
    gp_Trsf toModel;              // a sheet point (x, y, 0) into the model
};

// The views placed on drawing sheets; a view whose camera image cannot be followed is left out
// with a line in warnings naming its entity.
std::vector<SheetView> ReadSheetViews(const Handle(StepData_StepModel) & model,
                                      const FileRecords& records, const EntityIndex& entities,
                                      std::vector<std::string>& warnings);

// The view whose image holds the sheet point, else the one nearest to it; null when there are
// none.
const SheetView* ViewAt(const std::vector<SheetView>& views, double x, double y);

} // namespace step
} // namespace velmscene
