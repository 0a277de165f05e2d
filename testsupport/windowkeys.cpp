#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

QWindow* windowOf(QWidget* widget) {
    QWidget* top = widget->window();
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

namespace {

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
    typeToWindow(control, text);
}

void typeToWindow(QWidget* widget, const QString& text) {
    QWindow* window = windowOf(widget);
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

QPoint pointOn(QWidget* widget) {
    QWidget* top = widget->window();
    const QPoint origin = widget->mapTo(top, QPoint(0, 0));
    const int x = origin.x() + widget->width() / 2;
    const int middle = widget->height() / 2;
    for (int d = 0; d <= middle + 1; ++d)
        for (const int y : {middle - d, middle + d}) {
            if (y < 0 || y >= widget->height())
                continue;
            const QPoint p(x, origin.y() + y);
            QWidget* hit = top->childAt(p);
            if (hit == widget || (hit && widget->isAncestorOf(hit)))
                return p;
        }
    return {};
}

void clickOn(QWidget* widget) {
    const QPoint at = pointOn(widget);
    ASSERT_FALSE(at.isNull()) << "nothing of it is in sight";
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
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
