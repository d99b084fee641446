#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs every libFuzzer program of the fuzz build for a bounded time from its seed corpus.
# New inputs go to a scratch folder, never into the repository's corpus; a crash fails the run
# and leaves its input in the current folder (crash-*), to be added to the corpus once fixed.
set -euo pipefail
build=${1:?usage: run_fuzzers.sh BUILD_DIR [SECONDS]}
seconds=${2:-60}
source_dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for program in "$build"/tests/fuzz/velm_*_fuzz; do
    name=$(basename "$program")
    corpus=${name#velm_}
    corpus=${corpus%_fuzz}
    mkdir -p "$scratch/$corpus"
    echo "== $name for ${seconds}s"
    "$program" -max_total_time="$seconds" -print_final_stats=1 "$scratch/$corpus" \
        "$source_dir/corpus/$corpus" 2>&1 | tail -n 12
done
