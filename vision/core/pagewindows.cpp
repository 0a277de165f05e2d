#include "vision/core/pagewindows.h"

#include "platform/base/apperror.h"
#include "platform/ui/ui.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB.h"
#include "vision/core/state.h"

namespace vision {

namespace {

// Opening a new window in slot s, in this order: its index, its title (the
// first touch, which loads it: tree and first page by the slot's key), its
// tree's visibility, showing it and its layout.
void openIn(int s, const QString& caption, bool showTree) {
    VisionState& st = state();
    auto* w = new frmWEB;
    st.webForms[s] = w;
    w->frmWebIndex = s;
    w->setWindowTitle(caption);
    w->loadWindow();
    w->setTreeVisible(showTree);
    w->showMaximized();
    // Without a window manager a new window does not take the keyboard by
    // itself: typing would go on landing in the start window.
    w->raise();
    w->activateWindow();
    w->setPosition();
}

}  // namespace

int getWebWindowCount() { return state().getWebWindowCount(); }

void unloadWebWindow(const QString& windowKey) {
    VisionState& st = state();
    for (int i : st.openSlotsOf(windowKey)) {
        st.freeSlot(i);
        if (frmWEB* w = st.webForms.value(i))
            w->closeByRegistry();
    }
}

void newFrmWeb(const QString& windowKey, const QString& caption, bool showTree, const QString& closeKey) {
    VisionState& st = state();
    try {
        if (getWebWindowCount() > 0) {
            unloadWebWindow(closeKey);
            if (const int i = st.openSlotOf(windowKey)) {
                if (frmWEB* w = st.webForms.value(i)) {
                    w->setTreeVisible(showTree);
                    w->frmWebIndex = i;
                    w->show();
                    w->raise();
                    w->activateWindow();
                    w->setFocus();
                    st.currentWebIndex = i;
                    w->setPosition();
                    return;
                }
                st.freeSlot(i);  // its window went without telling the slot
            }
        }
        openIn(st.claimSlot(windowKey), caption, showTree);
    } catch (const platform::AppError& e) {
        platform::ui::message(QStringLiteral("生成web窗体错误") + e.description());
    }
}

void destroyWindows() {
    VisionState& st = state();
    for (int i = 1; i < st.webForms.size(); ++i)
        if (frmWEB* w = st.webForms[i]) {
            w->closeByRegistry();
            delete w;
        }
    destroyStartWindow();
}

}  // namespace vision
