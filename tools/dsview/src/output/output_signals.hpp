#pragma once

// The signals that end dsview, and what an output leaves behind when one
// does. Every signal whose default action ends the process (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, the real-time
// signals, ...) removes the temporary files and the directories an output
// made, and then ends dsview as it would have; during a commit the
// asynchronous ones wait.
//
// The names live in fixed tables of C strings, so that a handler reads
// nothing that is being allocated or freed. A slot is filled only while the
// signals wait and before its file may exist, and cleared after the file is
// gone or renamed: a slot never names a file that is not the output's.

#include <string>

namespace dsview::output {

// A temporary file (or a file the output made empty at its target) that a
// signal removes. A slot number, or -1 where the table is full (only a
// signal would then leave that file behind).
int RegisterTemporary(const std::string& path);
void ReleaseTemporary(const std::string& path);
void ReleaseTemporarySlot(int slot);

// A directory made for an output, removed (when empty) after the files, the
// deepest first.
void RegisterDirectory(const std::string& path);
void ReleaseDirectory(const std::string& path);

// The asynchronous ending signals wait while an object of this class lives.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    unsigned char previous_[128];  // the sigset_t before, as its bytes
};

}  // namespace dsview::output
