/*
 * Builds the program's frame window from a toolbar layout and turns its clicks into page windows
 * or actions on the page shown. The constructor reads toolbarLayout once and makes an action for
 * each entry with a key; a click carries that key to ToolbarHealth_ButtonClick, which opens a page
 * window through newFrmWeb or hands a number to webAction. Frame and page windows meet in state():
 * activating a subwindow stores its index in currentWebIndex, and webAction finds the window to
 * print or save by that index.
 */
#include "clinic/core/mdiFrmMain.h"

#include "clinic/core/frmWEB.h"
#include "clinic/core/pagewindows.h"
#include "clinic/core/state.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace clinic {

QString exportPrintToolTip() {
    return QStringLiteral(
        "内容导出为网页文件可复制到任意处直接打开打印（仅供打印，如果想进行数据备份，应该在服务器端的导出导入进行）");
}

ToolbarLayout pelmoraToolbar() {
    ToolbarLayout t;
    // The order matters, since buttons refer to these pictures by position counted from 1: image 4
    // of xx_dcdy is SP_DialogSaveButton. Inserting a picture in the middle shifts the later
    // buttons' icons.
    t.images = {QStyle::SP_DirHomeIcon,       QStyle::SP_DesktopIcon,      QStyle::SP_FileDialogDetailedView,
                QStyle::SP_DialogSaveButton,  QStyle::SP_DialogHelpButton, QStyle::SP_MessageBoxQuestion,
                QStyle::SP_DialogCloseButton};
    // An entry written as {} has an empty key and becomes a separator. The keys are what
    // ToolbarHealth_ButtonClick compares, so a renamed key needs the same change there.
    t.buttons = {
        {QStringLiteral("tj_sjet"), QStringLiteral("散居体检"), {}, {}, 1},
        {},
        {QStringLiteral("xx_yey"), QStringLiteral("各幼儿园"), {}, {}, 1},
        {QStringLiteral("xx_zjm"), QStringLiteral("主界面"), {}, {}, 2},
        {},
        {QStringLiteral("xx_dy"), QStringLiteral("打印"), QStringLiteral("直接打印显示的内容"), {}, 3},
        {QStringLiteral("xx_dcdy"), QStringLiteral("导出打印"), exportPrintToolTip(), {}, 4},
        {QStringLiteral("help"), QStringLiteral("帮助"), {}, {}, 5},
        {QStringLiteral("wenda"), QStringLiteral("问答"), {}, {}, 6},
        {QStringLiteral("xx_tc"), QStringLiteral("退出"), {}, {}, 7},
    };
    return t;
}

ToolbarLayout& toolbarLayout() {
    // Built on the first call and then shared by reference. A program that wants its own toolbar
    // must assign it before mdiFrmMain is constructed, because later changes do not reach a window
    // already built.
    static ToolbarLayout layout = pelmoraToolbar();
    return layout;
}

QString productName() {
    return platform::programSetting(QStringLiteral("organisation/productName"), QStringLiteral("儿童保健管理系统"));
}

mdiFrmMain::mdiFrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mdiFrmMain"));
    setWindowTitle(productName());
    area_ = new QMdiArea(this);
    area_->setBackground(QColor(211, 228, 180));
    area_->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(area_);
    // Qt also sends this signal with a null subwindow when none is active any more. The index is
    // then kept, as it is for a subwindow that holds no frmWEB, so webAction still refers to the
    // page window activated last.
    connect(area_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (!sub)
            return;
        if (auto* w = qobject_cast<frmWEB*>(sub->widget()))
            state().currentWebIndex = w->frmWebIndex;
    });

    ToolbarHealth = addToolBar(QStringLiteral("ToolbarHealth"));
    ToolbarHealth->setObjectName(QStringLiteral("ToolbarHealth"));
    ToolbarHealth->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const ToolbarLayout& layout = toolbarLayout();
    for (const ToolbarButton& b : layout.buttons) {
        // A separator gets no key, caption or click handler, so the rest of the loop is skipped
        // for it.
        if (b.key.isEmpty()) {
            ToolbarHealth->addSeparator();
            continue;
        }
        QAction* a = ToolbarHealth->addAction(b.caption);
        // Image numbers start at 1 and the list at 0, so image 3 takes images[2]. The default 0
        // and numbers past the end leave the button without an icon instead of reading outside the
        // list.
        if (b.image >= 1 && b.image <= layout.images.size())
            a->setIcon(style()->standardIcon(layout.images[b.image - 1]));
        a->setObjectName(b.key);
        // toolbarButton finds the action by this data, not by its object name.
        a->setData(b.key);
        if (!b.toolTip.isEmpty())
            a->setToolTip(b.toolTip);
        if (!b.description.isEmpty())
            a->setWhatsThis(b.description);
        // The lambda keeps its own copy of the key, because b is gone after the loop and the
        // shared layout may be replaced while the button lives.
        const QString key = b.key;
        connect(a, &QAction::triggered, this, [this, key] { ToolbarHealth_ButtonClick(key); });
    }

    QMenu* file = menuBar()->addMenu(QStringLiteral("系统"));
    file->setObjectName(QStringLiteral("File"));
    QAction* exitAct = file->addAction(QStringLiteral("退出"));
    exitAct->setObjectName(QStringLiteral("exit"));
    connect(exitAct, &QAction::triggered, this, [this] { exit_Click(); });
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* helpAct = help->addAction(QStringLiteral("帮助"));
    helpAct->setObjectName(QStringLiteral("help"));
    connect(helpAct, &QAction::triggered, this, [this] { help_Click(); });
    QAction* aboutAct = help->addAction(QStringLiteral("关于"));
    aboutAct->setObjectName(QStringLiteral("about"));
    connect(aboutAct, &QAction::triggered, this, [this] { about_Click(); });
}

QAction* mdiFrmMain::toolbarButton(const QString& key) const {
    // Separators carry no data, which reads as an empty text, so a key that is not empty passes
    // over them.
    for (QAction* a : ToolbarHealth->actions())
        if (a->data().toString().compare(key, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

void mdiFrmMain::ToolbarHealth_ButtonClick(const QString& key) {
    auto is = [&](const char* k) { return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    try {
        if (is("tj_xm"))
            newFrmWeb(QStringLiteral("jk_sz"), QStringLiteral("设置体检项目"), true, QString());
        else if (is("xx_yey"))
            newFrmWeb(QStringLiteral("yey"), QStringLiteral("幼儿园列表"), true, QStringLiteral("yey"));
        else if (is("tj_sjet"))
            newFrmWeb(QStringLiteral("jk_sjtj"), QStringLiteral("散居儿童体检"), true, QStringLiteral("jk_sjtj"));
        else if (is("xx_dcdy"))
            webAction(2);
        else if (is("xx_dy"))
            webAction(1);
        else if (is("xx_tc"))
            exit_Click();
    } catch (const platform::AppError&) {
        // the toolbar ignores every failure
    }
}

// The index selects the action: 1 is print preview, 2 is save-as and 8 ends the program.
void mdiFrmMain::webAction(int index) {
    AppState& st = state();
    bool anyOpen = false;
    // Slots are counted from 1 up to and including getWebWindowCount().
    for (int i = 1; i <= getWebWindowCount(); ++i)
        if (st.webFormSlots[i].inUse == 1)
            anyOpen = true;
    // An open window does not prove that currentWebIndex names one, so current can be null
    // although anyOpen is true; both cases below test it again.
    frmWEB* current = st.webForms.value(st.currentWebIndex);
    switch (index) {
    case 1:
        if (!anyOpen) {
            platform::ui::message(QStringLiteral("当前无内容供“打印预览”！"));
            return;
        }
        {
            // The hint about page setup appears until the user answers No, which stores "-1". With
            // nothing stored the default "1" applies, so a first print shows it.
            const QString flag = platform::settings::get(QStringLiteral("tolvan"), QStringLiteral("vanto"),
                                                         QStringLiteral("tellprint"), QStringLiteral("1"));
            if (flag != QLatin1String("-1")) {
                const auto a = platform::ui::message(
                    QStringLiteral("在打印预览页上点击“页面设置”按钮（有个齿轮的那个）可设置横向还是纵向打印。点“是”以后继续提示此信息，点“否”不再提示。"),
                    platform::ui::Buttons::YesNo);
                if (a == platform::ui::Answer::No)
                    platform::settings::save(QStringLiteral("tolvan"), QStringLiteral("vanto"),
                                             QStringLiteral("tellprint"), QStringLiteral("-1"));
            }
            // Preview acts on the copy browser, and loadedCopy() may wait up to 30 s for its page.
            // The null test comes first, so a missing window ends in the same message as a failed
            // preview.
            if (!current || !current->loadedCopy()->printPreview())
                platform::ui::message(
                    QStringLiteral("无法打印预览！请将您的电脑升级到winXP或以上，或将您的IE浏览器升级到IE6.0。"));
        }
        return;
    case 2:
        if (!anyOpen) {
            platform::ui::message(QStringLiteral("当前无内容供“另存为”！"));
            return;
        }
        {
            const QString path = platform::ui::saveFileName(
                this, QString(), QStringLiteral("网页 (*.htm *.html);;所有文件 (*)"), QStringLiteral("temp.htm"));
            // An empty path means that no file was chosen, so it ends quietly and is not reported
            // as a failed save.
            if (path.isEmpty())
                return;
            if (!current || !current->loadedCopy()->saveAs(path))
                platform::ui::message(
                    QStringLiteral("无法保存！请将您的电脑升级到winXP或以上，或将您的IE浏览器升级到IE6.0。"));
        }
        return;
    case 8:
        platform::ui::endProgram();
    default:
        return;
    }
}

// The 退出 menu entry and the xx_tc button both come through here, so they end the program the same
// way.
void mdiFrmMain::exit_Click() { webAction(8); }
void mdiFrmMain::help_Click() { webAction(6); }
void mdiFrmMain::about_Click() { webAction(7); }

QString mdiFrmMain::selectFile(const QString& sFileName, const QString& filterStr) {
    // The second filter is the preselected one.
    return platform::ui::fileName(mainWindowIfAny(), platform::ui::FileKind::AnyName, QString(),
                                  platform::ui::filterFromPairs(filterStr), sFileName, 1);
}

// allowClose() has to be called before the window is closed. Otherwise the event is ignored, the
// frame stays open and the user is pointed to the 退出 button.
void mdiFrmMain::closeEvent(QCloseEvent* e) {
    if (allowClose_) {
        e->accept();
        return;
    }
    e->ignore();
    platform::ui::message(QStringLiteral("请按“退出”图标完全退出！"));
}

}  // namespace clinic
