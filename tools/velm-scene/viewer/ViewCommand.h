#pragma once

// `velm-scene view FILE --html OUT.html`: the model as one self-contained web page.

namespace velmscene {

// argv holds the arguments after "view". Returns the tool's exit code: 0 done, 1 bad usage,
// 2 the file cannot be read, 3 the page cannot be made or written (or the tool has no page).
int ViewCommand(int argc, char** argv);

} // namespace velmscene
