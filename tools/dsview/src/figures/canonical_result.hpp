#pragma once

// The canonical result: ds.dat as every build of the program writes it, bit
// for bit, known by its SHA-256. dsview makes its records itself with the
// program's own solver (initial level, then level after level, every even
// one a record), so that any file can be compared with it without a copy.

#include <string>
#include <vector>

#include "solver/layer.hpp"
#include "src/reading/result_data.hpp"

namespace dsview {

inline constexpr char CanonicalSha256[] = "72a366909b73fefd31dfd664c4b693b839c53ee0eb9b3664eabff45ceb7cd31f";

// The name the canonical records go by in messages and reports.
inline constexpr char CanonicalName[] = "the canonical result";

// The bytes of records as a result file holds them (little-endian doubles,
// record after record).
std::string RecordBytes(const std::vector<Layer>& records);

// The SHA-256 of a file that holds whole records and nothing else (its
// bytes are its records'), as sha256sum prints it.
std::string WholeRecordsSha256(const ResultContents& contents);

// A file of whole records only whose bytes are the canonical result's.
bool IsCanonical(const ResultContents& contents);

// The canonical result made in memory by the program's solver, named
// CanonicalName. A FileError if its bytes do not have CanonicalSha256, as
// when dsview was built with arithmetic that is not the program's.
ResultContents CanonicalResult();

}  // namespace dsview
