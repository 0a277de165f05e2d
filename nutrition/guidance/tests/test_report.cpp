/*
 * Checks what tj_report() returns, shows and stores for normal, refused and failing input. The
 * report tests fill a window from the fixture, run the report while a ScriptedResponder collects
 * the messages, then compare the page, the checkTab rows, the saved parameters and the settings.
 * An empty page means that no report was made, and then no record may be added. Refusals differ in
 * what they leave behind: an entry that is no number stops everything before storing, while
 * numeric shares with a wrong sum are stored first and then refused. The last tests cover the
 * grid's marks and the conversion of typed characters.
 */
#include "reportfixture.h"

#include "common/typednumber.h"
#include "nutrition/core/modPub.h"
#include "nutrition/guidance/report.h"
#include "platform/settings/settings.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <QCoreApplication>
#include <QFocusEvent>

using namespace nutrition;
using guidancetest::ReportTest;
using testsupport::ScriptedResponder;

namespace {

class Report : public ReportTest {
protected:
    // The height of 106 lies between the limits 105 and 110, which gives 中+, and the weight of
    // 20.5 is above the last limit, 20, which gives 上. Changing a limit here changes the ratings
    // expected in the tests below.
    void SetUp() override {
        ReportTest::SetUp();
        // Height rating 中+ (106 cm), weight rating 上 (20.5 kg), 2.5 % over
        // the weight-for-height median: no status finding.
        byAge("HWDegreeTab", 1, "1904-03-01", {12, 14, 16, 18, 20}, {95, 100, 105, 110, 115});
        // The key 1060 is the height of 106 cm in millimetres. Against the median of 20 kg, 20.5
        // kg is 0.5 / 20 = 2.5 % over.
        byHeight("HWDegreeWHTab", 1, 1060, 14, 20);
    }
    // A parameter that was not stored reads as empty text, which the refusal test relies on.
    QString param(const QString& name) {
        return localScalar("SELECT sParamValue FROM appParamTab WHERE sParamName=?", {name});
    }
};

TEST_F(Report, TheCommentAndTheStoredRecord) {
    frmSJ* w = child();
    w->txtNo->setProperty("tag", "70000");
    measured(w, 1, "10", "20", "5");   // 钙 below
    measured(w, 3, "10", "20", "25");  // 锌 above
    kind(w, 1);
    ScriptedResponder r;
    const QString page = tj_report(*w);
    ASSERT_FALSE(page.isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_TRUE(r.texts().isEmpty());
    // The element findings come first, in grid row order, and the two ratings follow. Below the
    // lower limit reads 不足, above the upper one 超标.
    EXPECT_TRUE(page.contains("<b>综评：</b>钙不足，锌超标，身高等级中+，体重等级上    <b>根据生长情况"));
    EXPECT_EQ(checkTabRows(), 1);
    platform::Recordset rs;
    rs.open("SELECT dCheckTime,iS_Id,lHeight,lWeight,iHRate,iWRate,iShengZhangFaYu,iWHModel,iYingYangModel,iType,"
            "sWeb,sTMP1,iSex FROM checkTab",
            st().localConnection);
    EXPECT_EQ(rs.field(0).toString(), "2024-03-10");
    // The values follow the SELECT's order from iS_Id to iType; i + 1 skips the date in field 0.
    // The first is the tag set on txtNo, and the ratings 中+ and 上 are stored as 3 and 1.
    const double expected[] = {70000, 106, 20.5, 3, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(toDouble(rs.field(i + 1)), expected[i]) << rs.fieldName(i + 1).toStdString();
    EXPECT_EQ(rs.field("sWeb").toString(), page);
    // The report leaves these two columns unfilled, so they must be NULL and not empty text or 0.
    EXPECT_TRUE(rs.field("sTMP1").isNull());
    EXPECT_TRUE(rs.field("iSex").isNull());
    rs.close();

    // A second press, the same day: a second record.
    EXPECT_EQ(tj_report(*w).isEmpty(), false);
    EXPECT_EQ(checkTabRows(), 2);
    EXPECT_EQ(localScalar("SELECT count(DISTINCT dCheckTime) FROM checkTab"), "1");
    // The limits, units and staff were stored for the next start.
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "min_fCa"), "10");
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "dw_fZn"), "μmol/L");
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "ys_3"), "赵四");
}

// Height and weight are read by the rule of typed numbers before anything
// is stored: what is no number is refused with its name (92,5 is no 925 and
// 1e2 no 100), a number that is not above 0 has the report's own message.
TEST_F(Report, HeightAndWeightMustBeNumbersAboveZero) {
    frmSJ* w = child();
    platform::settings::save("tolvan", "mcv", "min_fCa", "7");
    // The grid's 10 differs from the saved 7, so a refused report that stored its limits too early
    // would show up in the check after the loop.
    w->GridTJ->setCellText(1, 2, "10");
    const QString notANumber = "”不是一个数字，没有填入。请只用数字和小数点“.”。";
    const struct {
        const char* typed;
        QString told;  // after the box's name; empty: the report's own message
    } cases[] = {
        {"92,5", notANumber},   {"92，5", notANumber}, {"1e2", notANumber},
        {"92.5cm", notANumber}, {"abc", notANumber},   {"1e400", notANumber},
        {"-5", "”是负数，没有填入。这里只能填0或更大的数。"},
        {"0", {}},              {"", {}},               {"  ", {}},
    };
    for (const auto& c : cases) {
        for (QLineEdit* box : {w->txtHeight, w->txtWeight}) {
            const QString name = box == w->txtHeight ? "身高" : "体重";
            SCOPED_TRACE(name.toStdString() + " " + c.typed);
            // Both boxes are made valid again first, because the pass before left a bad entry in
            // one of them. That way the message can come only from the box under test.
            w->txtHeight->setText("106");
            w->txtWeight->setText("20.5");
            box->setText(QString::fromUtf8(c.typed));
            ScriptedResponder r;
            EXPECT_EQ(tj_report(*w), "");
            // A refusal quotes the entry as the box shows it: "92，5" as
            // "92,5".
            const QString shown = common::asciiNumberChars(QString::fromUtf8(c.typed));
            // Exactly one message is expected. Zero, empty and blank entries get the report's
            // general message without a box name; the others name the box and quote the entry.
            EXPECT_EQ(r.texts(), QStringList{c.told.isEmpty() ? QString("身高体重请正确输入！")
                                                             : name + "“" + shown + c.told});
            if (!c.told.isEmpty())
                EXPECT_EQ(box->text(), shown);
        }
    }
    EXPECT_EQ(checkTabRows(), 0);
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "min_fCa"), "7");
    // Absurd but numeric values make a report; full-width digits and blanks
    // around are the number, which the boxes then show and the record holds.
    w->txtHeight->setText("99999");
    w->txtWeight->setText("99999");
    ScriptedResponder r;
    EXPECT_FALSE(tj_report(*w).isEmpty());
    EXPECT_EQ(checkTabRows(), 1);
    w->txtHeight->setText(" １０６ ");
    w->txtWeight->setText("２０．５");
    const QString page = tj_report(*w);
    EXPECT_TRUE(page.contains("<b>身高：</b>106</td>")) << page.toStdString();
    EXPECT_EQ(w->txtHeight->text(), "106");
    EXPECT_EQ(w->txtWeight->text(), "20.5");
    // The record with the absurd values is still there, so the newest one is read. The %g format
    // prints 106 without decimals.
    EXPECT_EQ(localScalar("SELECT printf('%g/%g', lHeight, lWeight) FROM checkTab ORDER BY id DESC LIMIT 1"), "106/20.5");
}

TEST_F(Report, TheMealSharesAreStoredThenChecked) {
    struct Case {
        const char *breakfast, *lunch, *supper;
        const char* message;  // nullptr: the report is made
    };
    // The second and third rows hold the same shares in a different order. Added from the left as
    // doubles, the second row's sum rounds to 100 and the third's ends just below it, so only the
    // second is accepted. The last two rows do add up to 100 and therefore reach the checks for
    // negative shares and for an empty lunch and supper.
    const Case cases[] = {
        {"30", "45", "25", nullptr},
        {"33.3", "33.3", "33.4", nullptr},
        {"33.4", "33.3", "33.3", "各餐营养比例之和必须为100。"},
        {"30", "40", "20", "各餐营养比例之和必须为100。"},
        {"150", "-25", "-25", "各餐营养比例不能为负数。"},
        {"100", "0", "0", "午餐和晚餐的营养比例之和不能为0。"},
    };
    frmSJ* w = child();
    kind(w, 0);
    // Counts the reports made so far and also picks the standard: index 3 for the first row, 0 for
    // the second and 3 from the third on. The third row thus changes the standard and is refused,
    // which proves that the choice is stored even then.
    int records = 0;
    for (const Case& c : cases) {
        shares(w, c.breakfast, c.lunch, c.supper);
        // The standard chosen is stored whatever the shares say.
        w->cmbModel->setCurrentIndex(records % 2 ? 0 : 3);
        ScriptedResponder r;
        const QString page = tj_report(*w);
        if (c.message) {
            EXPECT_EQ(page, "") << c.breakfast;
            EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8(c.message)}) << c.breakfast;
        } else {
            EXPECT_FALSE(page.isEmpty()) << c.breakfast;
            // A minus sign right after 克 or a colon would be a negative amount in a recipe.
            EXPECT_FALSE(page.contains("克-") || page.contains("：-")) << c.breakfast;
            ++records;
        }
        EXPECT_EQ(checkTabRows(), records) << c.breakfast;
        EXPECT_EQ(param("dbBreakPrec0"), c.breakfast);
        EXPECT_EQ(param("dbBreakPrec1"), c.lunch);
        EXPECT_EQ(param("dbBreakPrec2"), c.supper);
        // The shares in memory must follow the stored ones, also after a refusal.
        EXPECT_EQ(st().mealShares[1], toDouble(QString(c.lunch)));
        EXPECT_EQ(param("iWHModel"), QString::number(st().whModel));
        EXPECT_EQ(st().whModel, w->cmbModel->currentData().toInt());
    }
}

// A share that is no number is refused with its meal's name before anything
// is stored: the shares, the standard and the limits stay as they were.
TEST_F(Report, AMealShareThatIsNoNumberIsRefusedAndNothingStored) {
    frmSJ* w = child();
    kind(w, 0);
    w->GridTJ->setCellText(1, 2, "10");
    const QString notANumber = "”不是一个数字，没有填入。请只用数字、小数点“.”和正负号。";
    // The accepted row has to stay last: the refused rows expect no stored shares and no record,
    // and a report made before them would leave both.
    const struct {
        const char *breakfast, *lunch, *supper;
        QString told;  // empty: the report is made
    } cases[] = {
        {"30", "12,7", "25", "午餐营养比例“12,7" + notANumber},
        {"30", "45", "2，5", "晚餐营养比例“2,5" + notANumber},
        {"1e1", "45", "25", "早餐营养比例“1e1" + notANumber},
        {"30%", "45", "25", "早餐营养比例“30%" + notANumber},
        {"３０", " 45 ", "２５．０", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.breakfast + QString(" ") + c.lunch + " " + c.supper).toStdString());
        shares(w, c.breakfast, c.lunch, c.supper);
        ScriptedResponder r;
        const QString page = tj_report(*w);
        if (c.told.isEmpty()) {
            EXPECT_FALSE(page.isEmpty());
            EXPECT_TRUE(r.texts().isEmpty());
            EXPECT_EQ(QStringList({param("dbBreakPrec0"), param("dbBreakPrec1"), param("dbBreakPrec2")}),
                      QStringList({"30", "45", "25"}));
            // The boxes keep the typed decimals in half-width characters, 25.0, while the stored
            // parameter is the bare number 25.
            EXPECT_EQ(QStringList({w->txtPrecBreak[0]->text(), w->txtPrecBreak[1]->text(),
                                   w->txtPrecBreak[2]->text()}),
                      QStringList({"30", "45", "25.0"}));
            EXPECT_EQ(checkTabRows(), 1);
        } else {
            EXPECT_EQ(page, "");
            EXPECT_EQ(r.texts(), QStringList{c.told});
            EXPECT_EQ(param("dbBreakPrec1"), "");
            EXPECT_EQ(param("iWHModel"), "");
            // The default 未存 comes back only when the key was never saved, so this tells a missing
            // limit from an empty one.
            EXPECT_EQ(platform::settings::get("tolvan", "mcv", "min_fCa", "未存"), "未存");
            EXPECT_EQ(checkTabRows(), 0);
        }
    }
}

// Clears the breakfast and supper flags but leaves iCY2, the lunch flag, alone. The three messages
// come from a single press, so the checks do not stop at the first shortage.
TEST_F(Report, TooFewCommonFoodsGiveTheMessagesAndNoRecord) {
    // 4 cereals, 9 vegetables and 5 fruits left common for breakfast or supper.
    exec("UPDATE foodtab_new SET iCY1=0, iCY3=0 WHERE sFoodName IN ('米饭','馒头','玉米A','青菜','萝卜A','桃A')");
    frmSJ* w = child();
    ScriptedResponder r;
    EXPECT_EQ(tj_report(*w), "");
    EXPECT_EQ(r.texts().size(), 3);
    EXPECT_EQ(checkTabRows(), 0);
}

TEST_F(Report, AStandardOutsideTheListKeepsTheLoadedOne) {
    // The row must exist before child() opens the window, which reads the stored standard then. No
    // list entry stands for 9, so the box has no selection.
    local("INSERT INTO appParamTab (sParamName,sParamValue) VALUES ('iWHModel','9')");
    frmSJ* w = child();
    ASSERT_EQ(w->cmbModel->currentIndex(), -1);
    ScriptedResponder r;
    const QString page = tj_report(*w);
    ASSERT_FALSE(page.isEmpty()) << r.texts().join('|').toStdString();
    // Rated on the first standard's tables.
    EXPECT_TRUE(page.contains("身高等级中+，体重等级上"));
    // Without a selection the loaded 9 is kept and recorded, although the ratings came from
    // another standard's tables.
    EXPECT_EQ(localScalar("SELECT iWHModel FROM checkTab"), "9");
}

// Each block breaks one statement by renaming a table or column and expects a single error window
// and an empty page. The first two undo their change, because the next block must get past that
// statement to reach its own.
TEST_F(Report, AFailingStatementShowsTheErrorWindowAndStoresNothing) {
    frmSJ* w = child();
    kind(w, 0);
    {
        ScriptedResponder r;
        local("ALTER TABLE HWDegreeTab RENAME TO HWDegreeTabGone");
        testsupport::expectErrorWindows(r, {"在mod_jk_tj 的 getHeightRate()中发生如下错误："});
        EXPECT_EQ(tj_report(*w), "");
        EXPECT_EQ(r.dialogTitles.size(), 1);
        local("ALTER TABLE HWDegreeTabGone RENAME TO HWDegreeTab");
    }
    {
        // The recipes' statements.
        ScriptedResponder r;
        exec("ALTER TABLE foodtab_new CHANGE sFoodName sFoodNameGone VARCHAR(50)");
        testsupport::expectErrorWindows(r, {"在frmSJ 的 tj_report()中发生如下错误："});
        EXPECT_EQ(tj_report(*w), "");
        EXPECT_EQ(r.dialogTitles.size(), 1);
        // The last SQL text shows that the recipe query failed and not an earlier step.
        EXPECT_TRUE(st().lastSql.contains("foodtab_new")) << st().lastSql.toStdString();
        exec("ALTER TABLE foodtab_new CHANGE sFoodNameGone sFoodName VARCHAR(50)");
    }
    {
        // The advice's.
        ScriptedResponder r;
        kind(w, 1);
        // A low 铁 makes the advice look up foods by fFe, the column renamed next. Kind 1 leaves
        // out the recipes, so their queries cannot fail first.
        measured(w, 2, "10", "20", "5");
        exec("ALTER TABLE foodtab_new CHANGE fFe fFeGone DOUBLE");
        testsupport::expectErrorWindows(r, {"在frmSJ 的 tj_report()中发生如下错误："});
        EXPECT_EQ(tj_report(*w), "");
        EXPECT_EQ(r.dialogTitles.size(), 1);
    }
    EXPECT_EQ(checkTabRows(), 0);
}

TEST_F(Report, TypedTextsAreEscapedOnThePage) {
    frmSJ* w = child();
    w->txtName->setText("<b>刘&喆</b>");
    w->txtAddr->setText("路'1\"号");
    measured(w, 2, "<1", "2>", "1&2");
    w->comYS[0]->setEditText("<i>王</i>");
    ScriptedResponder r;
    const QString page = tj_report(*w);
    EXPECT_TRUE(page.contains("姓名：&lt;b&gt;刘&amp;喆&lt;/b&gt;</b>"));
    // Both spellings are valid references for the apostrophe, so either is accepted.
    EXPECT_TRUE(page.contains("地址：</b>路&#39;1&quot;号</td>") || page.contains("地址：</b>路&#x27;1&quot;号</td>"))
        << page.toStdString();
    // The limits are escaped one by one and joined by a hyphen: <1 and 2> become &lt;1-2&gt;.
    EXPECT_TRUE(page.contains("<b>1&amp;2</b></td>    <td style='font-size: 11pt'>&lt;1-2&gt;</td>"));
    EXPECT_TRUE(page.contains("送检员：</b>&lt;i&gt;王&lt;/i&gt;</td>"));
    EXPECT_FALSE(page.contains("<i>王"));
}

// Needs none of the growth tables that Report sets up, since no report is made here.
class Marks : public ReportTest {};

TEST_F(Marks, TheMeasuredValueAgainstItsLimits) {
    frmSJ* w = child();
    struct Case {
        const char *lower, *upper, *value, *mark;
    };
    // Both limits are inclusive: with 10 to 20, the values 10 and 20 get no mark, while 9.5 and 25
    // do. In the last row 25 is above 20 and also below 30.
    const Case cases[] = {
        {"", "", "5", ""},      // no upper limit: never "↑"
        {"", "20", "0", ""},    // no lower limit: never "↓"
        {"10", "20", "", ""},   // an emptied value was not measured
        {"10", "20", "20", ""}, {"10", "20", "10", ""},
        {"10", "20", "25", "↑"}, {"10", "20", "9.5", "↓"},
        {"10", "20", "12.7", ""}, {"0", "20", "0", ""},
        {"30", "20", "25", "↓"},  // both hold: "↓" stands
    };
    for (const Case& c : cases) {
        // A leftover text is put in the mark cell first, so a case without a mark proves that the
        // cell was cleared and not merely left empty.
        w->GridTJ->setCellText(1, 6, "x");
        measured(w, 1, c.lower, c.upper, c.value);
        EXPECT_EQ(w->GridTJ->cellText(1, 6), QString::fromUtf8(c.mark)) << c.lower << " " << c.upper << " " << c.value;
    }
    // A corrected value loses its mark; a changed limit re-evaluates nothing.
    measured(w, 2, "10", "20", "25");
    w->GridTJ->setCellText(2, 4, "15");
    markElementOutOfRange(*w, 2, 4);
    EXPECT_EQ(w->GridTJ->cellText(2, 6), "");
    w->GridTJ->setCellText(2, 4, "25");
    markElementOutOfRange(*w, 2, 4);
    // With an upper limit of 30 the value 25 would be in range, yet the mark stays, because only a
    // call for the value column 4 evaluates the row. The call for row 0 must not disturb it
    // either.
    w->GridTJ->setCellText(2, 3, "30");
    markElementOutOfRange(*w, 2, 3);
    markElementOutOfRange(*w, 0, 4);
    EXPECT_EQ(w->GridTJ->cellText(2, 6), "↑");
}

TEST_F(Marks, TheUsersEditMarksAndTheBoxesTurnHalfWidth) {
    frmSJ* w = child();
    w->show();
    w->GridTJ->setCellText(3, 2, "10");
    w->GridTJ->setCellText(3, 3, "20");
    // Goes through the grid's own editor instead of calling markElementOutOfRange(), so it also
    // tests that committing an edit triggers the marking.
    ASSERT_TRUE(w->GridTJ->editCell(3, 4));
    auto* editor = qobject_cast<QLineEdit*>(w->GridTJ->editor());
    ASSERT_TRUE(editor);
    editor->setText("3");
    ASSERT_TRUE(w->GridTJ->commitEditor());
    EXPECT_EQ(w->GridTJ->cellText(3, 6), "↓");

    w->txtHeight->setText("９５。５");
    w->txtWeight->setText("１４，２");
    // Sending the event directly makes the conversion independent of which window really has the
    // focus, and sendEvent() returns only after the box has handled it.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->txtHeight, &out);
    QCoreApplication::sendEvent(w->txtWeight, &out);
    // The full stop 。 becomes a decimal point, but the comma only turns half-width: 14,2 stays as
    // typed and is not made into a number.
    EXPECT_EQ(w->txtHeight->text(), "95.5");
    EXPECT_EQ(w->txtWeight->text(), "14,2");
}

}  // namespace
