#include "testsupport/plainreason.h"

#include <QRegularExpression>

#include <algorithm>

namespace testsupport {

::testing::AssertionResult isPlainChinese(const QString& reason, const QStringList& carried) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+"));
    if (!reason.contains(han))
        return ::testing::AssertionFailure() << "no Chinese in \"" << reason.toStdString() << '"';
    // The longest first, so a name that holds a shorter one goes whole.
    QStringList names = carried;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString rest = reason;
    for (const QString& name : std::as_const(names))
        if (!name.isEmpty())
            rest.replace(name, QStringLiteral(" "));
    const QRegularExpressionMatch word = latinWord.match(rest);
    if (word.hasMatch())
        return ::testing::AssertionFailure() << "\"" << word.captured().toStdString() << "\" in \""
                                             << reason.toStdString() << '"';
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
