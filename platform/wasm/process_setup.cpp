// Process state the run relies on, in WebAssembly under Node.js: nothing to
// put right.
//
// What the POSIX start-up does, node and emscripten's file layer have done:
// - Standard descriptors: node opens /dev/null on any of 0, 1 and 2 that is
//   closed when it starts, and emscripten's descriptors 0-2 are node's 0-2
//   for the whole run, so ds.dat can never become standard output.
// - SIGPIPE: node ignores it; a write to a pipe whose reader has gone fails
//   with EPIPE, and the run still ends with its code.
// - The file-size limit: a write at the limit fails with EFBIG (node ignores
//   SIGXFSZ), a write across it is cut short, as in the POSIX program.

#include "platform/platform.hpp"

namespace platform {

void PrepareProcess() {}

}  // namespace platform
