#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Line coverage of the library from the fuzzers' seed corpus: builds the replay programs with
# clang's source-based coverage in BUILD_DIR (default build/coverage), replays every corpus and
# prints llvm-cov's report per file over the library's sources (src/ and include/) and the
# platform stand-ins (platform/), then the line figures of each. Needs clang-14 and llvm-14.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build/coverage}
jobs=${VELM_JOBS:-$(nproc)}
flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DVELM_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target velm_fuzz_harnesses >/dev/null

profiles="$build/coverage-profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
for program in "$build"/tests/fuzz/velm_*_fuzz; do
    corpus=$(basename "$program")
    corpus=${corpus#velm_}
    corpus=${corpus%_fuzz}
    LLVM_PROFILE_FILE="$profiles/$corpus-%p.profraw" "$program" \
        "$source_dir/tests/fuzz/corpus/$corpus" >/dev/null
done
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$profiles/corpus.profdata"

objects=()
for library in "$build"/libVELMVisualizationRep.so "$build"/platform/*/libVELM*.so; do
    objects+=(-object "$library")
done
report() {
    llvm-cov-14 report "${objects[@]:1}" -instr-profile="$profiles/corpus.profdata" "$@"
}
# Per file, then one line each: the library's own lines, and the platform stand-ins' (which
# the library uses but whose unreachable guards no input reaches).
report "$source_dir/src" "$source_dir/include" "$source_dir/platform"
summary() {
    report "${@:2}" | awk -v what="$1" '$1 == "TOTAL" {
        printf "%s: %d of %d lines covered (%s)\n", what, $8 - $9, $8, $10 }'
}
summary "library (src, include)" "$source_dir/src" "$source_dir/include"
summary "platform stand-ins (platform)" "$source_dir/platform"
