#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The large case: a synthetic assembly of 2,000 distinct parts and about 2 million triangles.
# Times velm-scene's `import --export .glb` and `view`, gives the files' sizes beside Open
# CASCADE's own glb of the same STEP file (velm_glb_size_bench), and each page's time to its
# first frame in headless chromium: velm-scene's page, Open CASCADE's glb in a plain three.js
# page, and our plain glb in the same plain page (first_frame.cjs). Run from the repository after `cmake --build --preset tools`.
#
#   tools/velm-scene/bench/large_case.sh [SCRATCH_DIR]
set -eu
build=build/tools/tools
scratch=${1:-${TMPDIR:-/tmp}/velm-large-case}
npm=$(pwd)/$build/web-viewer/npm
mkdir -p "$scratch"
step=$scratch/assembly.stp

seconds() { # seconds COMMAND...: runs it quietly and prints its wall time
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
size() { stat -c %s "$1"; }

$build/velm-scene/velm_synthetic_assembly "$step" 2000 >/dev/null 2>&1
$build/velm-scene/velm-scene import "$step" 2>/dev/null | grep '^nodes'
glb=$(seconds $build/velm-scene/velm-scene import "$step" --export "$scratch/ours.glb")
compressed=$(seconds $build/velm-scene/velm-scene import "$step" --export "$scratch/ours-compressed.glb" --compress)
view=$(seconds $build/velm-scene/velm-scene view "$step" --html "$scratch/ours.html")
$build/velm-scene/velm_glb_size_bench --keep "$scratch" "$step"
occt=$scratch/assembly.occt.glb
node tools/velm-scene/bench/first_frame.cjs "$npm" --plain "$occt" "$scratch/occt.html"
# Our plain glb in the same plain page: what the file costs, apart from what the page does.
node tools/velm-scene/bench/first_frame.cjs "$npm" --plain "$scratch/ours.glb" "$scratch/ours-plain-page.html"
echo "import --export .glb: $glb s; with --compress: $compressed s; view: $view s"
echo "sizes: ours.glb $(size "$scratch/ours.glb"), compressed $(size "$scratch/ours-compressed.glb"), Open CASCADE's $(size "$occt"); pages: ours $(size "$scratch/ours.html"), plain $(size "$scratch/occt.html")"
node tools/velm-scene/bench/first_frame.cjs "$npm" --runs 5 "$scratch/ours.html" "$scratch/occt.html" \
    "$scratch/ours-plain-page.html"
