// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace velmscene {

// velm-scene bench FILE.stp [--repeat N], or bench --assembly PARTS [--repeat N] on an
// assembly made up for the run (StepBenchAssembly.h, written to a temporary file and removed):
// times, in one process on the same file and each in turn, Open CASCADE alone (read into its
// own document, mesh its shapes with the reader's deflections) against the reader (read, mesh,
// fill the visualization, merge, release), and prints the medians of each phase of both and
// the ratio of the totals; then the peak resident size of each phase of one read of each, each
// side in a process of its own forked from one that has read nothing. Returns the exit code.
int StepBench(int argc, char** argv);

} // namespace velmscene
