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

// Empty, cut off inside a record, or longer than a complete run.
std::optional<std::string> LayoutProblem(const ResultContents& contents);

// The first NaN or infinity, in file order.
std::optional<std::string> NonFiniteProblem(const ResultContents& contents);

// The first boundary cell that differs from the exact solution at its node
// and time, in file order.
std::optional<std::string> BoundaryProblem(const ResultContents& contents);

// Everything `check` demands, the first failure only: the layout, exactly
// RecordCount records, finite values, the exact boundary.
std::optional<std::string> CompleteRunProblem(const ResultContents& contents);

// For the commands that measure, export or draw: whole records (at least one,
// at most a complete run) of finite values. Throws FileError naming the file.
// The file of a failed run, whole records and then part of one more, passes:
// a line on standard error counts the bytes of the partial record.
void RequireUsableRecords(const ResultContents& contents);

// "88 bytes of a partial record (record 29) follow the 29 whole records
// (levels 400 to 456); left out".
std::string PartialRecordNote(const ResultContents& contents);

}  // namespace dsview
