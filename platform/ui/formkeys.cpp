#include "platform/ui/formkeys.h"

#include "platform/ui/applicationrule_p.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QTextEdit>

namespace platform::ui {

namespace {

// Controls that hold others, which Tab reaches one by one, though Qt lets
// some of them take the focus themselves (a sub-window, a tab widget, a
// check box frame).
bool holdsControls(const QWidget* w) {
    for (const char* name : {"QGroupBox", "QTabWidget", "QStackedWidget", "QScrollArea", "QSplitter", "QToolBox",
                             "QMdiArea", "QMdiSubWindow", "QDockWidget"})
        if (w->inherits(name))
            return true;
    return false;
}

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; }

// A window of ours: no popup, tooltip or list of a control, and none of Qt's
// own dialogs.
bool isFormWindow(const QWidget* w) {
    if (!w || !w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !isQtsOwnDialog(w);
}

struct Block {
    QRect at;
    QList<QWidget*> stops;
};

// The stops within container, each child control (or the stops it holds) in
// the place its child stands in.
QList<QWidget*> stopsWithin(QWidget* container, const QWidget* window) {
    QList<Block> blocks;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(window))
            continue;
        Block b{w->geometry(), {}};
        if (isTabStop(w))
            b.stops << w;
        if (!takesTab(w) || holdsControls(w))
            b.stops << stopsWithin(w, window);
        if (!b.stops.isEmpty())
            blocks << b;
    }
    QList<QWidget*> ordered;
    while (!blocks.isEmpty()) {
        // The block that none of the others comes before; should the blocks
        // of a form come before each other in a ring, the uppermost.
        qsizetype pick = -1;
        for (qsizetype i = 0; i < blocks.size() && pick < 0; ++i) {
            bool first = true;
            for (qsizetype j = 0; j < blocks.size() && first; ++j)
                first = j == i || !drawnBefore(blocks[j].at, blocks[i].at);
            if (first)
                pick = i;
        }
        if (pick < 0) {
            pick = 0;
            for (qsizetype i = 1; i < blocks.size(); ++i)
                if (blocks[i].at.top() < blocks[pick].at.top())
                    pick = i;
        }
        ordered << blocks.takeAt(pick).stops;
    }
    return ordered;
}

QList<QWidget*> orderTabStops(QWidget* window) {
    const QList<QWidget*> stops = tabStopsInDrawnOrder(window);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    return stops;
}

// Where the focus goes as a window opens whose form puts it nowhere: to the
// default button the form names, so that Enter presses it at once (the
// error window's 确定), else to the first control Tab stops at. The focus
// chain is a ring in which the window itself stands where its controls were
// made, which Qt would take for the start.
void focusFirstStop(QWidget* window, const QList<QWidget*>& stops) {
    if (window->focusWidget())
        return;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isDefault() && b->window() == window && b->isVisibleTo(window) && b->isEnabled()) {
            b->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    for (QWidget* w : stops)
        if (w->isEnabled()) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
}

// No automatic default among a form's push buttons; Tab leaves a multi-line
// box. For a control as it is made ready to be shown (one added to a window
// already shown too) and for every control of a window as it is shown.
void prepareControl(QObject* o) {
    if (auto* b = qobject_cast<QPushButton*>(o))
        b->setAutoDefault(false);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(o))
        t->setTabChangesFocus(true);
    else if (auto* t = qobject_cast<QTextEdit*>(o))
        t->setTabChangesFocus(true);
}

bool isEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isTab(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

class FormKeyRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Polish:
            if (auto* w = qobject_cast<QWidget*>(watched); w && !isQtsOwnDialog(w->window()))
                prepareControl(w);
            break;
        case QEvent::Show:
            if (auto* w = qobject_cast<QWidget*>(watched); w && isFormWindow(w)) {
                // Before the dialog, once shown, makes its first push button
                // the default.
                for (QWidget* c : w->findChildren<QWidget*>())
                    if (c->window() == w)
                        prepareControl(c);
                focusFirstStop(w, orderTabStops(w));
            }
            break;
        case QEvent::KeyPress: {
            // The key as it reaches the focus widget, before any control sees
            // it.
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || !w->hasFocus() || !isFormWindow(w->window()))
                break;
            auto* key = static_cast<QKeyEvent*>(e);
            if (isTab(key)) {
                orderTabStops(w->window());
            } else if (isEnter(key)) {
                if (auto* b = qobject_cast<QPushButton*>(w); b && b->isEnabled()) {
                    key->accept();
                    b->click();
                    return true;
                }
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

}  // namespace

bool inOneRow(const QRect& a, const QRect& b) {
    const int ca = a.center().y(), cb = b.center().y();
    return (ca >= b.top() && ca <= b.bottom()) || (cb >= a.top() && cb <= a.bottom());
}

bool drawnBefore(const QRect& a, const QRect& b) {
    if (inOneRow(a, b))
        return a.left() != b.left() ? a.left() < b.left() : a.top() < b.top();
    return a.center().y() < b.center().y();
}

bool isTabStop(const QWidget* w) { return takesTab(w) && (!holdsControls(w) || w->inherits("QGroupBox")); }

QList<QWidget*> tabStopsInDrawnOrder(QWidget* window) { return stopsWithin(window, window); }

bool isQtsOwnDialog(const QWidget* w) {
    for (const char* name : {"QMessageBox", "QInputDialog", "QFileDialog", "QColorDialog", "QFontDialog",
                             "QProgressDialog", "QErrorMessage", "QWizard", "QAbstractPrintDialog",
                             "QPageSetupDialog", "QPrintPreviewDialog"})
        if (w && w->inherits(name))
            return true;
    return false;
}

void installFormKeyRules() { detail::installApplicationRule<FormKeyRule>(); }

}  // namespace platform::ui
