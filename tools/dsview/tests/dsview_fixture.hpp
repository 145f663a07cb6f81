#pragma once

// Shared pieces of the dsview tests: a real result file from the program,
// result files made up from the exact solution, and running dsview.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace dsview_test {

// The bytes of ds.dat from one complete run of the program (run once per
// test process).
const std::string& CompleteRunBytes();

// `records` records whose every cell is the exact solution at its node and
// time, made with the program's own model, grid and time definitions.
std::string ExactRecordsBytes(int records);

// Offset of node (i, j) of record n in a result file.
std::size_t CellOffset(int record, int i, int j);
double CellValue(const std::string& bytes, int record, int i, int j);
void SetCell(std::string& bytes, int record, int i, int j, double value);

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

testsupport::ChildResult RunDsview(const std::vector<std::string>& arguments);

std::vector<std::string> Lines(const std::string& text);

}  // namespace dsview_test
