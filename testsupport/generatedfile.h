#pragma once
#include <QString>
#include <string>

namespace testsupport {

// Compares a committed generated file (a path under the source root) with
// freshly generated text. Empty when they are the same byte for byte;
// otherwise a message naming the first line that differs, so a stale file
// of thousands of lines is not dumped whole.
std::string differenceFromCommitted(const QString& relPath, const std::string& fresh);

}  // namespace testsupport
