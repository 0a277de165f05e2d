#pragma once
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// Succeeds when a reason staff read is Chinese: it holds Chinese text and,
// once the names it carries (paths, part and file names, "Excel") are taken
// out, no word of Latin letters. Figures and punctuation are free.
::testing::AssertionResult isPlainChinese(const QString& reason, const QStringList& carried = {});

}  // namespace testsupport
