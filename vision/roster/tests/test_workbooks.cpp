/*
 * Tests the way of child lists between studentTab and Excel workbooks, in both directions. Most
 * tests write a small workbook into a temporary folder, import it either by a double-click in the
 * tree or by calling importStudentsFromExcel directly, and then compare the stored rows, the page,
 * the message boxes and the cached child count. Exports are caught by a hook that records the path
 * instead of opening the file. Refusals are brought about by damaged files and by SQLite triggers,
 * and must leave the table as it was.
 */
#include "common/frmErr.h"
#include "common/html.h"
#include "platform/office/desktopopen.h"
#include "platform/office/tests/officetestfiles.h"
#include "platform/office/workbookreader.h"
#include "platform/office/workbookwriter.h"
#include "rostertest.h"
#include "testsupport/errorwindow.h"
#include "testsupport/plainreason.h"
#include "testsupport/testdatabase.h"
#include "vision/core/classcache.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest/qtestspontaneevent.h>

using testsupport::ScriptedResponder;

namespace {

// Adds to the roster fixture what the workbook tests share: builders for test files, the import as
// a user does it, and queries that join a child's columns into one text for comparison.
class Workbooks : public RosterTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RosterTest::SetUp());
        // Takes the place of opening a finished workbook on the desktop: the path is noted and
        // success reported. The hook set before is returned and kept for TearDown.
        previous_ = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override {
        // The hook's lambda captures this fixture, so it must be taken out before the fixture is
        // destroyed.
        platform::office::setOpenHook(previous_);
        RosterTest::TearDown();
    }
    QStringList opened;

    // A workbook of one sheet: a QString cell is text, a number a number, a
    // QDate a date value; an invalid QVariant leaves the cell out.
    QString workbook(const QString& name, const QList<QVariantList>& rows) {
        platform::office::WorkbookWriter w;
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                // The variant's type decides the kind of cell: the text "1" and the number 1 give
                // different cells, which the tests of 性别 rely on.
                const QVariant& v = rows[r][c];
                if (v.typeId() == QMetaType::QDate)
                    w.setDate(r, c, v.toDate());
                else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double)
                    w.setNumber(r, c, v.toDouble());
                else if (v.isValid())
                    w.setText(r, c, v.toString());
            }
        const QString path = files_.filePath(name);
        EXPECT_TRUE(w.save(path)) << name.toStdString();
        return path;
    }
    // Writes the bytes as they are; the file is closed when f goes out of scope on return. Called
    // with empty bytes it serves to get a path in the temporary folder that is filled afterwards.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = files_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The tree node of a class's task ("daoru", "add") in the window.
    QTreeWidgetItem* taskNode(vision::frmWEB* w, int classId, const QString& task) {
        // For class 3 and the task daoru the key is "item1=1&item2=3&item3=daoru", the text that
        // the node carries as its user data.
        const QString key = "item1=1&item2=" + QString::number(classId) + "&item3=" + task;
        for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        ADD_FAILURE() << "no node " << key.toStdString();
        return nullptr;
    }
    // Imports path into the class as the user does: a double-click on the
    // class's import node and the file chosen in the dialog.
    void importByTree(testsupport::ScriptedResponder& r, vision::frmWEB* w, int classId, const QString& path) {
        QTreeWidgetItem* node = taskNode(w, classId, "daoru");
        ASSERT_TRUE(node);
        // The answer must be ready before the double-click, because the file dialog opens and the
        // import runs to its end inside the emit below. The result page may still be loading when
        // this method returns.
        r.fileNameValue(path);
        w->webTree->setCurrentItem(node);
        emit w->webTree->itemDoubleClicked(node, 0);
    }
    // Waits until the window shows a loaded page with that text.
    bool waitForPage(vision::frmWEB* w, const QString& text) {
        // The text is awaited first and the end of loading second, so an earlier page that is
        // already loaded does not satisfy the wait unless it holds the same text.
        return browsertest::waitUntil([&] { return bodyText(w).contains(text); }) && waitLoaded(w->WebEdit);
    }
    // True when no wait window is left among the top-level widgets; a hidden one that was not
    // deleted counts as left over.
    static bool waitWindowLeft() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<common::frmWait*>(w))
                return false;
        return true;
    }
    QString child(const QString& name) {
        // In SQL a null joined with || makes the whole text null, so the columns that may be null
        // are replaced by N. This also tells null from an empty text, which shows as nothing
        // between two bars.
        return localScalar("select sStudentID||'|'||iSex||'|'||dBirthday||'|'||iC_id||'|'||ifnull(iStatus,'N')||'|'||"
                           "ifnull(dInsertDate,'N')||'|'||ifnull(sHomeAddr,'N')||'|'||ifnull(sHJAddr,'N')||'|'||"
                           "ifnull(sMZ,'N') from studentTab where sName=? order by id",
                           {name});
    }
    QString allColumns(int classId) {
        // Joins the children in the order of their ids. The id, the class and dInsertDate are left
        // out, so that the lists of two classes can be equal. Only dLeaveDate and sInfo may be
        // null: a null in another column makes that child's text null, and group_concat skips it.
        return localScalar("select group_concat(sStudentID||'|'||sName||'|'||iSex||'|'||dBirthday||'|'||sHomeAddr||'|'||"
                           "sHomeTel||'|'||sCardNo||'|'||sMZ||'|'||sHJAddr||'|'||sPCS||'|'||sBirthAddr||'|'||sFather||"
                           "'|'||sFatherPhone||'|'||sFatherCompany||'|'||sMonth||'|'||sMotherPhone||'|'||"
                           "sMontherCompany||'|'||iStatus||'|'||ifnull(dLeaveDate,'N')||'|'||ifnull(sInfo,'N'),';') "
                           "from (select * from studentTab where iC_id=? order by id)",
                           {classId});
    }
    QString count(int classId) { return localScalar("select count(*) from studentTab where iC_id=?", {classId}); }
    // A child list saved as .xlsx by our writer and as .xls by a spreadsheet
    // program from it (the files of the workbook reader's tests).
    static QString fixture(const QString& name) {
        return testsupport::sourceRoot() + "/platform/office/tests/files/" + name;
    }
    static QByteArray fixtureBytes(const QString& name) {
        QFile f(fixture(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    // Removes the folder with its workbooks when the fixture is destroyed.
    QTemporaryDir files_;
    platform::office::OpenHook previous_;
};

TEST_F(Workbooks, ExportWritesTheChildWorkbookWithChildrenWhoLeft) {
    localExec("insert into classTab (sClassID,dCreateTime,dLeaveTime,iStartClass,iSequence,iXN) "
              "values ('A','2008-09-01','2099-07-01',1,1,0)");
    // The second child has status 4 and nulls in two columns, and must still get a row of its own.
    localExec("insert into studentTab (sStudentID,sName,iC_id,dBirthday,iSex,iStatus,sMZ,sMontherCompany) values "
              "('01','甲',1,'2005-03-04',1,1,'汉族','一厂'),('02','乙',1,'2005-12-31',0,4,null,null)");
    ScriptedResponder r;
    vision::frmMain* m = start();
    ASSERT_TRUE(m);
    EXPECT_EQ(vision::exportStudentsToExcel(vision::findClassIndex(1)), QString());
    ASSERT_EQ(opened.size(), 1);
    QList<QStringList> rows;
    ASSERT_TRUE(platform::office::readFirstSheet(opened[0], rows));
    // The title row and the two children.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], vision::childWorkbookTitles);
    EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"01", "甲", "1", "2005-03-04"}));
    // Column 16, counted from 0, holds sMontherCompany, which only the first child has filled.
    EXPECT_EQ(rows[1].value(16), QString("一厂"));
    EXPECT_EQ(rows[2].mid(0, 4), (QStringList{"02", "乙", "0", "2005-12-31"}));

    // A class deleted after the tree was built: told, no workbook.
    localExec("insert into studentTab (sStudentID,sName,iC_id) values ('09','无班',0)");
    const int before = r.texts().size();
    EXPECT_EQ(vision::exportStudentsToExcel(vision::findClassIndex(77)), QString());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(r.texts().size(), before + 1);
}

TEST_F(Workbooks, TitlesAreFoundByNameAndCellsTakenAsTheColumnsSay) {
    const int a = addClass("A", 1);
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    // Titles in another order among other columns, one with a leading blank,
    // 户籍地址 twice (the rightmost counts).
    const QString path = workbook("titles.xlsx", {
        {"备注", "出生日期", " 户籍地址", "姓名", "其他", "性别", "户籍地址", "学号", "民族"},
        {"x", "2005.3.4", "左", "甲", "y", "男", "右", 7, "回族"},
        {"", QDate(2006, 12, 31), "", "乙", "", 1, "", "  08 ", ""},
    });
    importByTree(r, w, a, path);
    ASSERT_TRUE(waitForPage(w, "导入成功！"));
    EXPECT_EQ(r.fileRequests.last().filter, "Excel文件 (*.xls *.xlsx)");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join(" / ").toStdString();
    // The number 7 is stored as "7" without decimals, 2005.3.4 becomes 2005-03-04, and of the two
    // 户籍地址 cells 右 wins over 左. The sheet has no title for the home address, which is therefore
    // stored as an empty text.
    EXPECT_EQ(child("甲"), "7|1|2005-03-04|" + QString::number(a) + "|1|N||右|回族");
    // The text "  08 " loses its blanks but keeps its leading zero, and the date cell gives the
    // same form of date as the written one.
    EXPECT_EQ(child("乙"), "08|1|2006-12-31|" + QString::number(a) + "|1|N|||");
    // The import also refreshes the cached count, with no reload by the test.
    EXPECT_EQ(st().classCache(vision::findClassIndex(a)).childCount, 2);
    EXPECT_TRUE(waitWindowLeft());

    // 性别: 1 only for a text beginning with 男 or 1, the number 1 included.
    struct Sex {
        QVariant cell;
        const char* code;
    } sexes[] = {{"男孩", "1"}, {"1", "1"}, {1, "1"}, {"10", "1"}, {"女", "0"}, {"0", "0"},
                 {QVariant(), "0"}, {"未知男", "0"}, {2, "0"}};
    QList<QVariantList> rows{{"姓名", "性别", "出生日期"}};
    // Each row gets a name of its own, from 性别0 on, because a repeated name would update the same
    // child instead of adding one.
    for (int i = 0; i < int(std::size(sexes)); ++i)
        rows.append({"性别" + QString::number(i), sexes[i].cell, "2005-1-1"});
    EXPECT_EQ(vision::importStudentsFromExcel(workbook("sex.xlsx", rows), vision::findClassIndex(a)),
              QString("导入成功！"));
    for (int i = 0; i < int(std::size(sexes)); ++i)
        EXPECT_EQ(localScalar("select iSex from studentTab where sName=?", {"性别" + QString::number(i)}),
                  QString(sexes[i].code))
            << i;
}

TEST_F(Workbooks, RowsAreSkippedMatchedAndNamedInTheResult) {
    const int a = addClass("A", 1);
    const int b = addClass("B", 2);
    const int old = addChild(a, "01", "旧");
    // Status, leave date and note have no column in the sheet below and must survive the update of
    // this child.
    localExec("update studentTab set sHomeAddr='老地址',iStatus=4,dLeaveDate='2024-07-01',sInfo='留' where id=?", {old});
    // The same student number as 旧 but in class B: names are matched within the class imported
    // into, so this child must stay untouched.
    addChild(b, "01", "别班");
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    const QString odd = "小'<b>明</b>\"";
    const QString path = workbook("rows.xlsx", {
        {"姓名", "性别", "出生日期", "家庭地址"},
        {"旧", "女", "2004-5-6", "新地址"},        // row 2 updates the stored child
        {"", "男", "2005-1-1", "无名"},           // row 3: no name, data: skipped and named
        {},                                        // row 4: empty: skipped silently
        {"别班", "男", "2005-1-1", ""},           // row 5: another class's name: a new child here
        {"新", "男", "不知道", "一"},             // row 6: no date: 2005-01-01, named
        {"新", "女", "2005-2-2", "二"},           // row 7: the same name again updates row 6's child
        {odd, "男", "2005-1-1", "<i>x</i>"},      // row 8: stored as typed, shown escaped
    });
    importByTree(r, w, a, path);
    ASSERT_TRUE(waitForPage(w, "导入成功！"));
    EXPECT_EQ(localScalar("select sHomeAddr||'|'||iSex||'|'||dBirthday||'|'||iStatus||'|'||dLeaveDate||'|'||sInfo "
                          "from studentTab where id=?",
                          {old}),
              QString("新地址|0|2004-05-06|4|2024-07-01|留"));
    // Four children: 旧 updated, then 别班, 新 and the odd name added. Rows 3 and 4 add nothing and
    // row 7 only updates the child of row 6.
    EXPECT_EQ(count(a), QString("4"));
    EXPECT_EQ(count(b), QString("1"));
    EXPECT_EQ(localScalar("select count(*) from studentTab where sName=''"), QString("0"));
    // Row 7 has the last word: sex 0, 2005-02-02 and 二 replace the values of row 6, the substitute
    // date 2005-01-01 included.
    EXPECT_EQ(child("新"), "|0|2005-02-02|" + QString::number(a) + "|1|N|二||");
    EXPECT_EQ(localScalar("select sHomeAddr from studentTab where sName=?", {odd}), QString("<i>x</i>"));
    const QString body = bodyText(w);
    EXPECT_TRUE(body.contains("没有填写姓名，没有导入：第3行")) << body.toStdString();
    // Rows are numbered as in the sheet, with the titles as row 1. The empty row 4 is not
    // mentioned but still counts, so the next rows keep their numbers.
    EXPECT_FALSE(body.contains("第4行"));
    EXPECT_TRUE(body.contains("出生日期无法识别，已记为2005-01-01，请修改：第6行（新）")) << body.toStdString();
    EXPECT_TRUE(body.contains("更新了同一个儿童：第7行（新）同第6行")) << body.toStdString();
    EXPECT_FALSE(body.contains("第8行"));
    // The child list shows the name as it was typed.
    show(w, vision::listStudentHTML(a));
    // The tags are found as visible characters in the page's text, which they could not be if the
    // name had gone into the page as markup.
    EXPECT_TRUE(bodyText(w).contains(QString(odd).remove(' ')));
}

// One child list saved both ways, each imported into a class of its own by
// the user: the same children, every column alike. The .xls once more with
// sheets after the list, a chart and a picture among them: the same again.
TEST_F(Workbooks, AChildListSavedEitherWayImportsTheSameChildren) {
    const int a = addClass("A", 1);
    const int b = addClass("B", 2);
    const int c = addClass("C", 3);
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    const QString nameless = "以下各行没有填写姓名，没有导入：第4行";
    importByTree(r, w, a, fixture("children.xlsx"));
    ASSERT_TRUE(waitForPage(w, "导入成功！"));
    EXPECT_TRUE(bodyText(w).contains(nameless)) << bodyText(w).toStdString();
    // Besides showing the children, this replaces the success page. Without it the wait after the
    // next import could be met by the text of the import before.
    show(w, vision::listStudentHTML(a));
    importByTree(r, w, b, fixture("children.xls"));
    ASSERT_TRUE(waitForPage(w, "导入成功！"));
    EXPECT_TRUE(bodyText(w).contains(nameless)) << bodyText(w).toStdString();
    show(w, vision::listStudentHTML(b));
    importByTree(r, w, c, fixture("children-chart.xls"));
    ASSERT_TRUE(waitForPage(w, "导入成功！"));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join(" / ").toStdString();
    EXPECT_EQ(r.fileRequests.last().filter, "Excel文件 (*.xls *.xlsx)");

    EXPECT_EQ(count(a), QString("3"));
    // Comparing the joined columns covers every child at once; the exact values are then checked
    // on class B, the one read from the .xls.
    EXPECT_EQ(allColumns(b), allColumns(a));
    EXPECT_EQ(allColumns(c), allColumns(a));
    // A date cell, a whole number without ".0", a 15-digit card number kept
    // whole, a birthday written with points and one with a time of day.
    EXPECT_EQ(localScalar("select sStudentID||'|'||iSex||'|'||dBirthday||'|'||sHomeTel||'|'||sCardNo||'|'||sFatherPhone "
                          "from studentTab where iC_id=? and sName='张喆'",
                          {b}),
              QString("20240101|1|2019-03-04|59187654321|350100190304001|13912345678"));
    // Text cells stay as typed: 007 keeps its zeros and the card number its final X. The fraction
    // 1.5 is kept, and quotes in the address go through unchanged.
    EXPECT_EQ(localScalar("select sStudentID||'|'||iSex||'|'||dBirthday||'|'||sHomeAddr||'|'||sCardNo||'|'||sFatherPhone "
                          "from studentTab where iC_id=? and sName='李玥'",
                          {b}),
              QString("007|0|2018-12-31|路'2 \"号\"|35010020181231002X|1.5"));
    // A negative fraction is taken as it is even for a student number, and a line break inside a
    // cell is stored as \n.
    EXPECT_EQ(localScalar("select sStudentID||'|'||iSex||'|'||dBirthday||'|'||sHomeAddr from studentTab "
                          "where iC_id=? and sName='王堃'",
                          {b}),
              QString("-0.25|1|2019-06-01|两行\n地址"));
    EXPECT_EQ(st().classCache(vision::findClassIndex(b)).childCount, 3);
}

TEST_F(Workbooks, AnUpdateWritesOnlyTheColumnsTheSheetHas) {
    const int a = addClass("A", 1);
    const int kept = addChild(a, "05", "甲", 1, "回族");
    // Address, father and join date are filled beforehand and have no title in the sheet, so an
    // update that wrote every column would empty them.
    localExec("update studentTab set sHomeAddr='原址',sFather='父',dInsertDate='2024-03-01' where id=?", {kept});
    ScriptedResponder r;
    ASSERT_TRUE(start());
    const QString path = workbook("three.xlsx", {{"姓名", "性别", "出生日期"}, {"甲", "女", "2006-1-2"}, {"乙", "男", "2006-3-4"}});
    EXPECT_EQ(vision::importStudentsFromExcel(path, vision::findClassIndex(a)), QString("导入成功！"));
    // Only sex and birthday have changed, from the sheet's 女 and 2006-1-2. The N before 回族 is a
    // null that the update has left null and not turned into an empty text.
    EXPECT_EQ(child("甲"), "05|0|2006-01-02|" + QString::number(a) + "|1|2024-03-01|原址|N|回族");
    EXPECT_EQ(localScalar("select sFather from studentTab where id=?", {kept}), QString("父"));
    // A new child: the other columns empty, in the kindergarten, no join date.
    EXPECT_EQ(child("乙"), "|1|2006-03-04|" + QString::number(a) + "|1|N|||");
}

TEST_F(Workbooks, SheetsWithoutChildrenOrTitlesAndClassesGone) {
    const int a = addClass("A", 1);
    ScriptedResponder r;
    ASSERT_TRUE(start());
    const int index = vision::findClassIndex(a);
    const QString titleMessage = "Excel表格的第一行必须为标题，并且至少包括“姓名”、“性别”、“出生日期”三项！";
    // The result is the text returned for the page, the message is what a message box tells; an
    // empty message means that no box may appear.
    struct Case {
        const char* what;
        QString path;
        int index;
        QString result, message;
    } cases[] = {
        {"the dialog cancelled", QString(), index, QString(), QString()},
        {"the title row alone", workbook("titles.xlsx", {{"学号", "姓名", "性别", "出生日期"}}), index, "导入成功！",
         QString()},
        {"no 出生日期 title", workbook("nodate.xlsx", {{"姓名", "性别", "生日"}, {"甲", "男", "2005-1-1"}}), index,
         titleMessage, titleMessage},
        {"an empty sheet", workbook("empty.xlsx", {}), index, "内容为空！", "内容为空！"},
        {"the placeholder class", workbook("gone.xlsx", {{"姓名", "性别", "出生日期"}, {"甲", "男", "2005-1-1"}}), 0,
         "这个班级已经不存在（可能已被删除），请关闭窗口后重新打开！",
         "这个班级已经不存在（可能已被删除），请关闭窗口后重新打开！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = r.texts().size();
        // A child stored meanwhile shows in the cache only after a reload.
        localExec("insert into studentTab (sName,iC_id) values ('后来',?)", {a});
        EXPECT_EQ(vision::importStudentsFromExcel(c.path, c.index), c.result);
        EXPECT_EQ(r.texts().mid(before), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // Leaves out the child stored by the test itself, so that only imported children would
        // count.
        EXPECT_EQ(localScalar("select count(*) from studentTab where sName<>'后来'"), QString("0"));
        EXPECT_TRUE(waitWindowLeft());
        // The two counts agree only if the import has reloaded the classes. That is expected after
        // a success, the sheet with titles alone included, and not after a cancelled or refused
        // import.
        EXPECT_EQ(st().classCache(index).childCount == count(a).toInt(), c.result.startsWith("导入成功！"));
        localExec("delete from studentTab");
        // Brings the cached count back to 0 after the delete, so that the next case again starts
        // with cache and table equal.
        vision::loadClasses();
    }
}

TEST_F(Workbooks, UnreadableFilesAndARefusedStatementStoreNothing) {
    const int a = addClass("A", 1);
    const int old = addChild(a, "01", "旧");
    ScriptedResponder r;
    ASSERT_TRUE(start());
    const int index = vision::findClassIndex(a);
    const QString good = workbook("good.xlsx", {{"姓名", "性别", "出生日期"}, {"旧", "女", "2001-1-1"}, {"新", "男", "2005-1-1"}});
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray whole = g.readAll();
    // These two calls only provide the paths; writeZip fills the files below.
    const QString noSheets = file("nosheets.xlsx", {});
    const QString document = file("letter.xls", {});
    // An intact zip package whose main part is a text document: the container can be read, yet it
    // must be refused as no workbook.
    ASSERT_TRUE(officetest::writeZip(
        document, {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                   "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
                   {"word/document.xml", "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                                         "2006/main\"><w:body/></w:document>"}}));
    // A workbook part with an empty list of sheets, so that the missing first sheet is the reason
    // told and not the file type.
    ASSERT_TRUE(officetest::writeZip(
        noSheets, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                                           "package/2006/content-types\"/>"},
                   {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
                                       "spreadsheetml/2006/main\"><sheets/></workbook>"}}));
    struct Case {
        const char* what;
        QString path;
        // The part of the message that gives the reason; the sentence before it is the same for
        // every case and is checked in the loop.
        const char* says;
    } cases[] = {
        {"a text file named .xlsx", file("text.xlsx", "姓名,性别,出生日期\r\n甲,男,2005-1-1\r\n"), "（文件不是Excel工作簿）"},
        {"a truncated workbook", file("cut.xlsx", whole.left(whole.size() / 2)), "（文件不是Excel工作簿）"},
        {"a document named .xls", document, "（文件不是Excel工作簿）"},
        {"garbage", file("noise.xls", QByteArray("\x01\xFF\x00PK\x03", 6).repeated(500)), "（文件不是Excel工作簿）"},
        {"a workbook without sheets", noSheets, "（文件中没有可读的第一个工作表）"},
        {"a text file named .xls", file("text.xls", "姓名,性别,出生日期\r\n甲,男,2005-1-1\r\n"), "（文件不是Excel工作簿）"},
        {"a truncated .xls", file("cut.xls", fixtureBytes("children.xls").left(3584)), "损坏"},
        {"an .xls with a password", file("locked.xls", fixtureBytes("children-password.xls")),
         "（工作簿设有密码保护）"},
        {"an .xls signature and nothing more",
         file("old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')), "损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = r.texts().size();
        const QString page = vision::importStudentsFromExcel(c.path, index);
        // Exactly one message box per file. The test stops here otherwise, since last() below
        // would read the box of an earlier case.
        ASSERT_EQ(r.texts().size(), before + 1);
        // The file named, nothing imported, and why; the page says the same.
        const QString told = r.texts().last();
        // The returned page is the message itself, escaped, with its line breaks turned into <br>.
        EXPECT_EQ(page, common::htmlEscape(told).replace("\r\n", "<br>"));
        EXPECT_TRUE(told.startsWith("无法读取文件“" + QFileInfo(c.path).fileName() +
                                    "”：它不是完整的Excel工作簿（.xls或.xlsx），没有导入任何儿童。"))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.says))) << told.toStdString();
        EXPECT_TRUE(testsupport::isPlainChinese(told, {QFileInfo(c.path).fileName(), "Excel", ".xlsx", ".xls"}));
        EXPECT_TRUE(waitWindowLeft());
    }
    // Still the one child as addChild made it, after all the unreadable files.
    EXPECT_EQ(localScalar("select count(*)||'|'||max(dBirthday)||'|'||max(iSex) from studentTab"), QString("1|2005-03-04|1"));

    // The second row's insert refused: the first row's update goes too.
    localExec("create trigger refuse before insert on studentTab when new.sName='新' "
              "begin select raise(abort, 'refused'); end");
    // Message boxes and windows are counted apart, because a refused statement is reported by the
    // error window alone.
    const int messages = r.texts().size(), windows = r.dialogTitles.size();
    testsupport::expectErrorWindows(r, {"在mod_xx_xs 的 importStudentsFromExcel()中发生如下错误："});
    EXPECT_EQ(vision::importStudentsFromExcel(good, index), QString("导入失败，没有导入任何儿童。"));
    EXPECT_EQ(r.dialogTitles.size(), windows + 1);  // the error window
    EXPECT_EQ(r.texts().size(), messages);
    // An update left standing would show 2001-01-01 and sex 0 here.
    EXPECT_EQ(localScalar("select count(*)||'|'||dBirthday||'|'||iSex from studentTab where id=?", {old}),
              QString("1|2005-03-04|1"));
    EXPECT_EQ(count(a), QString("1"));
    EXPECT_TRUE(waitWindowLeft());
    // The recordset and the connection are shared by the whole program, so the failed import must
    // leave the one closed and the other without an open transaction.
    EXPECT_FALSE(st().dbRecordset.isOpen());
    EXPECT_FALSE(st().localConnection.inTransaction());
}

// An import refused after one that went through: the window's page shows
// the refusal, and nothing more of the earlier import's success.
TEST_F(Workbooks, ARefusedImportLeavesNoEarlierSuccessOnThePage) {
    const int a = addClass("A", 1);
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    // The nameless row 3 makes the success page carry a second text, which could also be left
    // behind by a later refusal.
    const QString good = workbook("good.xlsx", {{"姓名", "性别", "出生日期"}, {"甲", "男", "2005-1-1"}, {"", "男", ""}});
    const QString titles = "Excel表格的第一行必须为标题，并且至少包括“姓名”、“性别”、“出生日期”三项！";
    const struct {
        const char* what;
        QString path;
        QString shown;  // the page's text after the refusal
        bool errorWindow;
    } cases[] = {
        {"a sheet without the titles", workbook("nodate.xlsx", {{"姓名", "性别"}, {"乙", "男"}}), titles, false},
        {"a file that is no workbook", file("text.xlsx", "姓名,性别,出生日期\r\n"),
         "无法读取文件“text.xlsx”：它不是完整的Excel工作簿（.xls或.xlsx），没有导入任何儿童。", false},
        {"a statement refused", good, "导入失败，没有导入任何儿童。", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The trigger must be gone before the successful import that starts each round.
        localExec("drop trigger if exists refuse");
        // Every round first brings the success page up again, so there is something for the
        // refusal to replace.
        importByTree(r, w, a, good);
        ASSERT_TRUE(waitForPage(w, "导入成功！"));
        ASSERT_TRUE(bodyText(w).contains("没有填写姓名，没有导入：第3行"));
        if (c.errorWindow) {
            // 甲 is already stored by the import just before, so importing the same file again is
            // an update; a trigger on insert would not fire.
            localExec("create trigger refuse before update on studentTab begin select raise(abort, 'refused'); end");
            testsupport::expectErrorWindows(r, {"在mod_xx_xs 的 importStudentsFromExcel()中发生如下错误："});
        }
        importByTree(r, w, a, c.path);
        ASSERT_TRUE(waitForPage(w, c.shown));
        const QString body = bodyText(w);
        EXPECT_FALSE(body.contains("导入成功")) << body.toStdString();
        EXPECT_FALSE(body.contains("第3行")) << body.toStdString();
    }
    // The repeated imports have updated 甲 each time, and 乙 from the sheet without the titles was
    // not stored.
    EXPECT_EQ(count(a), QString("1"));
    // Only the refused statement opens the error window; the other two cases are told otherwise.
    EXPECT_EQ(r.dialogTitles.count("错误报告"), 1);
}

TEST_F(Workbooks, NoOtherClickIsTakenWhileTheImportRuns) {
    const int a = addClass("A", 1);
    ScriptedResponder r;
    vision::frmWEB* w = openStudents();
    ASSERT_TRUE(w);
    // Has calls of addStudent noted in calls, so a click that got through during the import would
    // show there.
    record("addStudent", "<p>add</p>");
    QTreeWidgetItem* add = taskNode(w, a, "add");
    ASSERT_TRUE(add);
    // Each starts with the value that fails the checks below, so the test cannot pass if the
    // timer's function never runs.
    bool busy = false, waitShown = false, closed = true;
    // The timer fires as soon as events are processed, which happens while the import is running.
    // The function therefore acts in the middle of importByTree, and its findings are checked
    // after that has returned.
    QTimer::singleShot(0, [&] {
        busy = platform::ui::insideModal();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<common::frmWait*>(t))
                waitShown = f->isVisible() && f->labWait->text() == "载入中...1";
        // The same double-click that importByTree makes, but on the node for adding a child.
        w->webTree->setCurrentItem(add);
        emit w->webTree->itemDoubleClicked(add, 0);
        // The user closing the window meanwhile: it stays.
        QCloseEvent e;
        // Marks the event as coming from the window system, as when the user closes the window; an
        // event made by the program counts as the program's own closing.
        QSpontaneKeyEvent::setSpontaneous(&e);
        static_cast<QObject*>(w)->event(&e);  // sendEvent would make it the program's own
        // A close event is accepted unless a handler ignores it, so false means that the window
        // has refused to close.
        closed = e.isAccepted();
    });
    importByTree(r, w, a, workbook("one.xlsx", {{"姓名", "性别", "出生日期"}, {"甲", "男", "2005-1-1"}}));
    EXPECT_TRUE(busy);
    EXPECT_TRUE(waitShown);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(" ").toStdString();
    EXPECT_EQ(count(a), QString("1"));
    EXPECT_FALSE(closed);
    // The modal state ends with the import, so clicks are taken again.
    EXPECT_FALSE(platform::ui::insideModal());
    ASSERT_TRUE(waitForPage(w, "导入成功！"));
}

TEST_F(Workbooks, AnExportImportedIntoItsClassChangesNothing) {
    const int a = addClass("A", 1);
    // Values that a round trip could change: a number with leading zeros, a name with a blank, a
    // quote in an address, and a child with status 4 and a leave date. Only dLeaveDate and sInfo
    // hold nulls, the two columns for which allColumns allows them.
    localExec("insert into studentTab (sStudentID,sName,iSex,dBirthday,sHomeAddr,sHomeTel,sCardNo,sMZ,sHJAddr,sPCS,"
              "sBirthAddr,sFather,sFatherPhone,sFatherCompany,sMonth,sMotherPhone,sMontherCompany,iC_id,iStatus,"
              "dLeaveDate,sInfo) values "
              "('01','甲',1,'2005-03-04','滨江路1号','0591-1','350100200503040011','汉族','沐城','江滨所','沐城妇幼',"
              "'父甲','139','一厂','母甲','138','二厂',?,1,null,'备注'),"
              "('007','乙 丙',0,'2005-12-31','路''2','0591-2','x','回族','h','p','b','f','1','c','m','2','d',?,4,"
              "'2024-07-01',null)",
              {a, a});
    ScriptedResponder r;
    ASSERT_TRUE(start());
    const QString before = allColumns(a);
    ASSERT_EQ(vision::exportStudentsToExcel(vision::findClassIndex(a)), QString());
    ASSERT_EQ(opened.size(), 1);
    // Both names are found in the class, so the import updates the two children instead of adding
    // copies.
    EXPECT_EQ(vision::importStudentsFromExcel(opened[0], vision::findClassIndex(a)), QString("导入成功！"));
    EXPECT_EQ(count(a), QString("2"));
    // Status, leave date and note are part of this text too, so resetting them on import would
    // show.
    EXPECT_EQ(allColumns(a), before);
}

}  // namespace
