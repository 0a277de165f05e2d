#include "db/refdata/tsv.h"

#include <fstream>
#include <utility>

namespace refdata {

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return out;
        start = tab + 1;
    }
}

}  // namespace

int Tsv::col(const std::string& name) const {
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name)
            return static_cast<int>(i);
    throw DataError(path + ": no column '" + name + "'");
}

std::string Tsv::where(size_t row) const { return path + ":" + std::to_string(lines[row]) + ": "; }

Tsv readTsv(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DataError(path + ": cannot be read");
    Tsv t;
    t.path = path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        auto fields = splitTabs(line);
        if (t.header.empty()) {
            t.header = std::move(fields);
            continue;
        }
        if (fields.size() != t.header.size())
            throw DataError(path + ":" + std::to_string(lineNo) + ": " + std::to_string(fields.size()) +
                            " fields, the header has " + std::to_string(t.header.size()));
        t.rows.push_back(std::move(fields));
        t.lines.push_back(lineNo);
    }
    if (t.rows.empty())
        throw DataError(path + ": no rows");
    return t;
}

std::string join(const std::string& dir, const std::string& rel) {
    if (dir.empty() || dir.back() == '/')
        return dir + rel;
    return dir + "/" + rel;
}

}  // namespace refdata
