#pragma once
#include "common/querystring.h"
#include "platform/browser/pagesnapshot.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class Browser;
}
namespace common {
class clsForward;
class SplitterDrag;
}  // namespace common

namespace vision {

// Where setPosition puts the panes, in twips, from the window's height H and
// width W.
struct PageLayout {
    int webEditLeft = 0, webEditWidth = 0, webEditHeight = 0;
    int treeHeight = 0, divHeight = 0;
};
PageLayout computePageLayout(int H, int W, bool treeVisible, int treeLeft, int treeWidth);

// The page window of vistrel: a navigation tree, a splitter bar and the page
// browser, with print, save and Excel commands above them. One per window
// key ("school", "class", "student", "health"), made and found only by
// newFrmWeb; it builds its first page and tree by its key and sends the
// clicks of its tree and pages to the dispatch of its key.
class frmWEB : public QWidget {
    Q_OBJECT
public:
    explicit frmWEB(QWidget* parent = nullptr);
    ~frmWEB() override;

    QLabel* imgWebAction[2];  // print preview, save as
    QLabel* labWebAction[2];  // "打印" (print preview), "导为Excel"
    QTreeWidget* webTree;
    QFrame* picDiv;
    platform::Browser* WebEdit;
    QMenu* tj_stat;  // the session menu of a past screening's node
    // The session index of the node the menu was opened on.
    QString tj_statTag;

    int frmWebIndex = 0;
    // The page this window shows, as it was handed to showPage: the Excel
    // export writes it.
    QString shownHtml;

    // The window's key as its slot holds it, the nutrition aliases mapped.
    QString windowKey() const;

    // Form_Load: the current window, then the first page and tree by key.
    void loadWindow();
    void setPosition();
    void setTreeVisible(bool visible);
    // Closes the window as the registry does.
    void closeByRegistry();

    // The dispatchers (the click forwarders call Some_Procedure by name).
    Q_INVOKABLE void Some_Procedure(const QString& clickObjectID);
    void webTree_DblClick();
    void webTree_NodeClick(QTreeWidgetItem* node);
    void tj_tree_action(int code);

    // 0 the print preview after its hint, 1 save as.
    void webAction(int index);
    // The page into appFolder/exceltmp.xls, opened with the desktop's program.
    void exportToExcel();

    // The open dialog for a file: "/" in the proposed name becomes "-", the
    // filter is "text|pattern" pairs, the second one chosen first. "" on cancel.
    QString selectFile(const QString& sFileName, const QString& filterStr);
    QString SaveFile(const QString& sFileName, const QString& filterStr);

    // For the tree builders: the images of imgListTree (1 closed folder,
    // 2 class, 3 child, 4 settings, 5 new), a node with its key (a
    // pageQueryString) and text, the line style (0 tree lines, 1 root lines)
    // and the single-selection mode (selecting a node expands it and
    // collapses the others).
    QIcon imgListTree(int index) const;
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int image);
    void clearTree();
    void setLineStyle(int style);
    void setSingleSel(bool on);
    bool singleSel() const { return singleSel_; }

    const platform::PageClick& lastClick() const { return lastClick_; }
    QStringList boundIds() const { return boundIds_; }

    int heightTwips() const;
    int widthTwips() const;

signals:
    // A page click has been dispatched (tests and benchmarks wait for it).
    void pageDispatched();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onClicked(const platform::PageClick& click);
    void onItemClicked(QTreeWidgetItem* item);
    void onCurrentChanged(QTreeWidgetItem* current);
    // A page result in this window; an empty one changes nothing.
    void showResult(const QString& page);
    QString dispatchTree(const QString& item1, const QString& item2, const QString& item3, const QString& item4);
    QString dispatchAction(const QString& action, const common::ParamPairs& pairs);

    bool closingByRegistry_ = false;
    bool dispatching_ = false;
    bool singleSel_ = false;
    QTreeWidgetItem* pendingClick_ = nullptr;
    QTimer* clickTimer_;
    common::SplitterDrag* splitter_;
    platform::PageClick lastClick_;
    QList<common::clsForward*> forwarders_;
    QStringList boundIds_;
};

}  // namespace vision
