/*
 * Runs a page window whose tree and HTML pages take clicks and whose first page comes from
 * procedures called by name. loadWindow chooses them by the slot's key, and the page reaches
 * showPage through pageHtml in the shared state. Page clicks go by way of forwarders to
 * Some_Procedure; left clicks on the tree wait on a timer so that a double click can replace them.
 * Sizes are worked out in twips by computePageLayout and applied by setPosition. The shared
 * currentWebIndex names the window in use, so frmWebIndex must be set before loading, focus or
 * activation copies it there.
 */
#include "vision/core/frmWEB.h"

#include "common/clsForward.h"
#include "common/errors.h"
#include "common/openfile.h"
#include "common/pages.h"
#include "common/splitter.h"
#include "common/treetexts.h"
#include "common/twips.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"
#include "vision/core/pages.h"
#include "vision/core/state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace vision {

using common::pxToTwips;
using common::twipsToPx;
using platform::AppError;

namespace {

// Takes twips and keeps each side at least one pixel, so a narrow piece such as the splitter bar
// cannot round away to nothing.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsToPx(left), twipsToPx(top), std::max(1, twipsToPx(width)), std::max(1, twipsToPx(height)));
}

// A QLabel has no clicked signal, so the filter object watches its mouse events instead; here that
// is frmWEB::eventFilter.
QLabel* clickable(QWidget* parent, const QString& name, QObject* filter) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(filter);
    return l;
}

}  // namespace

// With H 8415, W 10365 and a tree at 120 that is 3135 wide, the browser gets height 7115, left 120
// + 3135 + 60 = 3315 and width 10365 - 3135 - 600 = 6630. With the tree hidden it gets left 150
// and width 9965. Heights from 1001 to 1300 give zero or less here, and setPosition raises that to
// one pixel.
PageLayout computePageLayout(int H, int W, bool treeVisible, int treeLeft, int treeWidth) {
    PageLayout l;
    l.webEditHeight = H > 1000 ? H - 1300 : 1;
    if (treeVisible) {
        l.treeHeight = l.webEditHeight;
        l.divHeight = l.webEditHeight;
        l.webEditLeft = treeLeft + treeWidth + 60;
        l.webEditWidth = W - treeWidth - 600 > 0 ? W - treeWidth - 600 : 1;
    } else {
        l.webEditLeft = 150;
        l.webEditWidth = W > 400 ? W - 400 : 1;
    }
    return l;
}

frmWEB::frmWEB(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmWEB"));
    setWindowTitle(QStringLiteral("儿童信息管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // The window is still hidden, so Qt holds back the resize event until it is shown. By then the
    // tree and browser that setPosition uses exist.
    resize(twipsToPx(10365), twipsToPx(8415));

    const QIcon icons[2] = {style()->standardIcon(QStyle::SP_FileDialogContentsView),
                            style()->standardIcon(QStyle::SP_DialogSaveButton)};
    const int iconLeft[2] = {3480, 4320}, labelLeft[2] = {3720, 4560};
    const char* captions[2] = {"打印", "导为Excel"};
    for (int i = 0; i < 2; ++i) {
        imgWebAction[i] = clickable(this, QStringLiteral("imgWebAction%1").arg(i), this);
        imgWebAction[i]->setPixmap(icons[i].pixmap(twipsToPx(240), twipsToPx(240)));
        place(imgWebAction[i], iconLeft[i], 120, 240, 240);
        labWebAction[i] = clickable(this, QStringLiteral("labWebAction%1").arg(i), this);
        labWebAction[i]->setText(QString::fromUtf8(captions[i]));
        labWebAction[i]->move(twipsToPx(labelLeft[i]), twipsToPx(120));
        // The caption must be set first, since the label takes its size from it.
        labWebAction[i]->adjustSize();
    }

    webTree = new QTreeWidget(this);
    webTree->setObjectName(QStringLiteral("webTree"));
    webTree->setHeaderHidden(true);
    // A class's or kindergarten's name shows whole however long it is.
    common::showTextsWhole(webTree);
    // Without this policy the tree would not emit customContextMenuRequested, which is connected
    // below.
    webTree->setContextMenuPolicy(Qt::CustomContextMenu);
    place(webTree, 120, 480, 3135, 7335);

    picDiv = new QFrame(this);
    picDiv->setObjectName(QStringLiteral("picDiv"));
    picDiv->setFrameShape(QFrame::NoFrame);
    // A child widget does not paint its palette's window colour unless this is on, and the bar
    // would not show.
    picDiv->setAutoFillBackground(true);
    QPalette pal = picDiv->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 255));
    picDiv->setPalette(pal);
    picDiv->setCursor(Qt::SizeHorCursor);
    place(picDiv, 3240, 480, 50, 7335);

    WebEdit = new platform::Browser(this);
    WebEdit->setObjectName(QStringLiteral("WebEdit"));
    place(WebEdit, 3360, 480, 5805, 7335);

    // The width is passed as a function, so the splitter can ask for the present width rather than
    // keep the one from construction.
    splitter_ = new common::SplitterDrag(picDiv, webTree, WebEdit, [this] { return widthTwips(); }, this);

    tj_stat = new QMenu(QStringLiteral("体检统计菜单"), this);
    tj_stat->setObjectName(QStringLiteral("tj_stat"));
    // Runs parallel to names below, so an entry added to one needs its partner at the same
    // position in the other. A null text makes a separator, and code 0 leaves the entry
    // unconnected; the other codes go to tj_tree_action as they are.
    const std::pair<const char*, int> items[] = {
        {"视力筛查汇总记录表", 61}, {"屈光筛查统计表", 60}, {nullptr, 0}, {"修改此次体检项目和类型", 5},
        {"删除此次健康体检和测评", 6}};
    const char* names[] = {"sl_stat", "sl_stat_nl", "line", "edit_tj", "delete_tj"};
    for (size_t i = 0; i < std::size(items); ++i) {
        QAction* a = items[i].first ? tj_stat->addAction(QString::fromUtf8(items[i].first)) : tj_stat->addSeparator();
        a->setObjectName(QString::fromLatin1(names[i]));
        if (const int code = items[i].second)
            connect(a, &QAction::triggered, this, [this, code] { tj_tree_action(code); });
    }

    // A left click opens the session menu only when no second click follows
    // within the double-click interval: the double-click opens the session's
    // form.
    clickTimer_ = new QTimer(this);
    clickTimer_->setSingleShot(true);
    connect(clickTimer_, &QTimer::timeout, this, [this] {
        QTreeWidgetItem* item = pendingClick_;
        // Cleared before the call, so a click noted while webTree_NodeClick runs is not wiped
        // afterwards.
        pendingClick_ = nullptr;
        if (item)
            webTree_NodeClick(item);
    });
    connect(webTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { onItemClicked(item); });
    connect(webTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Both steps cancel the waiting single click; otherwise the session menu would open on top
        // of what the double click opened.
        clickTimer_->stop();
        pendingClick_ = nullptr;
        webTree_DblClick();
    });
    // A context-menu request has no double click to wait for, so it goes straight to
    // webTree_NodeClick. A request over empty tree space is ignored.
    connect(webTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* item = webTree->itemAt(at))
            webTree_NodeClick(item);
    });
    connect(webTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onCurrentChanged(current); });

    // Runs again for each completed document, since onClicked finds its forwarder only in the list
    // handed over here.
    connect(WebEdit, &platform::Browser::documentComplete, this,
            [this] { common::bindPageElements(WebEdit, this, "Some_Procedure", forwarders_, boundIds_); });
    connect(WebEdit, &platform::Browser::clicked, this, &frmWEB::onClicked, Qt::QueuedConnection);
}

frmWEB::~frmWEB() = default;

int frmWEB::heightTwips() const { return pxToTwips(height()); }
int frmWEB::widthTwips() const { return pxToTwips(width()); }

// Read from the slot at each call, not kept in the window, so it depends on frmWebIndex. Both
// aliases give "nutrition" in any letter case; other keys come back with their own spelling, which
// is why loadWindow lowers them.
QString frmWEB::windowKey() const {
    const QString key = state().webFormSlots.value(frmWebIndex).windowKey;
    if (key.compare(QLatin1String("tuijianNutrition"), Qt::CaseInsensitive) == 0 ||
        key.compare(QLatin1String("nutritionFact"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("nutrition");
    return key;
}

// An empty page, as from a key without a branch here, leaves pageHtml and the browser untouched.
void frmWEB::loadWindow() {
    VisionState& st = state();
    st.currentWebIndex = frmWebIndex;
    const QString key = windowKey().toLower();
    QString page;
    try {
        if (key == QLatin1String("school")) {
            callProcedure(QStringLiteral("editSchoolHTML"), {}, &page);
        } else if (key == QLatin1String("class")) {
            // Called without a place for a page: only the result of allClassHTML below is shown.
            callProcedure(QStringLiteral("classMenuHTML"));
            callProcedure(QStringLiteral("allClassHTML"), {}, &page);
        } else if (key == QLatin1String("student")) {
            callProcedure(QStringLiteral("studentMenuHTML"), {}, &page);
        } else if (key == QLatin1String("health")) {
            // The items and sessions are loaded before the menu is built. An AppError in either
            // skips the menu and leaves the window blank.
            callProcedure(QStringLiteral("loadHealthItems"));
            callProcedure(QStringLiteral("loadCheckSessions"));
            callProcedure(QStringLiteral("healthCheckMenuHTML"), {4}, &page);
        }
    } catch (const AppError& e) {
        // A first page that fails leaves the window open and blank.
        common::reportError(e, QStringLiteral("Form_Load()"), QStringLiteral("frmWEB"), false);
        return;
    }
    if (!page.isEmpty()) {
        // Must come before showPage, which is given only the browser and no page text.
        st.pageHtml = page;
        showPage(WebEdit);
    }
}

// Only shows or hides the pair; the browser keeps its place until setPosition runs again.
void frmWEB::setTreeVisible(bool visible) {
    webTree->setVisible(visible);
    picDiv->setVisible(visible);
}

void frmWEB::setPosition() {
    // isHidden() tells whether the tree was hidden on purpose. isVisible() would also be false
    // while the whole window is not yet shown, and the layout would then leave out the tree.
    const PageLayout l = computePageLayout(heightTwips(), widthTwips(), !webTree->isHidden(),
                                           pxToTwips(webTree->x()), pxToTwips(webTree->width()));
    WebEdit->setGeometry(twipsToPx(l.webEditLeft), WebEdit->y(), std::max(1, twipsToPx(l.webEditWidth)),
                         std::max(1, twipsToPx(l.webEditHeight)));
    if (!webTree->isHidden()) {
        // Only heights change here. The width of the tree and the place of the bar stay as they
        // are, so a width set by dragging survives a resize.
        webTree->resize(webTree->width(), std::max(1, twipsToPx(l.treeHeight)));
        picDiv->resize(picDiv->width(), std::max(1, twipsToPx(l.divHeight)));
    }
}

void frmWEB::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    setPosition();
}

void frmWEB::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    state().currentWebIndex = frmWebIndex;
    setPosition();
}

// Activation is caught besides focus because the keyboard may go to a child such as the browser,
// and focusInEvent of the window itself is then not called.
bool frmWEB::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        state().currentWebIndex = frmWebIndex;
    return QWidget::event(e);
}

// Acts on the left button's release. The two pairs differ: the first image and label both print,
// while the second image saves the page and its label exports to Excel. Returning true keeps the
// release from the label.
bool frmWEB::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == imgWebAction[0] || watched == labWebAction[0]) {
            webAction(0);  // the label "打印" too: it says print
            return true;
        }
        if (watched == imgWebAction[1]) {
            webAction(1);
            return true;
        }
        if (watched == labWebAction[1]) {
            exportToExcel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// close() called from code gives an event that is not spontaneous, so the refusal in closeEvent
// does not apply and the window closes even during a modal operation.
void frmWEB::closeByRegistry() {
    closingByRegistry_ = true;
    close();
}

// Only a close coming from the window system can be refused. The slot is freed after that test, so
// a window that stays open keeps its slot.
void frmWEB::closeEvent(QCloseEvent* e) {
    // The window stays while a long operation started from it runs.
    if (e->spontaneous() && platform::ui::insideModal()) {
        e->ignore();
        return;
    }
    // Closing a page window frees its slot; the program goes on.
    state().freeSlot(frmWebIndex);
    e->accept();
}

void frmWEB::webAction(int index) {
    bool ok = true;
    if (index == 0) {
        platform::ui::message(QStringLiteral(
            "如果需要设置纸张横向还是纵向打印，请在下面出现的打印预览页上点击“页面设置”按钮（有个齿轮的那个）"));
        ok = WebEdit->printPreview();
    } else if (index == 1) {
        const QString path = platform::ui::saveFileName(this, QString(), QStringLiteral("网页 (*.htm *.html)"));
        // A cancelled dialog gives an empty path and counts as success, so the browser hint below
        // appears only when saving itself fails.
        ok = path.isEmpty() || WebEdit->saveAs(path);
    }
    if (!ok)
        platform::ui::message(QStringLiteral(
            "如果需要正确打印，你应该升级一下浏览器。请到“开始”菜单-》程序-》hubvane-》浏览器升级程序 进行升级。"));
}

// Writes the page's HTML as it is under an .xls name. The name is fixed, so each export replaces
// the last one, and a copy still open elsewhere has to be refused before writing.
void frmWEB::exportToExcel() {
    const QString path = platform::appFolder() + QStringLiteral("/exceltmp.xls");
    try {
        common::refuseFileInUse(path, QStringLiteral("vistrel"));
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("labWebAction_Click()"), QStringLiteral("frmWEB"));
        return;
    }
    // An older export must not be opened as if it were this page.
    if (!common::writePageFile(path, shownHtml)) {
        platform::ui::message(QStringLiteral("无法写入文件：") + path);
        return;
    }
    common::openWrittenFile(path, QStringLiteral("表格"), QStringLiteral("导出的表格"));
}

QString frmWEB::selectFile(const QString& sFileName, const QString& filterStr) {
    QString name = sFileName;
    // A slash would read as a folder separator: "A/B.xls" is proposed as "A-B.xls".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // The second filter is the one chosen first; a cancel gives "".
    return platform::ui::openFileName(this, QString(), platform::ui::filterFromPairs(filterStr), name, 1);
}

QString frmWEB::SaveFile(const QString& sFileName, const QString& filterStr) {
    QString name = sFileName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // These dialogs fail only by a cancel, which gives "": the question on a
    // name they cannot take never comes.
    return platform::ui::saveFileName(this, QString(), platform::ui::filterFromPairs(filterStr), name, 1);
}

// Indexes start at 1; any other number gives an empty icon, so the node shows its text alone.
QIcon frmWEB::imgListTree(int index) const {
    switch (index) {
    case 1:
        return style()->standardIcon(QStyle::SP_DirClosedIcon);
    case 2:
        return style()->standardIcon(QStyle::SP_DirOpenIcon);
    case 3:
        return style()->standardIcon(QStyle::SP_FileIcon);
    case 4:
        return style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 5:
        return style()->standardIcon(QStyle::SP_FileDialogNewFolder);
    default:
        return {};
    }
}

// Without a parent the node goes to the top level. The tree owns the item, so the returned pointer
// is good only until the node is removed or clearTree runs. The key lies under Qt::UserRole in
// column 0.
QTreeWidgetItem* frmWEB::addNode(QTreeWidgetItem* parent, const QString& key, const QString& text, int image) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(webTree);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, key);
    item->setIcon(0, imgListTree(image));
    return item;
}

// The waiting click points at an item that clear() deletes, so it is dropped first; otherwise the
// timer would pass a dead pointer to webTree_NodeClick.
void frmWEB::clearTree() {
    clickTimer_->stop();
    pendingClick_ = nullptr;
    webTree->clear();
}

void frmWEB::setLineStyle(int style) { webTree->setRootIsDecorated(style == 1); }

void frmWEB::setSingleSel(bool on) { singleSel_ = on; }

// Does nothing outside single-selection mode or when no node is current, as can happen when the
// tree empties.
void frmWEB::onCurrentChanged(QTreeWidgetItem* current) {
    if (!singleSel_ || !current)
        return;
    // The selected node opens; every other branch closes, except the way to it.
    QSet<QTreeWidgetItem*> path;
    // Collects the node and its ancestors. Selecting class B under a kindergarten closes class A
    // but keeps the kindergarten open; closing that too would hide the selection.
    for (QTreeWidgetItem* p = current; p; p = p->parent())
        path.insert(p);
    for (QTreeWidgetItemIterator it(webTree); *it; ++it)
        if (!path.contains(*it))
            (*it)->setExpanded(false);
    current->setExpanded(true);
}

// Another click restarts the wait and replaces the item, so of two quick clicks on different nodes
// only the later is handled.
void frmWEB::onItemClicked(QTreeWidgetItem* item) {
    pendingClick_ = item;
    clickTimer_->start(QApplication::doubleClickInterval());
}

void frmWEB::onClicked(const platform::PageClick& click) {
    // A click while a message box of the previous one is open, or while a
    // dispatch runs, is dropped.
    if (dispatching_ || platform::ui::insideModal())
        return;
    common::clsForward* fwd = nullptr;
    // Runs to the end of the list, so if two forwarders had the same id the last would be taken.
    // The search is over before the dispatch starts, which may bring in a new page and bind it.
    for (common::clsForward* f : forwarders_)
        if (f->elementId() == click.id)
            fwd = f;
    if (!fwd)
        return;
    // Stored before the forwarder runs, so that code called during the dispatch can read this
    // click through lastClick().
    lastClick_ = click;
    dispatching_ = true;
    fwd->My_Default_Method();
    dispatching_ = false;
    // Sent after dispatching_ is cleared, so a listener may send the next click at once without it
    // being dropped as nested. Clicks ignored above send no signal.
    emit pageDispatched();
}

// Follows the same order as loadWindow: first the shared pageHtml, then showPage.
void frmWEB::showResult(const QString& page) {
    if (page.isEmpty())
        return;
    state().pageHtml = page;
    showPage(WebEdit);
}

}  // namespace vision
