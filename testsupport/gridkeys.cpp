#include "testsupport/gridkeys.h"

#include "platform/grid/grid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableWidget>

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

void typeBurstWithEnter(QObject* receiver, const QString& text) {
    for (const QChar ch : text)
        postKey(receiver, keyOf(ch), QString(ch));
    postKey(receiver, Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

}  // namespace testsupport
