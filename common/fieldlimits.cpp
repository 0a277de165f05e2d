/*
 * Holds input to what its database column takes, at two moments. While the user types, the
 * limitToColumn overloads put a number rule or a length rule on a field or grid column, chosen by
 * the column's kind. Before a save, checkLengths measures the finished values again, which is
 * needed because showWhole may have widened a field for a long stored text.
 */
#include "common/fieldlimits.h"

#include "common/numberentry.h"
#include "common/schema.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QLineEdit>

namespace common {

std::optional<NumberKind> columnNumberKind(const QString& table, const QString& column) {
    switch (columnNumbers(table, column)) {
    case ColumnNumbers::Whole: return kWholeNumber;  // an INT's range, as toInt reads it
    case ColumnNumbers::Real: return kNonNegativeNumber;
    case ColumnNumbers::None: break;
    }
    return std::nullopt;
}

void limitToColumn(QLineEdit* field, const QString& table, const QString& column) {
    if (!field)
        return;
    if (const auto kind = columnNumberKind(table, column)) {
        setNumberBox(field, *kind);
        return;
    }
    // Refused whole when longer, never cut at the limit.
    platform::ui::setEntryRule(field, platform::ui::lengthRule(columnLength(table, column)));
}

void limitToColumn(QLineEdit* field, const QString& table, const QString& column, NumberKind kind) {
    // The column can only take fractions away: a whole-number column forbids them, and any other
    // column leaves the caller's kind as it is.
    if (const auto columnKind = columnNumberKind(table, column); columnKind && !columnKind->fraction)
        kind.fraction = false;
    setNumberBox(field, keptIn(kind, columnLength(table, column)));
}

void limitToColumn(platform::Grid* grid, int c, const QString& table, const QString& column) {
    if (!grid)
        return;
    if (const auto kind = columnNumberKind(table, column))
        setNumberColumn(grid, c, *kind);
    else
        grid->setColumnMaxLength(c, columnLength(table, column));
}

void limitToColumn(QComboBox* field, const QString& table, const QString& column) {
    // A combo that is not editable has no line edit and needs no limit.
    if (field && field->lineEdit())
        limitToColumn(field->lineEdit(), table, column);
}

void showWhole(QLineEdit* field, const QString& text) {
    if (!field)
        return;
    // setText cuts at maxLength, so the widening comes first: a text of 23 in a field of 20 raises
    // the limit to 23. Both numbers count UTF-16 units, unlike characterCount.
    if (text.size() > field->maxLength())
        field->setMaxLength(static_cast<int>(text.size()));
    field->setText(text);
}

void showWhole(QComboBox* field, const QString& text) {
    if (!field)
        return;
    if (QLineEdit* edit = field->lineEdit(); edit && text.size() > edit->maxLength())
        edit->setMaxLength(static_cast<int>(text.size()));
    // On a combo that is not editable this does nothing, and its selection stays.
    field->setEditText(text);
}

int characterCount(const QString& text) { return platform::ui::characterCount(text); }

QString tooLongMessage(const QString& label, int length) {
    return QStringLiteral("“") + label + QStringLiteral("”最多") + QString::number(length) +
           QStringLiteral("个字，请改短后再保存！");
}

QString lengthProblem(const QList<ColumnValue>& values) {
    for (const ColumnValue& v : values) {
        const int length = columnLength(v.table, v.column);
        // A length of 0 or less means no bound to check. With a length of 50, 50 characters pass
        // and 51 are refused; the first misfit in list order is the one named.
        if (length > 0 && characterCount(v.value) > length)
            return tooLongMessage(v.label, length);
    }
    return QString();
}

bool checkLengths(const QList<ColumnValue>& values) {
    const QString problem = lengthProblem(values);
    if (problem.isEmpty())
        return true;
    platform::ui::message(problem);
    return false;
}

}  // namespace common
