// SPDX-License-Identifier: Apache-2.0
#pragma once

// The writer of .html: the model as one self-contained web page, tools/web-viewer's viewer
// with the model's .glb inside it (base64). The page is built into the tool (a source
// generated from the viewer's bundle when the tool is built with node and npm), so the tool
// needs no file of its own wherever it runs from.

#include <string>

#include "SceneWalk.h"

namespace velmscene {

// Said when the library was built without node and npm (HasViewerPage is then false).
extern const char kNoViewerPage[];

// The page with `glb` (the bytes of a binary glTF) inside it, titled `name` (escaped for HTML
// here). Empty when the tool has no page.
std::string ViewerPage(const std::string& glb, const std::string& name);

// velm-scene's writer for .html: the visualization as a .glb in the page, titled by the
// page's file name. Counts in losses what the .glb leaves out.
Outcome WriteViewerPage(VELMVisualizationExporter& visualization, const std::string& path,
                        const WriteOptions& options, Report& report);

} // namespace velmscene
