#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs every unit-test program of a build under valgrind memcheck; any memory error or definite
# or indirect leak fails the run. The test that limits its own address space, the stress tests
# and the allocation-failure driver are left out, and so are the tests holding the vector
# transform loops to the plain loop's bits: valgrind's emulation of fused multiply-adds loses
# the sign of a zero sum (-0 comes out as +0), which the processor keeps.
set -euo pipefail
build=${1:?usage: run_memcheck.sh BUILD_DIR}
# Nodes and mesh bodies are carved from shared slabs, which memcheck sees as a few large blocks:
# one allocation per object lets it find a leaked or freed node.
export VELM_FORCE_NEW=1
status=0
for program in "$build"/tests/velm_*_tests "$build"/tests/*/velm_*_tests; do
    [ -x "$program" ] || continue
    # The stress tests are sized for native speed, not for valgrind; the allocation-failure
    # driver brings its own allocator, which valgrind would replace.
    case "$(basename "$program")" in velm_stress_tests | velm_allocfail_tests) continue ;; esac
    log=$(mktemp)
    if valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
        --show-leak-kinds=definite,indirect "$program" --gtest_brief=1 \
        --gtest_filter='-*FailedAllocation*:TransformKernelTest.Avx2Loops*' >"$log" 2>&1; then
        echo "memcheck clean: $(basename "$program")"
    else
        echo "memcheck FAILED: $(basename "$program")"
        cat "$log"
        status=1
    fi
    rm -f "$log"
done
exit $status
