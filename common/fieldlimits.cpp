#include "common/fieldlimits.h"

#include "common/schema.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QLineEdit>

namespace common {

void limitToColumn(QLineEdit* field, const QString& table, const QString& column) {
    const int length = columnLength(table, column);
    if (field && length > 0)
        field->setMaxLength(length);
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
