/*
 * Keeps the page windows as subwindows of a single main window that is made on demand. newFrmWeb
 * closes the windows of closeKey, then shows an open window of key again or claims a slot that
 * createWindow fills; both ways end in highlightTreeNode. The slots in AppState tie a key to its
 * window, and the slot's index is stored in the window as well.
 */
#include "clinic/core/pagewindows.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/state.h"
#include "common/errors.h"
#include "common/twips.h"
#include "platform/base/apperror.h"

#include <QMdiArea>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace clinic {

using common::twipsToPx;

namespace {
// Becomes null when the main window is deleted, whoever deletes it, so mainWindow() then makes
// another instead of returning a dead one.
QPointer<mdiFrmMain> g_main;

// An empty QIcon would count as no icon set, so the pixmap has to exist. It needs the fill because
// a new QPixmap's pixels are undefined.
QIcon noIcon() {
    QPixmap clear(16, 16);
    clear.fill(Qt::transparent);
    return QIcon(clear);
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Slot i has to be claimed before this runs, since the window is stored straight into webForms[i].
void createWindow(int i, const QString& caption, bool showTree, bool showBottomPane) {
    AppState& st = state();
    auto* w = new frmWEB;
    st.webForms[i] = w;
    w->frmWebIndex = i;
    mdiFrmMain& m = mainWindow();
    QMdiSubWindow* sub = m.mdiArea()->addSubWindow(w);
    // Closing the subwindow deletes it together with the frmWEB inside it, which is its child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A page window has no icon: maximised, it would show Qt's own at the
    // left of the main window's menu bar.
    sub->setWindowIcon(noIcon());
    w->setWindowTitle(caption);
    sub->setWindowTitle(caption);
    w->loadWindow();
    w->setTreeVisible(showTree);
    w->setBottomPaneVisible(showBottomPane);
    sub->showMaximized();
    w->setPosition();
}
}  // namespace

mdiFrmMain& mainWindow() {
    if (!g_main) {
        g_main = new mdiFrmMain;
        g_main->showMaximized();
    }
    return *g_main;
}

// Null while there is no main window; unlike mainWindow() it makes none.
mdiFrmMain* mainWindowIfAny() { return g_main; }

void destroyWindows() {
    AppState& st = state();
    for (int i = 1; i < st.webForms.size(); ++i)
        if (frmWEB* w = st.webForms[i]) {
            w->closeByRegistry();
        }
    if (g_main) {
        g_main->allowClose();
        g_main->close();
        // Does nothing if closing has already deleted the window, as the pointer is null by then.
        delete g_main;
    }
}

int getWebWindowCount() { return state().getWebWindowCount(); }

void newFrmWeb(const QString& key, const QString& caption, bool showTree, const QString& closeKey,
               const QString& selectNodeKey, int width, int height, int top, int left, bool showBottomPane) {
    AppState& st = state();
    try {
        int i = 0;
        if (getWebWindowCount() > 0) {
            // Runs before the search for key: when closeKey equals key, the old window goes and a
            // new one is made.
            for (int k : st.openSlotsOf(closeKey)) {
                st.freeSlot(k);
                if (frmWEB* w = st.webForms[k])
                    w->closeByRegistry();
            }
            for (int k : st.openSlotsOf(key)) {
                frmWEB* w = st.webForms[k];
                // A slot without a window cannot be shown again; if no slot of key has one, a new
                // slot is claimed below.
                if (!w)
                    continue;
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                    sub->show();
                    mainWindow().mdiArea()->setActiveSubWindow(sub);
                }
                w->show();
                w->setTreeVisible(showTree);
                w->frmWebIndex = k;
                w->setFocus();
                st.currentWebIndex = k;
                w->setPosition();
                highlightTreeNode(k, selectNodeKey);
                // A window shown again keeps its caption, size and bottom pane: those arguments
                // count only for a new window.
                return;
            }
        }
        i = st.claimSlot(key);
        createWindow(i, caption, showTree, showBottomPane);
        highlightTreeNode(i, selectNodeKey);
        // A page window opens maximized in the main window; a positive place
        // or size makes it a normal window there.
        frmWEB* w = st.webForms[i];
        auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
        if (sub && (top > 0 || left > 0 || width > 0 || height > 0)) {
            sub->showNormal();
            // Read after showNormal(), so the values not given come from the normal rectangle, not
            // the maximised one. With width 6000 and the rest 0, only the width changes.
            QRect g = sub->geometry();
            if (top > 0)
                g.moveTop(twipsToPx(top));
            if (left > 0)
                g.moveLeft(twipsToPx(left));
            if (width > 0)
                g.setWidth(twipsToPx(width));
            if (height > 0)
                g.setHeight(twipsToPx(height));
            sub->setGeometry(g);
        }
    } catch (const platform::AppError& e) {
        // The error ends here and the caller is not told; a window already made stays open.
        common::reportError(e, QStringLiteral("newFrmWeb()"), QStringLiteral("modPub"));
    }
}

// An empty key leaves the colours as they are, while a key that matches no node turns the whole
// tree white.
void highlightTreeNode(int windowIndex, const QString& nodeKey) {
    if (nodeKey.isEmpty())
        return;
    AppState& st = state();
    // value() gives null for an index outside the list, so that case also ends in error 91.
    frmWEB* w = st.webForms.value(windowIndex);
    if (!w)
        throw platform::AppError(91, QStringLiteral("highlightTreeNode"), QStringLiteral("对象变量或 With 块变量未设置"));
    for (QTreeWidgetItemIterator it(w->webTree); *it; ++it) {
        const bool hit = same((*it)->data(0, Qt::UserRole).toString(), nodeKey);
        (*it)->setBackground(0, hit ? QColor(192, 192, 255) : QColor(Qt::white));
    }
}

}  // namespace clinic
