// The windows of the clinic programs on the demo database, as a nurse meets
// them on a fresh install: the children and age bands are there, and every
// text shows whole at the forms' 9-point font, also once a check-up's values
// are typed, rated and saved, and in the report of that check-up. With
// VANTO_SCREENSHOTS set to a folder, each window is also saved there as a
// picture to look at.
#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/checkupeditors.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkuplists/frmETList.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/frmWEB_C.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/core/modMain.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/register.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmCam.h"
#include "common/frmErr.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/responder.h"

#include <QApplication>
#include <QDir>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>

#include <memory>

namespace {

using testsupport::ScriptedResponder;

class DemoWindows : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        // As the run command makes its database: schema, every reference
        // file, the demo data.
        const QDir reference(testsupport::sourceRoot() + "/db/vanto/reference");
        for (const QString& f : reference.entryList({"*.sql"}, QDir::Files, QDir::Name))
            if (f != "food.sql")  // food is there already
                testsupport::runSqlScript(admin(), reference.filePath(f));
        testsupport::runSqlScript(admin(), testsupport::sourceRoot() + "/db/vanto/demo.sql");
        clinic::getAppParam();
        clinic::loadHealthItems();
    }
};

// Shows the window, lets it lay itself out, checks and pictures it.
void check(QWidget* w, const QString& name) { testsupport::expectTextsWhole(w, name); }

// The row of an item in one of the entry window's grids.
int itemRow(platform::Grid* g, const char* name) {
    for (int r = 1; r < g->rows(); ++r)
        if (g->cellText(r, 1) == QString::fromUtf8(name))
            return r;
    ADD_FAILURE() << "no row " << name;
    return -1;
}

// A nurse typing a check-up's values, each rated as it is typed, and
// stepping on to the correction cell, which says "无需矫治" where no
// correction is needed. Every kind of rating comes up: growth ratings
// (未测量 among them), 近视, the grade of a numeric item (无龋齿, 中度贫血)
// and the choice of a choice item.
void typeCheckupValues(clinic::frmSJ& w) {
    const struct {
        platform::Grid* grid;
        const char* item;
        const char* value;
    } values[] = {
        {w.gridSZFY, "身高", "92.5"}, {w.gridSZFY, "体重", "10.2"}, {w.gridSZFY, "头围", "0"},
        {w.gridSZFY, "胸围", "49.5"}, {w.gridSZFY, "坐高", "55.5"}, {w.gridSZFY, "皮肤", "异常"},
        {w.gridWG, "左眼视力", "4.3"}, {w.gridWG, "右眼视力", "5.0"}, {w.gridWG, "沙眼", "无"},
        {w.gridWG, "龋齿", "0"},      {w.gridCRB, "血红蛋白", "85"}, {w.gridCRB, "心脏", "正常"},
        {w.gridCRB, "智力", "95"},
    };
    for (const auto& v : values) {
        const int r = itemRow(v.grid, v.item);
        if (r < 0)
            continue;
        v.grid->setCurrentCell(r, 2);
        testsupport::typeOnCell(*v.grid, QString::fromUtf8(v.value));
        v.grid->commitEditor();
        EXPECT_EQ(v.grid->cellText(r, 2), QString::fromUtf8(v.value)) << v.item;
        v.grid->setCurrentCell(r, 4);
    }
    const QStringList ratings = {w.gridSZFY->cellText(itemRow(w.gridSZFY, "头围"), 3),
                                 w.gridWG->cellText(itemRow(w.gridWG, "左眼视力"), 3),
                                 w.gridWG->cellText(itemRow(w.gridWG, "龋齿"), 3),
                                 w.gridCRB->cellText(itemRow(w.gridCRB, "血红蛋白"), 3)};
    EXPECT_EQ(ratings, (QStringList{"未测量", "近视", "无龋齿", "中度贫血"}));
    EXPECT_FALSE(w.gridSZFY->cellText(itemRow(w.gridSZFY, "身高"), 3).isEmpty());
    EXPECT_EQ(w.gridCRB->cellText(itemRow(w.gridCRB, "心脏"), 4), "无需矫治");
    EXPECT_FALSE(w.labYYBL->text().isEmpty());
}

// The range line reads 从 [start] 到 [end]: the start box in the gap of the
// option's caption, after "从" and before "到", the end box after it.
void expectRangeLine(const QRadioButton* option, const QDateEdit* start, const QDateEdit* end) {
    const QWidget* frame = option->parentWidget();
    const QRect o = option->geometry();
    const QRect s(start->mapTo(frame, QPoint(0, 0)), start->size());
    const QRect e(end->mapTo(frame, QPoint(0, 0)), end->size());
    const QFontMetrics fm(option->font());
    EXPECT_EQ(option->text(), "从              到");
    EXPECT_GT(s.left(), o.left() + fm.horizontalAdvance("从"));
    EXPECT_LT(s.right() + fm.horizontalAdvance("到"), o.right());
    EXPECT_GE(e.left(), o.right());
    for (const QRect& box : {s, e}) {
        EXPECT_LE(box.top(), o.center().y());
        EXPECT_GE(box.bottom(), o.center().y());
    }
}

TEST_F(DemoWindows, TheDemoDatabaseHasChildrenAndTheGuidanceAgeBands) {
    ScriptedResponder r;
    common::frmSelUser picker;
    picker.cmdSearch_Click();
    QStringList names;
    for (int row = 1; row < picker.gridChild->rows(); ++row)
        for (int c = 0; c < picker.gridChild->cols(); ++c)
            names << picker.gridChild->cellText(row, c);
    for (const char* child : {"王小明", "李欣怡", "张子轩", "陈玥", "刘浩然"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(child))) << child;
    EXPECT_EQ(count("SELECT COUNT(DISTINCT iSex) FROM childsjtab"), 2);
    EXPECT_LT(count("SELECT MIN(TIMESTAMPDIFF(MONTH, dBirthday, CURDATE())) FROM childsjtab"), 12);
    EXPECT_GE(count("SELECT MAX(TIMESTAMPDIFF(YEAR, dBirthday, CURDATE())) FROM childsjtab"), 6);
    check(&picker, "frmSelUser");

    clinic::frmTJJY guidance;
    QStringList bands;
    for (int row = 1; row < guidance.gridTJNL->rows(); ++row)
        bands << guidance.gridTJNL->cellText(row, 0) + "=" + guidance.gridTJNL->cellText(row, 1);
    EXPECT_EQ(bands, (QStringList{"1=满月", "3=3个月", "6=6个月", "8=8个月", "12=1岁", "18=1岁半", "24=2岁",
                                  "30=2岁半", "36=3岁", "48=4岁", "60=5岁", "72=6岁"}));
    // A band chosen, a text written and saved: no "未选中某个年龄！".
    guidance.gridTJNL->setCurrentCell(5, 1);
    guidance.gridTJNL_Click();
    guidance.txtInfo[0]->setPlainText("会独站");
    guidance.cmdOK_Click();
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(scalar("SELECT sCXDZJYX FROM jk_month WHERE iMonth = 12"), "会独站");
    check(&guidance, "frmTJJY");
}

// A check-up of a demo child opened from the history, as 查看 opens it: every
// text whole, no frame over another and no widget over a control, on either
// tab.
TEST_F(DemoWindows, TheEntryWindowOfAStoredCheckupLeavesEveryControlInSight) {
    ScriptedResponder r;
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
         "('2024-03-20', ?, 1, '92.5', 1), ('2024-03-20', ?, 2, '13.6', 1)",
         {boy, boy});
    clinic::frmTJH history;
    history.show();
    history.cmdSearch_Click();
    ASSERT_EQ(history.gridChild->rows(), 2);
    history.gridChild->setCurrentCell(1, 1);
    QString title;
    r.onDialog([&](QDialog* d) {
        auto* entry = dynamic_cast<clinic::frmSJ*>(d);
        ASSERT_TRUE(entry);
        title = entry->TabStrip1->tabText(0);
        entry->showNormal();
        for (int tab : {0, 1}) {
            entry->TabStrip1->setCurrentIndex(tab);
            QApplication::processEvents();
            const QString name = tab == 0 ? "frmSJ-history" : "frmSJ-history-immunisation";
            testsupport::screenshot(entry, name);
            EXPECT_EQ(testsupport::cutTexts(entry), QStringList()) << name.toStdString();
            EXPECT_EQ(testsupport::overlappingFrames(entry), QStringList()) << name.toStdString();
            EXPECT_EQ(testsupport::coveredControls(entry), QStringList()) << name.toStdString();
        }
    });
    history.cmdOK_Click();
    EXPECT_EQ(title, "修改体检-健康数据");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

TEST_F(DemoWindows, EveryWindowShowsItsTextsWhole) {
    ScriptedResponder r;
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");
    // The boy has had his vaccinations up to 18 months.
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) SELECT ?, GROUP_CONCAT(id ORDER BY id) FROM jk_yfjz_sort "
         "WHERE iStartMonth <= 18",
         {boy});

    // A new check-up of the boy: picked, his values typed and rated, saved
    // and its report shown.
    auto entry = std::make_unique<clinic::frmSJ>();
    entry->Form_Load();
    entry->txtName->setText("张子轩");
    entry->cmbSex->setEditText("男");
    entry->dtBirthday->setDate(QDate::fromString(scalar("SELECT dBirthday FROM childsjtab WHERE sNo = ?", {boy}),
                                                 "yyyy-MM-dd"));
    entry->txtNo->setText(boy);
    entry->show();
    typeCheckupValues(*entry);
    check(entry.get(), "frmSJ");
    entry->TabStrip1->setCurrentIndex(1);
    EXPECT_EQ(entry->gridYFJZ->cellBackColor(1, 1), QColor(0, 0, 255));
    check(entry.get(), "frmSJ-immunisation");
    // The report window at the size it opens: its buttons and the report's
    // page, each value of its table on one line and nothing past the view's
    // sides.
    bool reported = false;
    r.onDialog([&](QDialog* d) {
        auto* report = qobject_cast<clinic::frmWEB_C*>(d);
        ASSERT_TRUE(report);
        ASSERT_TRUE(browsertest::waitLoaded(*report->WebEdit));
        EXPECT_TRUE(report->WebEdit->snapshot().bodyText.contains("体检时年龄"));
        EXPECT_EQ(report->size(), QSize(12495 / 15, 10950 / 15));
        EXPECT_EQ(browsertest::brokenCellTexts(*report->WebEdit), QStringList());
        EXPECT_EQ(browsertest::pastViewSides(*report->WebEdit), QStringList());
        // The page as it was drawn, once the engine has painted it.
        browsertest::waitUntil([] { return false; }, 300);
        check(report, "frmWEB_C-report");
        reported = true;
    });
    entry->cmdPrint_Click();
    EXPECT_TRUE(reported);
    EXPECT_EQ(r.texts(), QStringList());
    entry.reset();

    // The list windows as wide as designed, the buttons beside the search
    // frame and over the grid, the last ending where the grid ends.
    clinic::frmTJH history;
    history.cmdSearch_Click();
    ASSERT_EQ(history.gridChild->rows(), 2);
    check(&history, "frmTJH");
    expectRangeLine(history.opt2, history.dtStart, history.dtEnd);
    EXPECT_EQ(history.width(), 10485 / 15);
    testsupport::expectRowAlong({history.Frame1, history.cmdOK, history.cmdDel, history.cmdPrint, history.cmdExcel,
                                 history.cmdCancel},
                                history.gridChild, "frmTJH");
    clinic::frmTJGZ followUp;
    check(&followUp, "frmTJGZ");
    expectRangeLine(followUp.opt2, followUp.dtStart, followUp.dtEnd);
    EXPECT_EQ(followUp.width(), 10800 / 15);
    testsupport::expectRowAlong({followUp.Frame1, followUp.cmdOK, followUp.cmdDel, followUp.cmdCancel},
                                followUp.gridChild, "frmTJGZ");
    clinic::frmETList children;
    children.cmdSearch_Click();
    check(&children, "frmETList");

    common::frmUser registration(clinic::childFormVariant());
    check(&registration, "frmUser");
    clinic::frmUserEdit edit;
    edit.txtNo->setText(boy);
    check(&edit, "frmUserEdit");
    clinic::frmHK card;
    check(&card, "frmHK");
    common::frmCam camera;
    check(&camera, "frmCam");
    common::frmErr error;
    check(&error, "frmErr");
    common::frmWait wait;
    check(&wait, "frmWait");

    clinic::frmTJNL ages;
    check(&ages, "frmTJNL");
    clinic::frmTJJZ vaccines;
    check(&vaccines, "frmTJJZ");
    clinic::frmData lists;
    check(&lists, "frmData");
    clinic::frmSchool schools;
    check(&schools, "frmSchool");

    // The frames around the pages: the main window with its menu and
    // toolbar, a page window and the report window.
    clinic::mdiFrmMain main;
    check(&main, "mdiFrmMain");
    clinic::frmWEB page;
    check(&page, "frmWEB");
    clinic::frmWEB_C report;
    check(&report, "frmWEB_C");
}

}  // namespace
