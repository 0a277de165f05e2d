#pragma once
// The command line of a reference generator:
//
//   NAME DATA_FOLDER OUT.sql
//
// makes the SQL text from the published data folder and writes it to OUT
// ("-" for standard output). The file is written beside the target and
// renamed, so a failed run leaves the old file in place.

#include <functional>
#include <string>

namespace refdata {

// Returns the program's exit code: 0 written, 1 a fault in the data or a file
// that cannot be written (said on standard error), 2 a wrong command line.
int runGenerator(int argc, char** argv, const std::string& name,
                 const std::function<std::string(const std::string& dataDir)>& makeSql);

}  // namespace refdata
