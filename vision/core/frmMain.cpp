/*
 * Puts up the program's start window and turns clicks on its HTML menu into actions. When a
 * document completes, its elements are bound to forwarders; a click is then queued to onClicked,
 * which finds the forwarder by element id and lets it call back into Some_Procedure_m, and that
 * passes the click's parameters to openChildMenu. The click travels in lastClick_, so it has to be
 * stored before the forwarder runs. One guarded pointer holds the window, which showStartWindow
 * makes on demand and destroyStartWindow removes without ending the program.
 */
#include "vision/core/frmMain.h"

#include "common/clsForward.h"
#include "common/openfile.h"
#include "common/pages.h"
#include "common/twips.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"
#include "vision/core/pagewindows.h"
#include "vision/core/state.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace vision {

using common::pxToTwips;
using common::twipsToPx;

namespace {

// Turns null by itself when the window is deleted, as WA_DeleteOnClose does on closing, so the
// functions below can test it.
QPointer<frmMain> g_start;

// A setting that is present but blank counts as not set and gives dflt as well.
QString setting(const QString& key, const QString& dflt) {
    const QString v = platform::programSetting(key);
    return v.isEmpty() ? dflt : v;
}

// Uses the widget's present size, so resize before calling. Without a primary screen the widget
// stays where it is.
void centre(QWidget* w) {
    if (const QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

bool eq(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

}  // namespace

frmMain::frmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twipsToPx(9585), twipsToPx(6195));
    setWindowTitle(programTitle());

    labAppName = new QLabel(this);
    labAppName->setObjectName(QStringLiteral("labAppName"));
    QFont big(QStringLiteral("新宋体"));
    big.setPointSize(18);
    labAppName->setFont(big);
    labAppName->setAlignment(Qt::AlignCenter);

    WebEdit = new platform::Browser(this);
    WebEdit->setObjectName(QStringLiteral("WebEdit"));
    WebEdit->setGeometry(twipsToPx(120), twipsToPx(600), twipsToPx(9165), twipsToPx(4935));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPointSizeF(9.75);
    Label1->setFont(small);
    Label1->setWordWrap(true);
    Label1->setGeometry(twipsToPx(120), twipsToPx(5520), twipsToPx(9135), twipsToPx(495));

    connect(WebEdit, &platform::Browser::documentComplete, this,
            [this] { common::bindPageElements(WebEdit, this, "Some_Procedure_m", forwarders_, boundIds_); });
    // Queued, so onClicked runs from the event loop after the browser's signal has returned, not
    // inside the browser's own call.
    connect(WebEdit, &platform::Browser::clicked, this, &frmMain::onClicked, Qt::QueuedConnection);

    // Form_Load: the contact line, the title centred, the menu page.
    Label1->setText(setting(QStringLiteral("vistrel/contact"),
                            QStringLiteral("技术支持：") + platform::programSetting(QStringLiteral("support/email"))));
    labAppName->setText(setting(QStringLiteral("vistrel/shortTitle"), QStringLiteral("幼儿园儿童视力筛查")));
    // The size must follow the text before width() and height() are read below. With the page at
    // 40 pixels and 120 twips making 8, a title 36 high goes to min(8, 4) = 4, one 24 high to 8,
    // and one 48 high to 0 instead of -8.
    labAppName->adjustSize();
    // A line of its 18-point font is taller than the 480 twips above the
    // menu page: the title rises so that it ends where the page begins.
    labAppName->move((width() - labAppName->width()) / 2,
                     std::max(0, std::min(twipsToPx(120), WebEdit->y() - labAppName->height())));
    // Comes last, when both browser signals are connected, so the menu's documentComplete finds
    // its handler.
    WebEdit->navigate(menuPagePath());
}

QString frmMain::menuPagePath() { return platform::appFolder() + QStringLiteral("/appWeb/menu/1.htm"); }

// Drops a click that arrives during a dispatch or while a modal dialog is open, so one menu entry
// cannot start inside another. An id without a forwarder does nothing.
void frmMain::onClicked(const platform::PageClick& click) {
    if (dispatching_ || platform::ui::insideModal())
        return;
    for (common::clsForward* f : forwarders_)
        if (f->elementId() == click.id) {
            // Some_Procedure_m receives only the element id and takes the rest of the click from
            // here.
            lastClick_ = click;
            dispatching_ = true;
            f->My_Default_Method();
            dispatching_ = false;
            return;
        }
}

// Answers only the action "childMenu", in any letter case; a click without parameters or with
// another action is ignored. Catching AppError here also lets onClicked go on to clear
// dispatching_.
void frmMain::Some_Procedure_m(const QString& clickObjectID) {
    try {
        const common::ParamPairs pairs = common::collectClickParams(lastClick_, clickObjectID);
        if (pairs.isEmpty())
            return;
        auto get = [&](const char* name) { return common::getParam(pairs, QLatin1String(name), true); };
        if (eq(get("action"), "childMenu"))
            openChildMenu(get("sKey"), get("sKey1"), get("sText"));
    } catch (const platform::AppError&) {
        // a menu entry that fails has no visible effect
    }
}

// The fixed keys are tried first, and any other non-empty key is taken as a page window's key.
// sKey1 then counts only as present or absent: "school" with an empty sKey1 calls newFrmWeb with
// false as its third argument.
void frmMain::openChildMenu(const QString& sKey, const QString& sKey1, const QString& sText) {
    try {
        if (eq(sKey, "dbSet")) {
            frmDBSet dialog(this);
            platform::ui::execDialog(dialog);
        } else if (eq(sKey, "sl_sj")) {
            callProcedure(QStringLiteral("frmSJ"), {true});
        } else if (eq(sKey, "more")) {
            common::openWrittenFile(platform::appFolder() + QStringLiteral("/appWeb/soft.htm"), QStringLiteral("网页"),
                                    QStringLiteral("软件介绍页"));
        } else if (eq(sKey, "sl_djb")) {
            openBlankRegisterForm();
        } else if (eq(sKey, "help")) {
            platform::ui::message(QStringLiteral(
                "“妇幼保健院所”可使用散居儿童体检，“幼儿园”可使用集童体检--首先加入班级、儿童，然后在全园视力筛查时才会自动出现班级儿童。"));
        } else if (!sKey.isEmpty()) {
            newFrmWeb(sKey, sText, !sKey1.isEmpty(), QString());
        }
    } catch (const platform::AppError&) {
        // skipped: a failing menu entry has no visible effect
    }
}

// destroyStartWindow sets closingQuietly_ so that removing the window does not count as the user
// leaving the program.
void frmMain::closeEvent(QCloseEvent* e) {
    e->accept();
    if (closingQuietly_)
        return;
    // Closing the start window ends the program, its page windows with it.
    platform::ui::endProgram();
}

// Only shows text: the path is read from the shared state once, when the dialog is built.
frmDBSet::frmDBSet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDBSet"));
    setWindowTitle(QStringLiteral("数据库备份和恢复"));
    resize(twipsToPx(5370), twipsToPx(2340));
    labDBPath = new QLabel(this);
    labDBPath->setObjectName(QStringLiteral("labDBPath"));
    labDBPath->setWordWrap(true);
    labDBPath->setGeometry(twipsToPx(120), twipsToPx(360), twipsToPx(5175), twipsToPx(1695));
    labDBPath->setText(QStringLiteral("当前数据库路径：") + state().localDbPath +
                       QStringLiteral("。如果想备份数据库，直接将此数据库文件备份即可。"));
    centre(this);
}

QString programTitle() { return setting(QStringLiteral("vistrel/title"), QStringLiteral("幼儿园儿童视力筛查系统")); }

void openBlankRegisterForm() {
    common::openWrittenFile(platform::appFolder() + QStringLiteral("/appWeb/baobiao.htm"), QStringLiteral("网页"),
                            QStringLiteral("空白登记表"));
}

// A window that is already open is raised where the user left it; only a new one is centred.
frmMain& showStartWindow() {
    if (!g_start) {
        g_start = new frmMain;
        centre(g_start);
    }
    g_start->show();
    g_start->raise();
    // Without a window manager a window shown does not take the keyboard by
    // itself.
    g_start->activateWindow();
    return *g_start;
}

frmMain* startWindowIfAny() { return g_start; }

// Deleting the window also nulls g_start, so a second call does nothing and showStartWindow can
// build a new one.
void destroyStartWindow() {
    if (g_start) {
        g_start->closingQuietly_ = true;
        delete g_start.data();
    }
}

}  // namespace vision
