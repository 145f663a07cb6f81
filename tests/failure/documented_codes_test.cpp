// The tables of exit codes in docs/failures.md and in hopscotch(1) name the
// codes the program ends with, no more and no fewer: a file error's (every
// code the POSIX layer gives, the writer's own, a file mapped by another
// process) and a fault's (FaultExitCodes), each in its own table.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/result_file.hpp"
#include "platform/posix/error_code.hpp"
#include "runtime/exit_codes.hpp"

namespace {

namespace fs = std::filesystem;
using Codes = std::set<int>;

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// "200–202, 205, 207" (an en dash between the ends of a range).
Codes CodesOfList(const std::string& list) {
    Codes codes;
    std::string item;
    std::istringstream in(list);
    while (std::getline(in, item, ',')) {
        item = Trimmed(item);
        const auto dash = item.find("\u2013");
        if (dash == std::string::npos) {
            codes.insert(std::stoi(item));
        } else {
            for (int code = std::stoi(item.substr(0, dash)); code <= std::stoi(item.substr(dash + 3)); ++code)
                codes.insert(code);
        }
    }
    return codes;
}

// The Markdown table under the header row `header`: the codes of its rows
// that name one code, and those of rows that list several.
struct MarkdownTable {
    bool found = false;
    Codes single;
    Codes listed;
};

MarkdownTable ReadMarkdownTable(const std::vector<std::string>& lines, const std::string& header) {
    MarkdownTable table;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n] != header) continue;
        table.found = true;
        for (std::size_t row = n + 2; row < lines.size() && lines[row].rfind("| ", 0) == 0; ++row) {
            const std::string cell = Trimmed(lines[row].substr(2, lines[row].find(" |", 1) - 2));
            if (AllDigits(cell)) {
                table.single.insert(std::stoi(cell));
            } else {
                const Codes codes = CodesOfList(cell);
                table.listed.insert(codes.begin(), codes.end());
            }
        }
        break;
    }
    return table;
}

// The codes of each tbl table in the page's EXIT STATUS section, in order.
std::vector<Codes> ReadManualTables(const std::vector<std::string>& lines) {
    std::vector<Codes> tables;
    bool inSection = false, inTable = false, inRows = false;
    for (const std::string& line : lines) {
        if (line.rfind(".SH", 0) == 0) inSection = line == ".SH EXIT STATUS";
        if (!inSection) continue;
        if (line == ".TS") {
            tables.emplace_back();
            inTable = true;
            inRows = false;
        } else if (line == ".TE") {
            inTable = false;
        } else if (inTable && !inRows) {
            inRows = !line.empty() && line.back() == '.';  // the format line ("l l.") ends the header
        } else if (inRows) {
            const std::string cell = line.substr(0, line.find('\t'));
            if (AllDigits(cell)) tables.back().insert(std::stoi(cell));
        }
    }
    return tables;
}

// What the program ends with: success, every file error, every fault.
Codes FileErrorCodes() {
    Codes codes = {0, ErrorShortWrite, ErrorCloseNotOpen, ErrorFileNotOpen, ErrorNameTooLong,
                   FileErrorExitCode(ErrorUserMappedFile)};
    for (int error = 0; error < 4096; ++error) codes.insert(platform::posix::ErrorCodeFromErrno(error));
    return codes;
}

Codes FaultCodes() { return Codes(std::begin(FaultExitCodes), std::end(FaultExitCodes)); }

Codes FaultCodesThatEndARun() {
    Codes codes;
    for (const int code : FaultCodes())
        if (EndsARunAsAFault(static_cast<std::uint8_t>(code))) codes.insert(code);
    return codes;
}

TEST(DocumentedCodes, TheFailuresPageNamesEachCodeInItsTable) {
    const auto lines = Lines(fs::path(SOURCE_DIR) / "docs" / "failures.md");
    const MarkdownTable files = ReadMarkdownTable(lines, "| exit code | meaning |");
    const MarkdownTable faults = ReadMarkdownTable(lines, "| exit code | trap |");
    ASSERT_TRUE(files.found && faults.found);
    EXPECT_EQ(files.single, FileErrorCodes());
    EXPECT_EQ(files.listed, FaultCodesThatEndARun()) << "the row that points to the faults";
    EXPECT_EQ(faults.single, FaultCodes());
}

TEST(DocumentedCodes, TheManualPageNamesEachCodeInItsTable) {
    const std::vector<Codes> tables = ReadManualTables(Lines(fs::path(SOURCE_DIR) / "man" / "hopscotch.1"));
    ASSERT_EQ(tables.size(), 2u) << "the file errors' table and the faults'";
    EXPECT_EQ(tables[0], FileErrorCodes());
    EXPECT_EQ(tables[1], FaultCodes());
}

}  // namespace
