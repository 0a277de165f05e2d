#pragma once
#include "platform/grid/grid.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTableWidget>
#include <QTest>
#include <QWidget>
#include <QWindow>

// What a nurse does, sent as the window system sends it: clicks to the
// top-level window at the place where a control is drawn (whatever is drawn
// there takes them), keys to the window that has the focus.
namespace windowinput {

// A click of the left button at the point (the middle when null) of w.
inline void clickAt(QWidget* w, QPoint at = {}) {
    QWidget* top = w->window();
    if (at.isNull())
        at = w->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, at));
}

// A click on the middle of a grid's cell.
inline void clickCell(platform::Grid& grid, int r, int c) {
    QTableWidget* t = grid.table();
    const QModelIndex at = t->model()->index(r, c);
    t->scrollTo(at);
    clickAt(t->viewport(), t->visualRect(at).center());
}

// Keys typed to the focused window; a character beyond ASCII comes as the
// text of a key, the way an input method sends it.
inline void typeKeys(const QString& text) {
    for (const QChar ch : text) {
        QWindow* window = QGuiApplication::focusWindow();
        if (ch.unicode() < 128)
            QTest::keyClick(window, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

inline void pressKey(Qt::Key key) { QTest::keyClick(QGuiApplication::focusWindow(), key); }

}  // namespace windowinput
