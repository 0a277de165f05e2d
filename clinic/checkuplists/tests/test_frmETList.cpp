#include "clinic/checkuplists/checkuplists.h"
#include "clinic/checkuplists/frmETList.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "listfixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using clinic::frmETList;

class ChildList : public listtest::ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, dCreateDate, sTel, sCMB2, sFather, sCMB4, sFMP, "
             "sMonth, sCMB6, sMMP, sCMB7, sAddr, sTC, sCMB12) VALUES "
             "('20090315', '张二', 1, '2008-03-15', '2008-04-01', '8801', '小太阳幼儿园', '张父', '工人', '138', "
             "'李母', '教师', '139', '本市', '东大街1号', '1', '市医院'), "
             "('20090101', '张一', '', '2008-01-01', NULL, NULL, NULL, NULL, NULL, NULL, "
             "NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
             "('88200903', '张二', 0, '2007-06-01', NULL, '', '', '', '', '', '', '', '', '', '', '', '')");
        // A row with id 0 is never a registered child.
        exec("SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO'");
        exec("INSERT INTO childsjtab (id, sNo, sName) VALUES (0, '20090000', '张零')");
    }
    static QStringList numbers(const frmETList& w) { return rowsOf(*w.gridChild, {1}); }
};

TEST_F(ChildList, SearchListsEveryChildByNameThenBirthdayWithTheirRecords) {
    frmETList w;
    EXPECT_EQ(w.windowTitle(), "儿童档案列表");
    EXPECT_EQ(w.gridChild->rows(), 1);
    EXPECT_EQ(headerOf(*w.gridChild),
              QStringList({"", "编(卡)号", "名称", "性别", "出生日期", "建档日期", "家庭电话", "托幼机构", "父亲姓名",
                           "父亲职业", "父亲电话", "母亲姓名", "母亲职业", "母亲电话", "户籍情况", "家庭住址", "胎次",
                           "出生地点"}));
    w.cmdSearch->click();
    QList<int> all;
    for (int c = 1; c <= 17; ++c)
        all << c;
    EXPECT_EQ(rowsOf(*w.gridChild, all),
              QStringList({"20090101|张一|女|2008-01-01|||||||||||||",  // an empty iSex reads 0
                           "88200903|张二|女|2007-06-01|||||||||||||",
                           "20090315|张二|男|2008-03-15|2008-04-01|8801|小太阳幼儿园|张父|工人|138|李母|教师|139|本市|"
                           "东大街1号|1|市医院"}));
}

TEST_F(ChildList, CardNumberAndNameMatchAnywhereAndLiterally) {
    struct Case {
        const char* no;
        const char* name;
        QStringList expected;
    } cases[] = {
        {"2009", "", {"20090101", "88200903", "20090315"}},  // also in the middle of 88200903
        {"8200", "", {"88200903"}},
        {"", "二", {"88200903", "20090315"}},
        {"0315", "二", {"20090315"}},
        {"_", "", {}},
        {"%", "", {}},
        {"", "' OR ''='", {}},
    };
    for (const Case& c : cases) {
        frmETList w;
        w.txtNo->setText(QString::fromUtf8(c.no));
        w.txtName->setText(QString::fromUtf8(c.name));
        w.cmdSearch->click();
        EXPECT_EQ(numbers(w), c.expected) << c.no << " / " << c.name;
    }
}

TEST_F(ChildList, GridKeepsItsDistanceToTheWindowEdgesOnResize) {
    frmETList w;
    w.show();
    // The grid sits 7 pixels under the search frame (which is as high as its
    // row needs at the forms' font, 41 pixels at least).
    const int top = w.Frame1->geometry().bottom() + 1 + 7;
    EXPECT_GE(top, 48);
    for (QSize size : {QSize(850, 557), QSize(1200, 800), QSize(640, 400)}) {
        w.resize(size);
        const QRect outer = w.frameGeometry();
        EXPECT_EQ(w.gridChild->pos(), QPoint(8, top));
        EXPECT_EQ(w.gridChild->width(), outer.width() - 8 - 13) << size.width();
        EXPECT_EQ(w.gridChild->height(), outer.height() - top - 13) << size.height();
    }
    // Too small for a grid (as when minimised): the last size stays.
    const QSize before = w.gridChild->size();
    w.resize(15, 30);
    w.showMinimized();
    EXPECT_EQ(w.gridChild->size(), before);
}

TEST_F(ChildList, ExportWritesEveryColumnAndPrintOpensALandscapePreview) {
    frmETList w;
    w.cmdSearch->click();
    const QList<QStringList> sheet = exported([&] { w.cmdExcel->click(); });
    ASSERT_EQ(sheet.size(), 4);
    EXPECT_EQ(platform::office::sheetColumnCount(sheet), 17);
    EXPECT_EQ(sheet[0].value(16), "出生地点");
    EXPECT_EQ(sheet[3], QStringList({"20090315", "张二", "男", "2008-03-15", "2008-04-01", "8801", "小太阳幼儿园", "张父",
                                     "工人", "138", "李母", "教师", "139", "本市", "东大街1号", "1", "市医院"}));
    EXPECT_EQ(platform::office::sheetCell(sheet, 1, 4), "");

    const Preview p = preview([&] { w.cmdPrint->click(); });
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.title, "儿童列表");
    EXPECT_TRUE(p.landscape);
}

TEST_F(ChildList, AnExportThatCannotWriteItsWorkbookSaysSo) {
    // The export folder cannot be made: a file stands where it belongs.
    QDir().mkpath(env->appFolder() + "/appWeb");
    QFile blocker(env->appFolder() + "/appWeb/excel");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    frmETList w;
    w.cmdSearch->click();
    bool opened = false;
    platform::office::setOpenHook([&](const QString&) { return opened = true; });
    testsupport::ScriptedResponder r;
    w.cmdExcel->click();
    EXPECT_FALSE(opened);
    EXPECT_EQ(r.texts(), QStringList({"导出失败！"}));
}

// With no desktop program to show it, the export says where it wrote the
// workbook.
TEST_F(ChildList, AnExportNoProgramCanShowNamesItsFile) {
    addChild("C1", "甲", "2020-01-01");
    frmETList w;
    w.cmdSearch->click();
    QString written;
    platform::office::setOpenHook([&](const QString& path) {
        written = path;
        return false;
    });
    testsupport::ScriptedResponder r;
    w.cmdExcel->click();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(r.texts(), QStringList{"没有找到可以打开表格的程序，导出的表格保存在：" + written});
}

TEST_F(ChildList, TheTreeOpensTheThreeListsByName) {
    clinic::registerCheckupLists();
    testsupport::ScriptedResponder r;
    bool maximised = false;
    r.onDialog([](QDialog* d) { d->reject(); });
    r.onDialog([](QDialog* d) { d->reject(); });
    r.onDialog([&](QDialog* d) {
        maximised = d->isMaximized();
        d->reject();
    });
    for (const char* name : {"frmtjh", "frmTJGZ", "FRMETLIST"}) {
        const auto* open = clinic::state().windows.find(name);
        ASSERT_TRUE(open) << name;
        (*open)();
    }
    EXPECT_EQ(r.dialogTitles, QStringList({"体检历史", "体检跟踪服务", "儿童档案列表"}));
    EXPECT_TRUE(maximised);
}

}  // namespace
