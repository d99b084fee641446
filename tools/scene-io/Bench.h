// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace velmscene {

// velm-scene bench FILE [--format EXT] [--repeat N]: times assimp alone, assimp's own
// world-space placement and the tool on one file, in one process, and prints the medians and
// their ratios to assimp alone. Returns the exit code.
int Bench(int argc, char** argv);

} // namespace velmscene
