#pragma once

namespace velmscene {

// velm-scene bench FILE.stp [--repeat N]: times, in one process on the same file, Open
// CASCADE alone (read into its own document, mesh its shapes with the reader's deflections)
// against the reader (read, mesh, fill the visualization, merge, release), prints the medians
// and their ratio; then the peak resident size of one read of each, each in a process of its
// own. Returns the exit code.
int StepBench(int argc, char** argv);

} // namespace velmscene
