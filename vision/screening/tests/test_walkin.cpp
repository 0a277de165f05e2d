#include "common/frmCam.h"
#include "common/frmErr.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/capture/camera.h"
#include "platform/grid/grid.h"
#include "platform/office/desktopopen.h"
#include "platform/office/docxtemplate.h"
#include "platform/office/tests/officetestfiles.h"
#include "platform/office/workbookreader.h"
#include "platform/settings/appfolder.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/datekeys.h"
#include "testsupport/errorwindow.h"
#include "testsupport/gridkeys.h"
#include "testsupport/seentable.h"
#include "testsupport/windowkeys.h"
#include "vision/core/frmMain.h"
#include "vision/core/frmWEB_C.h"
#include "vision/core/localtables.h"
#include "vision/core/modMain.h"
#include "vision/reports/summaries.h"
#include "vision/screening/frmSJ.h"
#include "vision/screening/modHealthItem.h"
#include "vision/screening/slmodel.h"
#include "vision/testing/visiontest.h"
#include "typedvalues.h"
#include "windowinput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <unistd.h>

namespace {

using platform::Grid;
using testsupport::ScriptedResponder;
using vision::frmSJ;

QString ymd(const QDate& d) { return d.toString("yyyy-MM-dd"); }

// vistrel from its start-up into the screening window, the catalogue, the
// reports and the notation page registered as the program registers them.
class WalkIn : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        browsertest::prepareEngineEnvironment();
        ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
        exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('nurse','00001')");
        logon("nurse");
        vision::registerHealthItems();
        vision::registerReports();
        vision::registerSLModel();
        vision::registerWalkIn();
        // The walk-in table as the start-up makes it, for records stored
        // before the window opens.
        openLocal();
        vision::createSjTable();
        st().localConnection.close();
        previousHook_ = platform::office::setOpenHook([this](const QString& path) {
            opened << path;
            return desktopOpens;
        });
    }
    void TearDown() override {
        platform::office::setOpenHook(previousHook_);
        platform::Camera::clearInjectedFrame();
        vision::destroyFrmSJ();
        vision::destroyStartWindow();
        VisionTest::TearDown();
    }

    // The start-up, answered by the test's own responder when it has one.
    frmSJ& start(ScriptedResponder* answers = nullptr) {
        std::optional<ScriptedResponder> own;
        if (!answers)
            own.emplace();
        ScriptedResponder& r = answers ? *answers : *own;
        EXPECT_FALSE(runMain(r)) << r.texts().join("|").toStdString();
        frmSJ* w = vision::frmSJIfAny();
        EXPECT_TRUE(w);
        return *w;
    }

    // The start-up, the window active at 1600 x 1000 pixels: the history's
    // buttons on the window, as on a screen of that size.
    frmSJ& startOnScreen() {
        frmSJ& w = start();
        w.showNormal();
        w.resize(1600, 1000);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }

    void addWalkIn(const QString& no, const QString& name, const QDate& checked, const QStringList& values = {},
                   const QString& school = "阳光幼儿园", const QString& klass = "大一班", int sex = 1,
                   const QDate& born = QDate(2020, 3, 1)) {
        platform::Params p{no, name, ymd(born), sex, ymd(checked), school, klass};
        for (int k = 0; k < 8; ++k)
            p << values.value(k);
        localExec("insert into sj (sNo,sName,dBirthday,iSex,dCheckDate,sSchool,sClass,iSmallId1,iSmallId2,"
                  "iSmallId3,iSmallId4,iSmallId5,iSmallId6,iSmallId7,iSmallId8) values "
                  "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                  p);
    }
    void addChild(const QString& no, const QString& name, const QString& born, int sex, const QString& tel,
                  const QString& school = "") {
        exec("INSERT INTO childsjtab (sNo, sName, dBirthday, iSex, sTel, sCMB2) VALUES (?,?,?,?,?,?)",
             {no, name, born, sex, tel, school});
    }

    static void type(Grid* g, int r, int c, const QString& text) {
        g->setCurrentCell(r, c);
        ASSERT_TRUE(g->editCell(r, c)) << r << "," << c;
        if (auto* e = qobject_cast<QLineEdit*>(g->editor())) {
            e->setText(text);
        } else if (auto* cb = qobject_cast<QComboBox*>(g->editor())) {
            cb->showPopup();
            cb->hidePopup();
            cb->setCurrentIndex(cb->findText(text));
        } else {
            FAIL() << "no editor in " << r << "," << c;
        }
        g->commitEditor();
    }
    // Keys typed into a cell after a click on it, a click on a locked cell
    // of its row first (so that the cell's own click makes it current, and
    // the keys open its editor); the editor stays open.
    static void typeIntoCell(Grid* g, int r, int c, const QString& text) {
        windowinput::clickCell(*g, r, g->isColumnLocked(1) ? 1 : 8);
        windowinput::clickCell(*g, r, c);
        windowinput::typeKeys(text);
    }
    // A cell emptied by keys: its editor opened with F2, all of its text
    // chosen and deleted, Enter.
    static void emptyCell(Grid* g, int r, int c) {
        windowinput::clickCell(*g, r, g->isColumnLocked(1) ? 1 : 8);
        windowinput::clickCell(*g, r, c);
        windowinput::pressKey(Qt::Key_F2);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A, Qt::ControlModifier);
        windowinput::pressKey(Qt::Key_Backspace);
        windowinput::pressKey(Qt::Key_Return);
    }
    static QStringList column(const Grid* g, int c) {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->cellText(r, c);
        return out;
    }
    QStringList sjColumn(const QString& column) {
        QStringList out;
        platform::Recordset rs;
        rs.open("select " + column + " from sj order by id", local());
        for (; !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }
    static int rowOfId(const Grid* g, const QString& id) {
        for (int r = 1; r < g->rows(); ++r)
            if (g->cellTag(r, 0) == id)
                return r;
        return 0;
    }
    static int rowOf(const Grid* g, const QString& name) {
        for (int r = 1; r < g->rows(); ++r)
            if (g->cellText(r, 5) == name)
                return r;
        return 0;
    }

    // The screening window active with a screening typed in (the name 乙, a
    // right acuity of 5.0), as before "保存并显示报告" is clicked.
    void typeAScreening(frmSJ& w) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.txtName->setText("乙");
        type(w.FGrid, 1, 2, "5.0");
    }
    // "保存并显示报告" clicked three times while the screening's report cannot
    // be written: each click says why in the error window and stores
    // nothing (stored rows stay); no report opens.
    void expectEveryReportClickTold(ScriptedResponder& r, frmSJ& w, const QString& told, int stored) {
        for (int click = 0; click < 3; ++click) {
            testsupport::ErrorWindowSeen seen;
            testsupport::onErrorWindow(r, seen);
            windowinput::clickAt(w.cmdOK);
            EXPECT_EQ(seen.report.section("\r\n", 0, 1), "在frmSJ 的 cmdOK_Click()中发生如下错误：\r\n" + told);
            EXPECT_EQ(sjColumn("id").size(), stored);
        }
        EXPECT_TRUE(opened.isEmpty());
    }
    // Clicked once the report can be written again: the screening is stored
    // once more (stored rows before) and its report opens, with no window.
    void expectReportClickStores(ScriptedResponder& r, frmSJ& w, int stored) {
        const qsizetype windows = r.dialogTitles.size();
        windowinput::clickAt(w.cmdOK);
        EXPECT_EQ(sjColumn("id").size(), stored + 1);
        EXPECT_EQ(opened.size(), 1);
        EXPECT_EQ(r.dialogTitles.size(), windows);
    }

    // As the nurse does it: the page of "设置视力标准", the notation chosen
    // and 提交, the window closed.
    void chooseNotationOnTheSetupPage(frmSJ& w, ScriptedResponder& r, int notation) {
        r.onDialog([&r, notation](QDialog* d) {
            auto* page = qobject_cast<vision::frmWEB_C*>(d);
            ASSERT_TRUE(page);
            ASSERT_TRUE(browsertest::waitLoaded(*page->WebEdit));
            ASSERT_TRUE(browsertest::waitUntil([&] { return page->boundIds().contains("updateSLModelOKID"); }));
            const qsizetype before = r.texts().size();
            ASSERT_TRUE(browsertest::typeInto(*page->WebEdit, "iSLModel", QString::number(notation)));
            browsertest::userClick(*page->WebEdit, "updateSLModelOKID");
            EXPECT_TRUE(browsertest::waitUntil([&] { return r.texts().size() > before; }));
        });
        windowinput::clickAt(w.cmdSetup);
    }
    // The paragraphs of a report written, each its texts joined.
    static QStringList reportParagraphs(const QString& path) {
        QStringList out;
        const auto doc = officetest::zipEntry(path, "word/document.xml");
        if (!doc) {
            ADD_FAILURE() << "no document in " << path.toStdString();
            return out;
        }
        static const QRegularExpression run("<w:t(?: [^>]*)?>([^<]*)</w:t>");
        for (const QString& p : QString::fromUtf8(*doc).split("</w:p>")) {
            QString text;
            for (auto it = run.globalMatch(p); it.hasNext();)
                text += it.next().captured(1);
            out << text;
        }
        return out;
    }

    QStringList opened;
    // False: the desktop has no program for any file.
    bool desktopOpens = true;

private:
    platform::office::OpenHook previousHook_;
};

TEST_F(WalkIn, StartsIntoTheScreeningWindowWithLastMonthsRecords) {
    const QDate today = QDate::currentDate();
    addWalkIn("A1", "近期", today.addDays(-10));
    addWalkIn("A2", "上月初", today.addMonths(-1));
    addWalkIn("A3", "早先", today.addMonths(-1).addDays(-1));
    frmSJ& w = start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.windowTitle(), "单个儿童视力筛查测评");
    EXPECT_FALSE(vision::startWindowIfAny());
    EXPECT_EQ(column(w.gridH, 5), (QStringList{"近期", "上月初"}));
    // The birthday four days back, the age of a newborn.
    EXPECT_EQ(w.dtBirthday->date(), today.addDays(-4));
    EXPECT_EQ(w.dtCheckDate->date(), today);
    EXPECT_EQ(w.txtAge->text(), "0岁0个月");
    EXPECT_EQ(w.cmbSex->count(), 2);
    EXPECT_EQ(w.cmbSex->itemText(0), "女");
    EXPECT_TRUE(w.cmbSex->currentText().isEmpty());
    // The eight items by name and id, the eye positions as lists.
    EXPECT_EQ(column(w.FGrid, 1), (QStringList{"右眼视力", "左眼视力", "右眼球镜", "左眼球镜", "右眼柱镜", "左眼柱镜",
                                               "右眼眼位", "左眼眼位"}));
    EXPECT_EQ(column(w.FGrid, 4), (QStringList{"12", "11", "131", "129", "132", "130", "148", "147"}));
    EXPECT_EQ(w.FGrid->cellKind(7, 2), Grid::CellKind::Combo);
    EXPECT_EQ(w.FGrid->cellKind(1, 2), Grid::CellKind::Text);
    EXPECT_EQ(w.FGrid->columnWidth(4), 0);
    // The kindergartens and classes of the stored records, in both frames.
    EXPECT_EQ(w.cmbSchool->count(), 1);
    EXPECT_EQ(w.cmbClass_s->itemText(0), "大一班");
    EXPECT_TRUE(w.cmbSchool->currentText().isEmpty());
}

TEST_F(WalkIn, WithNoRecordsTheListsAreEmptyAndTheStartWindowIsOneClickAway) {
    frmSJ& w = start();
    EXPECT_EQ(w.gridH->rows(), 1);
    EXPECT_EQ(w.cmbSchool->count() + w.cmbSchool_s->count() + w.cmbClass->count() + w.cmbClass_s->count(), 0);
    w.cmdMainMenu->click();
    vision::frmMain* m = vision::startWindowIfAny();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isVisible());
    // The start window's own entry brings the open window back, modeless.
    ScriptedResponder r;
    m->openChildMenu("sl_sj", "", "");
    EXPECT_EQ(vision::frmSJIfAny(), &w);
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    // Closing the screening window ends the program.
    EXPECT_THROW(w.close(), platform::ui::ProgramEnded);
}

TEST_F(WalkIn, ValuesAreGradedAsTypedAndAgainByTheAgeTheDatesGive) {
    frmSJ& w = start();
    const QDate today = QDate::currentDate();
    // Before the birthday is set the child is a newborn: normal.
    type(w.FGrid, 1, 2, "4.8");
    EXPECT_EQ(w.FGrid->cellText(1, 3), "视力正常");
    w.dtBirthday->setDate(today.addYears(-4));
    EXPECT_EQ(w.txtAge->text(), "4岁0个月");
    EXPECT_EQ(w.FGrid->cellText(1, 3), "视力低常");  // graded again
    type(w.FGrid, 2, 2, "4.8");
    EXPECT_EQ(w.FGrid->cellText(2, 3), "视力低常");
    // A deleted value takes its grade with it.
    type(w.FGrid, 2, 2, "");
    EXPECT_EQ(w.FGrid->cellText(2, 3), "");
    w.dtBirthday->setDate(today.addYears(-3));
    type(w.FGrid, 2, 2, "4.8");
    EXPECT_EQ(w.FGrid->cellText(2, 3), "视力正常");
    // An eye position is chosen from its options and gets no grade.
    w.FGrid->setCurrentCell(7, 2);
    ASSERT_TRUE(w.FGrid->editCell(7, 2));
    auto* cb = qobject_cast<QComboBox*>(w.FGrid->editor());
    ASSERT_TRUE(cb);
    cb->showPopup();
    QStringList offered;
    for (int i = 0; i < cb->count(); ++i)
        offered << cb->itemText(i);
    cb->hidePopup();
    EXPECT_EQ(offered, (QStringList{"正位", "斜视", "其他"}));
    cb->setCurrentIndex(1);
    w.FGrid->commitEditor();
    EXPECT_EQ(w.FGrid->cellText(7, 2), "斜视");
    EXPECT_TRUE(w.FGrid->cellText(7, 3).isEmpty());
    // Sphere and cylinder by their own rules.
    type(w.FGrid, 3, 2, "-1.00");
    EXPECT_FALSE(w.FGrid->cellText(3, 3).isEmpty());
}

// A vision value typed key by key into its cell, and "仅保存" clicked where
// it is drawn (its press takes the focus from the cell's editor): stored in
// its one spelling and graded as its grader reads it, or refused whole with
// a message naming it, the cell and its grade as they were, nothing stored.
TEST_F(WalkIn, AVisionValueIsTakenAsItsGraderReadsItOrRefusedWhole) {
    using namespace typedvalues;
    frmSJ& w = startOnScreen();
    ASSERT_GE(w.width(), 1600);
    w.txtName->setText("王小");
    w.dtBirthday->setDate(QDate::currentDate().addYears(-5).addMonths(-1));
    ASSERT_EQ(w.txtAge->text(), "5岁1个月");
    ScriptedResponder r;
    int rows = 0;
    testsupport::SeenTable seen("单个儿童视力筛查测评, a child of 5 years, then a click on 仅保存",
                                {"notation", "item", "typed", "cell after", "自动评价", "told", "stored in sj"});
    for (const TypedValue& c : ofAFiveYearOld()) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(::testing::Message() << (c.row == rightAcuity ? "acuity " : "sphere ") << c.typed
                                          << " notation " << c.slModel);
        storeNotation(c.slModel);
        // The window takes the notation as the cell is entered.
        windowinput::clickCell(*w.FGrid, c.row, 1);
        windowinput::clickCell(*w.FGrid, c.row, 2);
        // What the cell held before.
        const QString was = c.row == rightAcuity ? "5.0" : "+1.00";
        const QString wasGrade = c.row == rightAcuity ? "视力正常" : "正常";
        w.FGrid->setCellText(c.row, 2, was);
        w.FGrid->setCellText(c.row, 3, wasGrade);
        r.messages.clear();
        typeIntoCell(w.FGrid, c.row, 2, typed);
        ASSERT_NE(w.FGrid->editor(), nullptr);
        windowinput::clickAt(w.cmdSave);
        QTest::qWait(50);
        if (c.told.isEmpty()) {
            EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
            EXPECT_EQ(w.FGrid->cellText(c.row, 2), c.stored);
            EXPECT_EQ(w.FGrid->cellText(c.row, 3), c.grade);
            ++rows;
            EXPECT_EQ(sjColumn("iSmallId" + QString::number(c.row)).value(rows - 1), c.stored);
        } else {
            EXPECT_EQ(r.texts(), QStringList{c.told});
            EXPECT_EQ(w.FGrid->cellText(c.row, 2), was);
            EXPECT_EQ(w.FGrid->cellText(c.row, 3), wasGrade);
        }
        EXPECT_EQ(sjColumn("id").size(), rows);
        seen.add({c.slModel == 0 ? "对数值" : "非对数值", c.row == rightAcuity ? "右眼视力" : "右眼球镜", typed,
                  w.FGrid->cellText(c.row, 2), w.FGrid->cellText(c.row, 3), r.texts().join(u'|'),
                  c.told.isEmpty() ? sjColumn("iSmallId" + QString::number(c.row)).value(rows - 1) : "(no row)"});
    }
    storeNotation(0);

    // "保存并显示报告" clicked straight from a refused entry: no row, no report.
    r.messages.clear();
    windowinput::clickCell(*w.FGrid, 2, 2);
    windowinput::typeKeys("4,3");
    windowinput::clickAt(w.cmdOK);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{typedvalues::notAnAcuity("4,3", 0)});
    EXPECT_EQ(sjColumn("id").size(), rows);
    EXPECT_TRUE(opened.isEmpty());
    // Told once: the next click stores the screening without it and shows its report.
    windowinput::clickAt(w.cmdOK);
    EXPECT_EQ(sjColumn("id").size(), rows + 1);
    EXPECT_EQ(sjColumn("iSmallId2").value(rows), "");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(r.texts().size(), 1);

    // The history takes what the entry grid takes.
    r.messages.clear();
    ASSERT_GE(w.gridH->rows(), 2);
    typeIntoCell(w.gridH, 1, 9, "4,3");
    windowinput::clickAt(w.cmdUpdate);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{typedvalues::notAnAcuity("4,3", 0)});
    windowinput::clickCell(*w.gridH, 1, 11);
    windowinput::typeKeys("-1.25D");
    windowinput::clickAt(w.cmdUpdate);
    EXPECT_EQ(r.texts().mid(1), QStringList{"更新成功！"});
    // In the spelling the entry window stores.
    EXPECT_EQ(localScalar("select group_concat(iSmallId3, '|') from sj where iSmallId3 like '-1.25%'"), "-1.25d");
}

// The grades on screen are the grades of the age the dates give, as the
// report and the history grade the stored values: a check date or birthday
// typed after the values grades them again. (Graded only as typed, 4.8 kept
// 视力正常 on screen while it was stored, printed and listed as 低常.)
// The list cells of the walk-in window take their item from the keyboard:
// the eye positions of the entry grid, and in the history the sex and the eye
// positions of a row. What the cells show is what "仅保存" and "更新行" store.
TEST_F(WalkIn, ListCellsTakeTheirItemFromTheKeyboard) {
    testsupport::QtWarnings warnings;
    frmSJ& w = startOnScreen();
    w.txtName->setText("键盘");
    ScriptedResponder r;
    struct Case {
        Grid* grid;
        int row, col;
        const char* keys;
        const char* after;
    };
    const auto keysInto = [&](const Case& k) {
        SCOPED_TRACE(testing::Message() << "row " << k.row << " column " << k.col << ": " << k.keys);
        testsupport::clickCellInWindow(*k.grid, k.row, 1);
        testsupport::clickCellInWindow(*k.grid, k.row, k.col);
        ASSERT_EQ(std::make_pair(k.grid->currentRow(), k.grid->currentCol()), std::make_pair(k.row, k.col));
        testsupport::pressKeys(&w, QString::fromUtf8(k.keys));
        EXPECT_EQ(k.grid->editor(), nullptr);
        EXPECT_EQ(k.grid->cellText(k.row, k.col), QString::fromUtf8(k.after));
    };
    for (const Case& k : std::initializer_list<Case>{
             {w.FGrid, 7, 2, "斜 Enter", "斜视"},
             {w.FGrid, 8, 2, "F4 Down Enter", "正位"},
             {w.FGrid, 8, 2, "Alt+Down Down Escape", "正位"},
             {w.FGrid, 7, 2, "ime:其他 Escape", "斜视"},
         })
        keysInto(k);
    windowinput::clickAt(w.cmdSave);
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(localScalar("select iSmallId7||'|'||iSmallId8 from sj where sName='键盘'"), "1|0");

    const int row = rowOf(w.gridH, "键盘");
    ASSERT_GT(row, 0);
    ASSERT_EQ(w.gridH->cellText(row, 15), "斜视");
    for (const Case& k : std::initializer_list<Case>{
             {w.gridH, row, 6, "男 Enter", "男"},
             {w.gridH, row, 15, "F2 Down Enter", "其他"},
             {w.gridH, row, 16, "ime:斜 Enter", "斜视"},
             {w.gridH, row, 16, "F4 Up Escape", "斜视"},
         })
        keysInto(k);
    r.messages.clear();
    windowinput::clickAt(w.cmdUpdate);
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(localScalar("select iSex||'|'||iSmallId7||'|'||iSmallId8 from sj where sName='键盘'"), "1|2|1");
    EXPECT_EQ(warnings.texts(), QStringList());
}

TEST_F(WalkIn, TheGradesOnScreenFollowTheDatesAsTheStoredAndPrintedGradesDo) {
    frmSJ& w = start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.dStartDate->setDate(QDate(2024, 6, 1));
    w.dEndDate->setDate(QDate(2024, 6, 30));
    w.txtName->setText("王小");
    w.cmbSex->setEditText("男");
    w.dtCheckDate->setDate(QDate(2024, 6, 14));
    w.dtBirthday->setDate(QDate(2020, 6, 15));
    ASSERT_EQ(w.txtAge->text(), "3岁11个月");
    for (const auto& [row, value] : {std::pair{1, "4.8"}, {3, "+2.00"}, {5, "-1.50"}}) {
        windowinput::clickCell(*w.FGrid, row, 2);
        windowinput::typeKeys(value);
        windowinput::pressKey(Qt::Key_Return);
    }
    const auto typeDate = [&](QDateEdit* picker, int part, const char* keys) {
        windowinput::clickAt(picker->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly),
                             testsupport::datePartPoint(picker, part));
        windowinput::typeKeys(QString::fromLatin1(keys));
        windowinput::pressKey(Qt::Key_Tab);
    };
    const struct Step {
        const char* what;
        std::function<void()> change;
        const char* age;
        QStringList grades;  // right acuity, sphere, cylinder
        const char* acuityTicks;
        const char* refractionTicks;
        const char* verdict;
    } steps[] = {
        {"as typed", [] {}, "3岁11个月", {"视力正常", "远视可疑", "异常"}, "√正常 ○低常 ○异常",
         "○正常 ○可疑 √异常", "异常"},
        {"the check date a day later", [&] { typeDate(w.dtCheckDate, 2, "15"); }, "4岁0个月",
         {"视力低常", "远视可疑", "异常"}, "○正常 √低常 ○异常", "○正常 ○可疑 √异常", "异常"},
        {"born a year and a day later",
         [&] {
             typeDate(w.dtBirthday, 0, "2021");
             typeDate(w.dtBirthday, 2, "16");
         },
         "2岁11个月", {"视力正常", "正常", "可疑"}, "√正常 ○低常 ○异常", "○正常 √可疑 ○异常", "低常"},
    };
    ScriptedResponder r;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_EQ(w.txtAge->text(), step.age);
        EXPECT_EQ((QStringList{w.FGrid->cellText(1, 3), w.FGrid->cellText(3, 3), w.FGrid->cellText(5, 3)}),
                  step.grades);
        // Stored, printed and listed with those grades.
        opened.clear();
        windowinput::clickAt(w.cmdOK);
        ASSERT_EQ(opened.size(), 1);
        platform::office::DocxTemplate printed;
        ASSERT_TRUE(printed.open(opened[0]));
        const QStringList lines = printed.text().split(u'\n');
        const qsizetype acuityAt = lines.indexOf("视力：4.8");
        const qsizetype refractionAt = lines.indexOf("球镜(S):+2.00 D，柱镜(C):-1.50 D");
        ASSERT_GE(acuityAt, 0);
        ASSERT_GE(refractionAt, 0);
        EXPECT_EQ(lines.value(acuityAt + 1), step.acuityTicks);
        EXPECT_EQ(lines.value(refractionAt + 1), step.refractionTicks);
        const QString id = sjColumn("id").last();
        const int listed = rowOfId(w.gridH, id);
        ASSERT_GT(listed, 0);
        EXPECT_EQ(w.gridH->cellText(listed, 8), step.age);
        EXPECT_EQ(w.gridH->cellText(listed, 17), step.verdict);
    }
    EXPECT_TRUE(r.texts().isEmpty());
}

// A report that cannot be written (its folder cannot be made, its template
// is no document) is told before the screening is stored, however often
// "保存并显示报告" is clicked; mended, the next click stores it once. (Found
// only while the report was written, each click had stored it once more.)
TEST_F(WalkIn, AReportThatCannotBeWrittenStoresNothing) {
    frmSJ& w = start();
    ASSERT_NO_FATAL_FAILURE(typeAScreening(w));
    const QString temp = platform::appFolder() + "/appWeb/temp";
    const QString templatePath = platform::appFolder() + "/appWeb/baobiao1.docx";
    const QString good = platform::appFolder() + "/good.docx";
    ASSERT_TRUE(QFile::copy(templatePath, good));
    const auto replaceTemplate = [&](const QByteArray& bytes) {
        QFile f(templatePath);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    const QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                             "content-types\"><Override PartName=\"/word/document.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                            "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                            "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                            "</Relationships>";
    const QString noDocument = "[错误描述]报告模板不是有效的文档：" + templatePath;
    const struct Case {
        const char* what;
        std::function<bool()> damage;
        QString told;
    } cases[] = {
        {"its folder is a file",
         [&] {
             QFile f(temp);
             return QDir(temp).removeRecursively() && f.open(QIODevice::WriteOnly);
         },
         "[错误描述]路径未找到：" + temp},
        {"its template is no zip", [&] { return replaceTemplate("not a document"); }, noDocument},
        {"its template is a zip of no document",
         [&] { return officetest::writeZip(templatePath, {{"notes.txt", "notes"}}); }, noDocument},
        {"its template has no document part",
         [&] { return officetest::writeZip(templatePath, {{"[Content_Types].xml", types}, {"_rels/.rels", rels}}); },
         noDocument},
    };
    ScriptedResponder r;
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.damage());
        opened.clear();
        expectEveryReportClickTold(r, w, c.told, stored);
        // Mended: stored once, its report shown.
        QFile::remove(temp);
        QFile::remove(templatePath);
        ASSERT_TRUE(QFile::copy(good, templatePath));
        expectReportClickStores(r, w, stored++);
    }
    EXPECT_TRUE(r.texts().isEmpty());
}

// A report folder that is there but takes no file (no write right for the
// user; for the administrator, who may write anywhere, a folder marked
// immutable) is told before the screening is stored, however often
// "保存并显示报告" is clicked; once it takes files, the next click stores the
// screening once.
TEST_F(WalkIn, AReportWhoseFolderTakesNoFileStoresNothing) {
    frmSJ& w = start();
    ASSERT_NO_FATAL_FAILURE(typeAScreening(w));
    const QString temp = platform::appFolder() + "/appWeb/temp";
    ASSERT_TRUE(QDir().mkpath(temp));
    const bool administrator = geteuid() == 0;
    const auto takesFiles = [&](bool takes) {
        if (administrator)
            return QProcess::execute("chattr", {takes ? "-i" : "+i", temp}) == 0;
        return QFile::setPermissions(temp, takes ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 : QFile::ReadOwner | QFile::ExeOwner);
    };
    if (!takesFiles(false))
        GTEST_SKIP() << "this machine does not let the folder be closed to files";
    // The folder takes files again whatever happens below, so that it can be
    // removed with the test's install folder.
    struct Reopen {
        std::function<bool(bool)> takesFiles;
        ~Reopen() { takesFiles(true); }
    } reopen{takesFiles};
    if (QFile probe(temp + "/probe"); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        GTEST_SKIP() << "the folder still takes files";
    }
    ScriptedResponder r;
    expectEveryReportClickTold(r, w, "[错误描述]路径/文件访问错误：" + temp, 0);
    ASSERT_TRUE(takesFiles(true));
    expectReportClickStores(r, w, 0);
    EXPECT_TRUE(r.texts().isEmpty());
}

// The dates of the child block typed as staff type them: a click on a part
// of the picker, the keys, Tab. The date typed is the one graded and stored.
TEST_F(WalkIn, DatesTypedOverThePartClickedAreTheDatesGradedAndStored) {
    frmSJ& w = start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto typeDate = [&](QDateEdit* picker, int part, const char* keys) {
        testsupport::clickDatePart(picker, part);
        ASSERT_TRUE(picker->hasFocus());
        testsupport::typeKeys(QString::fromLatin1(keys));
        testsupport::pressTab();
    };
    w.txtName->setText("王小");
    typeDate(w.dtCheckDate, 0, "2024-05-10");
    EXPECT_EQ(ymd(w.dtCheckDate->date()), "2024-05-10");
    // From the year: the whole date.
    typeDate(w.dtBirthday, 0, "2020-05-10");
    EXPECT_EQ(ymd(w.dtBirthday->date()), "2020-05-10");
    EXPECT_FALSE(w.dtBirthday->hasFocus());
    EXPECT_EQ(w.txtAge->text(), "4岁0个月");
    type(w.FGrid, 1, 2, "4.8");
    EXPECT_EQ(w.FGrid->cellText(1, 3), "视力低常");
    // From the month: the year stays, month and day are the ones typed.
    typeDate(w.dtBirthday, 1, "06-01");
    EXPECT_EQ(ymd(w.dtBirthday->date()), "2020-06-01");
    EXPECT_EQ(w.txtAge->text(), "3岁11个月");
    type(w.FGrid, 2, 2, "4.8");
    EXPECT_EQ(w.FGrid->cellText(2, 3), "视力正常");
    EXPECT_EQ(w.FGrid->cellText(1, 3), "视力正常");  // graded again by the age the dates give now
    ScriptedResponder r;
    w.cmdSave->click();
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(sjColumn("dBirthday"), QStringList{"2020-06-01"});
    EXPECT_EQ(sjColumn("dCheckDate"), QStringList{"2024-05-10"});
    EXPECT_EQ(sjColumn("iSmallId1"), QStringList{"4.8"});
    EXPECT_EQ(sjColumn("iSmallId2"), QStringList{"4.8"});
}

// A date typed into the child block that does not exist is told and never
// stored as another date: the save that the button's click runs stops on
// it, where it is said. The same in a date cell of the history grid.
TEST_F(WalkIn, ADateThatDoesNotExistIsToldAndNeitherSavedNorUpdated) {
    addWalkIn("1", "甲", QDate::currentDate());
    frmSJ& w = start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ScriptedResponder r;
    w.txtName->setText("王小");
    w.dtBirthday->setDate(QDate(2020, 5, 10));
    testsupport::clickDatePart(w.dtBirthday, 0);
    testsupport::typeKeys("2020-2-30");
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{testsupport::notAnExistingDate("2020-2-30")});
    EXPECT_EQ(ymd(w.dtBirthday->date()), "2020-05-10");
    EXPECT_EQ(localScalar("select count(*) from sj"), "1");
    // Typed as it exists, it is stored.
    r.messages.clear();
    testsupport::clickDatePart(w.dtBirthday, 1);
    testsupport::typeKeys("2-29");
    QTest::mouseClick(w.cmdSave, Qt::LeftButton);
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(localScalar("select dBirthday from sj where sName='王小'"), "2020-02-29");

    // The history's 出生日期 cell, typed into and left by the button.
    r.messages.clear();
    const int row = rowOf(w.gridH, "甲");
    ASSERT_GT(row, 0);
    const QString born = localScalar("select dBirthday from sj where sName='甲'");
    w.gridH->setCurrentCell(row, 7);
    w.gridH->table()->setFocus();
    testsupport::typeKeys("2019-2-29");
    ASSERT_NE(w.gridH->editor(), nullptr);
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{testsupport::notAnExistingDate("2019-2-29")});
    EXPECT_EQ(localScalar("select dBirthday from sj where sName='甲'"), born);
    EXPECT_EQ(w.gridH->cellText(row, 7), born);
}

// A range date that does not exist is told, and the history lists no other
// range in its place.
TEST_F(WalkIn, ASearchOnARefusedDateIsToldAndListsNoOtherRange) {
    addWalkIn("1", "甲", QDate::currentDate());
    frmSJ& w = start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_GT(rowOf(w.gridH, "甲"), 0);
    ScriptedResponder r;
    // Searched, this range would leave 甲 out.
    w.dStartDate->setDate(QDate(2023, 2, 28));
    w.dEndDate->setDate(QDate(2023, 3, 31));
    testsupport::clickDatePart(w.dStartDate, 2);
    testsupport::typeKeys("31");
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{testsupport::notAnExistingDate("2023-02-31")});
    EXPECT_EQ(ymd(w.dStartDate->date()), "2023-02-28");
    EXPECT_GT(rowOf(w.gridH, "甲"), 0);
}

// Values typed faster than a busy machine reads them, each ended with Enter
// and handled in one go: every grade is the grade of the whole value, also
// where a part of it ("+", "+3") would grade otherwise.
TEST_F(WalkIn, AValueTypedAheadIsGradedWhole) {
    frmSJ& w = start();
    w.dtCheckDate->setDate(QDate(2024, 5, 10));
    struct Case {
        QDate born;
        int row;
        const char *value, *grade;
    } cases[] = {
        {QDate(2021, 6, 1), 3, "+2.50", "远视可疑"},  // 2 years 11 months
        {QDate(2021, 6, 1), 3, "+3.00", "远视可疑"},
        {QDate(2021, 6, 1), 3, "+3.50", "远视异常"},
        {QDate(2021, 6, 1), 3, "+2.25", "正常"},
        {QDate(2021, 6, 1), 3, "-0.50", "近视可疑"},
        {QDate(2021, 6, 1), 3, "-0.75", "近视异常"},
        {QDate(2021, 6, 1), 5, "-1.50", "可疑"},
        {QDate(2021, 6, 1), 5, "-2.00", "异常"},
        {QDate(2020, 5, 10), 5, "-1.25", "可疑"},  // 4 years 0 months
        {QDate(2020, 5, 10), 1, "4.7", "视力异常"},
        {QDate(2020, 5, 10), 1, "4.8", "视力低常"},
        {QDate(2020, 5, 10), 1, "4.9", "视力正常"},
        {QDate(2020, 5, 10), 2, "4.75", "视力低常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        w.dtBirthday->setDate(c.born);
        w.FGrid->setCurrentCell(c.row, 2);
        testsupport::typeBurstWithEnter(w.FGrid->table(), c.value);
        EXPECT_EQ(w.FGrid->cellText(c.row, 2), c.value);
        EXPECT_EQ(w.FGrid->cellText(c.row, 3), c.grade);
        EXPECT_EQ(w.FGrid->editor(), nullptr);
    }
}

TEST_F(WalkIn, ASavedScreeningIsNormalisedStoredTwiceListedAndReported) {
    frmSJ& w = start();
    const QDate today = QDate::currentDate();
    w.txtNo->setText("C7");
    w.txtName->setText("O'Brien 小");
    w.cmbSex->setEditText("男");
    w.dtBirthday->setDate(today.addYears(-4));
    w.cmbSchool->setEditText("阳光幼儿园");
    w.cmbClass->setEditText("中二班");
    type(w.FGrid, 1, 2, "４．８");
    type(w.FGrid, 2, 2, "4。9");
    type(w.FGrid, 3, 2, "+1.50Ｄ");
    type(w.FGrid, 4, 2, " －0.5 ");
    type(w.FGrid, 7, 2, "斜视");
    // Graded as the same values typed in ASCII are.
    EXPECT_EQ(w.FGrid->cellText(1, 3), "视力低常");
    EXPECT_EQ(w.FGrid->cellText(3, 3), "正常");
    for (const auto& [row, ascii] : {std::pair{1, "4.8"}, {2, "4.9"}, {3, "+1.50D"}, {4, "-0.5"}})
        EXPECT_EQ(w.FGrid->cellText(row, 3),
                  w.gridChange(w.FGrid->cellText(row, 4).toInt(), ascii, today.addYears(-4), today))
            << row;
    ScriptedResponder r;
    w.cmdSave->click();
    w.cmdSave->click();
    EXPECT_EQ(r.texts(), (QStringList{"保存成功！", "保存成功！"}));
    EXPECT_EQ(sjColumn("sName"), (QStringList{"O'Brien 小", "O'Brien 小"}));
    EXPECT_EQ(sjColumn("iSmallId1"), (QStringList{"4.8", "4.8"}));
    EXPECT_EQ(sjColumn("iSmallId2").value(0), "4.9");
    EXPECT_EQ(sjColumn("lower(iSmallId3)").value(0), "+1.50d");
    EXPECT_EQ(sjColumn("iSmallId4").value(0), "-0.5");
    EXPECT_EQ(sjColumn("iSmallId7").value(0), "1");
    EXPECT_EQ(sjColumn("iSmallId8").value(0), "");
    EXPECT_EQ(sjColumn("dCheckDate").value(0), ymd(today));
    EXPECT_EQ(sjColumn("dBirthday").value(0), ymd(today.addYears(-4)));
    EXPECT_EQ(sjColumn("iSex").value(0), "1");
    EXPECT_EQ(sjColumn("sSchool").value(1), "阳光幼儿园");
    // Both listed, with the verdict of the graded values and the eye position shown by name.
    ASSERT_EQ(w.gridH->rows(), 3);
    EXPECT_EQ(w.gridH->cellText(1, 15), "斜视");
    EXPECT_EQ(w.gridH->cellText(1, 8), "4岁0个月");
    EXPECT_FALSE(w.gridH->cellText(1, 17).isEmpty());
    // The fields stay: the report of the row just stored is opened.
    w.cmdOK->click();
    EXPECT_EQ(sjColumn("id").size(), 3);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("/appWeb/temp/baobiao1.docx"));
    EXPECT_EQ(r.texts().size(), 2);
}

TEST_F(WalkIn, AFailedInsertIsReportedAndNeitherSucceedsNorReports) {
    frmSJ& w = start();
    localExec("drop table sj");
    QString report;
    ScriptedResponder r;
    for (int i = 0; i < 2; ++i)
        r.onDialog([&](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                report = e->reportText;
        });
    w.cmdSave->click();
    EXPECT_TRUE(report.startsWith("在frmSJ 的 saveGrid()中发生如下错误：")) << report.toStdString();
    report.clear();
    w.cmdOK->click();
    EXPECT_TRUE(report.startsWith("在frmSJ 的 saveGrid()中发生如下错误：")) << report.toStdString();
    EXPECT_TRUE(r.texts().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

// The report of an earlier screening still open in the word processor
// (Word's owner file of baobiao1.docx beside it): "保存并显示报告" says so
// before it stores anything, however often it is clicked; closed, the next
// click stores the screening once and opens its report.
TEST_F(WalkIn, AReportStillOpenIsToldBeforeTheScreeningIsStored) {
    addWalkIn("1", "甲", QDate::currentDate(), {"4.9"});
    frmSJ& w = start();
    w.txtName->setText("乙");
    w.cmbSex->setEditText("女");
    type(w.FGrid, 1, 2, "5.0");
    const QString copy = platform::appFolder() + "/appWeb/temp/baobiao1.docx";
    ScriptedResponder r;
    w.gridH->setCurrentCell(rowOf(w.gridH, "甲"), 5);
    w.cmdView->click();
    ASSERT_EQ(opened, QStringList{copy});
    const QString lock = platform::appFolder() + "/appWeb/temp/~$obiao1.docx";
    QFile owner(lock);
    ASSERT_TRUE(owner.open(QIODevice::WriteOnly));
    owner.close();

    QStringList reports;
    const auto click = [&](int times) {
        for (int i = 0; i < times; ++i) {
            r.onDialog([&](QDialog* d) {
                if (auto* e = qobject_cast<common::frmErr*>(d))
                    reports << e->reportText.section("\r\n", 0, 1);
                d->reject();
            });
            w.cmdOK->click();
        }
    };
    click(1);
    EXPECT_EQ(sjColumn("sName"), QStringList{"甲"});
    click(3);
    EXPECT_EQ(sjColumn("sName"), QStringList{"甲"});
    ASSERT_EQ(reports.size(), 4);
    for (const QString& report : reports)
        EXPECT_EQ(report, "在frmSJ 的 cmdOK_Click()中发生如下错误：\r\n[错误描述]文件“" + copy +
                              "”（它旁边有锁定文件“~$obiao1.docx”）已经在别的程序中打开，不能写入新的内容。");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(w.gridH->rows(), 2);  // the history lists the one screening

    // The report closed in the word processor.
    ASSERT_TRUE(QFile::remove(lock));
    w.cmdOK->click();
    EXPECT_EQ(sjColumn("sName"), (QStringList{"甲", "乙"}));
    EXPECT_EQ(reports.size(), 4);
    EXPECT_EQ(opened, (QStringList{copy, copy}));
    EXPECT_EQ(w.gridH->rows(), 3);
}

TEST_F(WalkIn, TheCardNumberFillsTheChildFromTheRegisterThenFromEarlierRecords) {
    addChild("R1", "王小明", "2021-06-07", 1, "5551234", "红星幼儿园");
    addChild("R2", "", "2021-01-01", 0, "5550000");
    addWalkIn("R2", "李四", QDate::currentDate().addDays(-2), {}, "绿洲幼儿园", "小一班", 0, QDate(2021, 2, 3));
    addWalkIn("", "无卡号", QDate::currentDate().addDays(-3), {}, "无名园", "托班", 1, QDate(2022, 5, 6));
    frmSJ& w = start();
    w.cmbClass->setEditText("原班级");
    w.txtNo->setText("R1");
    w.txtNo_LostFocus();
    EXPECT_EQ(w.txtName->text(), "王小明");
    EXPECT_EQ(w.cmbSex->currentText(), "男");
    EXPECT_EQ(w.dtBirthday->date(), QDate(2021, 6, 7));
    EXPECT_EQ(w.txtTel->text(), "5551234");
    EXPECT_EQ(w.cmbSchool->currentText(), "红星幼儿园");
    EXPECT_EQ(w.cmbClass->currentText(), "原班级");
    EXPECT_FALSE(w.txtAge->text().startsWith("0岁"));
    // A register row without a name: the earlier walk-in record fills it, the
    // telephone kept. The number typed over 王小明's took his data away first.
    w.txtNo->setText("R2");
    w.txtNo_LostFocus();
    EXPECT_EQ(w.txtName->text(), "李四");
    EXPECT_EQ(w.cmbSex->currentText(), "女");
    EXPECT_EQ(w.dtBirthday->date(), QDate(2021, 2, 3));
    EXPECT_EQ(w.txtTel->text(), "5550000");
    EXPECT_EQ(w.cmbSchool->currentText(), "绿洲幼儿园");
    EXPECT_EQ(w.cmbClass->currentText(), "小一班");
    // An empty card number is looked up like any other.
    w.txtNo->clear();
    w.txtNo_LostFocus();
    EXPECT_EQ(w.txtName->text(), "无卡号");
    // Unknown: the block keeps nothing of the child before, and nothing fills it.
    w.txtNo->setText("nope");
    w.txtNo_LostFocus();
    EXPECT_TRUE(w.txtName->text().isEmpty());
    EXPECT_TRUE(w.cmbClass->currentText().isEmpty());
    // A name typed by hand, no child looked up: the block stays as typed.
    w.txtName->setText("手写");
    w.cmbClass->setEditText("托班");
    w.txtNo->setText("R1");
    w.txtNo_LostFocus();
    EXPECT_EQ(w.txtName->text(), "手写");
    EXPECT_EQ(w.cmbClass->currentText(), "托班");
    EXPECT_TRUE(w.txtTel->text().isEmpty());
}

TEST_F(WalkIn, ThePickerSearchesChoosesClearsAndRegistersAChildWithACameraPhoto) {
    addChild("2009030001", "张小红", "2019-05-01", 0, "111");
    // Its number holds "2009" further in: a number is searched by its start.
    addChild("2120090001", "小张", "2020-05-01", 7, "222");
    frmSJ& w = start();
    QStringList byNumber, byName;
    ScriptedResponder r;
    r.onDialog([&](QDialog* d) {
        auto* p = dynamic_cast<common::frmSelUser*>(d);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->cmdAdd->isVisibleTo(p));
        EXPECT_FALSE(p->cmdSKOldNo->isVisibleTo(p));
        p->txtNo->setText("2009");
        p->cmdSearch->click();
        byNumber = column(p->gridChild, 2);
        p->txtNo->clear();
        p->txtName->setText("张");
        p->cmdSearch->click();
        byName = column(p->gridChild, 2);
        p->gridChild->setCurrentCell(1, 1);  // 小张, sex code 7
        p->cmdOK->click();
    });
    w.cmdSearchNo->click();
    EXPECT_EQ(byNumber, QStringList{"张小红"});
    EXPECT_EQ(byName, (QStringList{"小张", "张小红"}));
    EXPECT_EQ(w.txtName->text(), "小张");
    EXPECT_EQ(w.cmbSex->currentText(), "未知");
    EXPECT_EQ(w.dtBirthday->date(), QDate(2020, 5, 1));
    EXPECT_EQ(w.txtNo->text(), "2120090001");
    EXPECT_EQ(w.txtTel->text(), "222");
    EXPECT_FALSE(w.txtAge->text().startsWith("0岁"));

    // 清空 empties the block; the birthday keeps its date.
    r.onDialog([](QDialog* d) { dynamic_cast<common::frmSelUser*>(d)->cmdClear->click(); });
    w.cmdSearchNo->click();
    EXPECT_TRUE(w.txtName->text().isEmpty() && w.txtNo->text().isEmpty() && w.txtTel->text().isEmpty());
    EXPECT_TRUE(w.cmbSex->currentText().isEmpty());
    EXPECT_EQ(w.dtBirthday->date(), QDate(2020, 5, 1));

    // 创建儿童: a taken card number, then the same child, then a new one with a photo.
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(QColor(20, 120, 220));
    platform::Camera::setInjectedFrame(frame);
    QStringList listed;
    int before = 0;
    r.onDialog([&](QDialog* d) {
        auto* p = dynamic_cast<common::frmSelUser*>(d);
        ASSERT_TRUE(p);
        p->cmdAdd->click();
        listed = column(p->gridChild, 2);
        p->cmdCancel->click();
    });
    r.onDialog([&](QDialog* d) {
        auto* f = dynamic_cast<common::frmUser*>(d);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->focusWidget(), f->txtNo);  // the first key goes to the card number
        EXPECT_FALSE(f->cmdSelect(1)->isVisibleTo(f));
        EXPECT_FALSE(f->cmdSKNo->isVisibleTo(f));
        // nobody picks the sex: it stays empty and is stored as a girl's
        EXPECT_EQ(f->cmbSex->currentText(), "");
        f->txtNo->setText("2009030001");
        f->txtName->setText("新 儿童");
        f->dtBirthday->setDate(QDate(2019, 5, 1));
        f->cmdOK->click();
        f->txtNo->setText("N1");
        f->txtName->setText("张小红");
        f->cmdOK->click();
        f->txtName->setText("新 儿童");
        f->cmdPhotoCam->click();
        before = r.texts().size();
        f->cmdOK->click();
    });
    r.onDialog([](QDialog* d) {
        auto* cam = qobject_cast<common::frmCam*>(d);
        ASSERT_TRUE(cam);
        cam->cmdOK->click();
    });
    w.cmdSearchNo->click();
    ASSERT_GE(r.texts().size(), 3);
    EXPECT_TRUE(r.texts()[0].startsWith("此编(卡)号已经分配，请换一个！分配给了“张小红”"));
    EXPECT_TRUE(r.texts()[1].startsWith("儿童“张小红”"));
    EXPECT_EQ(r.texts().mid(before), QStringList{"新增成功！"});
    EXPECT_EQ(listed, QStringList{"新儿童"});
    EXPECT_EQ(scalar("SELECT iSex FROM childsjtab WHERE sNo='N1'"), "0");
    const QString pic = scalar("SELECT sPic FROM childsjtab WHERE sNo='N1'");
    EXPECT_TRUE(pic.endsWith(".bmp")) << pic.toStdString();
    EXPECT_EQ(QImage(common::photoFolder() + pic).size(), QSize(40, 30));
}

TEST_F(WalkIn, TheHistoryFiltersByRangeNameKindergartenAndClassTakenLiterally) {
    const QDate end = QDate(2026, 5, 31);
    addWalkIn("1", "起点", QDate(2026, 5, 1), {}, "阳光幼儿园", "大一班");
    addWalkIn("2", "终点", end, {}, "星光幼儿园", "100%班");
    addWalkIn("3", "之前", QDate(2026, 4, 30), {}, "阳光幼儿园", "大一班");
    addWalkIn("4", "之后", end.addDays(1), {}, "阳光幼儿园", "大一班");
    addWalkIn("5", "中间_x", QDate(2026, 5, 15), {}, "月亮园", "1000班");
    frmSJ& w = start();
    w.dStartDate->setDate(QDate(2026, 5, 1));
    w.dEndDate->setDate(end);
    const struct {
        const char* name;
        const char* school;
        const char* klass;
        QStringList listed;
    } cases[] = {
        {"", "", "", {"终点", "中间_x", "起点"}},
        {"", "光", "", {"终点", "起点"}},
        {"", "", "%", {"终点"}},
        {"_", "", "", {"中间_x"}},
        {"点", "阳光", "大一", {"起点"}},
        {"", "", "0%", {"终点"}},
    };
    for (const auto& c : cases) {
        w.txtNameSearch->setText(QString::fromUtf8(c.name));
        w.cmbSchool_s->setEditText(QString::fromUtf8(c.school));
        w.cmbClass_s->setEditText(QString::fromUtf8(c.klass));
        w.cmdSearch->click();
        EXPECT_EQ(column(w.gridH, 5), c.listed) << c.name << "|" << c.school << "|" << c.klass;
    }
    // The layout the row actions rely on.
    EXPECT_EQ(w.gridH->cols(), 19);
    EXPECT_EQ(w.gridH->cellText(0, 18), "综合医院建议");
    EXPECT_TRUE(w.gridH->isColumnLocked(8));
    EXPECT_EQ(w.gridH->columnKind(1), Grid::CellKind::Date);
    EXPECT_FALSE(w.gridH->cellTag(1, 0).isEmpty());
}

TEST_F(WalkIn, EyePositionsVerdictsAndListsOfTheHistory) {
    const QDate d = QDate::currentDate();
    const QDate born = d.addYears(-6);
    // values: acuity right, left, sphere right, left, cylinder right, left, eye right, left
    addWalkIn("1", "未测", d, {"", "", "", "", "", "", "", ""}, "", "", 0, born);
    addWalkIn("2", "正常", d.addDays(-1), {"5.0", "5.0", "", "", "", "", "0", "0"}, "", "", 1, born);
    addWalkIn("3", "低常", d.addDays(-2), {"4.9", "", "", "", "", "", "0", ""}, "", "", 1, born);
    addWalkIn("4", "异常", d.addDays(-3), {"4.0", "", "", "", "", "", "abc", "1"}, "", "", 1, born);
    addWalkIn("5", "眼位", d.addDays(-4), {"", "", "", "", "", "", "2", "9"}, "", "", 1, born);
    frmSJ& w = start();
    EXPECT_EQ(column(w.gridH, 5), (QStringList{"未测", "正常", "低常", "异常", "眼位"}));
    EXPECT_EQ(column(w.gridH, 17).mid(0, 4), (QStringList{"", "正常", "低常", "异常"}));
    EXPECT_EQ(column(w.gridH, 18).mid(0, 4), (QStringList{"", "", "定期随访", "专科诊治"}));
    // Not measured stays empty; each option by its start value, "abc" reading 0;
    // a value no option starts at leaves the cell empty.
    EXPECT_EQ(column(w.gridH, 15), (QStringList{"", "正位", "正位", "正位", "其他"}));
    EXPECT_EQ(column(w.gridH, 16), (QStringList{"", "正位", "", "斜视", ""}));
    EXPECT_EQ(column(w.gridH, 6), (QStringList{"女", "男", "男", "男", "男"}));
    for (int i = 0; i < 10; ++i)
        w.cmdSearch->click();
    EXPECT_EQ(w.gridH->comboItems(1, 15), (QStringList{"正位", "斜视", "其他"}));
    EXPECT_EQ(w.gridH->comboItems(1, 16), (QStringList{"正位", "斜视", "其他"}));
    EXPECT_EQ(w.gridH->comboItems(1, 6), (QStringList{"男", "女"}));
}

// A record whose verdict cannot be worked out (no birthday) is reported by
// the report routine; its two cells stay empty and the rows after it are
// listed all the same.
TEST_F(WalkIn, ARowWhoseVerdictFailsLeavesItsCellsEmptyAndTheListingGoesOn) {
    const QDate d = QDate::currentDate();
    addWalkIn("1", "无生日", d, {"4.0"});
    localExec("update sj set dBirthday=NULL");
    addWalkIn("2", "后一条", d.addDays(-1), {"4.0"}, "", "", 1, d.addYears(-6));
    QStringList reports;
    ScriptedResponder r;
    r.onDialog([&](QDialog* dlg) {
        if (auto* e = qobject_cast<common::frmErr*>(dlg))
            reports << e->reportText.section("\r\n", 0, 0);
    });
    frmSJ& w = start(&r);
    EXPECT_EQ(reports, QStringList{"在mod_jk_tj2 的 studentOneReport_sl_sj()中发生如下错误："});
    EXPECT_EQ(column(w.gridH, 5), (QStringList{"无生日", "后一条"}));
    EXPECT_EQ(column(w.gridH, 17), (QStringList{"", "异常"}));
    EXPECT_EQ(column(w.gridH, 8).value(0), "0岁0个月");
}

TEST_F(WalkIn, RowActionsOnAnEmptyGridOnlySaySo) {
    frmSJ& w = start();
    ASSERT_EQ(w.gridH->rows(), 1);
    ScriptedResponder r;
    w.cmdView->click();
    w.cmdUpdate->click();
    w.cmdDel->click();
    EXPECT_EQ(r.texts(), (QStringList{"此行无展示！", "此行不得修改！", "此行不得删除！"}));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WalkIn, UpdatesAndDeletesOfHistoryRows) {
    const QDate d = QDate::currentDate();
    addWalkIn("1", "甲", d, {"4.9", "5.0", "+1.00", "", "", "", "", "2"});
    addWalkIn("2", "乙", d.addDays(-1), {"5.0"});
    addWalkIn("3", "丙", d.addDays(-2), {"5.0"});
    frmSJ& w = start();
    ScriptedResponder r;
    int row = rowOf(w.gridH, "甲");
    ASSERT_GT(row, 0);
    // Shown as stored; edited cells go back as the entry window stores them,
    // an eye never examined stays so.
    w.gridH->setCellText(row, 4, "A-1");
    w.gridH->setCellText(row, 6, "女");
    w.gridH->setCellText(row, 10, "４．６");
    w.gridH->setCellText(row, 16, "斜视");
    w.gridH->setCurrentCell(row, 4);
    w.cmdUpdate->click();
    EXPECT_EQ(r.texts().last(), "更新成功！");
    EXPECT_EQ(localScalar("select sNo||'|'||iSex||'|'||iSmallId2||'|'||iSmallId7||'|'||iSmallId8||'|'||dCheckDate"
                          " from sj where sName='甲'"),
              "A-1|0|4.6||1|" + ymd(d));
    // Bad dates are refused, nothing stored.
    row = rowOf(w.gridH, "乙");
    w.gridH->setCellText(row, 1, "not a date");
    w.gridH->setCurrentCell(row, 5);
    w.cmdUpdate->click();
    EXPECT_EQ(r.texts().last(), "体检日期格式错误！");
    w.gridH->setCellText(row, 1, ymd(d));
    w.gridH->setCellText(row, 7, "2020-13-45");
    w.cmdUpdate->click();
    EXPECT_EQ(r.texts().last(), "出生日期格式错误！");
    // Out of the range: gone after the search that follows.
    w.gridH->setCellText(row, 7, "2020-01-02");
    w.gridH->setCellText(row, 1, ymd(d.addYears(-1)));
    w.cmdUpdate->click();
    EXPECT_EQ(r.texts().last(), "更新成功！");
    EXPECT_EQ(rowOf(w.gridH, "乙"), 0);
    EXPECT_EQ(localScalar("select dCheckDate||'|'||dBirthday from sj where sName='乙'"),
              ymd(d.addYears(-1)) + "|2020-01-02");
    // Deleted at once, no question.
    row = rowOf(w.gridH, "丙");
    w.gridH->setCurrentCell(row, 5);
    w.cmdDel->click();
    EXPECT_EQ(r.texts().last(), "删除成功！");
    EXPECT_EQ(localScalar("select count(*) from sj where sName='丙'"), "0");
    EXPECT_EQ(rowOf(w.gridH, "丙"), 0);
    EXPECT_EQ(r.dialogTitles, QStringList());
}

TEST_F(WalkIn, ARowGoneMeanwhileIsNeitherUpdatedNorDeletedAndAFailingStatementIsReported) {
    addWalkIn("1", "甲", QDate::currentDate());
    addWalkIn("2", "乙", QDate::currentDate());
    frmSJ& w = start();
    ScriptedResponder r;
    localExec("delete from sj where sName='甲'");
    w.gridH->setCurrentCell(rowOf(w.gridH, "甲"), 5);
    w.cmdUpdate->click();
    EXPECT_EQ(r.texts().last(), "更新失败！此记录已不存在。");
    EXPECT_EQ(column(w.gridH, 5), QStringList{"乙"});  // searched again
    localExec("delete from sj where sName='乙'");
    w.gridH->setCurrentCell(1, 5);
    w.cmdDel->click();
    EXPECT_EQ(r.texts().last(), "删除失败！此记录已不存在。");
    EXPECT_EQ(w.gridH->rows(), 1);

    addWalkIn("3", "丙", QDate::currentDate());
    w.cmdSearch->click();
    localExec("create trigger noChange before update on sj begin select raise(abort, 'locked'); end");
    localExec("create trigger noDelete before delete on sj begin select raise(abort, 'locked'); end");
    QStringList reports;
    for (int i = 0; i < 2; ++i)
        r.onDialog([&](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                reports << e->reportText.section("\r\n", 0, 0);
        });
    const int before = r.texts().size();
    w.gridH->setCurrentCell(1, 5);
    w.cmdUpdate->click();
    w.cmdDel->click();
    EXPECT_EQ(reports, (QStringList{"在frmSJ 的 cmdUpdate_Click()中发生如下错误：", "在frmSJ 的 cmdDel_Click()中发生如下错误："}));
    EXPECT_EQ(r.texts().size(), before);
    EXPECT_EQ(localScalar("select count(*) from sj"), "1");
}

TEST_F(WalkIn, TheReportOfARowThePrintPreviewAndTheExport) {
    addWalkIn("1", "甲", QDate::currentDate(), {"4.9"});
    frmSJ& w = start();
    w.gridH->setCurrentCell(1, 5);
    w.cmdView->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("baobiao1.docx"));

    ScriptedResponder r;
    bool previewed = false;
    r.onDialog([&](QDialog* d) { previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr; });
    w.cmdKCPrint->click();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(w.gridH->printTitle(), "体检记录");

    w.cmdKCDC->click();
    ASSERT_EQ(opened.size(), 2);
    QList<QStringList> rows;
    ASSERT_TRUE(platform::office::readFirstSheet(opened[1], rows));
    ASSERT_EQ(rows.size(), 2);
    // Grid column c in sheet column c (the first sheet column holds grid column 1).
    EXPECT_EQ(rows[0].value(0), "体检日期");
    EXPECT_EQ(rows[0].value(17), "综合医院建议");
    EXPECT_EQ(rows[1].value(4), "甲");
    EXPECT_EQ(rows[1].value(8), "4.9");
    EXPECT_EQ(rows[1].value(0), ymd(QDate::currentDate()));
}

// The list on paper, as the print preview lays it out on its printer: the
// dates and the age whole, each on one line.
TEST_F(WalkIn, ThePrintedHistoryHoldsItsDatesAndAgesWhole) {
    addWalkIn("1", "王小明", QDate(2026, 12, 15), {"4.9", "5.0"}, "阳光幼儿园", "大一班", 1, QDate(2024, 1, 10));
    frmSJ& w = start();
    w.dStartDate->setDate(QDate(2026, 12, 1));
    w.dEndDate->setDate(QDate(2026, 12, 31));
    w.cmdSearch->click();
    ASSERT_EQ(w.gridH->rows(), 2);
    ScriptedResponder r;
    QMap<int, QStringList> printed;
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    r.onDialog([&](QDialog* d) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(d);
        ASSERT_TRUE(preview);
        orientation = preview->printer()->pageLayout().orientation();
        const Grid::PrintLayout layout = w.gridH->printLayout(*preview->printer(), d->windowTitle());
        EXPECT_EQ(layout.title, "体检记录");
        ASSERT_EQ(layout.pages.size(), 1u);
        for (const Grid::PrintedCell& cell : layout.pages[0].cells)
            if (cell.row == 1)
                printed[cell.col] = cell.lines;
    });
    w.cmdKCPrint->click();
    EXPECT_EQ(orientation, QPageLayout::Portrait);
    EXPECT_EQ(printed.value(1), QStringList{"2026-12-15"});
    EXPECT_EQ(printed.value(7), QStringList{"2024-01-10"});
    EXPECT_EQ(printed.value(8), QStringList{"2岁11个月"});
    EXPECT_EQ(printed.value(5), QStringList{"王小明"});
    EXPECT_EQ(printed.value(4), QStringList{"1"});
}

// A desktop without a word processor or a browser: each report and the blank
// form are written all the same, and one message says where; no error window.
TEST_F(WalkIn, WithNoProgramForItsFilesEachIsWrittenAndWhereItLiesSaid) {
    addWalkIn("1", "甲", QDate::currentDate(), {"4.9"});
    frmSJ& w = start();
    desktopOpens = false;
    const QString report = platform::appFolder() + "/appWeb/temp/baobiao1.docx";
    const QString noWordProcessor = "没有找到可以打开文档的程序，报告保存在：" + report;
    ScriptedResponder r;

    w.txtName->setText("乙");
    w.cmbSex->setEditText("女");
    w.dtBirthday->setDate(QDate::currentDate().addYears(-5));
    type(w.FGrid, 1, 2, "5.0");
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{noWordProcessor});
    EXPECT_EQ(sjColumn("sName"), (QStringList{"甲", "乙"}));

    w.gridH->setCurrentCell(rowOf(w.gridH, "甲"), 5);
    w.cmdView->click();
    EXPECT_EQ(r.texts().mid(1), QStringList{noWordProcessor});

    w.cmdBaoBiao->click();
    EXPECT_EQ(r.texts().mid(2), QStringList{"没有找到可以打开网页的程序，空白登记表保存在：" + platform::appFolder() +
                                            "/appWeb/baobiao.htm"});
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_EQ(opened, (QStringList{report, report, platform::appFolder() + "/appWeb/baobiao.htm"}));
    EXPECT_TRUE(QFileInfo(report).isFile());
}

TEST_F(WalkIn, TheNotationPageOpensInTheReportWindowWithoutItsExport) {
    frmSJ& w = start();
    bool excelHidden = false;
    ScriptedResponder r;
    r.onDialog([&](QDialog* d) {
        if (auto* b = d->findChild<QPushButton*>("cmdExcel"))
            excelHidden = !b->isVisibleTo(d);
    });
    w.cmdSetup->click();
    EXPECT_TRUE(excelHidden);
    EXPECT_TRUE(st().pageHtml.contains("iSLModel"));
    // The blank register form goes to the desktop, silently.
    w.cmdBaoBiao->click();
    EXPECT_TRUE(opened.last().endsWith("/appWeb/baobiao.htm"));
}

// A value typed into the history and stored with "更新行" is stored as the
// entry window stores it, so that its verdict is the one the same value
// typed into the entry window gets. (Stored as typed, "４．３" read 0 to
// every grader: 低常 / 定期随访 where 4.3 gives 异常 / 专科诊治.)
TEST_F(WalkIn, TheHistoryStoresAValueAsTheEntryWindowStoresIt) {
    const QDate born = QDate::currentDate().addYears(-5).addMonths(-1);
    addWalkIn("H1", "历史", QDate::currentDate(), {}, "", "", 1, born);
    frmSJ& w = startOnScreen();
    w.txtName->setText("新录");
    w.dtBirthday->setDate(born);
    ScriptedResponder r;
    const struct Case {
        int row;  // of the entry grid; the history's column is 8 further
        const char* typed;
        const char* stored;
        const char* verdict;
        const char* advice;
    } cases[] = {
        {1, "４．３", "4.3", "异常", "专科诊治"}, {1, "4。3", "4.3", "异常", "专科诊治"},
        {1, " 4.3", "4.3", "异常", "专科诊治"},   {1, "4.3 ", "4.3", "异常", "专科诊治"},
        // A sphere without its cylinder is a suspect refraction to the report.
        {3, "+1.50D", "+1.50d", "低常", "定期随访"}, {5, "－1.25Ｄ", "-1.25d", "低常", "定期随访"},
    };
    testsupport::SeenTable seen("5岁1个月, one value typed into 测量数据 then 仅保存, and into the history's row then 更新行",
                                {"item", "typed", "仅保存 stored", "筛查结果", "综合医院建议", "更新行 stored",
                                 "筛查结果", "综合医院建议", "said"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const QString column = "iSmallId" + QString::number(c.row);
        r.messages.clear();
        // The entry window, the other values empty.
        for (int row = 1; row <= 6; ++row)
            w.FGrid->setCellText(row, 2, "");
        typeIntoCell(w.FGrid, c.row, 2, typed);
        windowinput::clickAt(w.cmdSave);
        const QString id = sjColumn("id").last();
        const QString entryStored = localScalar("select " + column + " from sj where id=?", {id});
        const int entryRow = rowOfId(w.gridH, id);
        ASSERT_GT(entryRow, 0);
        const QStringList entry{entryStored, w.gridH->cellText(entryRow, 17), w.gridH->cellText(entryRow, 18)};
        // The history's record of the same child, its values empty.
        localExec("update sj set iSmallId1='',iSmallId2='',iSmallId3='',iSmallId4='',iSmallId5='',iSmallId6='' "
                  "where sName='历史'");
        windowinput::clickAt(w.cmdSearch);
        int row = rowOf(w.gridH, "历史");
        ASSERT_GT(row, 0);
        typeIntoCell(w.gridH, row, 8 + c.row, typed);
        windowinput::clickAt(w.cmdUpdate);
        row = rowOf(w.gridH, "历史");
        ASSERT_GT(row, 0);
        const QStringList history{localScalar("select " + column + " from sj where sName='历史'"),
                                  w.gridH->cellText(row, 17), w.gridH->cellText(row, 18)};
        EXPECT_EQ(r.texts(), (QStringList{"保存成功！", "更新成功！"}));
        EXPECT_EQ(entry, (QStringList{c.stored, c.verdict, c.advice}));
        EXPECT_EQ(history, entry);
        // The history shows what it stored.
        EXPECT_EQ(w.gridH->cellText(row, 8 + c.row), c.stored);
        seen.add(QStringList{w.FGrid->cellText(c.row, 1), typed} + entry + history + QStringList{r.texts().join(u'|')});
    }
}

// A value typed, then the notation switched before the save (on this
// window's setup page, or in another window): the value was taken in the
// notation of its typing and keeps it: its grade stays, the cell says which
// notation it is in, and the save stores it with that notation. (Before, a
// five-point 4.3 was refused after the switch, and a decimal 1.0 read
// 视力异常 and was stored so.)
TEST_F(WalkIn, AValueTypedBeforeASwitchKeepsTheNotationItWasTypedIn) {
    frmSJ& w = startOnScreen();
    w.txtName->setText("标准");
    w.dtBirthday->setDate(QDate::currentDate().addYears(-5).addMonths(-1));
    ScriptedResponder r;
    const auto onTheSetupPage = [&](int notation) { chooseNotationOnTheSetupPage(w, r, notation); };
    // The store that a page window's notation page runs, while the start
    // window is the active one; then back to the screening window.
    const auto inAnotherWindow = [&](int notation) {
        windowinput::clickAt(w.cmdMainMenu);
        vision::frmMain* m = vision::startWindowIfAny();
        ASSERT_TRUE(m);
        m->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m));
        vision::updateSLModel(notation);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    };
    const struct Case {
        const char* how;
        std::function<void(int)> switchTo;
        int from;
        const char* typed;
        const char* grade;
        int to;
        const char* shownAfter;
        const char* listed;  // 筛查结果 of the row stored
    } cases[] = {
        {"设置视力标准", onTheSetupPage, 0, "4.3", "视力异常", 1, "4.3（对数值）", "异常"},
        {"设置视力标准", onTheSetupPage, 0, "5.3", "视力正常", 1, "5.3（对数值）", "正常"},
        {"设置视力标准", onTheSetupPage, 1, "1.0", "视力正常", 0, "1.0（非对数值）", "正常"},
        {"another window", inAnotherWindow, 0, "4.3", "视力异常", 1, "4.3（对数值）", "异常"},
    };
    testsupport::SeenTable seen("5岁1个月, 右眼视力 typed, the notation switched, then 仅保存",
                                {"switched on", "typed in", "typed", "自动评价", "switched to", "cell after",
                                 "自动评价 after", "said", "stored in sj", "筛查结果"});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.how << " " << c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        if (st().slModel != c.from)
            ASSERT_NO_FATAL_FAILURE(c.switchTo(c.from));
        emptyCell(w.FGrid, 1, 2);
        typeIntoCell(w.FGrid, 1, 2, typed);
        windowinput::pressKey(Qt::Key_Return);
        ASSERT_EQ(w.FGrid->cellText(1, 3), c.grade);
        ASSERT_NO_FATAL_FAILURE(c.switchTo(c.to));
        ASSERT_EQ(st().slModel, c.to);
        EXPECT_EQ(w.FGrid->cellText(1, 2), c.shownAfter);
        EXPECT_EQ(w.FGrid->cellText(1, 3), c.grade);
        r.messages.clear();
        windowinput::clickAt(w.cmdSave);
        EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
        const QString stored = sjColumn("iSmallId1 || '/' || iSLModel1").last();
        EXPECT_EQ(stored, typed + "/" + QString::number(c.from));
        const QString listed = w.gridH->cellText(rowOfId(w.gridH, sjColumn("id").last()), 17);
        EXPECT_EQ(listed, c.listed);
        seen.add({c.how, c.from == 0 ? "对数值" : "非对数值", typed, c.grade, c.to == 0 ? "对数值" : "非对数值",
                  w.FGrid->cellText(1, 2), w.FGrid->cellText(1, 3), r.texts().join(u'|'), stored, listed});
    }
    // A value typed now is read in the notation in force, refused as ever
    // when it cannot hold it.
    ASSERT_EQ(st().slModel, 1);
    r.messages.clear();
    emptyCell(w.FGrid, 1, 2);
    typeIntoCell(w.FGrid, 1, 2, "4.3");
    windowinput::pressKey(Qt::Key_Return);
    EXPECT_EQ(r.texts(), QStringList{"“4.3”超出了视力的范围，没有填入。" + typedvalues::acuityRange(1)});
    EXPECT_EQ(w.FGrid->cellText(1, 2), "");

    // "更新行" of a row that names no notation reads it in the one in force:
    // a five-point acuity is named, and nothing is stored until it is
    // mended; a value left as listed keeps its notation.
    const auto notStored = [](const QString& cell, const QString& typed, int notation) {
        return cell + "：“" + typed + "”超出了视力的范围，没有保存。" + typedvalues::acuityRange(notation) +
               "请改正这一格后再保存。";
    };
    addWalkIn("O1", "早先", QDate::currentDate(), {"5.0", "4.3"});
    windowinput::clickAt(w.cmdSearch);
    int row = rowOf(w.gridH, "早先");
    ASSERT_GT(row, 0);
    r.messages.clear();
    typeIntoCell(w.gridH, row, 9, "1.0");
    windowinput::clickAt(w.cmdUpdate);
    EXPECT_EQ(r.texts(), QStringList{notStored("左眼视力", "4.3", 1)});
    EXPECT_EQ(std::make_pair(w.gridH->currentRow(), w.gridH->currentCol()), std::make_pair(row, 10));
    EXPECT_EQ(localScalar("select iSmallId1||'|'||iSmallId2 from sj where sName='早先'"), "5.0|4.3");
    typeIntoCell(w.gridH, row, 10, "0.8");
    windowinput::clickAt(w.cmdUpdate);
    EXPECT_EQ(r.texts().mid(1), QStringList{"更新成功！"});
    EXPECT_EQ(localScalar("select iSmallId1||'|'||iSmallId2||'|'||iSLModel1||iSLModel2 from sj where sName='早先'"),
              "1.0|0.8|11");
    // A row of the other notation updated with its acuities as listed keeps
    // them and their notation.
    const QString id = sjColumn("id").first();  // 4.3 taken in 对数值
    row = rowOfId(w.gridH, id);
    ASSERT_GT(row, 0);
    EXPECT_EQ(w.gridH->cellText(row, 9), "4.3（对数值）");
    r.messages.clear();
    typeIntoCell(w.gridH, row, 11, "-0.50");
    windowinput::clickAt(w.cmdUpdate);
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(localScalar("select iSmallId1||'|'||iSLModel1||'|'||iSmallId3 from sj where id=?", {id}), "4.3|0|-0.50");
    EXPECT_EQ(w.gridH->cellText(rowOfId(w.gridH, id), 17), "异常");
}

// Screenings saved in the decimal notation (右眼视力 1.0, 1.5, 1.2, 0.8, 0.3,
// 1.0+) and in the five-point one (4.3, 4.9+, 5.0, 1.2) of a child of 5
// years, each typed by keys and saved with 仅保存, then the switch each way
// on the setup page and a restart: the history and the report of 展示行
// rate every screening as when it was taken, and a value of the notation
// not in force says which it is. (Before, after the switch to 对数值 the
// decimal 1.2 read 异常 / 专科诊治 and its report "√异常".)
TEST_F(WalkIn, ScreeningsAreRatedInTheNotationTheyWereTakenIn) {
    frmSJ* w = &startOnScreen();
    w->txtName->setText("标准");
    w->dtBirthday->setDate(QDate::currentDate().addYears(-5).addMonths(-1));
    ScriptedResponder r;
    const auto switchTo = [&](int notation) {
        r.messages.clear();
        chooseNotationOnTheSetupPage(*w, r, notation);
        ASSERT_EQ(st().slModel, notation);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    };
    const struct Taken {
        int notation;
        const char* typed;
        const char* grade;   // 自动评价 as typed
        const char* result;  // 筛查结果
        const char* advice;  // 综合医院建议
        const char* line;    // the report's tick line
    } taken[] = {
        {1, "1.0", "视力正常", "正常", "", "√正常 ○低常 ○异常"},
        {1, "1.5", "视力正常", "正常", "", "√正常 ○低常 ○异常"},
        {1, "1.2", "视力正常", "正常", "", "√正常 ○低常 ○异常"},
        {1, "0.8", "视力低常", "低常", "定期随访", "○正常 √低常 ○异常"},
        {1, "0.3", "视力异常", "异常", "专科诊治", "○正常 ○低常 √异常"},
        {1, "1.0+", "视力正常", "正常", "", "√正常 ○低常 ○异常"},
        {0, "4.3", "视力异常", "异常", "专科诊治", "○正常 ○低常 √异常"},
        {0, "4.9+", "视力低常", "低常", "定期随访", "○正常 √低常 ○异常"},
        {0, "5.0", "视力正常", "正常", "", "√正常 ○低常 ○异常"},
        {0, "1.2", "视力异常", "异常", "专科诊治", "○正常 ○低常 √异常"},
    };
    ASSERT_NO_FATAL_FAILURE(switchTo(1));
    for (const Taken& t : taken) {
        if (st().slModel != t.notation)
            ASSERT_NO_FATAL_FAILURE(switchTo(t.notation));
        emptyCell(w->FGrid, 1, 2);
        typeIntoCell(w->FGrid, 1, 2, t.typed);
        windowinput::pressKey(Qt::Key_Return);
        EXPECT_EQ(w->FGrid->cellText(1, 3), t.grade) << t.typed;
        r.messages.clear();
        windowinput::clickAt(w->cmdSave);
        ASSERT_EQ(r.texts(), QStringList{"保存成功！"}) << t.typed;
    }
    const QStringList ids = sjColumn("id");
    ASSERT_EQ(ids.size(), std::size(taken));
    EXPECT_EQ(sjColumn("iSmallId1 || '/' || iSLModel1").join(' '),
              "1.0/1 1.5/1 1.2/1 0.8/1 0.3/1 1.0+/1 4.3/0 4.9+/0 5.0/0 1.2/0");
    testsupport::SeenTable seen("右眼视力 saved in the notation of the time, listed and reported (展示行) in each",
                                {"in force", "taken in", "右眼视力 listed", "筛查结果", "综合医院建议", "report: 视力",
                                 "report: tick line"});
    const auto expectAsTaken = [&](const char* when) {
        windowinput::clickAt(w->cmdSearch);
        for (size_t k = 0; k < std::size(taken); ++k) {
            const Taken& t = taken[k];
            SCOPED_TRACE(::testing::Message() << when << ": " << t.typed << " taken in " << t.notation);
            const int row = rowOfId(w->gridH, ids[k]);
            ASSERT_GT(row, 0);
            const QString mark = t.notation == st().slModel ? QString()
                                 : t.notation == 0          ? QString("（对数值）")
                                                            : QString("（非对数值）");
            EXPECT_EQ(w->gridH->cellText(row, 9), t.typed + mark);
            EXPECT_EQ(w->gridH->cellText(row, 17), t.result);
            EXPECT_EQ(w->gridH->cellText(row, 18), t.advice);
            windowinput::clickCell(*w->gridH, row, 8);
            opened.clear();
            windowinput::clickAt(w->cmdView);
            ASSERT_EQ(opened.size(), 1);
            const QStringList p = reportParagraphs(opened[0]);
            const QString acuity = "视力：" + QString(t.typed).remove('+') + mark;
            const qsizetype at = p.indexOf(acuity);
            ASSERT_GE(at, 0) << p.join("\n").toStdString();
            EXPECT_EQ(p.value(at + 1), t.line);
            seen.add({st().slModel == 0 ? "对数值" : "非对数值", t.notation == 0 ? "对数值" : "非对数值",
                      w->gridH->cellText(row, 9), w->gridH->cellText(row, 17), w->gridH->cellText(row, 18),
                      p.value(at), p.value(at + 1)});
        }
    };
    ASSERT_NO_FATAL_FAILURE(expectAsTaken("taken"));
    ASSERT_NO_FATAL_FAILURE(switchTo(1));
    ASSERT_NO_FATAL_FAILURE(expectAsTaken("switched to 非对数值"));
    ASSERT_NO_FATAL_FAILURE(switchTo(0));
    ASSERT_NO_FATAL_FAILURE(expectAsTaken("switched back to 对数值"));
    ASSERT_NO_FATAL_FAILURE(switchTo(1));

    // Started again: the notation and every rating come from the file.
    vision::destroyFrmSJ();
    st().localConnection.close();
    st().dbConnection.close();
    st().slModel = 0;
    w = &startOnScreen();
    ASSERT_EQ(st().slModel, 1);
    ASSERT_NO_FATAL_FAILURE(expectAsTaken("restarted"));
}

// A walk-in file of before the notation was kept (rows with none), opened
// under 非对数值: its rows take that notation once as the program starts, and
// are rated as before; a switch after that re-rates none of them.
TEST_F(WalkIn, AFileOfBeforeOpensAndItsRowsKeepTheNotationOfThen) {
    openLocal();
    localExec("drop table sj");
    localExec("CREATE TABLE sj (id INTEGER PRIMARY KEY AUTOINCREMENT, sName varchar(50), dBirthday DateTime, "
              "iSex Int, dCheckDate DateTime, iSmallId1 varchar(50), iSmallId2 varchar(50), iSmallId3 varchar(50), "
              "iSmallId4 varchar(50), iSmallId5 varchar(50), iSmallId6 varchar(50), iSmallId7 varchar(50), "
              "iSmallId8 varchar(50), sValue varchar(50), sNo varchar(20), sSchool varchar(100), sClass varchar(50))");
    storeNotation(1);
    const QDate born = QDate::currentDate().addYears(-6).addMonths(-2);
    localExec("insert into sj (sNo,sName,dBirthday,iSex,dCheckDate,iSmallId1,iSmallId2) values "
              "('L1','刘浩然',?,1,?,'1.2','0.8')",
              {ymd(born), ymd(QDate::currentDate())});
    st().localConnection.close();
    frmSJ& w = startOnScreen();
    EXPECT_EQ(sjColumn("iSLModel1 || iSLModel2"), QStringList{"11"});
    ScriptedResponder r;
    for (const int notation : {1, 0}) {
        if (st().slModel != notation) {
            chooseNotationOnTheSetupPage(w, r, notation);
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        }
        windowinput::clickAt(w.cmdSearch);
        const int row = rowOf(w.gridH, "刘浩然");
        ASSERT_GT(row, 0);
        const QString mark = notation == 1 ? "" : "（非对数值）";
        EXPECT_EQ((QStringList{w.gridH->cellText(row, 9), w.gridH->cellText(row, 10), w.gridH->cellText(row, 17),
                               w.gridH->cellText(row, 18)}),
                  (QStringList{"1.2" + mark, "0.8" + mark, "低常", "定期随访"}))
            << notation;
    }
}

// "0" typed for an acuity is no normal eye: no grade on screen, no verdict
// in the history, no tick in the report.
TEST_F(WalkIn, AnAcuityOfZeroIsNoNormalEye) {
    frmSJ& w = startOnScreen();
    w.txtName->setText("零");
    w.dtBirthday->setDate(QDate::currentDate().addYears(-5).addMonths(-1));
    ScriptedResponder r;
    typeIntoCell(w.FGrid, 1, 2, "0");
    windowinput::pressKey(Qt::Key_Return);
    EXPECT_EQ(w.FGrid->cellText(1, 2), "0");
    EXPECT_EQ(w.FGrid->cellText(1, 3), "");
    opened.clear();
    windowinput::clickAt(w.cmdOK);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(sjColumn("iSmallId1"), QStringList{"0"});
    const QStringList p = reportParagraphs(opened[0]);
    const qsizetype at = p.indexOf("视力：0");
    ASSERT_GE(at, 0) << p.join("\n").toStdString();
    EXPECT_EQ(p.value(at + 1), "○正常 ○低常 ○异常");
    EXPECT_FALSE(p.join("\n").contains("√正常")) << p.join("\n").toStdString();
    const int row = rowOf(w.gridH, "零");
    ASSERT_GT(row, 0);
    EXPECT_EQ(w.gridH->cellText(row, 17), "");
    EXPECT_EQ(w.gridH->cellText(row, 18), "");
}

// A grade stands only beside the value it grades: an emptied value takes its
// grade with it, and after another child is picked the rows left empty show
// no grade of the first child's values. (Before, 视力异常 stood beside an
// emptied cell, and 近视可疑 and 正常 beside the rows the next child left
// empty.)
TEST_F(WalkIn, AGradeStandsOnlyBesideTheValueItGrades) {
    addChild("A1", "甲童", ymd(QDate::currentDate().addYears(-5).addMonths(-1)), 1, "111");
    addChild("B2", "乙童", ymd(QDate::currentDate().addYears(-2).addMonths(-1)), 0, "222");
    frmSJ& w = startOnScreen();
    ScriptedResponder r;
    // The picker opened with the search button, the child searched by its
    // number and chosen with 选定, all by clicks and keys.
    const auto pick = [&](const QString& no) {
        r.onDialog([no](QDialog* d) {
            auto* p = dynamic_cast<common::frmSelUser*>(d);
            ASSERT_TRUE(p);
            testsupport::typeInto(p->txtNo, no);
            testsupport::clickOn(p->cmdSearch);
            ASSERT_EQ(p->gridChild->rows(), 2);
            testsupport::clickCellInWindow(*p->gridChild, 1, 2);
            testsupport::clickOn(p->cmdOK);
        });
        windowinput::clickAt(w.cmdSearchNo);
        EXPECT_EQ(w.txtNo->text(), no);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    };
    const auto grades = [&] { return column(w.FGrid, 3).mid(0, 6); };
    testsupport::SeenTable seen("测量数据 and 自动评价 of the six graded rows", {"step", "测量数据", "自动评价"});
    const auto saw = [&](const char* step) {
        seen.add({step, column(w.FGrid, 2).mid(0, 6).join(" | "), grades().join(" | ")});
    };
    ASSERT_NO_FATAL_FAILURE(pick("A1"));
    for (const auto& [row, value] : {std::pair{1, "4.3"}, {2, "5.0"}, {3, "-0.50"}, {5, "0.5"}}) {
        typeIntoCell(w.FGrid, row, 2, value);
        windowinput::pressKey(Qt::Key_Return);
    }
    saw("甲童 (5岁1个月), four values typed");
    EXPECT_EQ(grades(), (QStringList{"视力异常", "视力正常", "近视可疑", "", "正常", ""}));
    emptyCell(w.FGrid, 1, 2);
    saw("右眼视力 emptied");
    EXPECT_EQ(w.FGrid->cellText(1, 2), "");
    EXPECT_EQ(grades(), (QStringList{"", "视力正常", "近视可疑", "", "正常", ""}));
    emptyCell(w.FGrid, 3, 2);
    emptyCell(w.FGrid, 5, 2);
    saw("右眼球镜 and 右眼柱镜 emptied");
    // The grid belongs to the child shown: another child picked takes the
    // values and grades of the one before with it.
    ASSERT_NO_FATAL_FAILURE(pick("B2"));
    saw("乙童 (2岁1个月) picked");
    EXPECT_EQ(grades(), (QStringList{"", "", "", "", "", ""}));
    EXPECT_EQ(column(w.FGrid, 2).mid(0, 6), (QStringList{"", "", "", "", "", ""}));
    typeIntoCell(w.FGrid, 2, 2, "4.8");
    windowinput::pressKey(Qt::Key_Return);
    // What is stored and listed is what stands in the grid; saved twice for
    // the same child, it is stored twice.
    for (int save = 0; save < 2; ++save) {
        r.messages.clear();
        windowinput::clickAt(w.cmdSave);
        EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    }
    saw("乙童: 左眼视力 4.8 typed, saved twice");
    EXPECT_EQ(localScalar("select group_concat(sName||'|'||iSmallId1||'|'||iSmallId2||'|'||iSmallId3||'|'||iSmallId5, "
                          "' ') from sj"),
              "乙童||4.8|| 乙童||4.8||");
    EXPECT_EQ(w.gridH->cellText(rowOf(w.gridH, "乙童"), 17), "正常");

    // The card number of another child typed and looked up (Tab), and one
    // value typed: only that value is stored under that child.
    windowinput::clickAt(w.txtNo);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A, Qt::ControlModifier);
    windowinput::typeKeys("A1");
    windowinput::pressKey(Qt::Key_Tab);
    EXPECT_EQ(w.txtName->text(), "甲童");
    saw("甲童 looked up by 儿童编号");
    EXPECT_EQ(column(w.FGrid, 2).mid(0, 6), (QStringList{"", "", "", "", "", ""}));
    EXPECT_EQ(grades(), (QStringList{"", "", "", "", "", ""}));
    typeIntoCell(w.FGrid, 1, 2, "4.6");
    windowinput::pressKey(Qt::Key_Return);
    r.messages.clear();
    windowinput::clickAt(w.cmdSave);
    EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(localScalar("select sName||'|'||iSmallId1||'|'||iSmallId2||'|'||iSmallId3||'|'||iSmallId5 from sj "
                          "order by id desc limit 1"),
              "甲童|4.6|||");
    // 清空 of the picker empties the grid too.
    r.onDialog([](QDialog* d) {
        auto* p = dynamic_cast<common::frmSelUser*>(d);
        ASSERT_TRUE(p);
        testsupport::clickOn(p->cmdClear);
    });
    windowinput::clickAt(w.cmdSearchNo);
    saw("清空 in the picker");
    EXPECT_EQ(w.txtName->text(), "");
    EXPECT_EQ(column(w.FGrid, 2).mid(0, 6), (QStringList{"", "", "", "", "", ""}));
    EXPECT_EQ(grades(), (QStringList{"", "", "", "", "", ""}));
}

// The child block follows its card number: a number typed over that of a
// child the look-up or the picker put there takes that child's data out of
// the block at once, and leaving the box looks the new number up, as
// leaving it always does. Enter (a card reader ends the number with it)
// moves on as Tab does and so looks the number up; the 刷卡 button leaves the
// box where it is: the block stays without a child until it is left, which
// the click on "仅保存" does. A name typed by hand is no child looked up: a
// number typed then leaves it, as it always did. (Before, the old child's
// name, sex and birthday stayed beside the new number and were stored so.)
// The sex is chosen from its two entries by keys or the mouse: the save
// stores any text but "男" as a girl's, so the box takes no typed text.
TEST_F(WalkIn, TheSexIsChosenFromItsListAndTakesNoTypedText) {
    frmSJ& w = startOnScreen();
    w.cmbSex->setEditText("男");
    for (const char* typed : {"12,7", "女", "x"}) {
        windowinput::clickAt(w.cmbSex->lineEdit());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A, Qt::ControlModifier);
        windowinput::typeKeys(QString::fromUtf8(typed));
        windowinput::pressKey(Qt::Key_Backspace);
        EXPECT_EQ(w.cmbSex->currentText(), "男") << typed;
    }
    for (const auto& [key, sex] : {std::pair{Qt::Key_Down, "女"}, {Qt::Key_Down, "男"}, {Qt::Key_Up, "女"}}) {
        windowinput::pressKey(key);
        EXPECT_EQ(w.cmbSex->currentText(), sex);
    }
    EXPECT_EQ(w.cmbSex->count(), 2);
}

TEST_F(WalkIn, TheChildBlockFollowsItsCardNumber) {
    addChild("R1", "王小明", "2021-06-07", 1, "5551234", "红星幼儿园");
    addChild("R3", "李红", "2019-03-04", 0, "5553333", "蓝天幼儿园");
    frmSJ& w = startOnScreen();
    const QString start = ymd(QDate::currentDate().addDays(-4));
    ScriptedResponder r;
    const auto numberTyped = [&](const QString& no) {
        windowinput::clickAt(w.txtNo);
        ASSERT_TRUE(w.txtNo->hasFocus());
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A, Qt::ControlModifier);
        windowinput::typeKeys(no);
    };
    const std::function<void()> tab = [] { windowinput::pressKey(Qt::Key_Tab); };
    const std::function<void()> enter = [] { windowinput::pressKey(Qt::Key_Return); };
    const std::function<void()> cardButton = [&] { windowinput::clickAt(w.cmdSKNo); };
    const std::function<void()> byLookUp = [&] {
        numberTyped("R1");
        tab();
    };
    const std::function<void()> byPicker = [&] {
        r.onDialog([](QDialog* d) {
            auto* p = dynamic_cast<common::frmSelUser*>(d);
            ASSERT_TRUE(p);
            testsupport::typeInto(p->txtNo, "R1");
            testsupport::clickOn(p->cmdSearch);
            testsupport::clickCellInWindow(*p->gridChild, 1, 2);
            testsupport::clickOn(p->cmdOK);
        });
        windowinput::clickAt(w.cmdSearchNo);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    };
    const std::function<void()> byHand = [&] {
        windowinput::clickAt(w.txtName);
        windowinput::typeKeys("Shou");
    };
    const auto block = [&] {
        return QStringList{w.txtNo->text(), w.txtName->text(), w.cmbSex->currentText(), ymd(w.dtBirthday->date()),
                           w.txtTel->text(), w.cmbSchool->currentText()};
    };
    const QStringList noChild{"", "", start, "", ""};
    const QStringList r3{"李红", "女", "2019-03-04", "5553333", "蓝天幼儿园"};
    const struct Case {
        const char* shownBy;
        const std::function<void()>& show;
        const char* no;
        const char* way;
        const std::function<void()>& leave;
        QStringList shown;   // after the way: number, name, sex, birthday, telephone, kindergarten
        QString stored;      // by 仅保存: sNo|sName|iSex|dBirthday|sSchool
    } cases[] = {
        {"the look-up", byLookUp, "R3", "Tab", tab, QStringList{"R3"} + r3, "R3|李红|0|2019-03-04|蓝天幼儿园"},
        {"the look-up", byLookUp, "R3", "Enter", enter, QStringList{"R3"} + r3, "R3|李红|0|2019-03-04|蓝天幼儿园"},
        {"the picker", byPicker, "R3", "Enter", enter, QStringList{"R3"} + r3, "R3|李红|0|2019-03-04|蓝天幼儿园"},
        {"the look-up", byLookUp, "R3", "刷卡", cardButton, QStringList{"R3"} + noChild,
         "R3|李红|0|2019-03-04|蓝天幼儿园"},
        {"the look-up", byLookUp, "X9", "Tab", tab, QStringList{"X9"} + noChild, "X9||0|" + start + "|"},
        {"the picker", byPicker, "R3", "Tab", tab, QStringList{"R3"} + r3, "R3|李红|0|2019-03-04|蓝天幼儿园"},
        {"the picker", byPicker, "X9", "刷卡", cardButton, QStringList{"X9"} + noChild,
         "X9||0|" + start + "|"},
        {"a name typed by hand", byHand, "R1", "Tab", tab, QStringList{"R1", "Shou", "", start, "", ""},
         "R1|Shou|0|" + start + "|"},
    };
    testsupport::SeenTable seen("儿童编号 typed over the child block's, then 仅保存",
                                {"child by", "shown", "typed", "then", "block: 编号|姓名|性别|出生日期|电话|托幼机构",
                                 "stored by 仅保存"});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shownBy << " " << c.no << " " << c.way);
        w.clearChild();
        w.cmbSchool->setEditText("");
        w.dtBirthday->setDate(QDate::currentDate().addDays(-4));
        ASSERT_NO_FATAL_FAILURE(c.show());
        const QStringList shown = block();
        numberTyped(QString::fromUtf8(c.no));
        c.leave();
        EXPECT_EQ(block(), c.shown);
        const QStringList after = block();
        r.messages.clear();
        windowinput::clickAt(w.cmdSave);
        EXPECT_EQ(r.texts(), QStringList{"保存成功！"});
        const QString stored = localScalar("select sNo||'|'||sName||'|'||iSex||'|'||dBirthday||'|'||sSchool from sj "
                                           "order by id desc limit 1");
        EXPECT_EQ(stored, c.stored);
        seen.add({c.shownBy, shown.join(u'|'), QString::fromUtf8(c.no), c.way, after.join(u'|'), stored});
    }
}

}  // namespace
