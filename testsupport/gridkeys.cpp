#include "testsupport/gridkeys.h"

#include "platform/grid/grid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableWidget>

namespace testsupport {

namespace {

void sendKey(platform::Grid& grid, int key, const QString& text) {
    QWidget* to = grid.editor() ? grid.editor() : grid.table();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

}  // namespace

void typeOnCell(platform::Grid& grid, const QString& text) {
    for (const QChar ch : text)
        sendKey(grid, ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown), QString(ch));
}

void pressEnter(platform::Grid& grid) {
    sendKey(grid, Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

}  // namespace testsupport
