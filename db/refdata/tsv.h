#pragma once
// Reading the published reference data: tab-separated text files with one
// header line, as the data folders hold them. Plain C++ without Qt, so the
// generators give the same bytes whatever the locale.

#include <stdexcept>
#include <string>
#include <vector>

namespace refdata {

// A fault in the published data: a missing file or column, a row of the wrong
// width, a value that does not parse or that a table needs and the data lacks.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Tsv {
    std::string path;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;  // file line of each row, for messages

    // The index of a header column; throws DataError when there is none.
    int col(const std::string& name) const;
    // "path:line: " of a row, the start of a message about it.
    std::string where(size_t row) const;
};

// Reads a whole file. A CR before a line's LF is dropped, blank lines are
// skipped, every row must have as many fields as the header. Throws DataError,
// also for a file without rows.
Tsv readTsv(const std::string& path);

// dir + "/" + rel, without doubling a final slash.
std::string join(const std::string& dir, const std::string& rel);

}  // namespace refdata
