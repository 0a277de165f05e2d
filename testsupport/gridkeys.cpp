#include "testsupport/gridkeys.h"

#include "platform/grid/grid.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTest>

namespace testsupport {

namespace {

// The key code of a printable ASCII character is its upper-case form.
int keyOf(QChar ch) { return ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown); }

void sendKey(platform::Grid& grid, int key, const QString& text) {
    QWidget* to = grid.editor() ? grid.editor() : grid.table();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

void postKey(QObject* receiver, int key, const QString& text) {
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

}  // namespace

void typeOnCell(platform::Grid& grid, const QString& text) {
    for (const QChar ch : text)
        sendKey(grid, keyOf(ch), QString(ch));
}

void pressEnter(platform::Grid& grid) {
    sendKey(grid, Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

void clickCell(platform::Grid& grid, int r, int c) {
    QTableWidget* t = grid.table();
    const QModelIndex at = t->model()->index(r, c);
    t->scrollTo(at);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualRect(at).center());
}

void releaseTestMouse() {
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    QWidget w;
    QTest::mouseRelease(&w, Qt::LeftButton);
}

QString notANumber(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”不是一个数字，没有填入。请只用数字和小数点“.”。");
}

QString negative(const QString& text) {
    return QStringLiteral("“") + text + QStringLiteral("”是负数，没有填入。这里只能填0或更大的数。");
}

void typeBurstWithEnter(QObject* receiver, const QString& text) {
    for (const QChar ch : text)
        postKey(receiver, keyOf(ch), QString(ch));
    postKey(receiver, Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

}  // namespace testsupport
