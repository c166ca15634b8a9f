#pragma once

#include <filesystem>

namespace VideoCore {

// A program's temporary files outlive it when it is killed (SIGKILL, a crash, the machine going
// down): nothing runs to remove them. So a run journals them. Each run keeps one journal in its
// private folder, locked (flock) for as long as the run lives, naming every temporary file it makes
// there and every one that stops being its to remove (placed, kept as a result, removed). A later
// run removes what an ended run's journal leaves named, then that journal.

// Removes, in `folder`, the files that the journals of ended runs name as still temporary, and
// those journals. A journal still locked belongs to a live run and is left alone, with its
// files. Only regular files of `folder` itself that belong to us are removed: never a folder or a
// link, never anything outside it. Returns how many files were removed; a folder that cannot be
// read gives 0.
int removeTemporaryFilesOfEndedRuns(const std::filesystem::path& folder);

// Starts this run's journal in `folder`, which should be the temporary directory the engine writes
// to (setTemporaryDirectory): from now on every temporary file made in `folder` is journaled. Call
// it once, at start, after removeTemporaryFilesOfEndedRuns. False when the journal cannot be made;
// nothing is journaled then.
bool startTemporaryFileJournal(const std::filesystem::path& folder);

// Called by the temporary files' registry, with its lock held: `path` was made, or is no longer a
// temporary file. Paths outside the journaled folder are not journaled.
void journalTemporaryFileMade(const std::filesystem::path& path) noexcept;
void journalTemporaryFileDone(const std::filesystem::path& path) noexcept;

} // namespace VideoCore
