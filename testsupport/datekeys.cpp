#include "testsupport/datekeys.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

namespace testsupport {

namespace {

// Where in text part number part (runs of digits) starts, and its length.
std::pair<int, int> partSpan(const QString& text, int part) {
    int index = -1, start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        const bool digit = i < text.size() && text.at(i).isDigit();
        const bool startsHere = digit && (i == 0 || !text.at(i - 1).isDigit());
        if (startsHere) {
            ++index;
            start = i;
        }
        if (index == part && !digit && i > start)
            return {start, i - start};
    }
    return {-1, 0};
}

QWidget* focused() {
    QWidget* w = QApplication::focusWidget();
    return w ? w : QApplication::activeWindow();
}

}  // namespace

QPoint datePartPoint(QDateTimeEdit* edit, int part) {
    auto* line = edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!line)
        return {};
    const auto [start, length] = partSpan(line->text(), part);
    if (start < 0)
        return {};
    // The middle character of the part; a point on its left half puts the
    // cursor before it.
    const int middle = start + length / 2;
    const int y = line->height() / 2;
    int x = 0;
    while (x < line->width() && line->cursorPositionAt(QPoint(x, y)) <= middle)
        ++x;
    return {x - 2, y};
}

void clickDatePart(QDateTimeEdit* edit, int part) {
    const QPoint at = datePartPoint(edit, part);
    if (!at.isNull())
        QTest::mouseClick(edit->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly), Qt::LeftButton,
                          Qt::NoModifier, at);
}

void typeKeys(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(focused(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void pressTab() { QTest::keyClick(focused(), Qt::Key_Tab); }

QString notAnExistingDate(const QString& typed) {
    return QStringLiteral("“") + typed + QStringLiteral("”不是一个存在的日期，没有填入。");
}

QString notAWholeDate(const QString& typed) {
    return QStringLiteral("“") + typed + QStringLiteral("”不是一个完整的日期，没有填入。请按年-月-日填写，如2024-01-10。");
}

}  // namespace testsupport
