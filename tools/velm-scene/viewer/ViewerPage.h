#pragma once

// The page of `velm-scene view`: tools/web-viewer's viewer bundled into one HTML file, built
// into the tool (a source generated from the bundle when the tool is built with node and npm),
// so that the tool needs no file of its own wherever it runs from.

#include <string>

namespace velmscene {

// False when the tool was built without node and npm: it then has no page to write.
bool HasViewerPage();

// The page with `glb` (the bytes of a binary glTF) inside it as base64, `name` (the model's
// file name, shown as its title) escaped for HTML. Empty when the tool has no page.
std::string ViewerPage(const std::string& glb, const std::string& name);

// Writes the page to `path` through a file beside it that is renamed in place, so that a
// failed write leaves nothing behind. False with a reason in `error` on failure.
bool WriteViewerPage(const std::string& glb, const std::string& name, const std::string& path,
                     std::string& error);

} // namespace velmscene
