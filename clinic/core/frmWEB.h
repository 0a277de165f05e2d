#pragma once
#include "common/querystring.h"
#include "platform/browser/pagesnapshot.h"

#include <QPoint>
#include <QWidget>

class QFrame;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class Browser;
}
namespace common {
class clsForward;
}

namespace clinic {

// Pane places of a page window in twips, as setPosition computes them from
// the window's outer height H and width W.
struct PageLayout {
    int webEditLeft = 0, webEditWidth = 0, webEditHeight = 0;
    int treeHeight = 0, divHeight = 0;
    int edit2Top = 0, edit2Left = 0, edit2Width = 0, edit2Height = 0;
};
PageLayout computePageLayout(int H, int W, bool treeVisible, bool bottomVisible, int treeLeft,
                             int treeWidth, int webEditTop);

// The page window: the navigation tree, a splitter and the browsers that show
// the generated pages. One per window key, made and found by newFrmWeb.
class frmWEB : public QWidget {
    Q_OBJECT
public:
    explicit frmWEB(QWidget* parent = nullptr);
    ~frmWEB() override;

    QTreeWidget* webTree;
    QFrame* picDiv;
    platform::Browser* WebEdit;
    platform::Browser* WebEdit2;
    platform::Browser* webEdit1;

    int frmWebIndex = 0;

    // The load step: size, current window, tree and welcome page.
    void loadWindow();
    void setPosition();
    // The page-click dispatcher, called by name by the click forwarders.
    Q_INVOKABLE void Some_Procedure(const QString& clickObjectID);
    QString selectFile(const QString& sFileName, const QString& filterStr);
    QString saveFile(const QString& sFileName, const QString& filterStr);
    void webTree_DblClick();
    void WebEdit_DocumentComplete();

    void setTreeVisible(bool visible);
    // Widens the tree's pane, as it opens, to show every entry whole.
    void fitTreeToEntries();
    void setBottomPaneVisible(bool visible);
    // Closes the window alone, as the registry does for a close key.
    void closeByRegistry();
    // The click that reached the forwarder last, with the pairs the page
    // collected when it happened.
    const platform::PageClick& lastClick() const { return lastClick_; }
    // The elements the last finished document bound, in document order.
    QStringList boundIds() const;
    // The copy browser with the page shown last loaded in it (waiting for
    // it, up to 30 s): print preview and save-as act on it.
    platform::Browser* loadedCopy();

    // Twips of the window's outer size, as the layout reads them.
    int heightTwips() const;
    int widthTwips() const;

signals:
    void pageDispatched();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void onClicked(const platform::PageClick& click);
    void showBoth(const QString& html);
    // The copy browser follows the main one: its page is written and loaded
    // once the main browser's document is complete, so that the page the
    // user waits for does not share its moment with the copy's load.
    void showCopy(const QString& html);
    void startCopy();
    void dispatchFixedMenu(const QString& item1, const QString& item2, const QString& item3);
    QString dispatchAction(const QString& windowKey, const QString& action, const common::ParamPairs& pairs);
    void servePickerLink(const common::ParamPairs& pairs);

    bool closingByRegistry_ = false;
    bool dispatching_ = false;
    platform::PageClick lastClick_;
    QList<common::clsForward*> forwarders_;
    QStringList boundIds_;
    QString pendingCopy_;
    bool copyPending_ = false;
};

}  // namespace clinic
