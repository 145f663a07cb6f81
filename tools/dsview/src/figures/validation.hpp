#pragma once

// What can be wrong with the contents of a result file, each as a one-line
// reason (without the file name). The data commands need whole records of
// finite values; `check` wants a complete run whose boundary cells are the
// exact solution bit for bit.

#include <optional>
#include <string>

#include "src/reading/result_data.hpp"

namespace dsview {

// "record 2 (level 404) node (4,5)": how the messages name one value.
std::string ValuePlace(std::size_t record, int i, int j);

// Empty, cut off inside a record, or longer than a complete run (by a
// whole record or less).
std::optional<std::string> LayoutProblem(const ResultContents& contents);

// "709133 bytes, longer than a complete run (201 records, 709128 bytes)",
// for a file longer than a complete run; nothing otherwise.
std::optional<std::string> LongerThanARun(const ResultContents& contents);

// The first NaN or infinity, in file order.
std::optional<std::string> NonFiniteProblem(const ResultContents& contents);

// The first boundary cell that differs from the exact solution at its node
// and time, in file order.
std::optional<std::string> BoundaryProblem(const ResultContents& contents);

// The first node of record 0 that differs from the exact initial level (the
// exact solution at the start time, at every node), bit for bit. Every file
// the program writes starts with it, as every record of it has the exact
// boundary.
std::optional<std::string> InitialLevelProblem(const ResultContents& contents);

// Everything `check` demands, the first failure only: the layout, exactly
// RecordCount records, finite values, the exact boundary, the exact initial
// level.
std::optional<std::string> CompleteRunProblem(const ResultContents& contents);

// For the commands that read a file and do their work all the same: one
// warning on standard error for a record 0 that is not the exact initial
// level, one for a boundary that is not exact, as no file of the program
// has them. True when there was nothing to warn of.
bool WarnIfNotAsTheProgramWrites(const ResultContents& contents);

// For the commands that measure, export or draw: whole records (at least one,
// at most a complete run) of finite values. Throws FileError naming the file.
// The file of a failed run, whole records and then part of one more, passes:
// a line on standard error counts the bytes of the partial record.
void RequireUsableRecords(const ResultContents& contents);

// "88 bytes of a partial record (record 29) follow the 29 whole records
// (levels 400 to 456); left out".
std::string PartialRecordNote(const ResultContents& contents);

}  // namespace dsview
