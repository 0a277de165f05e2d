/*
 * Lays out a report window around an embedded browser and turns its buttons and clicks in the page
 * into printing, saving, exporting and dispatching. When a document has loaded, bindPageElements
 * receives forwarders_ and boundIds_ to fill. A later click is matched to a forwarder by element
 * id, and that forwarder leads back by name through Some_Procedure_c to the program's dispatch().
 * lastClick_ carries the click's data to the dispatcher, and dispatching_ keeps a second click out
 * meanwhile.
 */
#include "common/frmWEB_C.h"

#include "common/clsForward.h"
#include "common/errors.h"
#include "common/openfile.h"
#include "common/pages.h"
#include "common/twips.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "platform/settings/appfolder.h"
#include "platform/ui/ui.h"

#include <QEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace common {

namespace {

const QString kUpgrade = QStringLiteral("请将您的电脑升级到winXP或以上，或将您的IE浏览器升级到IE6.0。");

// Takes sizes in twips and keeps at least one pixel each way, so a kind narrower than the 400
// twips taken off for the browser still gives a valid geometry.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(twipsToPx(left), twipsToPx(top), std::max(1, twipsToPx(width)), std::max(1, twipsToPx(height)));
}

}  // namespace

frmWEB_C::frmWEB_C(const Kind& kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    setObjectName(QStringLiteral("frmWEB_C"));
    setWindowTitle(QStringLiteral("窗体"));
    // The window is still hidden here, so Qt holds the resize event back until it is shown.
    // resizeEvent uses WebEdit, which therefore has to exist before anything shows the window.
    resize(twipsToPx(kind.widthTwips), twipsToPx(kind.heightTwips));

    cmdPrint = new QPushButton(QStringLiteral("打  印"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    place(cmdPrint, 240, 0, 1095, 375);

    cmdExcel = new QPushButton(QStringLiteral("导为Excel"), this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    place(cmdExcel, 1560, 0, 1095, 375);
    cmdExcel->setVisible(kind.showExcel);

    labInfo = new QLabel(QStringLiteral("如何去掉页脚和页眉？"), this);
    labInfo->setObjectName(QStringLiteral("labInfo"));
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    f.setUnderline(true);
    labInfo->setFont(f);
    labInfo->setStyleSheet(QStringLiteral("color: blue;"));
    labInfo->setCursor(Qt::PointingHandCursor);
    place(labInfo, 3000, 120, 1815, 255);
    labInfo->setVisible(kind.showHint);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release instead.
    labInfo->installEventFilter(this);

    WebEdit = new platform::Browser(this);
    WebEdit->setObjectName(QStringLiteral("WebEdit"));
    place(WebEdit, 120, 480, kind.widthTwips - 400, kind.heightTwips - 500);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { webPrint(1); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    // The page's elements can be bound only once the document is there, and binding runs again for
    // each document that completes. The method name is passed as text, so renaming
    // Some_Procedure_c means changing it here too.
    connect(WebEdit, &platform::Browser::documentComplete, this,
            [this] { bindPageElements(WebEdit, this, "Some_Procedure_c", forwarders_, boundIds_); });
    // Queued, so that a dispatch that opens a message box runs from the event loop and not inside
    // the browser's own signal.
    connect(WebEdit, &platform::Browser::clicked, this, &frmWEB_C::onClicked, Qt::QueuedConnection);
}

frmWEB_C::~frmWEB_C() = default;

// One fixed path for every report window: a new export replaces the one before, which is why
// cmdExcel_Click first checks whether the file is in use.
QString frmWEB_C::excelFilePath() { return platform::appFolder() + QStringLiteral("/exceltmp.xls"); }

bool frmWEB_C::eventFilter(QObject* watched, QEvent* e) {
    if (watched == labInfo && e->type() == QEvent::MouseButtonRelease) {
        labInfo_Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmWEB_C::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The browser fills the window below the buttons; each size on its own,
    // so that a window too small for one still sets the other.
    const auto [h, w] = browserTwips(pxToTwips(height()), pxToTwips(width()));
    // browserTwips gives the height first. A window 450 twips high yields h = -50, so the browser
    // keeps its height while its width still follows.
    WebEdit->resize(w > 0 ? twipsToPx(w) : WebEdit->width(), h > 0 ? twipsToPx(h) : WebEdit->height());
}

void frmWEB_C::webPrint(int mode) {
    switch (mode) {
    case 0: {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        // The dialog puts the user's choices into printer, which is then handed to print();
        // cancelling ends without a message.
        if (platform::ui::execDialog(dialog) != QDialog::Accepted)
            return;
        if (!WebEdit->print(&printer))
            platform::ui::message(QStringLiteral("无法打印！") + kUpgrade + kind_.failureTail);
        return;
    }
    case 1:
        if (!WebEdit->printPreview())
            platform::ui::message(QStringLiteral("无法打印预览！") + kUpgrade + kind_.failureTail);
        return;
    case 2: {
        const QString path = platform::ui::saveFileName(this, QString(), QStringLiteral("网页 (*.htm *.html)"));
        if (path.isEmpty())
            return;
        if (!WebEdit->saveAs(path))
            platform::ui::message(QStringLiteral("无法保存！") + kUpgrade + kind_.failureTail);
        return;
    }
    case 8:
        platform::ui::message(QStringLiteral(
            "点“打印预览”，然后在预览页上点击“页面设置”按钮（有个齿轮的那个）可设置页边距/横向/纵向等，也可删除页眉和页脚中的内容"));
        return;
    default:
        return;
    }
}

void frmWEB_C::cmdExcel_Click() {
    const QString path = excelFilePath();
    try {
        // A refusal arrives as an AppError and ends the export before the file is touched.
        refuseFileInUse(path, QStringLiteral("frmWEB_C"));
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("cmdExcel_Click()"), QStringLiteral("frmWEB_C"));
        return;
    }
    // An older export must not be opened as if it were this page.
    if (!writePageFile(path, pageHtml)) {
        platform::ui::message(QStringLiteral("无法写入文件：") + path);
        return;
    }
    openWrittenFile(path, QStringLiteral("表格"), QStringLiteral("导出的表格"));
}

void frmWEB_C::labInfo_Click() {
    platform::ui::message(
        QStringLiteral("打开网页浏览器，点菜单中的“文件”->“页面设置”或“打印设置”，将页脚页眉设置为空，即可！"));
}

void frmWEB_C::onClicked(const platform::PageClick& click) {
    // A click while a dispatch runs (inside its message box) is dropped. The
    // window is itself modal, so being inside a modal loop says nothing.
    if (dispatching_)
        return;
    for (clsForward* f : forwarders_)
        if (f->elementId() == click.id) {
            // Set before the forwarder runs, because dispatch() reads the collected pairs through
            // lastClick().
            lastClick_ = click;
            dispatching_ = true;
            f->My_Default_Method();
            dispatching_ = false;
            // Leaves the loop at once: a page loaded during the dispatch may have changed
            // forwarders_.
            return;
        }
}

void frmWEB_C::Some_Procedure_c(const QString& clickObjectID) { dispatch(clickObjectID); }

}  // namespace common
