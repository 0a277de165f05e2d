/*
 * Exercises the main window with the windows it opens: loading from the local parameters and the
 * settings, picking a child, listing, viewing, deleting and exporting stored reports, changing
 * margins, and previewing. The fixture's open() builds the window by hand as the start-up would
 * and waits for its first page; from then on a step that shows a page is wrapped in andWait,
 * because the browser pane loads asynchronously. The tests share the program state, the local file
 * and the settings, so those that loop over cases reset what the last case left.
 */
#include "nutrition/core/checktab.h"
#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/core/modMain.h"
#include "nutrition/core/nutrientref.h"
#include "nutrition/testing/nutranetest.h"
#include "common/connect.h"
#include "common/frmErr.h"
#include "common/typednumber.h"
#include "common/values.h"
#include "nutrition/core/modPub.h"
#include "platform/base/textcodec.h"
#include "platform/db/recordset.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "platform/office/desktopopen.h"
#include "platform/office/workbookreader.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QPrintPreviewWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace nutrition;
using common::frmSelUser;
using testsupport::ScriptedResponder;

namespace {

// Decodes a written page or export from the ANSI code page. A file that cannot be opened gives an
// empty text, so the comparison at the caller fails.
QString readAnsi(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return platform::fromAnsi(f.readAll());
}

// Fixture that fixes today as 2024-03-10 and catches the files handed to the desktop. The window
// is not made in SetUp, because many tests first put children, parameters or settings in place
// that it reads while loading; each of them calls open() when ready.
class MainWindow : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        // Ages and the default dates are worked out from this day, so it has to be set before the
        // window loads. resetState() puts the real date back, and tests that call it must set the
        // day again.
        st().today = [] { return QDate(2024, 3, 10); };
        opened.clear();
        // The return value plays the desktop's answer: true when a program took the file, false
        // when there is none.
        previousHook = platform::office::setOpenHook([this](const QString& p) {
            opened << p;
            return desktopOpens;
        });
    }
    void TearDown() override {
        // The hook refers to this fixture, so it is taken out before the fixture goes away.
        platform::office::setOpenHook(previousHook);
        NutraneTest::TearDown();
    }
    // The main window as the start-up makes it, its help page loaded.
    frmSJ* open() {
        // The order matters: the column upgrades need the connections, and the window is only made
        // once the tables have the columns it reads.
        connect();
        // The columns the start-up adds to the shipped file.
        upgradeCheckTab();
        upgradeTables2();
        // The window shows these margins in its boxes when it loads; tests that refuse a margin
        // expect to find 30 still in place.
        st().leftPad = st().rightPad = st().topPad = "30";
        auto* w = new frmSJ;
        // From here the state owns the window and deletes it when it is reset, so tests never
        // delete it themselves.
        st().mainWindow = w;
        w->resize(1200, 800);
        w->Form_Load();
        w->show();
        waitLoaded(w);
        return w;
    }
    void waitLoaded(frmSJ* w) {
        EXPECT_TRUE(browsertest::waitLoaded(*w->WebEdit));
    }
    // Runs a producer that shows a page in the pane and waits for it.
    template <class F>
    void andWait(frmSJ* w, F f) {
        // The flag is connected before f runs, so a page that completes quickly is not missed.
        // Waiting for idle alone could end at once, on the page shown before.
        bool done = false;
        auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { done = true; });
        f();
        EXPECT_TRUE(browsertest::waitUntil([&] { return done && w->WebEdit->isIdle(); }));
        QObject::disconnect(c);
    }
    // The engine answers a script through a callback, so the event loop has to run until the
    // answer has arrived. The result is returned as text, whatever its type in the script.
    QString js(frmSJ* w, const QString& script) {
        QString out;
        bool done = false;
        w->WebEdit->view()->page()->runJavaScript(script, [&](const QVariant& v) {
            out = v.toString();
            done = true;
        });
        browsertest::waitUntil([&] { return done; });
        return out;
    }
    QString bodyText(frmSJ* w) { return js(w, "document.body ? document.body.innerText : ''"); }
    // Sex and birthday are variants so that a test can pass an empty one and store NULL. The
    // telephone is made from the number: child 1001 gets 0571-1001.
    void child(const QString& no, const QString& name, const QVariant& sex, const QVariant& birthday,
               const QString& school = "城东幼儿园", const QString& addr = "河西路1号") {
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sTel, sCMB2, sAddr) VALUES (?,?,?,?,?,?,?)",
             {no, name, sex, birthday, "0571-" + no, school, addr});
    }
    // Looks up the record id the database gave to a child; a number that is not found gives 0,
    // from the empty text.
    int childId(const QString& no) {
        platform::Recordset rs;
        rs.open("SELECT id FROM childsjtab WHERE sNo=?", admin(), {no});
        return rs.field(0).toString().toInt();
    }
    // Stores a report with a fixed height of 101.5 and weight of 16.25, which the guidance history
    // is later expected to show. Kind 1 is a diet survey and 0 a guidance report; a status of
    // nullopt means that none was recorded. Returns the new report's id.
    int store(int childId, int kind, const QString& date, const QString& web, const QString& totals = {},
              std::optional<int> status = 0) {
        checktab::StoredReport r;
        r.childId = childId;
        r.kind = kind;
        r.checkDate = QDate::fromString(date, "yyyy-MM-dd");
        r.web = web;
        r.nutrientTotals = totals;
        r.height = 101.5;
        r.weight = 16.25;
        r.growthStatus = status;
        r.growthStandard = 1;
        return checktab::appendReport(r);
    }
    // Both exports use the same base name and differ only in the ending, so ".xls" and ".doc"
    // copies lie side by side.
    QString exportCopy(const QString& ext) {
        return platform::appFolder() + "/appWeb/excel/temp/膳食分析总报告" + ext;
    }

    // The paths passed to the desktop, in order; its size tells how many exports got as far as
    // being opened.
    QStringList opened;
    // False: the desktop has no program for a workbook or a document.
    bool desktopOpens = true;
    platform::office::OpenHook previousHook;
};

// Each case puts rows into the parameter table and loads a new window. The list position is the
// standard less one: 3 gives index 2. A value of 0, an empty one or a text falls back to standard
// 1, but 7 is kept although the list has no entry for it, so nothing is selected. Only the
// suffixes 0, 1 and 2 name a meal share; "dbBreakPrec01" is not read as 1.
TEST_F(MainWindow, FormLoadFromLocalParametersAndSettings) {
    struct Case {
        const char* what;
        QList<std::pair<const char*, const char*>> rows;
        int whModel;
        int modelIndex;  // -1: no selection
        QStringList shares;
    } cases[] = {
        {"empty table", {}, 1, 0, {"30", "45", "25"}},
        {"iWHModel 0", {{"iWHModel", "0"}}, 1, 0, {"30", "45", "25"}},
        {"iWHModel empty", {{"iWHModel", ""}}, 1, 0, {"30", "45", "25"}},
        {"iWHModel text", {{"iWHModel", "abc"}}, 1, 0, {"30", "45", "25"}},
        {"iWHModel 7", {{"iWHModel", "7"}}, 7, -1, {"30", "45", "25"}},
        {"upper case", {{"IWHMODEL", "3"}, {"DBBREAKPREC2", "20"}}, 3, 2, {"30", "45", "20"}},
        {"lunch 40.5", {{"dbBreakPrec1", "40.5"}}, 1, 0, {"30", "40.5", "25"}},
        {"other suffixes", {{"dbBreakPrec3", "9"}, {"dbBreakPrec", "9"}, {"dbBreakPrec01", "9"}}, 1, 0,
         {"30", "45", "25"}},
        {"later row wins", {{"iWHModel", "4"}, {"iWHModel", "6"}}, 6, 5, {"30", "45", "25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This also deletes the window of the previous case. The fresh state has lost the fixed
        // day, which is set again below.
        nutrition::resetState();
        st().today = [] { return QDate(2024, 3, 10); };
        // The local file outlives the reset of the state, so the rows of the previous case have to
        // be removed.
        localExec("DELETE FROM appParamTab");
        // Rows are inserted directly and not through saveAppParam, which would update the first
        // row and never leave the same name in the table twice.
        for (const auto& [name, value] : c.rows)
            localExec("INSERT INTO appParamTab (sParamName, sParamValue) VALUES (?, ?)", {name, value});
        // A stored choice that is no number is named in the error window
        // and left out: the default stands.
        testsupport::ScriptedResponder r;
        QStringList errors;
        r.onAnyErrorWindow([&](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                errors << e->reportText;
        });
        frmSJ* w = open();
        // Of all the cases only the text "abc" is reported; 0 and the empty value fall back to the
        // default without a word.
        EXPECT_EQ(errors.size(), QString(c.what) == "iWHModel text" ? 1 : 0) << errors.join("\n").toStdString();
        if (!errors.isEmpty())
            EXPECT_TRUE(errors[0].contains("iWHModel") && errors[0].contains("abc")) << errors[0].toStdString();
        EXPECT_EQ(st().whModel, c.whModel);
        EXPECT_EQ(w->cmbModel->currentIndex(), c.modelIndex);
        if (c.modelIndex >= 0)
            EXPECT_EQ(w->cmbModel->currentData().toInt(), c.whModel);
        EXPECT_EQ(QStringList({w->txtPrecBreak[0]->text(), w->txtPrecBreak[1]->text(), w->txtPrecBreak[2]->text()}),
                  c.shares);
    }
    // The window of the last case is still open; what is checked on it does not depend on the
    // parameter rows.
    frmSJ* w = st().mainWindow;
    EXPECT_EQ(w->cmbModel->count(), 6);
    EXPECT_EQ(w->cmbModel->itemText(5), "中国标准(新2009年)");
    EXPECT_EQ(w->cmbSex->count(), 2);
    EXPECT_EQ(w->cmbSex->itemText(0), "女");
    EXPECT_EQ(w->cmbSex->currentText(), "");
    EXPECT_EQ(w->dtCheckDate->date(), QDate(2024, 3, 10));
    // The birthday starts four days before today, which gives an age of no years and no months.
    EXPECT_EQ(w->dtBirthday->date(), QDate(2024, 3, 6));
    EXPECT_EQ(w->txtAge->text(), "0岁0个月");
    EXPECT_EQ(w->wlysArr, (QStringList{"fCa", "fFe", "fZn", "fP", "fM", "fCu"}));
    EXPECT_EQ(w->txtLeft->text(), "30");
}

TEST_F(MainWindow, SettingsFillTheGuidanceControls) {
    // The counter moves on only after the maximum is saved, so both limits of a nutrient share it:
    // fCa gets 1.0 and 90, fZn 1.2 and 92, fCu 1.5 and 95. The mixed case of the keys shows that
    // settings are found whatever their case.
    int i = 0;
    for (const char* key : {"fCa", "fFe", "fZn", "fP", "fM", "fCu"}) {
        platform::settings::save("tolvan", "mcv", QString("MIN_") + key, QString("1.%1").arg(i));
        platform::settings::save("tolvan", "mcv", QString("max_") + key, QString("9%1").arg(i++));
        platform::settings::save("tolvan", "mcv", QString("dw_") + key, "mmol/L");
    }
    ScriptedResponder r;
    platform::settings::save("tolvan", "mcv", "ys_2", "王审核");
    platform::settings::save("tolvan", "mcv", "CMBCY", "1");
    frmSJ* w = open();
    platform::Grid* g = w->GridTJ;
    EXPECT_EQ(g->rows(), 7);
    EXPECT_EQ(g->cols(), 7);
    EXPECT_EQ(g->cellText(0, 6), "评价");
    EXPECT_EQ(g->cellText(3, 1), "锌");
    EXPECT_EQ(g->cellText(3, 2), "1.2");
    EXPECT_EQ(g->cellText(6, 3), "95");
    EXPECT_EQ(g->cellText(1, 5), "mmol/L");
    EXPECT_EQ(g->comboItems(1, 5), (QStringList{"μmol/L", "mmol/L"}));
    EXPECT_TRUE(g->isColumnLocked(6));
    EXPECT_EQ(g->columnWidth(2), 55);
    EXPECT_EQ(w->comYS[2]->currentText(), "王审核");
    EXPECT_EQ(w->comYS[0]->currentText(), "");
    EXPECT_EQ(w->cmbCY->currentText(), "从全部食物中选");
    // The entry's data is 2 while the stored value was "1": the setting does not hold the entry's
    // data, and the two must not be mixed up.
    EXPECT_EQ(w->cmbCY->currentData().toInt(), 2);
    EXPECT_EQ(w->SWGrid->rows(), 40);
    EXPECT_EQ(w->SWGrid->cellText(0, 3), "数量(g)");
    EXPECT_EQ(w->SWGrid->comboItems(1, 1).size(), 5);

    // No settings: empty limits and names, the first food source; a stored
    // choice without an entry selects the first too.
    for (const char* stored : {"", "5", "-1"}) {
        // Only the program state is new here; the settings keep what the first half saved, so each
        // one that should be missing is removed or overwritten.
        nutrition::resetState();
        st().today = [] { return QDate(2024, 3, 10); };
        // It was saved as "MIN_fCa"; the empty cell below depends on the removal ignoring case
        // too.
        platform::settings::remove("tolvan", "mcv", "min_fCa");
        platform::settings::save("tolvan", "mcv", "cmbCY", stored);
        w = open();
        EXPECT_EQ(w->GridTJ->cellText(1, 2), "");
        EXPECT_EQ(w->cmbCY->currentIndex(), 0) << stored;
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

// Limits an earlier run kept are read as the grid's number cells read what
// is typed: full-width digits and stops as ASCII; what the cells would
// refuse is left out and said at once, so that no test is off unseen.
TEST_F(MainWindow, StoredLimitsAreReadAsTheNumberCellsReadThem) {
    struct Limit {
        const char *key, *stored, *cell;
    };
    // The entries go in grid order, the minimum and then the maximum of each nutrient, because the
    // loop below works out the cell from the index.
    const Limit limits[] = {
        {"min_fCa", "10,5", ""},    {"max_fCa", "２０．５", "20.5"}, {"min_fFe", " 7.5", "7.5"},
        {"max_fFe", "11。8", "11.8"}, {"min_fZn", "-3", ""},        {"max_fZn", "1e3", ""},
        {"min_fP", "12..7", ""},    {"max_fP", "abc", ""},         {"min_fM", "0", "0"},
        {"max_fM", "", ""},         {"min_fCu", ".5", "0.5"},      {"max_fCu", "12.", "12"},
    };
    for (const Limit& l : limits)
        platform::settings::save("tolvan", "mcv", l.key, QString::fromUtf8(l.stored));
    ScriptedResponder r;
    frmSJ* w = open();
    // Two entries fill one grid row, below the title row: index 5, the maximum of fZn, belongs in
    // row 3, column 3.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(w->GridTJ->cellText(i / 2 + 1, 2 + i % 2).toStdString(), limits[i].cell) << limits[i].key;
    // One message names the five refused limits together, in grid order. The empty maximum of fM
    // is not among them: no limit is a valid choice.
    EXPECT_EQ(r.texts(), QStringList{"上次保存的钙的最低值“10,5”、锌的最低值“-3”、锌的最高值“1e3”、"
                                     "磷的最低值“12..7”、磷的最高值“abc”不是0或更大的数字，没有填入，请重新填写。"});
    // The settings keep them until a report stores the grid's limits.
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "min_fCa"), "10,5");
}

TEST_F(MainWindow, KindergartensTabsAgeAndTheHelpPage) {
    child("A1", "李明", 1, "2019-01-05", "城东幼儿园");
    child("A2", "王芳", 0, "2019-02-05", "");
    // The column is set to NULL here, while child A2 has an empty text; the five children
    // therefore give four entries, with 城东幼儿园 listed once.
    exec("INSERT INTO childsjtab (sNo, sName, sCMB2) VALUES ('A3', '赵', NULL)");
    child("A4", "钱", 0, "2019-02-05", "北山幼儿园");
    child("A5", "孙", 0, "2019-02-05", "城东幼儿园");
    frmSJ* w = open();
    QStringList schools;
    for (int i = 0; i < w->comSchool->count(); ++i)
        schools << w->comSchool->itemText(i);
    // NULL and "" are groups of their own, each an empty entry.
    EXPECT_EQ(schools, (QStringList{"", "", "北山幼儿园", "城东幼儿园"}));

    EXPECT_TRUE(w->frameFx->isVisible());
    EXPECT_FALSE(w->frameTJ->isVisible());
    EXPECT_TRUE(w->optSP[1]->isChecked());
    EXPECT_EQ(w->tabStrip1->tabText(0), "   1、膳食调查 (根据询问进餐情况分析营养)      ");
    EXPECT_EQ(w->tabStrip1->tabData(1).toString(), "zd");
    // Changing the current tab is enough to swap the frames; no click handler is called by hand.
    w->tabStrip1->setCurrentIndex(1);
    EXPECT_TRUE(w->frameTJ->isVisible());
    EXPECT_TRUE(w->frameYY->isVisible());
    EXPECT_FALSE(w->frameFx->isVisible());
    w->tabStrip1->setCurrentIndex(0);
    EXPECT_TRUE(w->frameFx->isVisible());
    EXPECT_FALSE(w->frameYY->isVisible());

    w->dtBirthday->setDate(QDate(2020, 1, 11));
    EXPECT_EQ(w->txtAge->text(), "4岁1个月");  // the 11th is not yet reached: one month less
    w->dtBirthday->setDate(QDate(2020, 1, 10));
    EXPECT_EQ(w->txtAge->text(), "4岁2个月");

    EXPECT_EQ(bodyText(w).trimmed(), helpText());
    // The page the window remembers for its exports must agree with what the browser really shows.
    EXPECT_EQ(w->panePage(), helpText());
}

TEST(NutrientRefTable, BandsAndValues) {
    // Below one year the half-year decides: five months is band 0, six months band 1. From one to
    // thirteen the band is the years plus one, so 13 gives 14, and from fourteen on it stays 15.
    // With negative years only the months count: 3 gives band 0 and 8 gives band 1.
    struct Band {
        int years, months, band;
    } bands[] = {{0, 5, 0}, {0, 6, 1}, {1, 0, 2}, {13, 11, 14}, {14, 0, 15}, {20, 0, 15}, {-1, 3, 0}, {-1, 8, 1}};
    for (const Band& b : bands)
        EXPECT_EQ(ageBand({b.years, b.months}), b.band) << b.years << " " << b.months;
    // The table is indexed by band, then sex (0 girl, 1 boy), then nutrient. Four years is band 5.
    const auto& boy4 = nutrientRefTable[ageBand({4, 0})][1];
    const auto& girl4 = nutrientRefTable[ageBand({4, 0})][0];
    EXPECT_EQ(boy4[0], 1450);
    EXPECT_EQ(boy4[1], 50);
    EXPECT_EQ(boy4[6], 800);
    EXPECT_EQ(boy4[9], 12);
    EXPECT_EQ(boy4[16], 1);
    EXPECT_EQ(girl4[0], 1400);
    // Starts at 1 because the first value is the one that differs at this age, 1450 against 1400.
    for (int i = 1; i < 17; ++i)
        EXPECT_EQ(girl4[i], boy4[i]) << i;
    EXPECT_EQ(nutrientRefTable[15][0][8], 25);
    EXPECT_EQ(nutrientRefTable[15][0][9], 15);
    EXPECT_EQ(nutrientRefTable[15][1][8], 20);
    EXPECT_EQ(nutrientRefTable[15][1][9], 19);
    EXPECT_EQ(nutrientRefTable[1][0][3], 40);
    EXPECT_EQ(nutrientRefTable[7][0][10], 150);
    EXPECT_EQ(nutrientRefTable[7][1][10], 250);
    EXPECT_EQ(nutrientRefTable[12][1][16], 1.2);
    EXPECT_EQ(nutrientRefTable[13][1][16], 1.8);
    EXPECT_EQ(nutrientRefTable[0][1][14], 2);
    // Columns 2 and 5 are 0 in every band for both sexes, so code that divides by a reference
    // value has to leave them out.
    for (const auto& band : nutrientRefTable)
        for (const auto& sex : band) {
            EXPECT_EQ(sex[2], 0);
            EXPECT_EQ(sex[5], 0);
        }
}

TEST_F(MainWindow, ThePickerSearchesTheRegisterAndFillsTheChildBlock) {
    child("1001", "张三", 1, "2019-05-01");
    child("1002", "张三", 0, "2018-05-01");
    child("2100", "李四", QVariant(), QVariant(), "北山幼儿园", "");
    child("3100", "100%纯", 0, "2020-01-01");
    child("3101", "王_一", 0, "2020-01-01");
    frmSJ* w = open();
    // The picker is made directly and its button methods are called, so no modal loop runs and its
    // result can be read afterwards.
    frmSelUser p(w);
    auto names = [&] {
        QStringList out;
        for (int r = 1; r < p.gridChild->rows(); ++r)
            out << p.gridChild->cellText(r, 1);
        return out;
    };
    // The number must match from its start: "10" finds 1001 and 1002, "00" finds nothing. The name
    // may match anywhere, and both conditions must hold, so "2" with "三" is empty. "%" and "_" are
    // looked for as plain characters; as wildcards they would list all the children.
    struct Case {
        const char* no;
        const char* name;
        QStringList found;
    } cases[] = {
        {"", "", {"3100", "1002", "1001", "2100", "3101"}},
        {"10", "", {"1002", "1001"}},
        {"00", "", {}},
        {"", "三", {"1002", "1001"}},
        {"2", "三", {}},
        {"100", "张", {"1002", "1001"}},
        {"", "%", {"3100"}},
        {"", "_", {"3101"}},
    };
    for (const Case& c : cases) {
        p.txtNo->setText(c.no);
        p.txtName->setText(c.name);
        p.cmdSearch_Click();
        EXPECT_EQ(names(), c.found) << c.no << "/" << c.name;
    }
    EXPECT_EQ(p.gridChild->cols(), 9);
    // The last column carries the record id; a width of 0 keeps it out of sight while the code can
    // still read it.
    EXPECT_EQ(p.gridChild->columnWidth(8), 0);

    {
        ScriptedResponder r;
        // No search has been made in this picker, so there is no row to take; the button must
        // refuse and leave the window unaccepted.
        frmSelUser empty(w);
        empty.cmdOK_Click();
        EXPECT_EQ(r.texts(), QStringList{"您还没有选择一个儿童!"});
        EXPECT_NE(empty.result(), QDialog::Accepted);
    }
    p.txtNo->clear();
    p.txtName->setText("张三");
    p.cmdSearch_Click();
    // The search lists 1002 before 1001, so the second row is child 1001.
    p.gridChild->setCurrentCell(2, 2);
    p.sComeFrom = "frmSJ";
    p.cmdOK_Click();
    EXPECT_EQ(p.result(), QDialog::Accepted);
    // Choosing a child clears this mark, and so does closing the window; 清空 further down leaves it
    // as it was.
    EXPECT_EQ(p.sComeFrom, "");
    EXPECT_EQ(w->txtNo->text(), "1001");
    EXPECT_EQ(w->txtNo->property("tag").toString(), QString::number(childId("1001")));
    EXPECT_EQ(w->txtName->text(), "张三");
    EXPECT_EQ(w->cmbSex->currentText(), "男");
    EXPECT_EQ(w->dtBirthday->date(), QDate(2019, 5, 1));
    EXPECT_EQ(w->txtTel->text(), "0571-1001");
    EXPECT_EQ(w->comSchool->currentText(), "城东幼儿园");
    EXPECT_EQ(w->txtAddr->text(), "河西路1号");
    // From 2019-05-01 to 2024-03-10 the tenth month is complete and the eleventh is not.
    EXPECT_EQ(w->txtAge->text(), "4岁10个月");

    // No birthday and no sex: the date stays, "女" is copied.
    frmSelUser q(w);
    q.txtName->setText("李四");
    q.cmdSearch_Click();
    q.gridChild->setCurrentCell(1, 1);
    q.cmdOK_Click();
    EXPECT_EQ(w->txtName->text(), "李四");
    EXPECT_EQ(w->cmbSex->currentText(), "女");
    EXPECT_EQ(w->dtBirthday->date(), QDate(2019, 5, 1));
    EXPECT_EQ(w->comSchool->currentText(), "北山幼儿园");
    EXPECT_EQ(w->txtAddr->text(), "");

    // "清空": the child's number and id gone, kindergarten and address kept;
    // a report stored next belongs to no child.
    w->txtAddr->setText("河西路1号");
    frmSelUser c(w);
    c.sComeFrom = "frmSJ";
    c.cmdClear_Click();
    EXPECT_EQ(c.sComeFrom, "frmSJ");
    EXPECT_EQ(w->txtNo->text(), "");
    EXPECT_EQ(w->txtNo->property("tag").toString(), "");
    EXPECT_EQ(w->txtName->text(), "");
    EXPECT_EQ(w->cmbSex->currentText(), "");
    EXPECT_EQ(w->comSchool->currentText(), "北山幼儿园");
    EXPECT_EQ(w->txtAddr->text(), "河西路1号");
    // The cleared tag is an empty text, which toInt turns into 0, the id for a report without a
    // child.
    const int id = store(toInt(w->txtNo->property("tag").toString()), 1, "2024-03-10", "<p>无主</p>");
    EXPECT_EQ(localScalar("SELECT iS_Id FROM checkTab WHERE id=?", {id}), "0");

    // "关闭" leaves the block alone.
    frmSelUser x(w);
    x.sComeFrom = "frmSJ";
    x.cmdCancel_Click();
    EXPECT_EQ(x.sComeFrom, "");
    EXPECT_EQ(w->txtAddr->text(), "河西路1号");
}

// The picker as the main window's 检索 button opens it: a card reader types
// the number and ends it with Enter, which lists the children as 检索 does,
// kindergarten and address beside them, and presses no button; 选定 then
// writes the child into the block.
TEST_F(MainWindow, EnterAfterACardNumberInThePickerSearches) {
    child("1001", "张三", 1, "2019-05-01");
    child("1002", "张三", 0, "2018-05-01", "北山幼儿园", "山前路2号");
    child("2100", "李四", 0, "2018-01-01");
    frmSJ* w = open();
    ScriptedResponder r;
    QStringList listed, titles;
    bool openAfterEnter = false;
    // Set before the click, because the picker is worked through while that click is still being
    // handled.
    r.onDialog([&](QDialog* d) {
        auto* p = qobject_cast<frmSelUser*>(d);
        ASSERT_TRUE(p);
        for (int c = 1; c < p->gridChild->cols(); ++c)
            titles << p->gridChild->cellText(0, c);
        for (const char* typed : {"100", "1002"}) {
            // Without this the second number would be added to the first and "1001002" would be
            // searched.
            p->txtNo->clear();
            testsupport::typeInto(p->txtNo, QString::fromLatin1(typed));
            // The key goes to the window and reaches whatever has the focus, as a card reader's
            // would. A default button in the dialog could answer to it, which the visibility check
            // below would show.
            QTest::keyClick(testsupport::windowOf(p), Qt::Key_Return);
            QStringList rows;
            for (int row = 1; row < p->gridChild->rows(); ++row)
                rows << p->gridChild->cellText(row, 1) + "/" + p->gridChild->cellText(row, 6) + "/" +
                            p->gridChild->cellText(row, 7);
            listed << rows.join(",");
        }
        openAfterEnter = p->isVisible();
        // The last search left only child 1002, in row 1.
        p->gridChild->setCurrentCell(1, 2);
        testsupport::clickOn(p->cmdOK);
    });
    testsupport::clickOn(w->cmdSearchNo);
    EXPECT_EQ(titles, (QStringList{"编(卡)号", "名称", "性别", "出生日期", "电话", "学校", "地址", "id"}));
    EXPECT_EQ(listed, (QStringList{"1002/北山幼儿园/山前路2号,1001/城东幼儿园/河西路1号", "1002/北山幼儿园/山前路2号"}));
    EXPECT_TRUE(openAfterEnter);
    EXPECT_EQ(w->txtNo->text(), "1002");
    EXPECT_EQ(w->txtNo->property("tag").toString(), QString::number(childId("1002")));
    EXPECT_EQ(w->comSchool->currentText(), "北山幼儿园");
    EXPECT_EQ(w->txtAddr->text(), "山前路2号");
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

// The sex is one of its two entries, chosen from the list by keys or the
// mouse: a text typed there would be read as a girl's by every report, so the
// box takes none. What the picker writes it shows (the register's "未知").
TEST_F(MainWindow, TheSexIsChosenFromItsListAndTakesNoTypedText) {
    frmSJ* w = open();
    w->activateWindow();
    // Keys sent to a window only arrive at the focused box once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The box starts empty; with a text in it, both a character added and one deleted would be
    // noticed.
    w->cmbSex->setEditText("男");
    for (const char* typed : {"12,7", "女", "x"}) {
        testsupport::clickOn(w->cmbSex);
        // Selecting everything first means that an editable box would lose its text to the typed
        // one. Even "女", which is a real entry, must not get in this way.
        QTest::keyClick(testsupport::windowOf(w), Qt::Key_A, Qt::ControlModifier);
        testsupport::typeToWindow(w->cmbSex, QString::fromUtf8(typed));
        QTest::keyClick(testsupport::windowOf(w), Qt::Key_Backspace);
        EXPECT_EQ(w->cmbSex->currentText(), "男") << typed;
    }
    // The arrow keys choose among the entries, in their order.
    for (const auto& [key, sex] : {std::pair{Qt::Key_Down, "女"}, {Qt::Key_Down, "男"}, {Qt::Key_Up, "女"}}) {
        QTest::keyClick(testsupport::windowOf(w), key);
        EXPECT_EQ(w->cmbSex->currentText(), sex);
    }
    EXPECT_EQ(w->cmbSex->count(), 2);
    w->cmbSex->setEditText("未知");
    EXPECT_EQ(w->cmbSex->currentText(), "未知");
}

TEST_F(MainWindow, DietHistoryOrderRowsTicksAndView) {
    child("1", "甲", 1, "2019-01-01");
    child("2", "乙", QVariant(), "2019-02-01");
    child("3", "丙", 0, "2019-03-01");
    frmSJ* w = open();
    const int a = childId("1"), b = childId("2");
    const QString thirteen = "1,2,3,4,5,6,7,8,9,10,11,12,13";
    // One survey has exactly as many totals as the list has columns for them, the next has none
    // and the third has two too many. The reports without a child or with a deleted one must be
    // listed as well, while the guidance report must not.
    store(a, 1, "2024-01-01", "<p>甲1</p>", thirteen);
    store(a, 1, "2024-02-01", "<p>甲2</p>");
    store(a, 1, "2024-02-01", "<p>甲3</p>", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
    store(b, 1, "2023-12-01", "<p>乙1</p>");
    store(b, 0, "2023-12-01", "<p>乙guidance</p>");
    store(0, 1, "2023-11-01", "<p>无主</p>");
    store(9999, 1, "2023-10-01", "<p>已删除的儿童</p>");

    frmH h(1, w);
    platform::Grid* g = h.gridH;
    ASSERT_EQ(g->cols(), 19);
    EXPECT_EQ(g->cellText(0, 6), "蛋白质(g)");
    EXPECT_EQ(g->cellText(0, 18), "抗坏血酸/C(mg)");
    ASSERT_EQ(g->rows(), 7);
    auto column = [&](int c) {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->cellText(r, c);
        return out;
    };
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3", "4", "5", "6"}));
    // A child's reports stay together with the newest first; of the two on the same day, the one
    // stored later comes first. Those without a registered child come last, with name and sex
    // empty, whereas 乙, whose sex is NULL, is shown as a girl.
    EXPECT_EQ(column(2), (QStringList{"2024-2-1", "2024-2-1", "2024-1-1", "2023-12-1", "2023-11-1", "2023-10-1"}));
    EXPECT_EQ(column(3), (QStringList{"甲", "甲", "甲", "乙", "", ""}));
    EXPECT_EQ(column(4), (QStringList{"男", "男", "男", "女", "", ""}));
    // 13 values under their titles; more than 13 show the first 13 only.
    EXPECT_EQ(g->cellText(3, 6), "1");
    EXPECT_EQ(g->cellText(3, 14), "9");
    EXPECT_EQ(g->cellText(3, 18), "13");
    EXPECT_EQ(g->cellText(1, 18), "13");
    EXPECT_EQ(g->cellText(2, 6), "");

    // A name typed: that child's reports only; nothing matches: title row.
    h.txtNameSearch->setText("乙");
    EXPECT_EQ(column(3), QStringList{"乙"});
    h.txtNameSearch->setText("无此人");
    EXPECT_EQ(g->rows(), 1);
    h.txtNameSearch->setText("");

    // "全选" with rows 3 to 5 selected, then with a one-row selection.
    g->table()->setRangeSelected(QTableWidgetSelectionRange(3, 2, 5, 2), true);
    h.chkAll->setChecked(true);
    h.chkAll_Click();
    EXPECT_EQ(column(1), (QStringList{"", "", "1", "1", "1", ""}));
    g->table()->clearSelection();
    g->setCurrentCell(2, 3);
    h.chkAll->setChecked(false);
    h.chkAll_Click();
    EXPECT_EQ(column(1), (QStringList{"0", "0", "0", "0", "0", "0"}));

    // View with rows 4 and 2 ticked: row 2's report.
    g->setCellText(4, 1, "1");
    g->setCellText(2, 1, "1");
    andWait(w, [&] { h.cmdView_Click(); });
    EXPECT_EQ(h.result(), QDialog::Accepted);
    EXPECT_TRUE(w->isHistory);
    EXPECT_EQ(bodyText(w).trimmed(), "甲2");
    EXPECT_TRUE(st().pageHtml.startsWith(storedReportPage("<p>甲2</p>").left(200)));
    EXPECT_EQ(st().pageHtml, storedReportPage("<p>甲2</p>"));

    // Nothing ticked and the title row current: the pane stays as it was.
    frmH t(1, w);
    // The title row belongs to no report. The window still closes as accepted, so the result alone
    // does not tell whether a report was shown.
    t.gridH->setCurrentCell(0, 2);
    t.cmdView_Click();
    EXPECT_EQ(t.result(), QDialog::Accepted);
    EXPECT_EQ(st().pageHtml, storedReportPage("<p>甲2</p>"));
}

// A double-click on a title orders the list by that column (dates as dates,
// totals as numbers), the row numbers and report ids with their rows; a
// click on a tick box ticks it, and the view shows that row's report.
TEST_F(MainWindow, HistoryTitlesSortAndTickBoxesTickOnAClick) {
    child("1", "甲", 1, "2019-01-01");
    child("2", "乙", 0, "2019-02-01");
    frmSJ* w = open();
    const int a = childId("1"), b = childId("2");
    // The values are chosen so that sorting them as text would go wrong: "2024-10-1" would come
    // before "2024-2-1", and "10" before "9.5".
    store(a, 1, "2024-01-01", "<p>甲1</p>", "9.5");
    store(a, 1, "2024-10-01", "<p>甲2</p>", "10");
    store(b, 1, "2024-02-01", "<p>乙1</p>", "1.25");
    frmH h(1, w);
    h.show();
    platform::Grid* g = h.gridH;
    auto column = [&](int c) {
        QStringList out;
        for (int r = 1; r < g->rows(); ++r)
            out << g->cellText(r, c);
        return out;
    };
    // Gives the middle of a cell in the coordinates of the viewport, which receives the mouse
    // events.
    auto at = [&](int r, int c) { return g->table()->visualRect(g->table()->model()->index(r, c)).center(); };
    // Sends a click and then the double-click, since a real mouse delivers the first press as a
    // click of its own.
    auto doubleClick = [&](int r, int c) {
        QTest::mouseClick(g->table()->viewport(), Qt::LeftButton, {}, at(r, c));
        QTest::mouseDClick(g->table()->viewport(), Qt::LeftButton, {}, at(r, c));
    };
    // The list starts grouped by child, so it is not yet in order of date: 乙's February report
    // comes after 甲's January one.
    ASSERT_EQ(column(2), (QStringList{"2024-10-1", "2024-1-1", "2024-2-1"}));
    doubleClick(0, 2);
    EXPECT_EQ(column(2), (QStringList{"2024-1-1", "2024-2-1", "2024-10-1"}));
    // The numbers move with their rows: the October report was row 1 and is now at the bottom.
    EXPECT_EQ(column(0), (QStringList{"2", "3", "1"}));
    EXPECT_TRUE(h.isVisible());  // a title's double-click shows nothing
    doubleClick(0, 6);
    EXPECT_EQ(column(6), (QStringList{"1.25", "9.5", "10"}));
    // A second double-click on the same title turns the order round.
    doubleClick(0, 6);
    EXPECT_EQ(column(6), (QStringList{"10", "9.5", "1.25"}));

    // After the descending sort row 3 is the report with 1.25, which is 乙's. Viewing it shows that
    // the report id moved with the row; by its old position a report of 甲 would appear.
    QTest::mouseClick(g->table()->viewport(), Qt::LeftButton, {}, at(3, 1));
    EXPECT_EQ(column(1), (QStringList{"", "", "1"}));
    EXPECT_TRUE(g->isCellChecked(3, 1));
    andWait(w, [&] { h.cmdView_Click(); });
    EXPECT_EQ(bodyText(w).trimmed(), "乙1");
}

// The height and weight of a guidance report are kept in number columns of
// the local file: every number their boxes take (15 significant digits at
// most) comes back from the store as the very number typed, and the
// history prints it in its plain spelling; one digit more is refused when
// typed, before anything is stored.
TEST_F(MainWindow, AMeasurementTheBoxesTakeComesBackFromTheStoreAsTyped) {
    // The window itself is not used; opening it connects the local file and adds the columns the
    // report is stored in.
    open();
    for (const char* typed : {"1234567890123", "123456789012345", "12345678901234.5", "0.00000000000001",
                              "99.9999999999999", "106"}) {
        SCOPED_TRACE(typed);
        const common::TypedNumber n = common::readTypedNumber(typed);
        ASSERT_TRUE(n.taken());
        checktab::StoredReport r;
        r.kind = checktab::guidanceReport;
        r.checkDate = QDate(2024, 3, 10);
        r.childId = 1;
        r.height = r.weight = n.value();
        r.web = "<p>指导</p>";
        const int id = checktab::appendReport(r);
        // The column is read directly as well, so that a digit lost in storing can be told from
        // one lost in listing or printing.
        const QString column = localScalar("SELECT lHeight FROM checkTab WHERE id=?", {id});
        EXPECT_EQ(column.toDouble(), QString(typed).toDouble()) << column.toStdString();
        const QList<checktab::StoredReport> listed = checktab::reports(checktab::guidanceReport, 1);
        ASSERT_FALSE(listed.isEmpty());
        EXPECT_EQ(common::numberText(listed.first().height), typed);
        EXPECT_EQ(common::numberText(listed.first().weight), typed);
        // Leaves the table empty, so that the first report listed in the next round is the one
        // just stored.
        localExec("DELETE FROM checkTab");
    }
    EXPECT_EQ(*common::readTypedNumber("1234567890123456").refusal,
              "“1234567890123456”太长，没有填入。这里最多填15位数字。");
}

TEST_F(MainWindow, GuidanceHistoryStatusTextsAndLargeIds) {
    child("1", "甲", QVariant(), "2019-01-01");
    frmSJ* w = open();
    const int a = childId("1");
    // The day grows with the code (0 on the 1st, 2 on the 3rd, 7 on the 8th, 8 on the 9th), so the
    // newest-first list shows them as 8, 7, 2, 0.
    for (int code : {0, 2, 7, 8})
        store(a, 0, QString("2024-01-0%1").arg(code == 8 ? 9 : code + 1), "<p>g</p>", {}, code);
    store(a, 0, "2023-01-01", "<p>no status</p>", {}, std::nullopt);
    // The id is above 32767, the limit of a 16-bit integer, and has to come through the grid and
    // the view unchanged.
    localExec("INSERT INTO checkTab (id, dCheckTime, iS_Id, sWeb) VALUES (40000, '2022-01-01', ?, '<p>旧</p>')", {a});
    frmH h(0, w);
    platform::Grid* g = h.gridH;
    ASSERT_EQ(g->cols(), 9);
    ASSERT_EQ(g->rows(), 7);
    QStringList status;
    for (int r = 1; r < g->rows(); ++r)
        status << g->cellText(r, 8);
    // Code 0 reads 正常, while a missing status stays empty: the two must not be merged. Code 8 is
    // shown as empty too.
    EXPECT_EQ(status, (QStringList{"", "消瘦", "发育迟缓", "正常", "", ""}));
    EXPECT_EQ(g->cellText(1, 4), "女");
    EXPECT_EQ(g->cellText(1, 6), "101.5");
    EXPECT_EQ(g->cellText(1, 7), "16.25");
    // A row stored before the kind was kept lists as guidance, id 40000.
    EXPECT_EQ(g->cellTag(6, 0), "40000");
    g->setCellText(6, 1, "1");
    // Viewing goes by the id kept in the row's tag, so it also proves that the large id finds its
    // report.
    andWait(w, [&] { h.cmdView_Click(); });
    EXPECT_EQ(bodyText(w).trimmed(), "旧");
}

TEST_F(MainWindow, HistoryDeletesAndExports) {
    child("1", "甲", 1, "2019-01-01");
    frmSJ* w = open();
    const int a = childId("1");
    store(a, 1, "2024-01-01", "<p>1</p>", "5.5,6");
    store(a, 1, "2024-01-02", "<p>2</p>");
    store(0, 1, "2024-01-03", "<p>orphan</p>");
    auto count = [&] { return localScalar("SELECT count(*) FROM checkTab").toInt(); };
    frmH h(1, w);
    ASSERT_EQ(h.gridH->rows(), 4);
    {
        ScriptedResponder r;
        h.cmdDel_Click();
        EXPECT_EQ(r.texts(), QStringList{"请选中要删除的记录！"});
    }
    // It has the newest date but is still last, because reports without a child come after those
    // of the registered children.
    h.gridH->setCellText(3, 1, "1");  // the orphan
    {
        ScriptedResponder r;
        r.answer(platform::ui::Answer::No);
        h.cmdDel_Click();
        EXPECT_EQ(r.texts(), QStringList{"确认要删除吗？"});
        EXPECT_EQ(r.messages[0].title, "重要提示");
        EXPECT_EQ(count(), 3);
    }
    {
        // The tick is still set after the refused question, so the same report is asked about
        // again and now deleted.
        ScriptedResponder r;
        h.cmdDel_Click();
        EXPECT_EQ(r.texts(), (QStringList{"确认要删除吗？", "删除成功！"}));
        EXPECT_EQ(count(), 2);
        EXPECT_EQ(h.gridH->rows(), 3);
    }

    h.cmdDC_Click();
    ASSERT_FALSE(h.lastExport.isEmpty());
    QList<QStringList> sheet;
    ASSERT_TRUE(platform::office::readFirstSheet(h.lastExport, sheet));
    ASSERT_GE(sheet.size(), 3);
    // The tick column is left out of the sheet, so what follows it moves one to the left: the
    // protein of grid column 6 is found at 5, the name of column 3 at 2.
    EXPECT_EQ(sheet[0].value(5), "蛋白质(g)");
    EXPECT_EQ(sheet[1].value(2), "甲");
    // The newer report without totals comes first, so 5.5 is in the second data row.
    EXPECT_EQ(sheet[2].value(5), "5.5");

    // A delete that fails is shown in the error window, never as success.
    // (A read-only file does not stop a root user; the file refuses the
    // delete itself.)
    localExec("CREATE TRIGGER keep BEFORE DELETE ON checkTab BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    h.gridH->setCellText(1, 1, "1");
    {
        ScriptedResponder r;
        QString report;
        r.onDialog([&](QDialog* d) { report = d->windowTitle(); });
        h.cmdDel_Click();
        EXPECT_FALSE(r.texts().contains("删除成功！"));
        EXPECT_EQ(report, "错误报告");
    }
    // The failed delete must leave both rows, even though the window had already asked for
    // confirmation.
    EXPECT_EQ(count(), 2);
}

TEST_F(MainWindow, SetupReShowsAStoredReportWithTheNewMargins) {
    frmSJ* w = open();
    const int id = store(0, 1, "2024-01-01", "<p id='r'>存档</p>");
    andWait(w, [&] { w->showStoredReport(*checktab::reportPage(id)); });
    w->txtLeft->setText("12");
    w->txtRight->setText("5");
    w->txtTop->setText("7");
    // An editor page left in pageHtml changes nothing.
    st().pageHtml = "<form>editor</form>";
    // The window shows the stored report again from its own copy, with the new margins in the
    // page's body tag.
    andWait(w, [&] { w->cmdSetup_Click(); });
    EXPECT_EQ(platform::settings::get("tolvan", "repair", "LEFTPAD"), "12");
    EXPECT_EQ(st().topPad, "7");
    const QString file = readAnsi(platform::appFolder() + "/appWeb/temp.htm");
    EXPECT_TRUE(file.contains("<body  topmargin='7px' leftmargin='12px' rightmargin='5px'>"));
    EXPECT_TRUE(file.contains("存档"));
    // The margins are read back from the engine in the order top, left, right, to show that the
    // page on screen has them and not just the file.
    EXPECT_TRUE(browsertest::waitUntil([&] {
        return js(w, "var s=getComputedStyle(document.body);s.marginTop+'/'+s.marginLeft+'/'+s.marginRight") ==
               "7px/12px/5px";
    }));
    // Showing the report again must not store it a second time.
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkTab"), "1");
    EXPECT_TRUE(w->isHistory);

    // Another report on screen: the guidance button's action runs.
    int built = 0;
    st().guidanceReport = [&](frmSJ&) {
        ++built;
        return QString("<p>指导</p>");
    };
    andWait(w, [&] { w->cmdSP_Click(); });
    andWait(w, [&] { w->cmdSetup_Click(); });
    // The report is built once for the button and once more for the new margins, as a fresh report
    // is made again and not taken from the store.
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(w->isHistory);
    EXPECT_EQ(bodyText(w).trimmed(), "指导");
}

// A margin is read by the rule of typed numbers: one that is not a number of
// pixels is refused with its name and reason, none of the three is stored
// and no report is built; full-width digits are the number, an empty box
// stays allowed.
TEST_F(MainWindow, SetupRefusesAMarginThatIsNoNumber) {
    frmSJ* w = open();
    int built = 0;
    st().guidanceReport = [&](frmSJ&) {
        ++built;
        return QString("<p>指导</p>");
    };
    // Begins with the closing quotation mark, because each case puts the box's name and the typed
    // text in front of it.
    const QString notANumber = "”不是一个数字，没有填入。请只用数字和小数点“.”。";
    struct Case {
        const char* left;
        const char* top;
        QString said;          // empty: stored
        const char* leftpad;   // as stored
        const char* toppad;
    } cases[] = {
        {"12", "5饼", "上边距“5饼" + notANumber, nullptr, nullptr},
        {"-5", "7", "左边距“-5”是负数，没有填入。这里只能填0或更大的数。", nullptr, nullptr},
        {"12", "1.2.3", "上边距“1.2.3" + notANumber, nullptr, nullptr},
        {"12,7", "7", "左边距“12,7" + notANumber, nullptr, nullptr},
        {"12", "1e2", "上边距“1e2" + notANumber, nullptr, nullptr},
        {"１２", " 7 ", {}, "12", "7"},
        {"12.5", "", {}, "12.5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        w->txtLeft->setText(c.left);
        w->txtRight->setText("5");
        w->txtTop->setText(c.top);
        ScriptedResponder r;
        // A refusal loads no page, so waiting for one would only run out; a stored margin builds
        // the report and has to be waited for.
        if (!c.said.isEmpty())
            w->cmdSetup_Click();
        else
            andWait(w, [&] { w->cmdSetup_Click(); });
        const bool refused = !c.said.isEmpty();
        EXPECT_EQ(r.texts(), refused ? QStringList{c.said} : QStringList{});
        // The default passed here appears only if nothing is stored. It tells a refused margin
        // from an empty one, which is stored as an empty text.
        EXPECT_EQ(platform::settings::get("tolvan", "repair", "toppad", "未存"), refused ? "未存" : c.toppad);
        // The left margin is checked as well: in the first case "12" is good, but it must not be
        // stored when the top one is refused.
        EXPECT_EQ(platform::settings::get("tolvan", "repair", "leftpad", "未存"), refused ? "未存" : c.leftpad);
        EXPECT_EQ(st().topPad, refused ? "30" : c.toppad);
        EXPECT_EQ(built, refused ? 0 : 1);
        if (refused) {
            // The message starts with the box's name, which tells which text was refused. That
            // text stays in the box for the user to correct.
            QLineEdit* named = c.said.startsWith("上") ? w->txtTop : w->txtLeft;
            EXPECT_EQ(named->text(), QString::fromUtf8(named == w->txtTop ? c.top : c.left));
        } else {
            // Accepted texts are written back in their plain form: "１２" becomes 12 and " 7 "
            // becomes 7.
            EXPECT_EQ(w->txtLeft->text(), c.leftpad);
            EXPECT_EQ(w->txtTop->text(), c.toppad);
        }
        // Count, settings and state are put back by hand, since the cases share one window and one
        // state.
        built = 0;
        platform::settings::remove("tolvan", "repair", "toppad");
        platform::settings::remove("tolvan", "repair", "leftpad");
        st().topPad = "30";
    }
}

TEST_F(MainWindow, ExportsWriteThePageOnScreen) {
    frmSJ* w = open();
    w->cmdExcel_Click();
    ASSERT_EQ(opened, QStringList{exportCopy(".xls")});
    // The exported file is the page as the window remembers it, followed by one line end.
    EXPECT_EQ(readAnsi(exportCopy(".xls")), helpText() + "\r\n");
    EXPECT_EQ(w->sFileHZ, "膳食分析总报告.xls");
    EXPECT_EQ(w->iHeng, 0);

    // After "0岁进餐设置" pageHtml holds the editor; the report on screen goes out.
    andWait(w, [&] { w->showStoredReport("<p>报告</p>"); });
    st().pageHtml = "<form>editor</form>";
    w->cmdWord_Click();
    EXPECT_EQ(opened.last(), exportCopy(".doc"));
    EXPECT_EQ(readAnsi(exportCopy(".doc")), storedReportPage("<p>报告</p>") + "\r\n");
    // The Word export also leaves a copy in the program folder, with the same content.
    EXPECT_EQ(readAnsi(platform::appFolder() + "/wordtmp.doc"), storedReportPage("<p>报告</p>") + "\r\n");
    // A second export replaces the first copy.
    w->cmdExcel_Click();
    EXPECT_EQ(readAnsi(exportCopy(".xls")), storedReportPage("<p>报告</p>") + "\r\n");
    EXPECT_EQ(opened.size(), 3);

    // A copy that cannot be written: told, nothing opened.
    QFile::remove(exportCopy(".xls"));
    // A folder with an entry in it now has the export's name, so the file can neither be written
    // nor put in its place by a simple removal.
    QDir().mkpath(exportCopy(".xls") + "/busy");
    ScriptedResponder r;
    w->cmdExcel_Click();
    EXPECT_EQ(r.texts(), QStringList{"导出失败！"});
    EXPECT_EQ(opened.size(), 3);
    // The path of the earlier export is cleared, so that a failed one cannot be taken for it.
    EXPECT_EQ(w->lastExport(), "");
}

// No program on the desktop for either export: each file is written and one
// message says where; the export is not an error.
TEST_F(MainWindow, WithNoProgramForThemTheExportsSayWhereTheyLie) {
    frmSJ* w = open();
    // From here the hook answers that no program took the file.
    desktopOpens = false;
    ScriptedResponder r;
    w->cmdExcel_Click();
    w->cmdWord_Click();
    EXPECT_EQ(r.texts(), (QStringList{"没有找到可以打开表格的程序，导出的表格保存在：" + exportCopy(".xls"),
                                      "没有找到可以打开文档的程序，导出的文档保存在：" + exportCopy(".doc")}));
    EXPECT_TRUE(r.dialogTitles.isEmpty());
    EXPECT_EQ(readAnsi(exportCopy(".xls")), helpText() + "\r\n");
    EXPECT_EQ(readAnsi(exportCopy(".doc")), helpText() + "\r\n");
    // The path is kept, unlike after a failed write, because the file does exist.
    EXPECT_EQ(w->lastExport(), exportCopy(".doc"));
}

TEST_F(MainWindow, PreviewAndHelp) {
    frmSJ* w = open();
    // Three pages, where the help text the window starts with has one: the
    // preview is of the page shown.
    andWait(w, [&] {
        w->showStoredReport("<p>预览页</p><p style='page-break-before:always'>二</p>"
                            "<p style='page-break-before:always'>三</p>");
    });
    ScriptedResponder r;
    int pages = -1;
    r.onDialog([&](QDialog* d) {
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        // The preview lays its pages out after it opens, so the count is 0 until then.
        browsertest::waitUntil([&] { return preview->pageCount() > 0; });
        pages = preview->pageCount();
    });
    w->cmdPrintReview_Click();
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(r.texts().isEmpty());
    w->labHelp_Click(0);
    EXPECT_EQ(r.texts().last(), "打开网页浏览器->点菜单“文件”->“打印设置”或“页面设置”，把页脚页眉清空。即可！");
}

}  // namespace
