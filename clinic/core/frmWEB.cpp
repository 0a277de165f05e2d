/*
 * Runs a page window: a navigation tree beside a browser, a second browser below that starts
 * hidden, and a copy browser out of sight. A double-click in the tree or a click on a bound page
 * element becomes name and value pairs. A method name among them goes to the page engine;
 * otherwise the item numbers or the action choose a registered page procedure or window. The HTML
 * that comes back is shown by showBoth in the current window, which currentWebIndex names. Each
 * window's pairs stay in the shared webFormParams between clicks, and both entry points catch
 * AppError and show it.
 */
#include "clinic/core/frmWEB.h"

#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/pages.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "common/clsForward.h"
#include "common/pages.h"
#include "common/splitter.h"
#include "common/treetexts.h"
#include "common/twips.h"
#include "common/typednumber.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/ui/ui.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace clinic {

using common::ParamPairs;
using common::pxToTwips;
using common::twipsToPx;
using platform::AppError;

namespace {

bool eq(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Takes twips and sets pixels, with one pixel as the least width and height, so a small measure
// cannot round down to an empty widget.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsToPx(left), twipsToPx(top), std::max(1, twipsToPx(width)), std::max(1, twipsToPx(height)));
}

QString first(const ParamPairs& pairs, const char* name) {
    return common::getParam(pairs, QLatin1String(name), true);
}

// Looks for the words anywhere in the name, ignoring case: addBigItem and
// listHealthSmallItemDelete match, editBigItem does not. A new method or action has to be named
// with this in mind, since Some_Procedure decides by it what to refuse.
bool containsChangeWord(const QString& s) {
    for (const char* w : {"add", "save", "update", "delete"})
        if (s.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

const char* const kReadOnlyRefusal =
    "【青禾版】只可以查看幼儿园的儿保数据，如果需要增删改，幼儿园应该用【青苗版】，更符合幼儿园的工作规范。";

// A database of another name than vanto counts as a kindergarten's, and so does an empty name.
bool onKindergartenDatabase() { return !eq(state().currentDbName, "vanto"); }

// The four method keys a page-engine call falls back to.
void setMethodDefaults(ParamPairs& window, const ParamPairs& own) {
    static const std::pair<const char*, const char*> defaults[] = {
        {"listMethodName", "listQueryHTML"},
        {"moreMethodName", "moreQueryHTML"},
        {"editMethodName", "editQueryHTML"},
        {"deleteMethodName", "deleteQueryHTML"},
    };
    for (const auto& [key, value] : defaults) {
        // The search goes through the pairs of this call, not through those the window has kept. A
        // listMethodName left by an earlier click is therefore set back to listQueryHTML unless
        // the new call names its own; an empty value counts as not named.
        QString mine;
        for (const auto& p : own)
            if (p.name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                mine = p.value;
                break;
            }
        if (mine.isEmpty())
            common::setParam(window, QLatin1String(key), QLatin1String(value));
    }
}

QString callPageEngine(const QString& methodName) {
    QString page;
    // An unknown name becomes an exception, so control goes straight to the caller's error message
    // and the page on show stays.
    if (!state().pageEngine.call(methodName, &page))
        throw AppError(438, QStringLiteral("frmMethod"), QStringLiteral("对象不支持该属性或方法"));
    return page;
}

// Calls a page procedure that the owning module registered; one that is not
// there (yet) does nothing.
QString callPage(const char* name, const QVariantList& args = {}) {
    const auto* f = state().pageProcedures.find(QLatin1String(name));
    return f ? (*f)(args) : QString();
}

// A name that no module registered opens nothing and raises no error.
void openWindow(const char* name) {
    if (const auto* f = state().windows.find(QLatin1String(name)))
        (*f)();
}

}  // namespace

// All measures are twips. With H 9000, W 12000, a tree at 120 of width 3135 and no bottom pane,
// the browser gets height 8400, left 3405 and width 8265. With the bottom pane its height falls to
// 5400, while tree and splitter bar keep 8400; from a top of 120 the second browser then starts at
// 5520.
PageLayout computePageLayout(int H, int W, bool treeVisible, bool bottomVisible, int treeLeft,
                             int treeWidth, int webEditTop) {
    PageLayout l;
    const int bottom = bottomVisible ? 3000 : 0;
    // The bottom pane is not part of the test on H: with it shown, an H of 2000 gives -1600.
    // setPosition raises such results to one pixel, and another caller would have to do the same.
    l.webEditHeight = H > 1000 ? H - 600 - bottom : 1;
    const int h = l.webEditHeight;
    if (treeVisible) {
        l.treeHeight = h + bottom;
        l.divHeight = h + bottom;
        l.webEditLeft = treeLeft + treeWidth + 150;
        l.webEditWidth = W - treeWidth - 600 > 0 ? W - treeWidth - 600 : 1;
    } else {
        l.webEditLeft = 150;
        l.webEditWidth = W > 400 ? W - 400 : 1;
    }
    if (bottomVisible) {
        l.edit2Top = webEditTop + h;
        l.edit2Left = l.webEditLeft;
        l.edit2Height = 3000;
        l.edit2Width = l.webEditWidth;
    }
    return l;
}

frmWEB::frmWEB(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmWEB"));
    setWindowTitle(QStringLiteral("儿童信息管理"));
    // Lets a mouse click or the Tab key give the window focus, which is what makes it the current
    // one in focusInEvent.
    setFocusPolicy(Qt::StrongFocus);

    webTree = new QTreeWidget(this);
    webTree->setObjectName(QStringLiteral("webTree"));
    webTree->setHeaderHidden(true);
    // A kindergarten's or a setting's name shows whole however long it is.
    common::showTextsWhole(webTree);
    place(webTree, 120, 120, 3135, 10215);

    picDiv = new QFrame(this);
    picDiv->setObjectName(QStringLiteral("picDiv"));
    picDiv->setFrameShape(QFrame::NoFrame);
    picDiv->setAutoFillBackground(true);
    QPalette pal = picDiv->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 255));
    picDiv->setPalette(pal);
    picDiv->setCursor(Qt::SizeHorCursor);
    place(picDiv, 3240, 120, 100, 10215);

    WebEdit = new platform::Browser(this);
    WebEdit->setObjectName(QStringLiteral("WebEdit"));
    place(WebEdit, 3480, 120, 6645, 10215);

    WebEdit2 = new platform::Browser(this);
    WebEdit2->setObjectName(QStringLiteral("WebEdit2"));
    place(WebEdit2, 3480, 10320, 7695, 3615);
    // Stays hidden until setBottomPaneVisible; setPosition reads this to decide whether to keep
    // room for the pane.
    WebEdit2->hide();

    // The copy browser lies out of sight; print preview and save-as act on it.
    webEdit1 = new platform::Browser(this);
    webEdit1->setObjectName(QStringLiteral("webEdit1"));
    place(webEdit1, 9600, -195, 135, 135);
    webEdit1->lower();

    // The width is passed as a function, so the drag can ask for the window's present width
    // instead of the one at construction.
    new common::SplitterDrag(picDiv, webTree, WebEdit, [this] { return widthTwips(); }, this);

    connect(WebEdit, &platform::Browser::documentComplete, this, &frmWEB::WebEdit_DocumentComplete);
    // Queued, so the browser has finished sending its signal before the dispatch runs; a dispatch
    // can replace that browser's page or hold a message box open.
    connect(WebEdit, &platform::Browser::clicked, this, &frmWEB::onClicked, Qt::QueuedConnection);
    connect(webTree, &QTreeWidget::itemDoubleClicked, this, [this] { webTree_DblClick(); });
}

frmWEB::~frmWEB() = default;

// Inside the main window the surrounding subwindow is measured, title bar and borders included.
// The margins that computePageLayout takes off therefore have to cover them.
int frmWEB::heightTwips() const {
    const QWidget* outer = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    return pxToTwips(outer->height());
}

int frmWEB::widthTwips() const {
    const QWidget* outer = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    return pxToTwips(outer->width());
}

// Needs this window's index, its slot with the window key and its entry in webForms to be set
// beforehand, since the builder finds the tree through them.
void frmWEB::loadWindow() {
    AppState& st = state();
    try {
        if (mdiFrmMain* m = mainWindowIfAny()) {
            const int H = pxToTwips(m->height()), W = pxToTwips(m->width());
            // The window becomes 1200 twips narrower than the main window and five sixths of its
            // height: 9000 gives 7500.
            resize(std::max(1, twipsToPx(W - 1200)), std::max(1, twipsToPx(H - H / 6)));
        }
        // Has to come before the builder is called, because currentPageTree picks the window by
        // this index; otherwise the builder would empty and fill another window's tree.
        st.currentWebIndex = frmWebIndex;
        const QString key = st.webFormSlots.value(frmWebIndex).windowKey;
        QString html;
        // The window key yey calls init_yey_tree; a key without such a procedure ends in the
        // message below.
        if (!st.procedures.call(QStringLiteral("init_") + key + QStringLiteral("_tree"), &html))
            throw AppError(438, QStringLiteral("frmAllTree"), QStringLiteral("对象不支持该属性或方法"));
        fitTreeToEntries();
        if (!html.isEmpty()) {
            st.pageHtml = html;
            showPage(WebEdit);
            st.pageHtml1 = html;
            showCopy(html);
        }
    } catch (const AppError&) {
        // An AppError from inside a builder, such as a duplicate node key, ends in the same
        // message as a missing builder, so the text alone does not tell which it was.
        platform::ui::message(QStringLiteral("没找到相关模块！"));
    }
}

void frmWEB::fitTreeToEntries() {
    // Its designed width leaves the longest setting's name touching the
    // splitter bar. A kindergarten's name can be of any length: the pane
    // grows to twice its designed width at most, and scrolls sideways beyond.
    const int designed = webTree->width();
    // With a designed width of 200 pixels, entries needing 260 give 260 and entries needing 500
    // give 400. The present width is taken as the designed one, so this belongs to a single run
    // per window: a second could double the pane again.
    const int widest = std::min(common::wholeTextsWidth(webTree), 2 * designed);
    if (widest <= designed)
        return;
    webTree->resize(widest, webTree->height());
    // setPosition changes only the height of the bar, so the bar is moved here by hand; the
    // browser's new left edge then follows from the wider tree.
    picDiv->move(webTree->x() + widest, picDiv->y());
    setPosition();
}

// Tree and bar change together, but the browser is not laid out again here; it takes or gives up
// the room at the next setPosition, which a resize or a focus change brings.
void frmWEB::setTreeVisible(bool visible) {
    webTree->setVisible(visible);
    picDiv->setVisible(visible);
}

void frmWEB::setBottomPaneVisible(bool visible) { WebEdit2->setVisible(visible); }

void frmWEB::setPosition() {
    // Asks isHidden rather than isVisible: until the window itself is on screen isVisible is false
    // for its children too, and a layout made while loading would leave out the tree.
    const PageLayout l = computePageLayout(heightTwips(), widthTwips(), !webTree->isHidden(),
                                           !WebEdit2->isHidden(), pxToTwips(webTree->x()),
                                           pxToTwips(webTree->width()), pxToTwips(WebEdit->y()));
    // Kept in pixels, so that repeated layouts cannot shift the browser by rounding to twips and
    // back.
    const int top = WebEdit->y();
    WebEdit->setGeometry(twipsToPx(l.webEditLeft), top, std::max(1, twipsToPx(l.webEditWidth)),
                         std::max(1, twipsToPx(l.webEditHeight)));
    if (!webTree->isHidden()) {
        webTree->resize(webTree->width(), std::max(1, twipsToPx(l.treeHeight)));
        picDiv->resize(picDiv->width(), std::max(1, twipsToPx(l.divHeight)));
    }
    if (!WebEdit2->isHidden())
        WebEdit2->setGeometry(twipsToPx(l.edit2Left), twipsToPx(l.edit2Top), std::max(1, twipsToPx(l.edit2Width)),
                              std::max(1, twipsToPx(l.edit2Height)));
}

void frmWEB::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    setPosition();
}

void frmWEB::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The dispatch code reads and writes the pairs of the current window, so the index has to
    // follow the focus.
    state().currentWebIndex = frmWebIndex;
    setPosition();
}

void frmWEB::closeByRegistry() {
    // Set before the close is asked for, because closeEvent reads it to tell a close by the
    // program from one by the user, which ends the program.
    closingByRegistry_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frmWEB::closeEvent(QCloseEvent* e) {
    if (!closingByRegistry_) {
        // Closing a page window ends the whole program at once.
        e->ignore();
        platform::ui::endProgram();
    }
    AppState& st = state();
    // Window slots count from 1; an index outside the list, as a window that was never given a
    // slot may have, is left alone.
    if (frmWebIndex > 0 && frmWebIndex < st.webFormSlots.size())
        st.webFormSlots[frmWebIndex].inUse = 0;
    e->accept();
}

QString frmWEB::selectFile(const QString& sFileName, const QString& filterStr) {
    // The second filter is the preselected one; the file need not exist yet,
    // so a backup's target can be a new name.
    return platform::ui::fileName(this, platform::ui::FileKind::AnyName, QString(),
                                  platform::ui::filterFromPairs(filterStr), sFileName, 1);
}

QString frmWEB::saveFile(const QString& sFileName, const QString& filterStr) {
    // A cancel gives an empty name; these dialogs raise no other failure, so
    // the question on a file name they cannot take never comes.
    return platform::ui::saveFileName(this, QString(), platform::ui::filterFromPairs(filterStr), sFileName, 1);
}

QStringList frmWEB::boundIds() const { return boundIds_; }

// Elements can be bound only when the document is complete. onClicked later searches the
// forwarders gathered here, so a click on an element without one does nothing.
void frmWEB::WebEdit_DocumentComplete() {
    common::bindPageElements(WebEdit, this, "Some_Procedure", forwarders_, boundIds_);
}

void frmWEB::showCopy(const QString& html) {
    // The copy's file is written at once, but the copy browser loads it only
    // when print preview or save-as asks for it: loading it beside every page
    // would double the work of each click.
    pendingCopy_ = html;
    copyPending_ = true;
    common::writePageFile(common::pageFilePath(false), html);
}

void frmWEB::startCopy() {
    copyPending_ = false;
    const QString path = common::pageFilePath(false);
    // A file that cannot be written leaves the previous page in it, as for
    // the main browser.
    common::writePageFile(path, std::exchange(pendingCopy_, QString()));
    webEdit1->navigate(path);
}

// Returns the copy browser after its page has loaded, or after 30 seconds at the latest, loaded or
// not. It waits in an event loop of its own, so timers, painting and user input go on meanwhile
// and the caller's state can change before it returns.
platform::Browser* frmWEB::loadedCopy() {
    if (copyPending_)
        startCopy();
    if (webEdit1->isLoading()) {
        QEventLoop loop;
        const auto done = connect(webEdit1, &platform::Browser::documentComplete, &loop, &QEventLoop::quit);
        // Tied to the loop, so a timer still running when the page loads in time is dropped with
        // the loop.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(done);
    }
    return webEdit1;
}

void frmWEB::onClicked(const platform::PageClick& click) {
    // A click while a message box of the previous one is open, or while a
    // dispatch runs, is dropped.
    if (dispatching_ || platform::ui::insideModal())
        return;
    common::clsForward* fwd = nullptr;
    // Does not stop at the first match: if two forwarders carry one id, the later one serves the
    // click.
    for (auto* f : forwarders_)
        if (f->elementId() == click.id)
            fwd = f;
    if (!fwd)
        return;
    // The forwarder's call brings Some_Procedure just the element id, so the whole click is kept
    // here for it to collect the pairs from.
    lastClick_ = click;
    // Guards the time in which a nested event loop could deliver a further click. Clearing it
    // again relies on Some_Procedure catching its AppErrors; one that got out would skip the next
    // line and block later clicks.
    dispatching_ = true;
    fwd->My_Default_Method();
    dispatching_ = false;
    emit pageDispatched();
}

// An empty page means that there is nothing new to show, as after opening a window or refusing a
// change, and the present page stays.
void frmWEB::showBoth(const QString& html) {
    if (html.isEmpty())
        return;
    AppState& st = state();
    // The page goes to the current window, which need not be the one whose tree or page was
    // clicked; without a current window it falls back to this one.
    frmWEB* current = st.webForms.value(st.currentWebIndex);
    if (!current)
        current = this;
    // showPage is handed just the browser, so the text is put into the shared state before the
    // call.
    st.pageHtml = html;
    showPage(current->WebEdit);
    st.pageHtml1 = html;
    current->showCopy(html);
}

void frmWEB::webTree_DblClick() {
    if (webTree->topLevelItemCount() == 0 || !webTree->currentItem())
        return;
    const QString key = webTree->currentItem()->data(0, Qt::UserRole).toString();
    if (key.isEmpty())
        return;
    AppState& st = state();
    try {
        // Index 0 is no window, so the valid range runs from 1 to one below the list's size; the
        // check guards the direct indexing that follows.
        if (st.currentWebIndex < 1 || st.currentWebIndex >= st.webFormParams.size())
            throw AppError(platform::errSubscript, QStringLiteral("webTree_DblClick"), QStringLiteral("下标越界"));
        // A node replaces the window's pairs, and with them the engine's search.
        st.webFormParams[st.currentWebIndex] = webFormParam{ParamPairs{common::paramPair{}}, {}};
        const ParamPairs pairs = common::parseQueryString(key);
        // A node key may name an engine method itself. The fixed nodes, such as item1=3&item2=1,
        // do not and are told apart by their item numbers.
        const QString methodName = common::getParam(pairs, QStringLiteral("methodName"), false);
        QString page;
        if (!methodName.isEmpty()) {
            ParamPairs& params = st.webFormParams[st.currentWebIndex].params;
            params = pairs;
            setMethodDefaults(params, pairs);
            page = callPageEngine(methodName);
        } else {
            // dispatchFixedMenu shows its own page, hence the return before showBoth.
            dispatchFixedMenu(first(pairs, "item1"), first(pairs, "item2"), first(pairs, "item3"));
            return;
        }
        showBoth(page);
    } catch (const AppError& e) {
        showDispatchError(e.number(), e.description());
    }
}

void frmWEB::dispatchFixedMenu(const QString& item1, const QString& item2, const QString& item3) {
    // The key comes from this window's own slot, not from the current index, because the item
    // numbers mean different things in each kind of window.
    const QString windowKey = state().webFormSlots.value(frmWebIndex).windowKey;
    QString page;
    if (eq(windowKey, "jk_sjtj")) {
        static const std::pair<const char*, const char*> windows[] = {
            {"1", "1"}, {"1", "2"}, {"1", "3"}, {"2", "1"}, {"2", "2"}, {"2", "3"}, {"2", "4"},
            {"3", "1"}, {"3", "2"}, {"3", "3"}, {"3", "4"},
        };
        // Runs parallel to the pairs above: the name at a position belongs to the pair at the same
        // position, so both lists must keep the same length and order. Item 3 and 2 is the ninth
        // pair and opens frmTJJZ.
        static const char* const names[] = {"frmSJ",    "frmTJH",   "frmTJGZ", "frmUser",
                                            "frmUserEdit", "frmHK", "frmETList", "frmTJNL",
                                            "frmTJJZ",  "frmTJJY",  "frmData"};
        for (size_t i = 0; i < std::size(windows); ++i)
            if (eq(item1, windows[i].first) && eq(item2, windows[i].second)) {
                openWindow(names[i]);
                return;
            }
        if (eq(item1, "3") && eq(item2, "5"))
            page = callPage("editHistolName");
    } else if (eq(windowKey, "jk_sz")) {
        // For item1=4 the order of the tests matters, as each relies on the one before having
        // failed: no item2 is the list of all items, no item3 is one big item, and both present is
        // a small item. So item1=4&item2=5&item3=12 calls editSmallItem with 12.
        if (eq(item1, "2"))
            page = callPage("editiWHModel");
        else if (eq(item1, "10"))
            page = callPage("editTJReportInfo");
        else if (eq(item1, "4") && item2.isEmpty())
            page = callPage("healthItemRoot");
        else if (eq(item1, "4") && item3.isEmpty())
            page = callPage("editSmallItemRoot", {common::toInt(item2)});
        else if (eq(item1, "4"))
            page = callPage("editSmallItem", {common::toInt(item3)});
        else if (eq(item1, "9"))
            page = callPage("editiSLModel");
    } else if (eq(windowKey, "yey")) {
        if (eq(item1, "1")) {
            openWindow("frmSchool.yey");  // the kindergarten editor, told it came from this tree
            return;
        }
        // The heading node has no item2 and falls through to an empty page. A school's node passes
        // its code and its label, which serves as the kindergarten's name.
        if (eq(item1, "2") && !item2.isEmpty()) {
            callPage("enterYeyData", {item2, webTree->currentItem()->text(0)});
            return;
        }
    } else if (eq(windowKey, "db_dr")) {
        if (eq(item1, "1"))
            page = callPage("exportDatabase");
        else if (eq(item1, "2"))
            page = callPage("importDatabase");
    }
    showBoth(page);
}

void frmWEB::Some_Procedure(const QString& clickObjectID) {
    AppState& st = state();
    try {
        ParamPairs pairs = common::collectClickParams(lastClick_, clickObjectID);
        // The engine's search statements stay on the program's side: a page
        // that sends pairs of their names is not listened to.
        pairs.removeIf([](const common::paramPair& p) { return eq(p.name, "q_sql") || eq(p.name, "q_sqlCount"); });
        // Call type and action are read from this click alone, before the merge, so an action of
        // an earlier click cannot run again.
        const QString callType = common::getParam(pairs, QStringLiteral("callType"), true);
        const QString action = common::getParam(pairs, QStringLiteral("action"), true);
        const QString windowKey = st.webFormSlots.value(frmWebIndex).windowKey;
        // Served before the merge, so the pairs of a file picker link do not end up among the
        // window's kept pairs.
        if (eq(callType, "openNew")) {
            servePickerLink(pairs);
            return;
        }
        if (st.currentWebIndex < 1 || st.currentWebIndex >= st.webFormParams.size())
            throw AppError(platform::errSubscript, QStringLiteral("Some_Procedure"), QStringLiteral("下标越界"));
        ParamPairs& params = st.webFormParams[st.currentWebIndex].params;
        common::mergeParams(params, pairs);
        // Read from the merged pairs, unlike the action: a click that names no method goes on with
        // the one the window used last, which is how paging through a search can keep its method.
        // A double-click on a tree node clears it.
        const QString methodName = common::getParam(params, QStringLiteral("methodName"), false);
        QString page;
        if (!methodName.isEmpty()) {
            setMethodDefaults(params, pairs);
            if (onKindergartenDatabase() && containsChangeWord(methodName)) {
                platform::ui::message(QString::fromUtf8(kReadOnlyRefusal));
                return;
            }
            page = callPageEngine(methodName);
        } else {
            // On a kindergarten's database updateBigItem and listHealthBigItemDelete are refused,
            // while listHealthBigItemEdit passes for want of a change word. Names containing html,
            // and addNutritionAllTab, pass in spite of one.
            if (onKindergartenDatabase() && containsChangeWord(action) &&
                !action.contains(QLatin1String("html"), Qt::CaseInsensitive) && !eq(action, "addNutritionAllTab")) {
                platform::ui::message(QString::fromUtf8(kReadOnlyRefusal));
                return;
            }
            page = dispatchAction(windowKey, action, pairs);
        }
        showBoth(page);
    } catch (const AppError& e) {
        showDispatchError(e.number(), e.description());
    }
}

// An action counts only in the window kind it belongs to: updateBigItem does nothing in jk_sjtj.
// An unknown action gives an empty text, which showBoth takes as no change of page.
QString frmWEB::dispatchAction(const QString& windowKey, const QString& action, const ParamPairs& pairs) {
    auto num = [&](const char* n) { return QVariant(common::toInt(first(pairs, n))); };
    auto strict = [&](const char* n) {
        return QVariant(common::strictInt(first(pairs, n), QStringLiteral("Some_Procedure")));
    };
    auto text = [&](const char* n) { return QVariant(first(pairs, n)); };
    if (eq(windowKey, "jk_sjtj")) {
        if (eq(action, "updateHistolName"))
            return callPage("updateHistolName", {text("sHistolName")});
        return QString();
    }
    if (!eq(windowKey, "jk_sz"))
        return QString();
    if (eq(action, "updateiWHModel"))
        return callPage("updateiWHModel", {strict("iWHModel")});
    if (eq(action, "updateSLModel"))
        return callPage("updateSLModel", {strict("iSLModel")});
    if (eq(action, "updateiYingYangModel"))
        return callPage("updateiYingYangModel", {strict("iYingYangModel")});
    // One procedure both adds and updates: the id -1 stands for a new item. addSmallItem below
    // uses the same convention.
    if (eq(action, "addBigItem"))
        return callPage("addOrUpdateBigItem", {text("sName"), num("iTeacher"), -1});
    if (eq(action, "updateBigItem"))
        return callPage("addOrUpdateBigItem", {text("sName"), num("iTeacher"), num("id")});
    if (eq(action, "listHealthBigItemEdit"))
        return callPage("editBigItem", {num("id")});
    if (eq(action, "listHealthBigItemDelete"))
        return callPage("deleteBigItem", {num("id")});
    if (eq(action, "addSmallItem") || eq(action, "updateSmallItem")) {
        // The number of grades is typed: "1,2" is no 12 grades, and no
        // count larger than the pages show is taken; a graded item has one
        // grade at least, and the refusal of a smaller count says so.
        const common::NumberKind count = common::upTo(common::kWholeNumber, kMostGrades);
        const common::TypedNumber grades = common::readTypedNumber(
            first(pairs, "iGradeNum"),
            common::isGradedType(common::toInt(first(pairs, "iGradeType"))) ? common::atLeast(count, 1) : count);
        // A refused count ends here with a message and an empty page, so nothing is saved and the
        // form keeps what was typed.
        if (!grades.taken()) {
            platform::ui::message(QStringLiteral("分几个等级：") + *grades.refusal);
            return QString();
        }
        return callPage("addOrUpdateSmallItem",
                        {text("sName"), text("sDanWei"), num("iGradeType"), QVariant(common::toInt(grades.text)),
                         num("iBigID"), num("iOrder"), eq(action, "addSmallItem") ? QVariant(-1) : num("id")});
    }
    if (eq(action, "listHealthSmallItemEdit"))
        return callPage("editSmallItem", {num("id")});
    if (eq(action, "listHealthSmallItemDelete"))
        return callPage("deleteSmallItem", {num("id")});
    if (eq(action, "editSmallGrade"))
        return callPage("editSmallGrade", {num("id")});
    if (eq(action, "addSmallGrade")) {
        // The whole set of pairs is passed as one flat list, name then value, so id=5 becomes the
        // two entries id and 5. The receiver has to read it two at a time.
        QStringList flat;
        for (const auto& p : pairs)
            flat << p.name << p.value;
        return callPage("addOrUpdateSmallGrade", {flat});
    }
    if (eq(action, "editSmallInfo"))
        return callPage("editSmallInfo", {num("id")});
    if (eq(action, "addOrUpdateSmallInfo"))
        return callPage("addOrUpdateSmallInfo", {text("sInfo"), num("iSmallId"), num("id")});
    if (eq(action, "listSmallInfoEdit"))
        return callPage("addOrEditSmallInfo", {0, num("id")});
    if (eq(action, "listSmallInfoDelete"))
        return callPage("deleteSmallInfo", {num("id")});
    if (eq(action, "updateTJReportInfo"))
        return callPage("updateTJReportInfo", {text("TJReportInfo")});
    return QString();
}

void frmWEB::servePickerLink(const ParamPairs& pairs) {
    AppState& st = state();
    frmWEB* current = st.webForms.value(st.currentWebIndex);
    if (!current)
        current = this;
    platform::Browser* page = current->WebEdit;
    const QString fieldName = first(pairs, "fieldName");
    const QString action = first(pairs, "action");
    QString value;
    if (!fieldName.isEmpty()) {
        // The field is looked up in the page as it stands now, so the value includes what the user
        // has typed; it is offered as the starting name in the file dialog. A link naming a field
        // the page lacks ends in error 91.
        const platform::PageElement* el = page->snapshot().find(fieldName);
        if (!el)
            throw AppError(91, QStringLiteral("Some_Procedure"), QStringLiteral("对象变量或 With 块变量未设置"));
        value = el->value;
    }
    // The field's name alone decides whether it holds a picture: sPhoto does, sFile does not.
    const bool picture = fieldName.contains(QLatin1String("pic"), Qt::CaseInsensitive) ||
                         fieldName.contains(QLatin1String("photo"), Qt::CaseInsensitive);
    if (eq(action, "selectFile")) {
        const QString path = selectFile(
            value, QStringLiteral("所有文件(*.*)|*.*|图片(*.jpg;*.gif;*.jpeg;*.bmp;*.png)|*.jpg;*.gif;*.jpeg;*.bmp;*.png|办公文档(*.doc;*.xls;*.ppt;*.html;*.html)|*.doc;*.xls;*.ppt;*.html;*.htm|flash动画(*.swf)|*.swf"));
        // The dialog's answer is written whatever it is, so an empty one empties the field, while
        // the preview keeps its picture.
        if (!page->setElementValue(fieldName, path))
            throw AppError(91, QStringLiteral("Some_Procedure"), QStringLiteral("对象变量或 With 块变量未设置"));
        if (picture && !path.isEmpty()) {
            const int dot = path.lastIndexOf(QLatin1Char('.'));
            // C:/a/b.JPG gives jpg. A name without a dot is compared whole and so fits none of the
            // picture types.
            const QString ext = (dot < 0 ? path : path.mid(dot + 1)).toLower();
            if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("gif") ||
                ext == QLatin1String("bmp") || ext == QLatin1String("png"))
                page->setImageSource(fieldName + QStringLiteral("Preview"), path);
        }
    } else if (eq(action, "setEmpty")) {
        if (!page->setElementValue(fieldName, QString()))
            throw AppError(91, QStringLiteral("Some_Procedure"), QStringLiteral("对象变量或 With 块变量未设置"));
        // The preview image carries the field's name with Preview added, so sPhoto clears
        // sPhotoPreview; a page with a picture field has to name its image that way.
        if (picture)
            page->setImageSource(fieldName + QStringLiteral("Preview"), QString());
    }
}

}  // namespace clinic
