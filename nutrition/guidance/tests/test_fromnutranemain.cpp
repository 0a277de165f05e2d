#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/guidance/guidance.h"
#include "nutrition/testing/nutranetest.h"
#include "common/frmErr.h"
#include "platform/base/textcodec.h"
#include "platform/office/desktopopen.h"
#include "platform/settings/appfolder.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

// From the start-up: a child picked, the height, weight and trace elements
// typed, and the guidance report built on the shipped growth tables and food
// library, shown in the pane and stored.
class FromMain : public nutrition::testing::NutraneTest {
protected:
    frmSJ* guidanceReportOnScreen(ScriptedResponder& r);
};

frmSJ* FromMain::guidanceReportOnScreen(ScriptedResponder& r) {
    browsertest::prepareEngineEnvironment();
    registerFoodLibrary();
    registerGuidance();
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sCMB2) VALUES ('0801', '刘喆', 1, '2019-06-01', "
         "'城东幼儿园')");
    EXPECT_FALSE(runMain());
    frmSJ* w = waitForMainWindow();
    if (!w)
        return nullptr;
    pickChild(w, r, "喆");
    EXPECT_EQ(w->txtName->text(), "刘喆");
    w->tabStrip1->setCurrentIndex(1);
    w->dtCheckDate->setDate(QDate(2024, 3, 10));
    w->txtHeight->setText("１０５");
    w->txtWeight->setText("17.5");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->txtHeight, &out);
    w->GridTJ->setCellText(2, 2, "7.5");
    w->GridTJ->setCellText(2, 3, "11.8");
    EXPECT_TRUE(w->GridTJ->editCell(2, 4));
    if (auto* e = qobject_cast<QLineEdit*>(w->GridTJ->editor()))
        e->setText("6");
    EXPECT_TRUE(w->GridTJ->commitEditor());
    EXPECT_EQ(w->GridTJ->cellText(2, 6), "↓");
    w->optSP[2]->setChecked(true);

    bool loaded = false;
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
    w->cmdSP->click();
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    QObject::disconnect(c);
    EXPECT_TRUE(w->WebEdit->refreshSnapshot());
    return w;
}

// A child picked, the height, weight and trace elements typed, the report
// built on the shipped growth tables and food library, shown, stored and
// listed; the print settings build and store another.
TEST_F(FromMain, AGuidanceReportOfAPickedChild) {
    ScriptedResponder r;
    frmSJ* w = guidanceReportOnScreen(r);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->panePage().contains("饮食健康管理计划"));
    EXPECT_TRUE(w->panePage().contains("食谱二"));
    EXPECT_TRUE(w->panePage().contains("<b>铁</b>"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab WHERE iType=0"), "1");
    EXPECT_EQ(localScalar("SELECT lHeight FROM checkTab").toDouble(), 105);
    EXPECT_EQ(localScalar("SELECT iS_Id FROM checkTab"), w->txtNo->property("tag").toString());
    EXPECT_EQ(localScalar("SELECT sWeb FROM checkTab"), w->panePage());

    r.onDialog([&](QDialog* d) {
        auto* h = qobject_cast<frmH*>(d);
        ASSERT_TRUE(h);
        ASSERT_EQ(h->gridH->rows(), 2);
        EXPECT_EQ(h->gridH->cellText(1, 3), "刘喆");
    });
    w->cmdH->click();
    EXPECT_EQ(r.dialogTitles.size(), 2);

    bool loaded = false;
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
    w->cmdSetup->click();
    ASSERT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    QObject::disconnect(c);
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab WHERE iType=0"), "2");
}

// The guidance report exported while the earlier export is still open in
// the word processor or the spreadsheet program (its lock file beside it,
// the file left read-only): nothing is written or opened, and the error
// window says that the file is open and to close it, naming the file and its
// lock, without the database advice; once it is closed the export writes.
TEST_F(FromMain, AnExportStillOpenInItsProgramIsNamedAndNotWritten) {
    QStringList opened;
    struct Restore {
        platform::office::OpenHook previous;
        ~Restore() { platform::office::setOpenHook(previous); }
    } restore{platform::office::setOpenHook([&](const QString& path) {
        opened << path;
        return true;
    })};
    ScriptedResponder r;
    frmSJ* w = guidanceReportOnScreen(r);
    ASSERT_TRUE(w);
    const QString folder = platform::appFolder() + "/appWeb/excel/temp/";
    const struct Case {
        QPushButton* button;
        const char* file;
        const char* lock;
        const char* proc;
    } cases[] = {
        {w->cmdWord, "膳食分析总报告.doc", ".~lock.膳食分析总报告.doc#", "cmdWord_Click()"},
        {w->cmdExcel, "膳食分析总报告.xls", "~$膳食分析总报告.xls", "cmdExcel_Click()"},
    };
    const auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const Case& k : cases) {
        k.button->click();
        ASSERT_EQ(opened.value(opened.size() - 1), folder + k.file);
        ASSERT_TRUE(platform::fromAnsi(contents(folder + k.file)).contains("饮食健康管理计划"));
    }
    ASSERT_EQ(opened.size(), 2);
    // Something else on screen since, which an export would write.
    bool loaded = false;
    auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
    w->showStoredReport("<p>另一份报告</p>");
    ASSERT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
    QObject::disconnect(c);

    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const QString copy = folder + k.file;
        const QByteArray exported = contents(copy);
        QFile lock(folder + k.lock);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.close();
        ASSERT_TRUE(QFile::setPermissions(copy, QFileDevice::ReadOwner));
        testsupport::ErrorWindowSeen seen;
        testsupport::onErrorWindow(r, seen);
        const int windows = r.dialogTitles.size();
        opened.clear();
        k.button->click();
        EXPECT_EQ(seen.report, QString("在frmSJ 的 ") + k.proc + "中发生如下错误：\r\n"
                          "[错误描述]文件“" + copy + "”（它旁边有锁定文件“" + k.lock +
                          "”）已经在别的程序中打开，不能写入新的内容。\r\n"
                          "\r\n"
                          "[排除方法] 请先在打开它的文字处理或表格软件中关闭上面的文件，然后再试一次。"
                          "如果已经关闭了还出现这个提示，请删除上面说的锁定文件后再试。\r\n");
        EXPECT_EQ(seen.note, "要写入的文件正被别的程序打开着，这不是数据库的问题。请按下面的方法关闭它，然后再试一次。");
        EXPECT_FALSE(seen.repairOffered);
        EXPECT_EQ(r.dialogTitles.mid(windows), QStringList{"错误报告"});
        EXPECT_TRUE(opened.isEmpty()) << opened.join('|').toStdString();
        EXPECT_EQ(contents(copy), exported);
        EXPECT_EQ(w->lastExport(), "");

        // Closed there: the export writes the page on screen and opens it.
        QFile::remove(lock.fileName());
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        k.button->click();
        EXPECT_EQ(opened, QStringList{copy});
        EXPECT_EQ(w->lastExport(), copy);
        EXPECT_TRUE(platform::fromAnsi(contents(copy)).contains("另一份报告"));
        EXPECT_EQ(r.dialogTitles.size(), windows + 1);
    }
}

}  // namespace
