// SPDX-License-Identifier: Apache-2.0
#pragma once

// The cameras of a STEP file's saved views, computed from the camera model entities of Open
// CASCADE's entity model (camera models with or without clipping, their view volumes, view
// reference systems, windows and clipping planes).

#include <string>
#include <vector>

#include <Standard_Handle.hxx>

class StepData_StepModel;

namespace velmscene {
namespace step {

// A camera in model coordinates. The eye lies on the line of sight, the line through the
// view reference system's location along its axis, and looks along it; up is the system's
// second axis.
struct StepCamera {
    int fileId = 0; // the camera model's number in the file (#N)
    std::string name;
    // False for a camera left out (and warned about): it keeps its place among the cameras of
    // its name, so that views match their cameras in file order.
    bool usable = true;
    double eye[3] = {0, 0, 0};
    double look[3] = {0, 0, 1}; // unit
    double up[3] = {0, 1, 0};   // unit, at right angles to look
    double distance = 0;        // from the eye to the view plane, along look; 0 when they meet
    bool perspective = false;
    double width = 0; // of the view window
    double angle = 0; // perspective: the whole angle the window spans from the eye, degrees
    int planes = 0;   // clipping planes the camera lists (nested ones included)
    int planeId = 0;  // the first of them (#N), 0 when there is none
    double planeOrigin[3] = {0, 0, 0};
    double planeX[3] = {1, 0, 0}; // the plane's two directions: their cross product is its normal
    double planeY[3] = {0, 1, 0};
};

// Every camera model of the model, in file order. A camera whose references are missing or of
// the wrong type, or whose geometry gives no camera (zero or parallel axes, an empty window, a
// perspective eye on its view plane), is not usable and gets a warning naming its entity. A
// bad clipping plane is left out with a warning; the camera stays.
std::vector<StepCamera> ReadCameras(const Handle(StepData_StepModel) & model,
                                    std::vector<std::string>& warnings);

// Open CASCADE's view reader follows a camera's references unchecked, and crashes on a missing
// or mistyped one. Before the transfer, each camera that is not usable gets a placeholder view
// reference system and view volume (its view is left out all the same), and each clipping list
// holding a bad member keeps only its good planes.
void DisarmCameras(const Handle(StepData_StepModel) & model,
                   const std::vector<StepCamera>& cameras);

} // namespace step
} // namespace velmscene
