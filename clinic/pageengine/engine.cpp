/*
 * Holds the state and helpers the page methods share. registerPageEngine enters the methods by
 * name; callMethod finds them there when a hook or a follow-up page names one, and runPageMethod
 * wraps a method's body to limit nesting and report errors. The counters callDepth and waitDepth
 * are raised and lowered by guard objects, so they come right after an error as well. While a list
 * is built, WaitWindow and yieldToWindows decide between them when the wait window shows.
 */
#include "clinic/pageengine/engine.h"

#include "clinic/pageengine/frmMethod.h"
#include "common/errors.h"
#include "common/frmErr.h"
#include "platform/base/apperror.h"
#include "platform/ui/ui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

namespace clinic {

using platform::AppError;

namespace pageengine {

namespace {

// How deep page methods may call each other through hooks and follow-up
// pages. A definition whose hook names its own caller would otherwise call
// itself until the stack runs out.
constexpr int kMaxCallDepth = 8;
constexpr long errTooDeep = 28;
// runPageMethod tells this error from others by its source text, so no other error may use it.
const QString kTooDeepSource = QStringLiteral("frmMethod.callDepth");

struct DepthGuard {
    DepthGuard() { ++engine().callDepth; }
    ~DepthGuard() { --engine().callDepth; }
};

}  // namespace

PageEngineState& engine() {
    AppState& st = state();
    if (!st.pageEngineState)
        st.pageEngineState = std::make_shared<PageEngineState>();
    return *st.pageEngineState;
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
bool same(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

common::ParamPairs& windowParams() {
    AppState& st = state();
    // Without a current window there is nothing to refer to, so this raises an error. The
    // reference points into webFormParams and must not be kept across a change of that list.
    if (st.currentWebIndex < 0 || st.currentWebIndex >= st.webFormParams.size())
        throw AppError(platform::errSubscript, QStringLiteral("frmMethod"), QStringLiteral("下标越界"));
    return st.webFormParams[st.currentWebIndex].params;
}

pageSearch& windowSearch() {
    AppState& st = state();
    if (st.currentWebIndex < 0 || st.currentWebIndex >= st.webFormParams.size())
        throw AppError(platform::errSubscript, QStringLiteral("frmMethod"), QStringLiteral("下标越界"));
    return st.webFormParams[st.currentWebIndex].search;
}

QString firstParam(const common::ParamPairs& pairs, const QString& name) {
    return pairs.isEmpty() ? QString() : common::getParam(pairs, name, true);
}

void setWindowParam(const QString& name, const QString& value) {
    common::ParamPairs& pairs = windowParams();
    if (pairs.isEmpty())
        pairs.append({name, value});
    else
        common::setParam(pairs, name, value);
}

void tell(const QString& text) { platform::ui::message(text); }

QString runPageMethod(const char* name, const std::function<QString()>& body) {
    PageEngineState& e = engine();
    // Bodies run at depths 1 to 8; a ninth nested call finds 8 here and throws into its caller's
    // handler.
    if (e.callDepth >= kMaxCallDepth)
        throw AppError(errTooDeep, kTooDeepSource,
                       QStringLiteral("页面方法互相调用的层次太深（") + QString::fromLatin1(name) +
                           QStringLiteral("），请检查查询配置中的前后调用方法。"));
    // Declared outside the try block so that the handler still sees this call counted: callDepth
    // is 1 only in the outermost method, which reports the depth error while the others pass it
    // on. Other errors are reported where they happen, and the caller goes on with an empty text.
    DepthGuard guard;
    try {
        return body();
    } catch (const AppError& err) {
        // The whole chain stops; the page method the user asked for reports.
        if (err.source() == kTooDeepSource && e.callDepth > 1)
            throw;
        common::reportError(err, QString::fromLatin1(name) + QStringLiteral("()"), QStringLiteral("frmMethod"));
        return QString();
    }
}

QString callMethod(const QString& name) {
    QString page;
    if (!state().pageEngine.call(name, &page))
        throw AppError(438, QStringLiteral("frmMethod"), QStringLiteral("对象不支持该属性或方法"));
    return page;
}

HookResult runHook(const QString& name, const QString& formName) {
    HookResult r;
    if (name.isEmpty())
        return r;
    QString text = callMethod(name);
    // Only a text that consists of one of these words, case ignored, is a signal; anything longer
    // is page text.
    if (same(text, "END")) {
        r.end = true;
        return r;
    }
    if (same(text, "NO") || same(text, "TRUE"))
        return r;
    // Replaces every occurrence: formname.submit() becomes form1.submit() when form1 is given.
    if (!formName.isEmpty())
        text.replace(QStringLiteral("formname"), formName, Qt::CaseInsensitive);
    r.text = text;
    return r;
}

WaitWindow::WaitWindow() {
    PageEngineState& e = engine();
    // Only the outermost guard starts the clock, so nested lists count from the start of the
    // first.
    if (e.waitDepth++ == 0)
        e.waitSince.start();
}

WaitWindow::~WaitWindow() {
    PageEngineState& e = engine();
    if (--e.waitDepth == 0 && e.wait)
        e.wait->hide();
}

void yieldToWindows() {
    if (!QCoreApplication::instance())
        return;
    PageEngineState& e = engine();
    // The wait window comes up once a list takes long enough to notice; a
    // page built at once shows none, so nothing flickers.
    if (e.waitDepth > 0 && e.waitSince.elapsed() >= 300 && (!e.wait || !e.wait->isVisible())) {
        if (!e.wait)
            e.wait = new common::frmWait;
        e.wait->labWait->setVisible(true);
        e.wait->labWait->setText(QStringLiteral("下载数据中..."));
        e.wait->show();
    }
    // Often enough to keep the window painted; a short page never waits for
    // the window system.
    if (e.sinceYield.isValid() && e.sinceYield.elapsed() < 40)
        return;
    // Runs waiting event handlers, so the program's state may change during this call. The clock
    // starts after it, so the 40 ms count from the end of the event handling.
    QCoreApplication::processEvents();
    e.sinceYield.start();
}

// Writes query and action only on success, and as copies, so a later load does not change what the
// page works with.
bool findPageAction(const QString& queryName, const QString& doName, const QString& missingAction, queryDef* query,
                    actionDef* action) {
    const int qi = findQuery(queryName);
    if (qi < 0) {
        tell(QStringLiteral("未知道此功能模块的配置文件!"));
        return false;
    }
    const int ai = findAction(qi, doName);
    if (ai < 0) {
        tell(missingAction);
        return false;
    }
    *query = queryDefs()[qi];
    *action = query->actions[ai];
    return true;
}

const QStringList* editableTaskStates(const QString& queryName, QString* lockedText) {
    // Static, so the returned pointer stays valid after the call. The two _my queries get 1 to 3,
    // the two _ys queries 2 to 4.
    static const QStringList mine = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    static const QStringList checked = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    const bool own = same(queryName, "bg_gzrw_my") || same(queryName, "bg_gzrw_c_my");
    if (!own && !same(queryName, "bg_gzrw_ys") && !same(queryName, "bg_gzrw_c_ys"))
        return nullptr;
    if (lockedText)
        *lockedText = own ? QStringLiteral("任务非进行中，以提交验收或已经完成，无需修改状态")
                          : QStringLiteral("任务还在进行中,还未提交...");
    return own ? &mine : &checked;
}

QString followUpPage(const QString& listQueryMethod) {
    return listQueryMethod.isEmpty() ? frmMethod::listQueryHTML() : callMethod(listQueryMethod);
}

bool refreshesTree(const QString& queryName) {
    for (const char* n : {"xx_xs_zp", "xx_xs_hd", "xx_xs_xq", "hq_fl", "xx_ls_zwzl", "cw_sfxm", "cw_gzxm",
                          "jw_bkb_xq", "jw_yepy"})
        if (same(queryName, n))
            return true;
    return false;
}

}  // namespace pageengine

// Defined here because delete needs the full type of frmWait, which the header only declares. A
// window that was never made is a null pointer, and deleting that does nothing.
PageEngineState::~PageEngineState() { delete wait; }

void registerPageEngine() {
    AppState& st = state();
    using namespace frmMethod;
    // Hooks and listQueryMethod reach a method by the name given here; the lookup is by text, so
    // renaming an entry also means changing the definitions that use it.
    const std::pair<const char*, QString (*)()> methods[] = {
        {"listQueryHTML", listQueryHTML},
        {"q_listQueryHTML", q_listQueryHTML},
        {"auto_init_tree", auto_init_tree},
        {"initSchool", initSchool},
        {"listQueryHTML_report", listQueryHTML_report},
        {"moreQueryHTML", moreQueryHTML},
        {"addQueryHTML", addQueryHTML},
        {"editQueryHTML", editQueryHTML},
        {"saveAddQueryHTML", saveAddQueryHTML},
        {"saveUpdateQueryHTML", saveUpdateQueryHTML},
        {"deleteQueryHTML", deleteQueryHTML},
    };
    for (const auto& [name, f] : methods)
        st.pageEngine.add(QString::fromLatin1(name), f);
}

}  // namespace clinic
