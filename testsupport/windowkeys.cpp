/*
 * Drives a window as a user would, by keys and clicks sent to its native window, so that focus and
 * position decide which control gets them. The Tab walk starts from the focused stop, or the first
 * in the focus chain, and gathers stops until it is back there; the ring is then turned to begin
 * with the stop drawn first and is compared with the drawn order or with a list of names. Other
 * functions press Enter in the text boxes, type text, press Escape and click. Focus is shared by
 * the whole application, so the window under test has to be the active one before keys are sent.
 */
#include "testsupport/windowkeys.h"

#include "platform/ui/formkeys.h"
#include "testsupport/seentable.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPoint>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

// A widget has no QWindow until its native window is made; asking for winId() makes it, so the
// handle can be had before the first show.
QWindow* windowOf(QWidget* widget) {
    QWidget* top = widget->window();
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

namespace {

void showActive(QWidget* top) {
    // A window already in sight is not shown again, only brought to the front.
    if (!top->isVisible())
        top->show();
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top)) << top->windowTitle().toStdString();
    // The platform's window can be active before the application has made
    // the window its active one and given it the keys (a dialog opened over
    // another): keys sent before would go to the window behind.
    EXPECT_TRUE(QTest::qWaitFor([top] { return QApplication::activeWindow() == top; }))
        << top->windowTitle().toStdString();
}

// The control Tab stops at that w is or belongs to: the outermost one
// below the window (a combo box for its text, a grid for a cell's editor).
QWidget* stopOf(QWidget* w, const QWidget* window) {
    // The climb does not end at the first stop found: each stop further out replaces the one
    // before, so the outermost wins. The window itself is not counted, and a null w gives null.
    QWidget* stop = nullptr;
    for (; w && w != window; w = w->parentWidget())
        if (platform::ui::isTabStop(w))
            stop = w;
    return stop;
}

bool isTabbable(QWidget* w, const QWidget* window) {
    // The stopOf test drops the inner parts of a control, such as the line edit of a combo box, so
    // that a control counts once. One with a focus proxy hands its focus on and is never where Tab
    // rests.
    return w->window() == window && platform::ui::isTabStop(w) && stopOf(w, window) == w && w->isVisible() &&
           w->isEnabled() && !w->focusProxy();
}

// A control that keeps Tab for what it holds: a grid for its cells, a page
// for its links and fields.
bool keepsTab(const QWidget* stop) {
    if (auto* view = qobject_cast<const QAbstractItemView*>(stop); view && view->tabKeyNavigation())
        return true;
    // The focus may rest on a widget inside the web view, so the parents are looked at as well.
    for (const QWidget* w = stop; w; w = w->parentWidget())
        if (w->inherits("QWebEngineView"))
            return true;
    return false;
}

// The control after `after` in the window's focus chain that Tab stops at:
// where Tab goes when nothing inside `after` keeps it.
QWidget* nextInChain(QWidget* after, const QWidget* window) {
    // The chain is a ring, so coming back to `after` means that no other stop exists. What lies
    // inside `after` is skipped, or the walk would stay in the control it is meant to leave.
    for (QWidget* w = after->nextInFocusChain(); w && w != after; w = w->nextInFocusChain())
        if (!after->isAncestorOf(w) && isTabbable(w, window))
            return w;
    return nullptr;
}

// The first control of the window's focus chain that Tab stops at: where
// the focus goes as the window opens, when its form puts it nowhere.
QWidget* firstInChain(const QWidget* window) {
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (isTabbable(w, window))
            return w;
    return nullptr;
}

// The children of the lowest container holding a and b that hold each of
// them; nulls when one holds the other.
std::pair<QWidget*, QWidget*> blocksOf(QWidget* a, QWidget* b) {
    // Climbs from a until the parent also holds b; ca is then a's side of the fork.
    for (QWidget* ca = a; ca->parentWidget(); ca = ca->parentWidget()) {
        QWidget* container = ca->parentWidget();
        if (!container->isAncestorOf(b))
            continue;
        // ca is b when a lies in b or is b itself, and ca holds b when b lies in a. Neither has an
        // order to speak of.
        if (ca == b || ca->isAncestorOf(b))
            return {};
        QWidget* cb = b;
        // Ends for certain, as container is known to hold b.
        while (cb->parentWidget() != container)
            cb = cb->parentWidget();
        return {ca, cb};
    }
    return {};
}

bool takesLineBreaks(const QWidget* box) {
    return qobject_cast<const QPlainTextEdit*>(box) || qobject_cast<const QTextEdit*>(box);
}

}  // namespace

QString controlName(const QWidget* control) {
    if (!control)
        return QStringLiteral("(nothing)");
    QString name = QString::fromLatin1(control->metaObject()->className());
    if (!control->objectName().isEmpty())
        name += QLatin1Char(' ') + control->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(control))
        name += QStringLiteral(" \"%1\"").arg(b->text().isEmpty() ? b->toolTip() : b->text());
    // The place in the window tells apart controls of the same class and text, which matters where
    // these names are compared and not just printed.
    const QPoint at = control->mapTo(control->window(), QPoint(0, 0));
    return name + QStringLiteral(" at %1,%2").arg(at.x()).arg(at.y());
}

QStringList controlNames(const QList<QWidget*>& controls) {
    QStringList names;
    for (const QWidget* w : controls)
        names << controlName(w);
    return names;
}

QList<QWidget*> tabbableControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (isTabbable(w, window))
            controls << w;
    return controls;
}

// Whether a is drawn before b, by the children of the container that holds
// both; false when one holds the other.
bool drawnBeforeInWindow(QWidget* a, QWidget* b) {
    const auto [ba, bb] = blocksOf(a, b);
    // The two blocks are children of one container, so their geometries share one set of
    // coordinates; those of a and b themselves might not.
    return ba && bb && platform::ui::drawnBefore(ba->geometry(), bb->geometry());
}

// The stops from the one drawn first on, in their order around the ring.
QList<QWidget*> fromTheFirstDrawn(const QList<QWidget*>& ring) {
    // With a ring of C, A, B and A drawn first, i stops at 1 and the result is A, B, C. When each
    // stop has another drawn before it, the ring is returned as it came.
    for (qsizetype i = 0; i < ring.size(); ++i) {
        bool first = true;
        for (QWidget* other : ring)
            if (other != ring[i] && drawnBeforeInWindow(other, ring[i]))
                first = false;
        if (first)
            return ring.mid(i) + ring.mid(0, i);
    }
    return ring;
}

QList<QWidget*> walkTab(QWidget* window) {
    showActive(window);
    QWidget* focus = QApplication::focusWidget();
    // Focus left in another window does not count as a start.
    QWidget* first = focus && focus->window() == window ? stopOf(focus, window) : nullptr;
    if (!first || !isTabbable(first, window)) {
        first = firstInChain(window);
        if (!first)
            return {};
        first->setFocus(Qt::TabFocusReason);
    }
    QList<QWidget*> seen{first};
    QWidget* at = first;
    // Counts the Tabs in a row that moved the focus only within one stop; it starts again at the
    // next stop.
    int stayed = 0;
    // The bound ends the walk even if the focus never closes the ring.
    for (int keys = 0; keys < 2000; ++keys) {
        if (keepsTab(at)) {
            // A Tab key here would go to the next cell or link, so the focus is moved on along the
            // chain by hand.
            QWidget* next = nextInChain(at, window);
            if (!next)
                return seen;
            next->setFocus(Qt::TabFocusReason);
        } else {
            QTest::keyClick(windowOf(window), Qt::Key_Tab);
        }
        QWidget* now = stopOf(QApplication::focusWidget(), window);
        if (now == first)
            return seen;
        if (now == at) {
            // The three parts of a date.
            if (++stayed > 3) {
                ADD_FAILURE() << "Tab stays in " << controlName(at).toStdString();
                return seen;
            }
            continue;
        }
        stayed = 0;
        // Focus that is nowhere in the window gives null. A stop seen before that is not the first
        // means a smaller ring that leaves the start out.
        if (!now || seen.contains(now)) {
            ADD_FAILURE() << "Tab went from " << controlName(at).toStdString() << " to "
                          << controlName(now).toStdString() << " before it came back to the first control";
            return seen;
        }
        seen << now;
        at = now;
    }
    ADD_FAILURE() << "Tab never came back to the first control";
    return seen;
}

QList<QWidget*> tabStops(QWidget* window) { return fromTheFirstDrawn(walkTab(window)); }

void expectTabInDrawnOrder(QWidget* window) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    const QList<QWidget*> seen = tabStops(window);
    for (QWidget* w : tabbableControls(window))
        EXPECT_TRUE(seen.contains(w)) << "Tab never reaches " << controlName(w).toStdString();
    for (qsizetype i = 0; i < seen.size(); ++i)
        for (qsizetype j = i + 1; j < seen.size(); ++j)
            EXPECT_FALSE(drawnBeforeInWindow(seen[j], seen[i]))
                << controlName(seen[i]).toStdString() << " comes before " << controlName(seen[j]).toStdString()
                << ", which is drawn before it";
}

void expectTabStops(QWidget* window, const NamedControls& drawn, const QString& title) {
    const auto nameOf = [&](QWidget* w) {
        for (const auto& [control, name] : drawn)
            if (control == w)
                return name;
        return controlName(w);
    };
    QStringList expected, seen;
    // Visibility is read before tabStops shows the window, so the caller must have shown it
    // already. Controls hidden at the moment are not expected.
    for (const auto& [control, name] : drawn)
        if (control->isVisible())
            expected << name;
    const QList<QWidget*> stops = tabStops(window);
    SeenTable table(title, {"stop", "control", "at"});
    for (qsizetype i = 0; i < stops.size(); ++i) {
        // A stop missing from `drawn` appears under its controlName, so it shows up in the
        // comparison.
        seen << nameOf(stops[i]);
        table.add({QString::number(i + 1), seen.last(), controlName(stops[i])});
    }
    EXPECT_EQ(seen, expected);
}

QList<QWidget*> textBoxes(QWidget* window) {
    QList<QWidget*> boxes;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled())
            continue;
        bool typing = false;
        // The line edit inside a combo or spin box is found here too, but its stop is the outer
        // control, which is listed by its own branch.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            typing = !e->isReadOnly() && stopOf(e, window) == e;
        else if (auto* c = qobject_cast<QComboBox*>(w))
            typing = c->isEditable() && !c->lineEdit()->isReadOnly();
        else if (auto* sb = qobject_cast<QAbstractSpinBox*>(w))
            typing = !sb->isReadOnly();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            typing = !p->isReadOnly();
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            typing = !t->isReadOnly();
        if (typing)
            boxes << w;
    }
    return boxes;
}

QStringList enterPresses(QWidget* window, QAbstractButton* namedDefault) {
    showActive(window);
    QStringList pressed;
    QList<QMetaObject::Connection> watching;
    // The handlers write to the local `pressed`, so they must be disconnected before the function
    // returns.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window)
            watching << QObject::connect(b, &QAbstractButton::clicked, b, [&pressed, b] { pressed << controlName(b); });
    QStringList wrong;
    for (QWidget* box : textBoxes(window)) {
        // An Enter in an earlier box may have closed the window, and the boxes left cannot be
        // tried.
        if (!window->isVisible()) {
            wrong << QStringLiteral("the window closed before Enter in ") + controlName(box);
            break;
        }
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(windowOf(window), Qt::Key_Return);
        QApplication::processEvents();
        // Enter in a many-line box breaks the line and must press nothing; with a null
        // namedDefault that holds for each box. The whole list is compared, so a second press is
        // wrong too.
        const QStringList expected =
            namedDefault && !takesLineBreaks(box) ? QStringList{controlName(namedDefault)} : QStringList();
        if (pressed != expected)
            wrong << controlName(box) + QStringLiteral(": ") + pressed.join(QStringLiteral(", "));
        pressed.clear();
    }
    for (const auto& c : watching)
        QObject::disconnect(c);
    return wrong;
}

void expectTabAndEnterWhereShown(QWidget* window, QAbstractButton* namedDefault) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    expectTabInDrawnOrder(window);
    EXPECT_EQ(enterPresses(window, namedDefault), QStringList());
}

void typeInto(QWidget* control, const QString& text) {
    showActive(control->window());
    control->setFocus(Qt::OtherFocusReason);
    typeToWindow(control, text);
}

void typeToWindow(QWidget* widget, const QString& text) {
    QWindow* window = windowOf(widget);
    for (const QChar ch : text) {
        // The characters of "12,7" go as key clicks on the window. One such as 春, U+6625, has no
        // such key and is sent as text to whatever has the focus at that moment.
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
    // Looks from the middle outwards along the centre column, as another widget may cover part of
    // this one. At height 20 it tries y 10, then 9 and 11, and so on to 0; values outside 0 to 19
    // are skipped.
    for (int d = 0; d <= middle + 1; ++d)
        for (const int y : {middle - d, middle + d}) {
            if (y < 0 || y >= widget->height())
                continue;
            const QPoint p(x, origin.y() + y);
            // childAt gives the topmost child at the point, so a hit on this widget or on a part
            // of it proves that a click there reaches it.
            QWidget* hit = top->childAt(p);
            if (hit == widget || (hit && widget->isAncestorOf(hit)))
                return p;
        }
    return {};
}

void clickOn(QWidget* widget) {
    const QPoint at = pointOn(widget);
    // Ends clickOn alone; the calling test goes on with the failure recorded.
    ASSERT_FALSE(at.isNull()) << "nothing of it is in sight";
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void expectEscape(const EscapeCase& c) {
    SCOPED_TRACE(c.window.toStdString());
    // Held here to the end, so that a closed window can still be asked for its visibility and by
    // `kept`. It must not be one that deletes itself on closing.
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
