// SPDX-License-Identifier: Apache-2.0
#pragma once

// A STEP assembly made up for the bench: parts distinct parts, each a few curved primitives
// with a colour and a name, each placed three times. Written to path; false, with error, when
// Open CASCADE cannot write it.

#include <string>

namespace velmscene {
namespace step {

bool WriteBenchAssembly(const std::string& path, int parts, std::string& error);

} // namespace step
} // namespace velmscene
