#include "nutrition/core/frmSJ.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/guidance/guidance.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"
#include "testsupport/seentable.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

using namespace nutrition;
using testsupport::negative;
using testsupport::notANumber;
using testsupport::ScriptedResponder;

namespace {

// The trace-element grid of the main window from the start-up, driven as
// staff drive it: a click on the cell where it is drawn, the keys sent to
// the window (which hands them to the focus), and a click on "获得指导食谱"
// where it is drawn, straight from the entry.
class ElementGrid : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        registerFoodLibrary();
        registerGuidance();
        testsupport::releaseTestMouse();
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sCMB2) VALUES ('0801', '刘喆', 1, '2019-06-01', "
             "'城东幼儿园')");
        // 钙 between 10 and 20, as an earlier run kept them.
        platform::settings::save("tolvan", "mcv", "min_fCa", "10");
        platform::settings::save("tolvan", "mcv", "max_fCa", "20");
        platform::settings::save("tolvan", "mcv", "dw_fCa", "μmol/L");
    }

    frmSJ* start(ScriptedResponder& r) {
        EXPECT_FALSE(runMain());
        frmSJ* w = waitForMainWindow();
        if (!w)
            return nullptr;
        pickChild(w, r, "喆");
        w->dtCheckDate->setDate(QDate(2024, 3, 10));
        // The offscreen screen is narrower than the window's design: at its
        // width the pane's print settings lie beyond the frame's edge.
        w->showNormal();
        w->resize(1200, 800);
        w->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w->window()));
        QTabBar* tabs = w->tabStrip1;
        clickAt(w, tabs, tabs->tabRect(1).center());
        EXPECT_TRUE(w->frameTJ->isVisible());
        clickAt(w, w->txtHeight, w->txtHeight->rect().center());
        typeKeys(w, "105");
        clickAt(w, w->txtWeight, w->txtWeight->rect().center());
        typeKeys(w, "17.5");
        return w;
    }

    static void clickAt(frmSJ* w, QWidget* widget, const QPoint& at) {
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, at));
    }
    static void clickCell(frmSJ* w, int r, int c) {
        QTableWidget* t = w->GridTJ->table();
        clickAt(w, t->viewport(), t->visualRect(t->model()->index(r, c)).center());
    }
    // Each key to the window, as the keyboard sends it; a character beyond
    // ASCII as the text of a key, the way an input method sends it.
    static void typeKeys(frmSJ* w, const QString& text) {
        QWindow* handle = w->window()->windowHandle();
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClick(handle, ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, handle, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    static void pressKey(frmSJ* w, Qt::Key key) { QTest::keyClick(w->window()->windowHandle(), key); }

    // "获得指导食谱" clicked where it is drawn; the pane has shown what it
    // made (an empty page when it stopped).
    void clickReport(frmSJ* w) {
        bool loaded = false;
        auto c = QObject::connect(w->WebEdit, &platform::Browser::documentComplete, [&] { loaded = true; });
        clickAt(w, w->cmdSP, w->cmdSP->rect().center());
        EXPECT_TRUE(browsertest::waitUntil([&] { return loaded && w->WebEdit->isIdle(); }));
        QObject::disconnect(c);
    }

    int reports() { return localScalar("SELECT count(*) FROM checkTab WHERE iType=0").toInt(); }
    QString lastReport() { return localScalar("SELECT sWeb FROM checkTab WHERE iType=0 ORDER BY id DESC LIMIT 1"); }
    // What the 综评 says of the elements: the findings before the growth.
    static QString elementComment(const QString& page) {
        static const QRegularExpression comment("<b>综评：</b>(.*?)身高等级");
        const QRegularExpressionMatch m = comment.match(page);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("(no comment)");
    }
    // The 钙 row of the page's element table: result, reference and mark;
    // "-" when the page lists no 钙.
    static QString calciumRow(const QString& page) {
        static const QRegularExpression row("<tr>    <td style='font-size: 11pt'><b>钙</b></td>    <td style='font-size: "
                                            "11pt'><b>([^<]*)</b></td>    <td style='font-size: 11pt'>([^<]*)</td>    "
                                            "<td style='font-size: 11pt'>[^<]*</td>    <td style='font-size: "
                                            "11pt'>([^<]*)</td></tr>");
        const QRegularExpressionMatch m = row.match(page);
        return m.hasMatch() ? m.captured(1) + " " + m.captured(2) + " " + m.captured(3) : QStringLiteral("-");
    }
    // The elements the trace-element advice lists foods for, in its order.
    static QString advisedElements(const QString& page) {
        static const QRegularExpression row("<tr><td style='border-left-width: 1px; border-right-width: 1px; "
                                            "border-top-width: 1px; border-bottom-style: solid; "
                                            "border-bottom-width: 1px'><b>([^<]+)</b></td>");
        QString out;
        for (auto it = row.globalMatch(page); it.hasNext();)
            out += it.next().captured(1);
        return out;
    }
};

// A measured 钙 typed into the grid with the limits 10 to 20, the report
// asked for straight from the entry. What is no number is refused whole
// with its reason: the cell keeps what it had, nothing is marked, and no
// report is made or stored, nor a setting; the next click, once the user has
// read why, reports on what the cell holds. A number reads as typed: 12.7 is
// within the limits (a 12,7 read as 0 would give "钙不足"), 25.5 above them.
TEST_F(ElementGrid, AMeasuredValueIsReadAsTheNumberTyped) {
    ScriptedResponder r;
    frmSJ* w = start(r);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->GridTJ->cellText(1, 2), "10");
    ASSERT_EQ(w->GridTJ->cellText(1, 3), "20");
    struct Case {
        const char* typed;
        const char* before;  // the measured value the cell had
        const char* shown;   // the cell after the click
        QString told;
        const char* mark;
        const char* row;      // the 钙 row of the report; "-": not listed
        const char* comment;  // the 综评 on the elements; nullptr: no report on this click
        const char* commentOnTheNextClick;
    };
    const Case cases[] = {
        {"12.7", "", "12.7", {}, "", "12.7 10-20 ", "", nullptr},
        {"１２．７", "", "12.7", {}, "", "12.7 10-20 ", "", nullptr},
        {"12。7", "", "12.7", {}, "", "12.7 10-20 ", "", nullptr},
        {"12,7", "", "", notANumber("12,7"), "", "-", nullptr, ""},
        {"12，7", "", "", notANumber("12,7"), "", "-", nullptr, ""},
        // Blanks around a number are trimmed; one inside it is refused.
        {"12.7 ", "", "12.7", {}, "", "12.7 10-20 ", "", nullptr},
        {"12 7", "", "", notANumber("12 7"), "", "-", nullptr, ""},
        {"1e3", "", "", notANumber("1e3"), "", "-", nullptr, ""},
        {"-3", "", "", negative("-3"), "", "-", nullptr, ""},
        {"12..7", "", "", notANumber("12..7"), "", "-", nullptr, ""},
        {"25.5", "", "25.5", {}, "↑", "25.5 10-20 ↑", "钙超标，", nullptr},
        // Above the maximum: read as 0 it would be marked "↓".
        {"25,5", "15", "15", notANumber("25,5"), "", "15 10-20 ", nullptr, ""},
        {"5", "", "5", {}, "↓", "5 10-20 ↓", "钙不足，", nullptr},
        {"9.5", "", "9.5", {}, "↓", "9.5 10-20 ↓", "钙不足，", nullptr},
        {"20", "", "20", {}, "", "20 10-20 ", "", nullptr},
        // What staff type into the other number cells.
        {"4,3", "", "", notANumber("4,3"), "", "-", nullptr, ""},
        {"4.3", "", "4.3", {}, "↓", "4.3 10-20 ↓", "钙不足，", nullptr},
        {"43", "", "43", {}, "↑", "43 10-20 ↑", "钙超标，", nullptr},
        {"60", "", "60", {}, "↑", "60 10-20 ↑", "钙超标，", nullptr},
        {"4.9+2", "", "", notANumber("4.9+2"), "", "-", nullptr, ""},
        {"+1.50D", "", "", notANumber("+1.50D"), "", "-", nullptr, ""},
    };
    testsupport::SeenTable seen("GridTJ, 钙 with the limits 10 to 20, then a click on 获得指导食谱",
                                {"typed", "cell before", "cell after", "told", "评价", "钙 row of the report",
                                 "综评 of the elements", "foods advised for"});
    int staff = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        w->GridTJ->setCellText(1, 4, QString::fromUtf8(k.before));
        w->GridTJ->setCellText(1, 6, QString());
        const QString name = QString("送检员%1").arg(++staff);
        w->comYS[0]->setEditText(name);
        const int before = reports();
        r.messages.clear();

        clickCell(w, 1, 4);
        typeKeys(w, QString::fromUtf8(k.typed));
        ASSERT_EQ(QApplication::focusWidget(), w->GridTJ->editor());
        clickReport(w);

        EXPECT_EQ(r.texts(), k.told.isEmpty() ? QStringList() : QStringList{k.told});
        EXPECT_EQ(w->GridTJ->cellText(1, 4).toStdString(), k.shown);
        EXPECT_EQ(w->GridTJ->cellText(1, 6).toStdString(), k.mark);
        const auto report = [&](const QString& page) {
            return QStringList{calciumRow(page), elementComment(page), advisedElements(page)};
        };
        seen.add(QStringList{QString::fromUtf8(k.typed), QString::fromUtf8(k.before), w->GridTJ->cellText(1, 4),
                             r.texts().join(u'|'), w->GridTJ->cellText(1, 6)} +
                 (reports() > before ? report(lastReport()) : QStringList{"(no report)", "", ""}));
        if (k.comment) {
            ASSERT_EQ(reports(), before + 1);
            EXPECT_EQ(lastReport(), w->panePage());
            EXPECT_EQ(elementComment(lastReport()).toStdString(), k.comment);
            EXPECT_EQ(calciumRow(lastReport()).toStdString(), k.row);
            // Calcium-rich foods only for a calcium marked low.
            EXPECT_EQ(advisedElements(lastReport()), QString(k.mark == std::string("↓") ? "钙" : ""));
            EXPECT_EQ(platform::settings::get("tolvan", "mcv", "ys_0"), name);
            continue;
        }
        EXPECT_EQ(reports(), before);
        EXPECT_EQ(w->panePage(), "");
        EXPECT_NE(platform::settings::get("tolvan", "mcv", "ys_0"), name);

        // Told once: the next click reports on the value the cell kept.
        r.messages.clear();
        clickReport(w);
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
        ASSERT_EQ(reports(), before + 1);
        EXPECT_EQ(elementComment(lastReport()).toStdString(), k.commentOnTheNextClick);
        EXPECT_EQ(calciumRow(lastReport()).toStdString(), k.row);
        seen.add(QStringList{"(the next click)", QString::fromUtf8(k.before), w->GridTJ->cellText(1, 4),
                             r.texts().join(u'|'), w->GridTJ->cellText(1, 6)} +
                 report(lastReport()));
    }

    // An emptied value was not measured: no mark, no row, no finding.
    w->GridTJ->setCellText(1, 4, "5");
    w->GridTJ->setCellText(1, 6, "↓");
    r.messages.clear();
    clickCell(w, 1, 4);
    pressKey(w, Qt::Key_F2);
    pressKey(w, Qt::Key_Backspace);
    ASSERT_EQ(QApplication::focusWidget(), w->GridTJ->editor());
    pressKey(w, Qt::Key_Return);
    EXPECT_EQ(w->GridTJ->cellText(1, 4), "");
    EXPECT_EQ(w->GridTJ->cellText(1, 6), "");
    const int before = reports();
    clickReport(w);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    ASSERT_EQ(reports(), before + 1);
    EXPECT_EQ(elementComment(lastReport()), "");
    EXPECT_EQ(calciumRow(lastReport()), "-");

    // "设置" builds the report again: straight from a refused entry it
    // stops there too, stores no margin and leaves the pane as it was.
    r.messages.clear();
    const QString pane = w->panePage();
    clickCell(w, 1, 4);
    typeKeys(w, "12,7");
    clickAt(w, w->cmdSetup, w->cmdSetup->rect().center());
    EXPECT_TRUE(browsertest::waitUntil([&] { return !r.texts().isEmpty(); }));
    EXPECT_EQ(r.texts(), QStringList{notANumber("12,7")});
    EXPECT_EQ(reports(), before + 1);
    EXPECT_EQ(w->panePage(), pane);
    EXPECT_EQ(platform::settings::get("tolvan", "repair", "leftpad", "未存"), "未存");
}

// The height and weight typed into their boxes through the window, the
// report asked for straight from the box: what is no number is refused by
// the box's name, the box goes back to what it held and no report is made
// or stored; a number reads as typed, shown, printed and stored alike.
const char* const kLongNumber =
    "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
    "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890"
    "1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890";

TEST_F(ElementGrid, TheHeightAndWeightBoxesTakeTheNumberTyped) {
    ScriptedResponder r;
    frmSJ* w = start(r);
    ASSERT_TRUE(w);
    const QString notOne = "”不是一个数字，没有填入。请只用数字和小数点“.”。";
    // The boxes turn full-width signs half-width as they are left: a "92，5"
    // is named as the "92,5" it then shows.
    const struct {
        const char* typed;
        const char* kept;  // the box after the click, printed and stored; nullptr: refused
        QString told;      // after the box's name
    } cases[] = {
        {"92,5", nullptr, "“92,5" + notOne}, {"92，5", nullptr, "“92,5" + notOne}, {"９２．５", "92.5", {}},
        {"1e2", nullptr, "“1e2" + notOne},   {"92.5cm", nullptr, "“92.5cm" + notOne},
        {"-3", nullptr, "“-3”是负数，没有填入。这里只能填0或更大的数。"},
        {"95", "95", {}},                     {" 92.5", "92.5", {}},
        // One spelling, the plain form, is kept, printed and stored.
        {"092.5", "92.5", {}},                {".5", "0.5", {}},
        {"14.", "14", {}},                    {"+92.5", "92.5", {}},
        // No more digits than the number kept holds.
        {kLongNumber, nullptr, QString("“") + kLongNumber + "”太长，没有填入。这里最多填15位数字。"},
    };
    testsupport::SeenTable seen("身高 and 体重 boxes, then a click on 获得指导食谱",
                                {"box", "typed", "box after", "told", "身高 and 体重 printed", "stored in checkTab"});
    for (QLineEdit* box : {w->txtHeight, w->txtWeight}) {
        const QString name = box == w->txtHeight ? "身高" : "体重";
        for (const auto& c : cases) {
            SCOPED_TRACE(name.toStdString() + " " + c.typed);
            const QString before = box->text();
            const int stored = reports();
            r.messages.clear();
            clickAt(w, box, box->rect().center());
            QTest::keyClick(w->window()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            typeKeys(w, QString::fromUtf8(c.typed));
            clickReport(w);
            static const QRegularExpression printed("<b>身高：</b>([^<]*)</td>.*<b>体重：</b>([^<]*)</td>");
            const QRegularExpressionMatch m = printed.match(lastReport());
            const QString record =
                localScalar("SELECT printf('%g/%g', lHeight, lWeight) FROM checkTab WHERE iType=0 ORDER BY id DESC "
                            "LIMIT 1");
            if (c.kept) {
                // A value no child of that age has (0.5 cm, 92.5 kg) is
                // asked about first, answered 是: it is the spelling kept
                // that this table is about.
                QStringList said = r.texts();
                said.removeIf([](const QString& t) { return t.endsWith("超出了该年龄儿童可能的范围，是否仍然保存？"); });
                EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
                EXPECT_EQ(box->text(), QString(c.kept));
                ASSERT_EQ(reports(), stored + 1);
                EXPECT_EQ(box == w->txtHeight ? m.captured(1) : m.captured(2), QString(c.kept));
                EXPECT_EQ(record, w->txtHeight->text() + "/" + w->txtWeight->text());
            } else {
                EXPECT_EQ(r.texts(), QStringList{name + c.told});
                EXPECT_EQ(box->text(), before);
                EXPECT_EQ(reports(), stored);
                EXPECT_EQ(w->panePage(), "");
            }
            seen.add({name, QString::fromUtf8(c.typed), box->text(), r.texts().join(u'|'),
                      reports() > stored ? m.captured(1) + " / " + m.captured(2) : "(no report)",
                      reports() > stored ? record : "(no record)"});
        }
    }
}

// The unit cells are list cells: the keys choose a unit as in every list
// cell, Escape leaves the one it had, and the report keeps the unit chosen
// for the next start.
TEST_F(ElementGrid, AUnitIsChosenFromTheKeyboard) {
    ScriptedResponder r;
    frmSJ* w = start(r);
    ASSERT_TRUE(w);
    testsupport::QtWarnings warnings;
    ASSERT_EQ(w->GridTJ->cellText(1, 5), "μmol/L");
    struct Case {
        const char* keys;
        const char* after;
    };
    for (const Case& k : std::initializer_list<Case>{
             {"m Enter", "mmol/L"},
             {"F4 Up Enter", "μmol/L"},
             {"Alt+Down Down Escape", "μmol/L"},
             {"ime:mmol Enter", "mmol/L"},
             {"F2 Up Escape", "mmol/L"},
         }) {
        SCOPED_TRACE(k.keys);
        clickCell(w, 1, 1);
        clickCell(w, 1, 5);
        testsupport::pressKeys(w, QString::fromUtf8(k.keys));
        EXPECT_EQ(w->GridTJ->editor(), nullptr);
        EXPECT_EQ(w->GridTJ->cellText(1, 5), QString::fromUtf8(k.after));
    }
    clickReport(w);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "dw_fCa"), "mmol/L");
    EXPECT_EQ(warnings.texts(), QStringList());
}

// A limit typed that is no number is refused whole: the limit the cell had
// stays in force and is the one kept for the next start, so "10,5" turns no
// test off; full-width digits and stops are read as ASCII.
TEST_F(ElementGrid, ALimitIsReadAsTheNumberTyped) {
    ScriptedResponder r;
    frmSJ* w = start(r);
    ASSERT_TRUE(w);

    clickCell(w, 1, 2);
    typeKeys(w, "10,5");
    clickReport(w);
    EXPECT_EQ(r.texts(), QStringList{notANumber("10,5")});
    EXPECT_EQ(w->GridTJ->cellText(1, 2), "10");
    EXPECT_EQ(reports(), 0);

    r.messages.clear();
    clickCell(w, 1, 4);
    typeKeys(w, "9.5");
    clickReport(w);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_EQ(w->GridTJ->cellText(1, 6), "↓");
    ASSERT_EQ(reports(), 1);
    EXPECT_EQ(elementComment(lastReport()), "钙不足，");
    EXPECT_EQ(calciumRow(lastReport()), "9.5 10-20 ↓");
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "min_fCa"), "10");

    // A maximum refused keeps its test too: 25.5 stays above 20.
    r.messages.clear();
    clickCell(w, 1, 3);
    typeKeys(w, "2O");
    pressKey(w, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{notANumber("2O")});
    EXPECT_EQ(w->GridTJ->cellText(1, 3), "20");
    clickCell(w, 1, 4);
    typeKeys(w, "25.5");
    pressKey(w, Qt::Key_Return);
    EXPECT_EQ(w->GridTJ->cellText(1, 6), "↑");

    r.messages.clear();
    clickCell(w, 1, 2);
    typeKeys(w, "１０．５");
    clickReport(w);
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_EQ(w->GridTJ->cellText(1, 2), "10.5");
    ASSERT_EQ(reports(), 2);
    EXPECT_EQ(calciumRow(lastReport()), "25.5 10.5-20 ↑");
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "min_fCa"), "10.5");
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "max_fCa"), "20");
}

}  // namespace
