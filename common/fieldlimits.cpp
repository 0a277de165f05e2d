#include "common/fieldlimits.h"

#include "common/numberentry.h"
#include "common/schema.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QLineEdit>

namespace common {

namespace {

// The number a column of numbers takes; none for a column of another kind.
std::optional<NumberKind> numberKindOf(const QString& table, const QString& column) {
    switch (columnNumbers(table, column)) {
    case ColumnNumbers::Whole: return kWholeNumber;
    case ColumnNumbers::Real: return kNonNegativeNumber;
    case ColumnNumbers::None: break;
    }
    return std::nullopt;
}

}  // namespace

void limitToColumn(QLineEdit* field, const QString& table, const QString& column) {
    if (!field)
        return;
    if (const auto kind = numberKindOf(table, column)) {
        setNumberBox(field, *kind);
        return;
    }
    const int length = columnLength(table, column);
    if (length > 0)
        field->setMaxLength(length);
}

void limitToColumn(platform::Grid* grid, int c, const QString& table, const QString& column) {
    if (!grid)
        return;
    if (const auto kind = numberKindOf(table, column))
        setNumberColumn(grid, c, *kind);
    else
        grid->setColumnMaxLength(c, columnLength(table, column));
}

void limitToColumn(QComboBox* field, const QString& table, const QString& column) {
    if (field && field->lineEdit())
        limitToColumn(field->lineEdit(), table, column);
}

void showWhole(QLineEdit* field, const QString& text) {
    if (!field)
        return;
    if (text.size() > field->maxLength())
        field->setMaxLength(static_cast<int>(text.size()));
    field->setText(text);
}

void showWhole(QComboBox* field, const QString& text) {
    if (!field)
        return;
    if (QLineEdit* edit = field->lineEdit(); edit && text.size() > edit->maxLength())
        edit->setMaxLength(static_cast<int>(text.size()));
    field->setEditText(text);
}

int characterCount(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

QString tooLongMessage(const QString& label, int length) {
    return QStringLiteral("“") + label + QStringLiteral("”最多") + QString::number(length) +
           QStringLiteral("个字，请改短后再保存！");
}

QString lengthProblem(const QList<ColumnValue>& values) {
    for (const ColumnValue& v : values) {
        const int length = columnLength(v.table, v.column);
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
