#include "common/growthrating.h"
#include "clinic/checkup/checkupsave.h"
#include "clinic/checkup/tests/test_save_fixture.h"
#include "common/frmErr.h"
#include "testsupport/responder.h"

#include <gtest/gtest.h>

using checkuptest::kCard;
using checkuptest::kCheckDate;
using clinic::CheckupEntry;
using clinic::CheckupItemRow;
using platform::ui::Answer;
using testsupport::ScriptedResponder;

namespace {

const QString kSaved = QStringLiteral("保存成功！");
const QString kOverwrite = QStringLiteral("该儿童在此日期已有体检记录，是否覆盖？");

CheckupEntry newCheckup(QList<CheckupItemRow> rows, const QDate& date = kCheckDate) {
    CheckupEntry e;
    e.cardNo = kCard;
    e.checkDate = date;
    e.rows = std::move(rows);
    return e;
}

// The entry as the window holds it after it has been saved once (or when a
// stored check-up was opened): the stored card number and date.
CheckupEntry editing(CheckupEntry e) {
    e.oldNo = e.cardNo;
    e.oldCheckDate = e.checkDate;
    return e;
}

class CheckupSave : public checkuptest::CheckupDatabase {
protected:
    // Saves from one entry window: what it stored it replaces without a
    // question. A save through clinic::saveCheckUp(e, showMsg) comes from a
    // window that has read nothing.
    bool saveInWindow(const CheckupEntry& e, bool showMsg, bool* changed = nullptr) {
        return clinic::saveCheckUp(e, window_, showMsg, changed);
    }
    clinic::SeenRecords window_ = clinic::SeenRecords::nothing();

    QString vaccinations(const QString& card = kCard) {
        return scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo=?", {card});
    }
    int phrases(int item, const QString& text) {
        return count("SELECT COUNT(*) FROM checkbodysmalliteminfotab WHERE iSmallId=? AND BINARY sInfo=?",
                     {item, text});
    }
};

TEST_F(CheckupSave, NewCheckupStoresItemRowsAdviceRatingsAndVaccinations) {
    ScriptedResponder r;
    CheckupEntry e = newCheckup({
        {1, " 85 ", "", ""},            // blanks around a number are dropped
        {2, "11.5", "", ""},
        {167, "48", "无需矫治", ""},
        {168, "0", "", ""},              // stored, but a chest of 0 is not rated
        {13, "有", "未矫治", "多 洗手"},  // choice: stored as the option's start number
        {14, "2", "已矫治", ""},
        {20, "  ", "已矫治", "注意"},     // only blanks: nothing of the row is stored
        {21, "", "未矫治", "无"},
        {99, "x", "未知", ""},            // an id the catalogue does not hold is stored as typed
        {30, "良好", "", ""},
    });
    e.overallAdvice = QStringLiteral(" 注意 营养 ");
    e.givenVaccinations = {"3", "1", "12"};
    ASSERT_TRUE(clinic::saveCheckUp(e, true));

    EXPECT_EQ(storedRows(), (QStringList{
                                "1|85|-1|1|",
                                "2|11.5|-1|1|",
                                "167|48|-1|1|",
                                "168|0|-1|1|",
                                "13|1|0|1|多洗手",
                                "14|2|1|1|",
                                "99|x|-1|1|",
                                "30|良好|-1|1|",
                                "9999|-|-|1| 注意 营养 ",  // the overall advice as typed
                                "169|3|-|1|-",             // head 48 = the third cut point
                                "3|4|-|1|-",               // 84 < 85 < 88
                                "4|4|-|1|-",               // 9 < 11.5 < 12
                                "5|0|-|1|-",               // no finding
                            }));
    EXPECT_EQ(vaccinations(), QString("3,1,12"));
    EXPECT_EQ(phrases(13, "多洗手"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysmalliteminfotab"), 1);  // no phrase for 20, 21 or 9999
    EXPECT_EQ(r.texts(), QStringList{kSaved});
    EXPECT_TRUE(r.dialogTitles.isEmpty());
}

TEST_F(CheckupSave, ChoiceValuesAreStoredAsTheOptionsStartNumber) {
    ScriptedResponder r;
    ASSERT_TRUE(clinic::saveCheckUp(newCheckup({
                                        {15, "weak", "", ""},    // option names compare ignoring case
                                        {13, "无", "", ""},
                                        {20, "未查", "", ""},    // names no option: stored as typed
                                    }),
                                    false));
    EXPECT_EQ(storedRows().mid(0, 3), (QStringList{"15|2.5|-1|1|", "13|0|-1|1|", "20|未查|-1|1|"}));
    EXPECT_TRUE(r.texts().isEmpty());  // "保存并打印" saves without the message
}

// A value that its item reads as a number is stored as the number typed, in
// its stored spelling, or the save refuses it with the message that names it
// and stores nothing (the cells take no other; such a value comes from an
// earlier store): "92,5" is no height of 925, "8 5" no 85, "1,200" caries are
// no 1200, a text for a numeric item is no value of it.
TEST_F(CheckupSave, AValueItsItemReadsAsANumberIsStoredAsTheNumberOrRefusedWhole) {
    struct Case {
        int id;
        const char* value;
        const char* stored;  // nullptr: refused
        const char* told;
    };
    const Case cases[] = {
        {1, "９２．５", "92.5", nullptr},
        {1, " 92.5", "92.5", nullptr},
        // No height a child has, but a number: asked about, then stored.
        {1, "950", "950", "身高950超出了该年龄儿童可能的范围，是否仍然保存？"},
        {11, "4.9＋2", "4.9+2", nullptr},
        {6, "１２０", "120", nullptr},
        {1, "92,5", nullptr, "身高：“92,5”不是一个数字，没有填入。请只用数字和小数点“.”。请改正后再保存。"},
        {1, "8 5", nullptr, "身高：“8 5”不是一个数字，没有填入。请只用数字和小数点“.”。请改正后再保存。"},
        {2, "1e2", nullptr, "体重：“1e2”不是一个数字，没有填入。请只用数字和小数点“.”。请改正后再保存。"},
        {167, "-3", nullptr, "头围：“-3”是负数，没有填入。这里只能填0或更大的数。请改正后再保存。"},
        {14, "1,200", nullptr, "龋齿：“1,200”不是一个数字，没有填入。请只用数字和小数点“.”。请改正后再保存。"},
        {14, "轻度", nullptr, "龋齿：“轻度”不是一个数字，没有填入。请只用数字和小数点“.”。请改正后再保存。"},
        {6, "1,20", nullptr, "血红蛋白：“1,20”不是一个数字，没有填入。请只用数字和小数点“.”。请改正后再保存。"},
        {12, "4,9", nullptr,
         "右眼视力：“4,9”不是一个视力值，没有填入。视力请用数字和小数点“.”填写，如4.9、5.0；加的行数写在“+”后，如4.9+2。"
         "请改正后再保存。"},
        // An acuity beyond what the notation in force (five-point) holds.
        {12, "92.5", nullptr,
         "右眼视力：“92.5”超出了视力的范围，没有填入。视力标准为对数值时，视力在0到5.3之间。请改正后再保存。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.value);
        exec("DELETE FROM checkbodysjtab");
        ScriptedResponder r;
        const bool saved = clinic::saveCheckUp(newCheckup({{30, "良好", "", ""}, {c.id, c.value, "", ""}}), true);
        EXPECT_EQ(saved, c.stored != nullptr);
        if (c.stored) {
            EXPECT_EQ(scalar("SELECT sValue FROM checkbodysjtab WHERE iSmallItemID=?", {c.id}), QString(c.stored));
            EXPECT_EQ(r.texts(), (c.told ? QStringList{QString::fromUtf8(c.told), kSaved} : QStringList{kSaved}));
        } else {
            EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab"), 0);
            EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8(c.told)});
        }
    }
}

// Measurements that no child of the child's age can have (950 for 95.0 cm,
// 125 for 12.5 kg, 480 for 48.0 cm) are asked about in one question: "No"
// stores nothing, "Yes" stores them with the rating of no band and judges no
// growth from them.
TEST_F(CheckupSave, AMeasurementNoChildCanHaveIsStoredOnlyWhenTheUserSaysSoWithNoBand) {
    const QString question = "身高950、体重125、头围480超出了该年龄儿童可能的范围，是否仍然保存？";
    const auto entry = [] { return newCheckup({{1, "950", "", ""}, {2, "125", "", ""}, {167, "480", "", ""}}); };
    {
        ScriptedResponder r;
        r.answer(platform::ui::Answer::No);
        EXPECT_FALSE(clinic::saveCheckUp(entry(), true));
        EXPECT_EQ(r.texts(), QStringList{question});
        EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab"), 0);
    }
    ScriptedResponder r;
    r.answer(platform::ui::Answer::Yes);
    EXPECT_TRUE(clinic::saveCheckUp(entry(), true));
    EXPECT_EQ(r.texts(), (QStringList{question, kSaved}));
    const QString none = QString::number(common::kImplausibleRating);
    for (const auto& [item, stored] : {std::pair{1, QString("950")}, {2, QString("125")}, {167, QString("480")},
                                       {3, none}, {4, none}, {169, none}, {5, QString("0")}})
        EXPECT_EQ(scalar("SELECT sValue FROM checkbodysjtab WHERE iSmallItemID=?", {item}), stored) << item;
    // A height a child has beside them is rated as ever, and asks nothing.
    exec("DELETE FROM checkbodysjtab");
    ScriptedResponder plain;
    EXPECT_TRUE(clinic::saveCheckUp(newCheckup({{1, "92.5", "", ""}, {2, "12.5", "", ""}}), true));
    EXPECT_EQ(plain.texts(), QStringList{kSaved});
    EXPECT_EQ(scalar("SELECT sValue FROM checkbodysjtab WHERE iSmallItemID=3"), "2");
}

// A height and a weight each within what a child of the age has, but not
// for each other: the row of 95 cm holds -2..+2 SD at 12, 13, 14, 16, 17 kg,
// so -5 SD is 9 kg. 8.5 kg is asked about; "否" stores nothing; "是" stores
// both with their bands and no growth problem (wasting, before). 9 kg is
// asked nothing and is wasting, as ever. Asked once with a by-age slip.
TEST_F(CheckupSave, AWeightNoChildOfTheHeightHasIsAskedAboutAndMakesNoVerdict) {
    exec("INSERT INTO HWDegreeWHTab (iSex, iHeight, fr1, fr2, fr3, fr4, fr5) VALUES (1,950,12,13,14,16,17)");
    const QString question = "体重8.5超出了身高95的儿童可能的范围，是否仍然保存？";
    const auto entry = [](const char* weight) { return newCheckup({{1, "95", "", ""}, {2, weight, "", ""}}); };
    {
        ScriptedResponder r;
        r.answer(platform::ui::Answer::No);
        EXPECT_FALSE(clinic::saveCheckUp(entry("8.5"), true));
        EXPECT_EQ(r.texts(), QStringList{question});
        EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab"), 0);
    }
    const auto stored = [this] {
        QStringList out;
        for (int item : {1, 2, 3, 4, 5})
            out << scalar("SELECT sValue FROM checkbodysjtab WHERE iSmallItemID=?", {item});
        return out.join('|');
    };
    {
        ScriptedResponder r;
        r.answer(platform::ui::Answer::Yes);
        EXPECT_TRUE(clinic::saveCheckUp(entry("8.5"), true));
        EXPECT_EQ(r.texts(), (QStringList{question, kSaved}));
        EXPECT_EQ(stored(), "95|8.5|2|5|0");
    }
    exec("DELETE FROM checkbodysjtab");
    {
        ScriptedResponder r;
        EXPECT_TRUE(clinic::saveCheckUp(entry("9"), true));
        EXPECT_EQ(r.texts(), QStringList{kSaved});
        EXPECT_EQ(stored(), "95|9|2|5|1");
    }
    exec("DELETE FROM checkbodysjtab");
    ScriptedResponder r;
    r.answer(platform::ui::Answer::No);
    EXPECT_FALSE(clinic::saveCheckUp(newCheckup({{1, "95", "", ""}, {2, "8.5", "", ""}, {167, "480", "", ""}}), true));
    EXPECT_EQ(r.texts(), QStringList{"头围480超出了该年龄儿童可能的范围，体重8.5超出了身高95的儿童可能的范围，是否仍然保存？"});
}

TEST_F(CheckupSave, EmptyCheckupStillHasTheOverallAdviceRow) {
    ScriptedResponder r;
    ASSERT_TRUE(clinic::saveCheckUp(newCheckup({{1, "", "", ""}, {2, " ", "", "x"}}), true));
    // No height and no weight: no rows 3, 4 and 5.
    EXPECT_EQ(storedRows(), QStringList{"9999|-|-|1|"});
    EXPECT_EQ(vaccinations(), QString(""));
    EXPECT_EQ(count("SELECT COUNT(*) FROM jk_yfjz_tab WHERE sNo=?", {kCard}), 1);
}

// A check-up without a child would be stored under an empty card number that
// no list shows: it is refused and nothing is stored.
TEST_F(CheckupSave, ACheckupWithoutAChildIsRefused) {
    ScriptedResponder r;
    clinic::CheckupEntry e = newCheckup({{1, "85", "", ""}});
    e.cardNo.clear();
    e.givenVaccinations = {"1"};
    EXPECT_FALSE(clinic::saveCheckUp(e, true));
    EXPECT_EQ(r.texts(), QStringList{"您还没有选择一个儿童!"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jk_yfjz_tab"), 0);
}

TEST_F(CheckupSave, NutritionFlagFollowsTheVerdictKind) {
    struct Case {
        const char* what;
        const char* height;
        const char* weight;
        bool cureVisible;
        const char* cureText;
        QStringList flagRows;  // "value|cure" of the rows of item 5
    } cases[] = {
        {"kind 1: weight rated 6", "90", "7.5", true, "未矫治", {"1|0"}},
        {"kind 2: height rated 6", "79", "11.5", true, "已矫治", {"1|1"}},
        {"kind 4 with the combo hidden", "85", "9.5", false, "已矫治", {"1|-1"}},
        {"kind 4, combo reads 未知", "85", "9.5", true, "未知", {"1|-1"}},
        {"kind 4, combo empty", "85", "9.5", true, "", {"1|-1"}},
        {"kind 3: obesity", "85", "13.5", true, "已矫治", {"0|-"}},
        {"no finding", "85", "11.5", true, "已矫治", {"0|-"}},
        {"weight only", "", "11.5", true, "", {"0|-"}},
        {"height only", "85", "", true, "", {"0|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedResponder r;
        CheckupEntry e = editing(newCheckup({{1, c.height, "", ""}, {2, c.weight, "", ""}}));
        e.allCureVisible = c.cureVisible;
        e.allCureText = QString::fromUtf8(c.cureText);
        ASSERT_TRUE(clinic::saveCheckUp(e, false));
        platform::Recordset rs;
        rs.open("SELECT sValue, iCure FROM checkbodysjtab WHERE sNo=? AND iSmallItemID=5", admin(), {kCard});
        QStringList flags;
        for (; !rs.eof(); rs.moveNext())
            flags << rs.field(0).toString() + "|" + (rs.field(1).isNull() ? QString("-") : rs.field(1).toString());
        EXPECT_EQ(flags, c.flagRows);
        EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo=? AND iSmallItemID=3", {kCard}),
                  QString(c.height).isEmpty() ? 0 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo=? AND iSmallItemID=4", {kCard}),
                  QString(c.weight).isEmpty() ? 0 : 1);
    }
}

TEST_F(CheckupSave, RatingsUseTheRegisterRowNotTheWindow) {
    ScriptedResponder r;
    // The register says girl: the boys' reference row does not apply, so
    // every rating is 0 although the values are in the boys' bands.
    exec("UPDATE childsjtab SET iSex=0 WHERE sNo=?", {kCard});
    ASSERT_TRUE(clinic::saveCheckUp(newCheckup({{1, "85", "", ""}, {2, "11.5", "", ""}, {168, "47", "", ""}}), false));
    EXPECT_EQ(storedRows().mid(3), (QStringList{"9999|-|-|1|", "170|0|-|1|-", "3|0|-|1|-", "4|0|-|1|-", "5|0|-|1|-"}));

    // A card number without a register row gets nothing: its rows would
    // belong to no child, and to the next one registered under it.
    CheckupEntry e = newCheckup({{1, "85", "", ""}});
    e.cardNo = QStringLiteral("NOBODY");
    r.messages.clear();
    EXPECT_FALSE(clinic::saveCheckUp(e, true));
    EXPECT_EQ(r.texts(), QStringList{"编(卡)号“NOBODY”下没有儿童档案。这次体检没有保存。"});
    EXPECT_TRUE(storedRows(kCheckDate, "NOBODY").isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM jk_yfjz_tab WHERE sNo='NOBODY'"), 0);

    // A register row without a sex or birthday rates and judges nothing.
    exec("INSERT INTO childsjtab (sNo) VALUES ('NOBODY')");
    ASSERT_TRUE(clinic::saveCheckUp(e, false));
    EXPECT_EQ(storedRows(kCheckDate, "NOBODY"), (QStringList{"1|85|-1|1|", "9999|-|-|1|", "3|0|-|1|-", "5|0|-|1|-"}));
}

TEST_F(CheckupSave, SavingAgainReplacesTheCheckup) {
    ScriptedResponder r;
    CheckupEntry first = newCheckup({{1, "85", "", ""}, {14, "2", "", ""}});
    first.givenVaccinations = {"1", "2"};
    ASSERT_TRUE(saveInWindow(first, true));

    // The window stored the check-up: no question.
    CheckupEntry second = newCheckup({{2, "11.5", "", ""}});
    second.overallAdvice = QStringLiteral("继续保持");
    ASSERT_TRUE(saveInWindow(second, true));
    EXPECT_EQ(storedRows(), (QStringList{"2|11.5|-1|1|", "9999|-|-|1|继续保持", "4|4|-|1|-", "5|0|-|1|-"}));
    // The vaccinations row is rewritten, also with an empty list.
    EXPECT_EQ(vaccinations(), QString(""));
    EXPECT_EQ(count("SELECT COUNT(*) FROM jk_yfjz_tab"), 1);
    EXPECT_EQ(r.texts(), (QStringList{kSaved, kSaved}));
}

TEST_F(CheckupSave, AnotherCheckupOnTheTargetDateIsReplacedOnlyWhenTheUserSaysYes) {
    ScriptedResponder r;
    ASSERT_TRUE(clinic::saveCheckUp(newCheckup({{1, "85", "", ""}}), false));
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES ('C2', '7')");
    const QStringList stored = storedRows();

    // A new check-up onto that date: "No" keeps everything as it was.
    CheckupEntry other = newCheckup({{2, "11.5", "", ""}});
    other.givenVaccinations = {"5"};
    r.answer(Answer::No);
    EXPECT_FALSE(clinic::saveCheckUp(other, true));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0].text, kOverwrite);
    EXPECT_EQ(r.messages[0].title, QString("重要提示"));
    EXPECT_EQ(r.messages[0].buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(storedRows(), stored);
    EXPECT_EQ(vaccinations(), QString(""));

    // A stored check-up moved onto that date asks too.
    CheckupEntry moved = newCheckup({{2, "12", "", ""}});
    moved.oldNo = kCard;
    moved.oldCheckDate = kCheckDate.addDays(-10);
    r.answer(Answer::No);
    EXPECT_FALSE(clinic::saveCheckUp(moved, true));
    EXPECT_EQ(storedRows(), stored);

    // "Yes" replaces it.
    r.answer(Answer::Yes);
    EXPECT_TRUE(clinic::saveCheckUp(other, true));
    EXPECT_EQ(storedRows().value(0), QString("2|11.5|-1|1|"));
    EXPECT_EQ(vaccinations(), QString("5"));
    EXPECT_EQ(r.texts(), (QStringList{kOverwrite, kOverwrite, kOverwrite, kSaved}));

    // An empty date asks nothing.
    r.messages.clear();
    EXPECT_TRUE(clinic::saveCheckUp(newCheckup({{1, "85", "", ""}}, kCheckDate.addDays(1)), true));
    EXPECT_EQ(r.texts(), QStringList{kSaved});
}

TEST_F(CheckupSave, ChangedDateMovesTheStoredCheckup) {
    ScriptedResponder r;
    const QDate d1(2022, 3, 1), d2(2022, 3, 5), d3(2022, 3, 9);
    ASSERT_TRUE(clinic::saveCheckUp(newCheckup({{1, "85", "", ""}}, d1), false));
    // Another child's check-up of the old date is no part of the move.
    CheckupEntry sister = newCheckup({{1, "80", "", ""}}, d1);
    sister.cardNo = QStringLiteral("C2");
    exec("INSERT INTO childsjtab (sNo, sName) VALUES (?, 'x')", {sister.cardNo});
    ASSERT_TRUE(clinic::saveCheckUp(sister, false));

    // Opened from the history (d1), saved under d2.
    CheckupEntry e = editing(newCheckup({{1, "86", "", ""}}, d1));
    e.checkDate = d2;
    ASSERT_TRUE(clinic::saveCheckUp(e, false));
    EXPECT_TRUE(storedRows(d1).isEmpty());
    EXPECT_EQ(storedRows(d2).value(0), QString("1|86|-1|1|"));
    EXPECT_EQ(storedRows(d1, "C2").value(0), QString("1|80|-1|1|"));

    // The window then holds d2 as the stored date; a second change moves the
    // check-up on and leaves no copy under d2.
    e.oldCheckDate = d2;
    e.checkDate = d3;
    ASSERT_TRUE(clinic::saveCheckUp(e, false));
    EXPECT_TRUE(storedRows(d2).isEmpty());
    EXPECT_EQ(storedRows(d3).value(0), QString("1|86|-1|1|"));
    EXPECT_TRUE(r.texts().isEmpty());  // no overwrite question on the way

    // A stored date of another card number removes nothing of this child.
    CheckupEntry picked = newCheckup({{1, "81", "", ""}}, d2);
    picked.oldNo = QStringLiteral("C2");
    picked.oldCheckDate = d1;
    ASSERT_TRUE(clinic::saveCheckUp(picked, false));
    EXPECT_EQ(storedRows(d1, "C2").value(0), QString("1|80|-1|1|"));
    EXPECT_EQ(storedRows(d3).value(0), QString("1|86|-1|1|"));
}

TEST_F(CheckupSave, AdvicePhrasesAreLearnedCaseSensitively) {
    ScriptedResponder r;
    exec("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (14, 'Brush teeth')");
    ASSERT_TRUE(clinic::saveCheckUp(editing(newCheckup({
                                        {14, "2", "", "Brush teeth"},   // learned without its blank
                                        {13, "有", "", "Brush teeth"},  // another item: learned
                                        {6, "120", "", "Ｂｒｕｓｈteeth"},
                                    })),
                                    false));
    ASSERT_TRUE(clinic::saveCheckUp(editing(newCheckup({
                                        {14, "2", "", "brush teeth"},    // letter case differs: learned
                                        {14, "2", "", "B rush teeth "},  // blanks dropped: known
                                    })),
                                    false));
    EXPECT_EQ(phrases(14, "Brushteeth"), 1);
    EXPECT_EQ(phrases(14, "brushteeth"), 1);
    EXPECT_EQ(phrases(14, "Brush teeth"), 1);
    EXPECT_EQ(phrases(13, "Brushteeth"), 1);
    EXPECT_EQ(phrases(6, "Ｂｒｕｓｈteeth"), 1);  // full width is another phrase
    EXPECT_EQ(count("SELECT COUNT(*) FROM checkbodysmalliteminfotab"), 5);
    EXPECT_EQ(storedRows().value(0), QString("14|2|-1|1|brushteeth"));
}

TEST_F(CheckupSave, ValuesAreBoundAsTyped) {
    ScriptedResponder r;
    CheckupEntry e = newCheckup({{30, "it's\"ok\\", "", "a'b"}});
    e.cardNo = QStringLiteral("C'1");
    e.overallAdvice = QStringLiteral("x'); drop table childsjtab; --");
    e.givenVaccinations = {"1'"};
    exec("INSERT INTO childsjtab (sNo, sName) VALUES (?, 'x')", {e.cardNo});
    ASSERT_TRUE(clinic::saveCheckUp(e, false));
    EXPECT_EQ(storedRows(kCheckDate, "C'1").mid(0, 2),
              (QStringList{"30|it's\"ok\\|-1|1|a'b", "9999|-|-|1|x'); drop table childsjtab; --"}));
    EXPECT_EQ(vaccinations("C'1"), QString("1'"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM childsjtab"), 2);
}

TEST_F(CheckupSave, AFailingStatementIsReportedAndTheStoredCheckupIsPutBack) {
    // A constraint refuses one statement of the save while the tables stay:
    // the weight's rating row, or the new vaccination list "1".
    const char* const refuseWeightRating = "ALTER TABLE checkbodysjtab ADD CONSTRAINT refuse CHECK (iSmallItemID <> 4)";
    const char* const refuseVaccinations = "ALTER TABLE jk_yfjz_tab ADD CONSTRAINT refuse CHECK (sValue <> '1')";
    struct Case {
        const char* what;
        const char* drop;
        const char* failingSql;  // what the error window names
        int moveDays;            // the edited check-up saved under a date this many days later
        bool tableLeft;          // the check-up table is there to look at afterwards
    } cases[] = {
        {"check-up table gone", "DROP TABLE checkbodysjtab", "select collation(x) as sCollation", 0, false},
        {"advice phrases gone", "DROP TABLE checkbodysmalliteminfotab", "select id from checkbodysmalliteminfotab", 0,
         true},
        {"advice phrases gone, date moved", "DROP TABLE checkbodysmalliteminfotab",
         "select id from checkbodysmalliteminfotab", 3, true},
        // The name of the child's lock is read from the vaccination table too.
        {"vaccinations gone", "DROP TABLE jk_yfjz_tab", "select collation(x) as sCollation", 0, true},
        {"a rating row refused", refuseWeightRating,
         "insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCheck) values", 0, true},
        {"a rating row refused, date moved", refuseWeightRating,
         "insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCheck) values", 3, true},
        {"the vaccinations refused", refuseVaccinations, "update jk_yfjz_tab set sValue=? where sNo=?", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedResponder r;
        QString report;
        r.onDialog([&](QDialog* d) {
            if (auto* w = qobject_cast<common::frmErr*>(d))
                report = w->reportText;
            d->reject();
        });
        CheckupEntry first = newCheckup({{1, "80", "", ""}, {14, "1", "", ""}});
        first.overallAdvice = QStringLiteral("原来的");
        first.givenVaccinations = {"2"};
        window_ = clinic::SeenRecords::nothing();
        ASSERT_TRUE(saveInWindow(first, false));
        const QStringList stored = storedRows();
        const QString ids = scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM checkbodysjtab");
        const QString vaccinationRow = scalar("SELECT CONCAT(id, ':', sValue) FROM jk_yfjz_tab");

        exec(c.drop);
        const QDate newDate = kCheckDate.addDays(c.moveDays);
        CheckupEntry e = editing(newCheckup({{1, "85", "", ""}, {14, "2", "", "少吃糖"}, {2, "11.5", "", ""}}));
        e.checkDate = newDate;
        e.givenVaccinations = {"1"};
        bool changed = true;
        EXPECT_FALSE(saveInWindow(e, true, &changed));
        EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
        EXPECT_TRUE(report.contains("在frmSJ 的 cmdSaveAll_Click()中发生如下错误：")) << report.toStdString();
        EXPECT_TRUE(report.contains(QString("[相关sql]") + c.failingSql)) << report.toStdString();
        EXPECT_FALSE(r.texts().contains(kSaved));
        if (c.tableLeft) {
            // The check-up stands as it was stored, rows and ids; the window
            // still holds the stored one.
            EXPECT_EQ(storedRows(), stored);
            EXPECT_EQ(scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM checkbodysjtab"), ids);
            EXPECT_FALSE(changed);
        }
        // The vaccinations too, and the journal is empty.
        if (QString(c.drop) != "DROP TABLE jk_yfjz_tab")
            EXPECT_EQ(scalar("SELECT CONCAT(id, ':', sValue) FROM jk_yfjz_tab"), vaccinationRow);
        for (const char* table : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab"})
            EXPECT_EQ(count(QString("SELECT COUNT(*) FROM ") + table), 0) << table;
        // The schema comes back for the next case.
        for (const char* table : {"checkbodysjtab", "jk_yfjz_tab"})
            if (count("SELECT COUNT(*) FROM information_schema.TABLE_CONSTRAINTS WHERE TABLE_SCHEMA = DATABASE() "
                      "AND TABLE_NAME = ? AND CONSTRAINT_NAME = 'refuse'",
                      {QString(table)}) > 0)
                exec(QString("ALTER TABLE ") + table + " DROP CONSTRAINT refuse");
        testsupport::runSqlScript(admin(), testsupport::sourceRoot() + "/db/vanto/schema.sql");
        exec("DELETE FROM checkbodysjtab");
        exec("DELETE FROM jk_yfjz_tab");
    }
}

TEST_F(CheckupSave, RatingOrVerdictErrorIsNoSuccessfulSave) {
    struct Case {
        const char* what;
        QString table;         // missing during the save
        QStringList reported;  // the head line of each error window, in order
        QStringList rows;      // what the save stored all the same
    } cases[] = {
        {"growth reference table gone",
         "HWDegreeTab",
         {"在mod_jk_tj 的 getHeightRate()中发生如下错误：", "在mod_jk_tj 的 getWeightRate()中发生如下错误："},
         // The ratings that failed are stored as 0; the verdict of two
         // unknown ratings finds nothing.
         {"1|85|-1|1|", "2|11.5|-1|1|", "9999|-|-|1|", "3|0|-|1|-", "4|0|-|1|-", "5|0|-|1|-"}},
        {"weight-for-height table gone",
         "HWDegreeWHTab",
         {"在modSJET 的 getWHInfo_SJ()中发生如下错误："},
         {"1|85|-1|1|", "2|11.5|-1|1|", "9999|-|-|1|", "3|4|-|1|-", "4|4|-|1|-", "5|0|-|1|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedResponder r;
        QStringList reported;
        for (int i = 0; i < 3; ++i)
            r.onDialog([&](QDialog* d) {
                if (auto* w = qobject_cast<common::frmErr*>(d))
                    reported << w->reportText.section("\r\n", 0, 0);
                d->reject();
            });
        exec("RENAME TABLE " + c.table + " TO missingTable");
        CheckupEntry e = newCheckup({{1, "85", "", ""}, {2, "11.5", "", ""}});
        e.givenVaccinations = {"1"};
        window_ = clinic::SeenRecords::nothing();
        EXPECT_FALSE(saveInWindow(e, true));
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(r.dialogTitles.size(), c.reported.size());
        EXPECT_FALSE(r.texts().contains(kSaved));
        EXPECT_EQ(storedRows(), c.rows);
        EXPECT_EQ(vaccinations(), QString("1"));  // the save went on to the end

        // With the table back the next save is a success again: only errors
        // of this save count.
        exec("RENAME TABLE missingTable TO " + c.table);
        r.messages.clear();
        EXPECT_TRUE(saveInWindow(e, true));
        EXPECT_EQ(r.texts(), QStringList{kSaved});
        EXPECT_EQ(r.dialogTitles.size(), c.reported.size());
        exec("DELETE FROM checkbodysjtab");
        exec("DELETE FROM jk_yfjz_tab");
    }
}

}  // namespace
