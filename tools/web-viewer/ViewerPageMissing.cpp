// SPDX-License-Identifier: Apache-2.0
// Linked instead of the generated page when the tool is built without node and npm.
#include <cstddef>

namespace velmscene {
extern const unsigned char kViewerPage[];
extern const std::size_t kViewerPageSize;
const unsigned char kViewerPage[] = {0};
const std::size_t kViewerPageSize = 0;
} // namespace velmscene
