#include "common/storednumbers.h"

#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"

#include <QStringList>


namespace common {

namespace {

QStringList& notes() {
    static QStringList n;
    return n;
}

// The longest part of a value that a note quotes: a stored text may be of
// any length, the window shows a line.
constexpr int kQuotedLength = 40;

QString quotedValue(const QString& text) {
    if (text.size() <= kQuotedLength)
        return QStringLiteral("“") + text + QStringLiteral("”");
    return QStringLiteral("“") + text.left(kQuotedLength) + QStringLiteral("…”（共") + QString::number(text.size()) +
           QStringLiteral("个字符）");
}

}  // namespace

std::optional<int> usableWholeNumber(const platform::Value& value, int lowest, int highest, const QString& table,
                                     const QString& row, const QString& column) {
    const QString text = value.toString().trimmed();
    if (value.isNull() || text.isEmpty())
        return std::nullopt;
    // Read as the programs read stored numbers ("2.0" is 2), a text that is
    // no number at all included: it is noted, not taken for 0.
    bool isNumber = false;
    text.toDouble(&isNumber);
    std::optional<int> n;
    if (isNumber) {
        try {
            n = toInt(value);
        } catch (const platform::AppError&) {
            n.reset();  // beyond every whole number the programs hold
        }
    }
    if (n && *n >= lowest && *n <= highest)
        return n;
    noteUnusableValue(value.toString(), table, row, column, QStringLiteral("%1到%2之间的整数").arg(lowest).arg(highest));
    return std::nullopt;
}

void noteUnusableValue(const QString& value, const QString& table, const QString& row, const QString& column,
                       const QString& takes) {
    notes() << QStringLiteral("表%1中%2的行，%3的值%4（这里只能是%5）")
                   .arg(table, row, column, quotedValue(value), takes);
}

QString unusableValueMark() { return QStringLiteral("（数值不能使用）"); }

std::optional<int> usableMonthOfAge(const platform::Value& value, const QString& table, const QString& row,
                                    const QString& column) {
    return usableWholeNumber(value, 0, kMostMonthsOfAge, table, row, column);
}

void reportUnusableValues(const QString& procName, const QString& moduleName) {
    if (notes().isEmpty())
        return;
    const QString description = QStringLiteral("数据库中保存的下列数值程序不能使用，已略去：\r\n") +
                                notes().join(QStringLiteral("；\r\n")) + QStringLiteral("。");
    notes().clear();
    reportWithoutRepair(QStringLiteral("数据库中保存的数值程序不能使用，这不是数据库损坏。请在相应的设置中改正它。"),
                        description, procName, moduleName);
}

}  // namespace common
