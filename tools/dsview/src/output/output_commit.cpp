#include "src/output/output_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/dsview_error.hpp"
#include "src/reading/shown_name.hpp"
#include "src/output/output_signals.hpp"
#include "src/output/output_staging.hpp"

namespace dsview {

using namespace output;

namespace {

// Writes `bytes` through a descriptor, FIFO or device, as `>` would.
void WriteThrough(const std::string& named, Gate& gate, std::string_view bytes) {
    // What dsview printed before goes first.
    std::fflush(nullptr);
    const int error = WriteAll(gate.fd, bytes);
    const bool owned = gate.ownsFd;
    gate.ownsFd = false;
    if (owned && ::close(gate.fd) != 0 && error == 0) CannotWrite(named, errno);
    if (error != 0) CannotWrite(named, error);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

OutputFiles::~OutputFiles() {
    if (!done_) Discard();
}

// Removes the temporaries (those that hold new contents), the files the
// gate made and the directories made for the output.
void OutputFiles::Discard() {
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it) {
        if (!it->temporary.empty() && !it->stranded) ::unlink(it->temporary.c_str());
        RemoveCreated(it->gate);
        Close(it->gate);
    }
    for (auto it = createdDirectories_.rbegin(); it != createdDirectories_.rend(); ++it) ::rmdir(it->c_str());
    ReleaseSlots();
    done_ = true;
}

// Clears the slots of this output's temporary files (gone or renamed), the
// files the gate made, and the directories (removed, or holding the output).
void OutputFiles::ReleaseSlots() {
    for (const Staged& s : staged_) {
        if (!s.temporary.empty()) ReleaseTemporary(s.temporary);
        if (s.gate.created) ReleaseTemporary(s.gate.target);
    }
    for (const std::string& dir : createdDirectories_) ReleaseDirectory(dir);
}

void OutputFiles::createDirectories(const std::string& path) {
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (auto dir = std::filesystem::path(path).parent_path(); !dir.empty() && !std::filesystem::exists(dir, error);
         dir = dir.parent_path()) {
        missing.push_back(dir);
        if (dir == dir.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        RegisterDirectory(it->string());
        if (::mkdir(it->c_str(), 0777) != 0) {
            const int error = errno;
            ReleaseDirectory(it->string());
            CannotCreate(path, error);
        }
        createdDirectories_.push_back(it->string());
    }
}

void OutputFiles::add(const std::string& path, std::string_view bytes) {
    if (path.empty()) throw FileError("'': empty output file name");
    // Where nothing is there yet, the open makes a regular file (it cannot
    // wait for a reader), and signals wait until that file is named for
    // removal: a signal between the two would leave it behind.
    struct stat before {};
    std::optional<HeldSignals> heldOverOpen;
    if (::lstat(path.c_str(), &before) != 0 && errno == ENOENT) heldOverOpen.emplace();
    Gate gate = OpenAsTheShell(path);
    if (gate.kind != Gate::Kind::File) return WriteThrough(path, gate, bytes);

    Staged staged;
    staged.named = path;
    staged.gate = gate;
    if (gate.created) {
        // The empty file the open made goes again with a signal or a failure.
        const HeldSignals held;
        RegisterTemporary(gate.target);
    }
    heldOverOpen.reset();
    staged_.push_back(staged);
    Staged& s = staged_.back();
    for (std::size_t k = 0; k + 1 < staged_.size(); ++k)
        if (staged_[k].gate.kind == Gate::Kind::File && SameFile(staged_[k].gate.info, gate.info))
            CannotWrite(path, "it is the same file as " + ShownName(staged_[k].named) + ", which this command writes as well");

    s.inPlace = gate.inPlace;
    if (s.inPlace.empty()) {
        const StagedFile file = Stage(path, gate, bytes);
        s.temporary = file.temporary;
        s.inPlace = file.inPlace;
    }
    if (s.inPlace.empty()) {
        Close(s.gate);
        return;
    }
    s.bytes = std::string(bytes);
}

// Puts one staged file in place; 0, or the errno with nothing changed (and
// `why`, where the errno alone would not say it).
int OutputFiles::Place(Staged& s, std::string& why) {
    const char* from = s.temporary.c_str();
    const char* to = s.gate.target.c_str();
    if (s.gate.created) {
        if (::rename(from, to) != 0) return errno;
        s.placing = Placing::Created;
        return 0;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
        s.placing = Placing::Exchanged;
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;

    // A file system without the exchange: a hard link keeps the previous
    // file while the new one is renamed over it.
    int linkError = 0;
    for (int attempt = 0; attempt <= 100; ++attempt) {
        s.backup = NameBeside(s.gate.target);
        if (::link(to, s.backup.c_str()) == 0) {
            linkError = 0;
            break;
        }
        linkError = errno;
        if (linkError != EEXIST) break;
    }
    if (linkError == 0) {
        if (::rename(from, to) == 0) {
            s.placing = Placing::Linked;
            return 0;
        }
        const int error = errno;
        ::unlink(s.backup.c_str());
        return error;
    }
    s.backup.clear();
    // Nor hard links: a file on its own is still replaced in one step; one
    // of a group is not, as it could not be put back.
    if (staged_.size() != 1) {
        why = std::string("cannot write output file: this file system can neither exchange two names nor link a file twice (") +
              std::strerror(linkError) + "), so a previous file could not be kept until all " +
              std::to_string(staged_.size()) + " files are in place; every file is as it was";
        return linkError;
    }
    if (::rename(from, to) != 0) return errno;
    s.placing = Placing::Renamed;
    return 0;
}

// Undoes Place: the previous file (or none) at the target again, the new
// contents under the temporary's name or gone.
void OutputFiles::PutBack(Staged& s) {
    const char* target = s.gate.target.c_str();
    switch (s.placing) {
        case Placing::Exchanged:
            if (::renameat2(AT_FDCWD, s.temporary.c_str(), AT_FDCWD, target, RENAME_EXCHANGE) != 0)
                s.stranded = true;
            break;
        case Placing::Linked:
            if (::rename(s.backup.c_str(), target) != 0) s.stranded = true;
            break;
        case Placing::Created:
            ::unlink(target);
            break;
        case Placing::None:
        case Placing::Renamed:
        case Placing::InPlace:
            return;
    }
    s.placing = Placing::None;
}

void OutputFiles::commit() {
    if (done_) return;
    const HeldSignals held;
    int error = 0;
    std::string failed, why;
    // The names of the directories made for the output, then the files.
    for (const std::string& dir : createdDirectories_)
        if (error == 0 && (error = SyncDirectory(DirectoryOf(dir))) != 0) failed = dir;
    std::size_t placed = 0;
    for (; error == 0 && placed < staged_.size(); ++placed) {
        Staged& s = staged_[placed];
        if (!s.inPlace.empty()) continue;
        if ((error = Place(s, why)) != 0) failed = s.named;
    }
    std::set<std::string> directories;
    for (const Staged& s : staged_) {
        if (!s.inPlace.empty()) continue;
        const std::string dir = DirectoryOf(s.gate.target);
        if (!directories.insert(dir).second || error != 0) continue;
        if ((error = SyncDirectory(dir)) != 0) failed = s.named;
    }
    // The files that cannot be replaced, written as `>` writes them, now
    // that every other file is in place.
    std::string incomplete;
    for (Staged& s : staged_) {
        if (error != 0) break;
        if (s.inPlace.empty()) continue;
        s.placing = Placing::InPlace;
        if ((error = WriteInPlace(s.gate.fd, s.bytes)) != 0) {
            failed = s.named;
            incomplete = s.named;
        }
    }

    if (error != 0) {
        // Where a previous file cannot be put back (its directory changed
        // under dsview), it stays under its hidden name, and the message says
        // where.
        std::size_t stranded = 0;
        std::string kept;
        std::vector<std::string> already;
        for (std::size_t k = staged_.size(); k-- > 0;) {
            Staged& s = staged_[k];
            if (s.placing == Placing::Renamed) already.push_back(s.named);
            PutBack(s);
            if (!s.stranded) continue;
            if (stranded++ == 0)
                kept = ShownName(s.named) + " is kept as " + ShownName(s.backup.empty() ? s.temporary : s.backup);
        }
        Discard();
        std::string reason = why.empty() ? std::strerror(error) : why;
        if (!incomplete.empty())
            reason += "; " + incomplete + " was being written in place, as > writes, and is left incomplete";
        for (const std::string& name : already)
            reason += "; " + name + " is already the new file (this file system could only rename it over the "
                                    "previous one, which is gone)";
        if (stranded == 1) reason += "; the previous " + kept;
        if (stranded > 1)
            reason += "; " + std::to_string(stranded) + " previous files could not be put back: the previous " + kept +
                      ", and the others as .NAME.dsview-* beside them";
        if (why.empty())
            CannotWrite(failed, reason);
        throw FileError(ShownName(failed) + ": " + reason);
    }

    // Everything is in place and on the device: the previous files go, and
    // their directories are flushed again.
    std::vector<std::string> notes;
    for (const Staged& s : staged_) {
        const std::string* previous = s.placing == Placing::Exchanged ? &s.temporary
                                      : s.placing == Placing::Linked  ? &s.backup
                                                                      : nullptr;
        if (previous != nullptr && ::unlink(previous->c_str()) != 0)
            notes.push_back(ShownName(s.named) + ": warning: the previous file could not be removed and is left as " +
                            ShownName(*previous) +
                            ": " + std::strerror(errno));
        if (s.placing == Placing::InPlace)
            notes.push_back(ShownName(s.named) + ": written in place, as > writes (" + s.inPlace +
                            "): an interruption could have left it incomplete");
    }
    for (const std::string& dir : directories)
        if (const int flush = SyncDirectory(dir))
            notes.push_back(ShownName(dir) + ": warning: the directory could not be flushed after the previous files were removed: " +
                            std::strerror(flush));
    for (Staged& s : staged_) Close(s.gate);
    ReleaseSlots();
    done_ = true;
    for (const std::string& note : notes) std::cerr << "dsview: " << note << "\n";
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
    OutputFiles files;
    files.add(path, bytes);
    files.commit();
}

bool OutputIsWrittenThrough(const std::string& path) { return WrittenThrough(path); }

}  // namespace dsview
