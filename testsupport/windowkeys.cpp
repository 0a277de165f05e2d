#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

QWindow* windowOf(QWidget* widget) {
    QWidget* top = widget->window();
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

void showActive(QWidget* top) {
    if (!top->isVisible())
        top->show();
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top)) << top->windowTitle().toStdString();
}

}  // namespace

void typeInto(QWidget* control, const QString& text) {
    showActive(control->window());
    control->setFocus(Qt::OtherFocusReason);
    QWindow* window = windowOf(control);
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(window, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
    }
}

void pressEscape(QWidget* widget) {
    QTest::keyClick(windowOf(widget), Qt::Key_Escape);
    QApplication::processEvents();
}

void expectEscape(const EscapeCase& c) {
    SCOPED_TRACE(c.window.toStdString());
    std::unique_ptr<QWidget> w = c.open();
    ASSERT_NE(w, nullptr);
    showActive(w.get());
    if (c.type)
        c.type(w.get());
    pressEscape(w.get());
    EXPECT_EQ(w->isVisible(), !c.closes);
    if (c.kept)
        c.kept(w.get());
}

}  // namespace testsupport
