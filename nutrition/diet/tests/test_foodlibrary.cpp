/*
 * Checks the food library's work on the database: reading the categories, finding where a food is
 * used, building the editor page, and storing foods and the infant guide. Most tests call one
 * function directly, then read the tables back with scalar() and look at the shared state in st(),
 * which holds the connection, the recordset, the category list and the guide. A ScriptedResponder
 * takes the messages and error windows, so it has to exist, with its answers and handlers set,
 * before the call that shows them. FoodStoreTest adds an editor window and a count of list
 * reloads, and the last test saves the guide through the page's own button.
 */
#include "common/frmErr.h"
#include "nutrition/core/age0guide.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/core/state.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/testing/nutranetest.h"
#include "platform/base/apperror.h"
#include "platform/browser/browser.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/responder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace nutrition;
using testsupport::ScriptedResponder;

namespace {

// The error windows a responder saw, as their report texts.
void catchErrorWindow(ScriptedResponder& r, QStringList& reports) {
    // The list is captured by reference, so it must still exist whenever a dialog opens. A dialog
    // of another kind fails the test with its title and adds no report.
    r.onDialog([&reports](QDialog* d) {
        auto* w = qobject_cast<common::frmErr*>(d);
        ASSERT_TRUE(w) << d->windowTitle().toStdString();
        reports << w->reportText;
    });
}

// Order, letter case and repeated names are kept as given, which the tests use to post one field
// twice or under a differently written name.
common::ParamPairs pairsOf(const QList<QPair<QString, QString>>& list) {
    common::ParamPairs pairs;
    for (const auto& [n, v] : list)
        pairs.append({n, v});
    return pairs;
}

class FoodLibraryTest : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        connect();
    }
    // A small category tree: one group and three of its sub-categories, one
    // without a name, listed out of order.
    void smallCategoryTree() {
        // The shipped rows go first, so that these four are the whole table. The sub-categories
        // carry the group's code 4 in iFId and the group carries 0. Ids 2, 3, 4 hold codes 403,
        // 401, 402, so sorting by id and sorting by code give different lists.
        exec("DELETE FROM foodsorttab_new");
        exec("INSERT INTO foodsorttab_new (id,iFId,iFoodClass,sFoodClassName,iLock) VALUES "
             "(1,0,4,'蔬菜类',0),(2,4,403,NULL,0),(3,4,401,'根菜类',1),(4,4,402,'鲜豆类',0)");
    }
    // A column cannot be bound as a parameter, so it is put into the statement's text, which also
    // lets a caller pass an expression such as concat(). The result is "" when there is no such
    // food, so "" alone does not prove that a row exists.
    QString foodValue(int id, const char* column) {
        return scalar(QString("SELECT %1 FROM foodtab_new WHERE id=?").arg(column), {id});
    }
};

TEST_F(FoodLibraryTest, GetFoodSortListsSubCategoriesInCodeOrder) {
    getFoodSort();
    // The shipped tree: every sub-category, ascending.
    EXPECT_EQ(st().foodSorts.size(), scalar("SELECT count(*) FROM foodsorttab_new WHERE iFId<>0").toInt());
    // The strict comparison also rules out a code that is listed twice.
    for (qsizetype i = 1; i < st().foodSorts.size(); ++i)
        EXPECT_LT(st().foodSorts[i - 1].iFoodClass, st().foodSorts[i].iFoodClass);

    smallCategoryTree();
    getFoodSort();
    ASSERT_EQ(st().foodSorts.size(), 3);
    EXPECT_EQ(st().foodSorts[0].iFoodClass, 401);
    EXPECT_EQ(st().foodSorts[0].sFoodClassName, "根菜类");
    EXPECT_EQ(st().foodSorts[0].iLock, 1);
    EXPECT_EQ(st().foodSorts[0].id, 3);
    EXPECT_EQ(st().foodSorts[2].iFoodClass, 403);
    // A missing name is read as empty text and is no error, unlike a missing number in the next
    // test.
    EXPECT_EQ(st().foodSorts[2].sFoodClassName, "");

    // No sub-category at all: the list stays as it was.
    exec("DELETE FROM foodsorttab_new WHERE iFId<>0");
    getFoodSort();
    EXPECT_EQ(st().foodSorts.size(), 3);
    // The recordset is shared: if it were left open, addNewFood() would refuse to build its page.
    EXPECT_FALSE(st().dbRecordset.isOpen());
}

TEST_F(FoodLibraryTest, GetFoodSortReportsANullCodeAndKeepsTheEntriesBeforeIt) {
    smallCategoryTree();
    exec("UPDATE foodsorttab_new SET iLock=NULL WHERE iFoodClass=402");
    ScriptedResponder r;
    QStringList reports;
    catchErrorWindow(r, reports);
    getFoodSort();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("getFoodSort()"));
    EXPECT_TRUE(reports[0].contains("mod_yy_sw"));
    // Reading fails at 402, the second of three rows, yet the size is 3: the list gets its full
    // length before the rows are read, and 401 is already filled in.
    ASSERT_EQ(st().foodSorts.size(), 3);
    EXPECT_EQ(st().foodSorts[0].iFoodClass, 401);
    EXPECT_FALSE(st().dbRecordset.isOpen());

    // A first call on a table without sub-categories leaves the list empty.
    resetState();
    // An empty result keeps the earlier list, so without a fresh state the three entries from
    // above would still be there. The fresh state then needs its own connection.
    connect();
    exec("DELETE FROM foodsorttab_new WHERE iFId<>0");
    getFoodSort();
    EXPECT_TRUE(st().foodSorts.isEmpty());
}

TEST_F(FoodLibraryTest, AReferenceInAnyOfTheThreeTablesIsFoundAndAFailedCountThrows) {
    exec("INSERT INTO nutritionalltab (iFoodID) VALUES (1963)");
    exec("INSERT INTO nutritionfacttab (iFactFoodID) VALUES (1964)");
    // 1964 is now in two tables, and the recipe is the answer that wins; 1965 is in this table
    // alone.
    exec("INSERT INTO nutritionallonecookfoodtab (iFoodID) VALUES (1965),(1964)");
    EXPECT_EQ(foodReference(1963), FoodReference::Recipe);
    EXPECT_EQ(foodReference(1964), FoodReference::Recipe);
    EXPECT_EQ(foodReference(1965), FoodReference::HomeDish);
    EXPECT_EQ(foodReference(1966), FoodReference::None);
    // A program whose tables were never made references nothing.
    exec("DROP TABLE nutritionfacttab");
    EXPECT_EQ(foodReference(1966), FoodReference::None);
    // Any other failure leaves the references unknown.
    exec("ALTER TABLE nutritionallonecookfoodtab CHANGE iFoodID iFood INT NULL");
    // The dropped table is still missing and is passed over, so the exception comes from the
    // renamed column. An answer of None would present a food as unused although nobody could count
    // its uses.
    EXPECT_THROW(foodReference(1966), platform::AppError);
}

TEST_F(FoodLibraryTest, TheEditorPageIsTheGoldenText) {
    // The fixed tree keeps the page independent of the shipped categories.
    smallCategoryTree();
    const QString page = addNewFood();
    QFile f(testsupport::sourceRoot() + "/nutrition/diet/tests/addNewFood.htm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the comparison covers line ends too. A change to
    // the page's text needs the same change in addNewFood.htm.
    EXPECT_EQ(page, QString::fromUtf8(f.readAll()));
    EXPECT_FALSE(st().dbRecordset.isOpen());
}

TEST_F(FoodLibraryTest, TheEditorPageIsRefusedWhileAQueryRunsAndFailsWithoutCategories) {
    ScriptedResponder r;
    // An open shared recordset stands for the running query. It is closed again before the second
    // half, which would otherwise be refused for the same reason.
    st().dbRecordset.open("select 1", st().dbConnection);
    EXPECT_EQ(addNewFood(), "");
    EXPECT_EQ(r.texts(), QStringList{"正在运算其他种类的食物，稍等再运算此类食物!"});
    st().dbRecordset.close();

    // Here missing categories are an error with a report, whereas getFoodSort() quietly keeps its
    // list.
    exec("DELETE FROM foodsorttab_new");
    QStringList reports;
    catchErrorWindow(r, reports);
    EXPECT_EQ(addNewFood(), "");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("addNewFood()"));
}

class FoodStoreTest : public FoodLibraryTest {
protected:
    void SetUp() override {
        FoodLibraryTest::SetUp();
        // Counts the calls that would refresh the food list, so a test can tell a store that took
        // place from one that was refused.
        st().reloadFoodList = [this] { ++reloads; };
        QObject::connect(&window, &QDialog::finished, [this] { closed = true; });
        // Stands for the page as the user left it; a test sees from it whether the page was
        // replaced.
        window.pageHtml = "typed";
    }
    // Lets a queued close happen.
    bool windowClosed() {
        // Returns at once after a close, but a window that stays open costs the full 300 ms. The
        // flag is not reset, so a check for no close has to come before an expected one.
        return browsertest::waitUntil([this] { return closed; }, 300);
    }
    int reloads = 0;
    bool closed = false;
    // Declared after the flag, so it is destroyed first and cannot signal a close into a member
    // that is already gone.
    frmWEB_C window;
};

TEST_F(FoodStoreTest, AnAddedFoodIsStoredTypedByItsColumnsFirstLetter) {
    ScriptedResponder r;
    r.answer(platform::ui::Answer::No);
    // The id -1 adds a food. By first letter, f columns become numbers: "12.50" gives 12.5, the
    // full-width "３．５" gives 3.5, " 3" gives 3 and an empty field gives 0. Text in s columns is
    // kept with its quote marks. Of the two sFoodName fields the first one counts.
    addOrUpdateFood(window,
                    pairsOf({{"iFoodClass", "402"},
                             {"sFoodName", "妈妈's 饼"},
                             {"sPinYin", "mmb"},
                             {"fPrec", "12.50"},
                             {"fEnergy", "３．５"},
                             {"fProtein", ""},
                             {"fFat", " 3"},
                             {"sInfo", "it's"},
                             {"iCY1", "1"},
                             {"sArea) values (1,2); --", "x"},
                             {"sFoodName", "第二个"},
                             {"action", "addFood"}}),
                    -1);
    EXPECT_EQ(r.texts(), QStringList{"加入成功！是否继续添加新的？"});
    EXPECT_EQ(r.messages[0].title, "重要提示");
    // Counting starts above 1903 and not above 1962, so a food wrongly given an id from 1904 to
    // 1962 would be noticed as well.
    EXPECT_EQ(scalar("SELECT count(*) FROM foodtab_new WHERE id>1903"), "1");
    // The first food a user adds gets the first id above the built-in range.
    EXPECT_EQ(foodValue(1963, "sFoodName"), "妈妈's 饼");
    EXPECT_EQ(foodValue(1963, "iFoodClass"), "402");
    EXPECT_EQ(foodValue(1963, "fPrec"), "12.5");
    EXPECT_EQ(foodValue(1963, "fEnergy"), "3.5");
    EXPECT_EQ(foodValue(1963, "fProtein"), "0");
    EXPECT_EQ(foodValue(1963, "fFat"), "3");
    EXPECT_EQ(foodValue(1963, "sInfo"), "it's");
    // Columns the editor does not have are never written.
    EXPECT_EQ(foodValue(1963, "iCY1"), "");
    EXPECT_EQ(foodValue(1963, "sArea"), "");
    EXPECT_TRUE(windowClosed());
    EXPECT_EQ(reloads, 1);
}

// A nutrient typed into the editor is read by the rule of typed numbers:
// what is no number of 0 or more is refused with the field's name, never
// stored as 0 (or "12,7" as 127); no food is added or changed, and the page
// keeps what was typed.
TEST_F(FoodStoreTest, ANutrientThatIsNoNumberIsRefusedByItsNameAndNothingStored) {
    // The full-width comma in the second case comes back as a plain one, so the message shows the
    // text after its characters were converted. "1e2" is refused although it could be read as 100,
    // and a negative number has a message of its own.
    const struct {
        const char* field;
        const char* typed;
        const char* told;
    } cases[] = {
        {"fEnergy", "12,7", "能量“12,7”不是一个数字，没有填入。请只用数字和小数点“.”。"},
        {"fCa", "12，7", "钙“12,7”不是一个数字，没有填入。请只用数字和小数点“.”。"},
        {"fPrec", "abc", "食部%“abc”不是一个数字，没有填入。请只用数字和小数点“.”。"},
        {"fFe", "1e2", "铁“1e2”不是一个数字，没有填入。请只用数字和小数点“.”。"},
        {"fProtein", "12.7g", "蛋白质“12.7g”不是一个数字，没有填入。请只用数字和小数点“.”。"},
        {"fFat", "-3", "脂肪“-3”是负数，没有填入。这里只能填0或更大的数。"},
    };
    // Both parts are also posted below with valid values, so an update stored in part would change
    // this string.
    const QString milk = foodValue(1035, "concat(sPinYin, '/', fC)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case runs as an addition and as an update of a built-in food.
        for (const int id : {-1, 1035}) {
            ScriptedResponder r;
            addOrUpdateFood(window,
                            pairsOf({{"sFoodName", "牛奶"}, {"sPinYin", "nn"}, {"fC", "2"}, {c.field, c.typed}}), id);
            EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8(c.told)});
            EXPECT_EQ(scalar("SELECT count(*) FROM foodtab_new WHERE id>1903"), "0");
            EXPECT_EQ(foodValue(1035, "concat(sPinYin, '/', fC)"), milk);
            // Six cases with two ids wait 300 ms each here, about 3.6 seconds in all.
            EXPECT_FALSE(windowClosed());
        }
    }
    EXPECT_EQ(reloads, 0);
}

TEST_F(FoodStoreTest, YesAfterAnInsertShowsAFreshFormInTheSameWindow) {
    smallCategoryTree();
    ScriptedResponder r;
    // The id 0 adds a food just as -1 does. No answer is scripted, so the test relies on the
    // responder's own answer counting as yes.
    addOrUpdateFood(window, pairsOf({{"sFoodName", "菜"}, {"sPinYin", "c"}, {"iFoodClass", "401"}}), 0);
    EXPECT_EQ(foodValue(1963, "sFoodName"), "菜");
    EXPECT_TRUE(window.pageHtml.contains("添加一个新的食物"));
    EXPECT_EQ(window.pageHtml, st().pageHtml);
    EXPECT_FALSE(windowClosed());
    // The list is refreshed after the insert even though the window stays open for the next food.
    EXPECT_EQ(reloads, 1);
}

TEST_F(FoodStoreTest, AnUpdateWritesThePostedColumnsOfThatFood) {
    ScriptedResponder r;
    // Field names match their columns whatever their letter case, as "SPINYIN" shows. A column
    // that is not posted keeps its value, which is why fEnergy still reads 610 below.
    addOrUpdateFood(window, pairsOf({{"sFoodName", "牛奶"}, {"SPINYIN", "nn"}, {"fCa", "1.25"}, {"id", "1035"}}), 1035);
    EXPECT_EQ(r.texts(), QStringList{"修改成功！"});
    EXPECT_EQ(foodValue(1035, "sFoodName"), "牛奶");
    EXPECT_EQ(foodValue(1035, "sPinYin"), "nn");
    EXPECT_EQ(foodValue(1035, "fCa"), "1.25");
    EXPECT_EQ(foodValue(1035, "fEnergy"), "610");
    EXPECT_TRUE(windowClosed());
    EXPECT_EQ(reloads, 1);
}

// A posted text longer than its column (the page limits it to 20) would be
// stored cut by the server.
TEST_F(FoodStoreTest, ATextLongerThanItsColumnIsRefusedAndNothingStored) {
    ScriptedResponder r;
    // The limit counts characters, not bytes: these 50 take 150 bytes in UTF-8 and still fit, and
    // one more letter is too many.
    const QString name(50, QChar(u'菜'));
    addOrUpdateFood(window, pairsOf({{"sFoodName", name + "x"}, {"sPinYin", "c"}}), 0);
    addOrUpdateFood(window, pairsOf({{"sFoodName", "牛奶"}, {"sPinYin", QString(51, QChar(u'n'))}}), 1035);
    EXPECT_EQ(r.texts(), QStringList({"“食物名称”最多50个字，请改短后再保存！", "“简拼”最多50个字，请改短后再保存！"}));
    EXPECT_EQ(foodValue(1963, "sFoodName"), "");
    // The name posted along with the overlong initials was valid, yet it is not stored either: one
    // bad field refuses the whole food.
    EXPECT_NE(foodValue(1035, "sFoodName"), "牛奶");
    EXPECT_FALSE(windowClosed());
    EXPECT_EQ(reloads, 0);
    // At its length it is stored whole.
    r.messages.clear();
    addOrUpdateFood(window, pairsOf({{"sFoodName", name}, {"sPinYin", "c"}}), 0);
    EXPECT_EQ(foodValue(1963, "sFoodName"), name);
}

TEST_F(FoodStoreTest, NameAndInitialsAreRequiredAndAFailedStoreKeepsTheWindow) {
    ScriptedResponder r;
    addOrUpdateFood(window, pairsOf({{"sFoodName", "饼"}, {"sPinYin", ""}}), -1);
    // A field that is not posted at all is treated like an empty one.
    addOrUpdateFood(window, pairsOf({{"sPinYin", "b"}}), -1);
    EXPECT_EQ(r.texts(), QStringList({"“食物名称”和“简拼”必须填写！", "“食物名称”和“简拼”必须填写！"}));

    QStringList reports;
    // Two failures follow, and a handler is registered for each of them.
    catchErrorWindow(r, reports);
    catchErrorWindow(r, reports);
    // A whole number too large for the program, then a refused statement.
    addOrUpdateFood(window, pairsOf({{"sFoodName", "饼"}, {"sPinYin", "b"}, {"iFoodClass", "99999999999"}}), -1);
    // The program still knows fX as a column, so the statement names it and the server refuses it.
    exec("ALTER TABLE foodtab_new DROP COLUMN fX");
    addOrUpdateFood(window, pairsOf({{"sFoodName", "饼"}, {"sPinYin", "b"}, {"fX", "1"}}), -1);
    ASSERT_EQ(reports.size(), 2);
    for (const QString& report : reports)
        EXPECT_TRUE(report.contains("addOrUpdateFood()") && report.contains("mod_yy_sw")) << report.toStdString();
    EXPECT_EQ(r.texts().size(), 2);  // no success message
    EXPECT_EQ(scalar("SELECT count(*) FROM foodtab_new WHERE id>1903"), "0");
    EXPECT_FALSE(windowClosed());
    EXPECT_EQ(window.pageHtml, "typed");
    EXPECT_EQ(reloads, 0);
}

TEST_F(FoodLibraryTest, TheGuideIsInsertedThenUpdatedWithCrLfLineEnds) {
    st().age0Guide = defaultAge0Guide();
    const QString defaultPage = age0GuidePage();
    EXPECT_TRUE(defaultPage.contains("<textarea name=age0JC ID=age0JCID rows=20 cols=100>" + defaultAge0Guide() +
                                     "</textarea>"));
    EXPECT_TRUE(defaultPage.contains("<title>0岁进餐标准</title>"));
    EXPECT_TRUE(defaultPage.contains("value='updateAge0' size=16 maxlength=50"));

    ScriptedResponder r;
    // The lone line feed becomes CR LF, while the pair already there is not doubled. Leading
    // spaces and the quote mark stay.
    saveAge0Guide(pairsOf({{"age0JC", "  a'b\nc\r\n"}, {"action", "updateAge0"}}));
    EXPECT_EQ(scalar("SELECT sParamValue FROM appParamTab WHERE sParamName='age0JC'"), "  a'b\r\nc\r\n");
    EXPECT_EQ(st().age0Guide, "  a'b\r\nc\r\n");
    // The field is found in capitals too, and an empty text is stored, not refused. The count of 1
    // shows that the second save changed the row and added none.
    saveAge0Guide(pairsOf({{"AGE0JC", ""}}));
    EXPECT_EQ(scalar("SELECT count(*) FROM appParamTab WHERE sParamName='age0JC'"), "1");
    EXPECT_EQ(scalar("SELECT sParamValue FROM appParamTab WHERE sParamName='age0JC'"), "");
    EXPECT_EQ(st().age0Guide, "");
    EXPECT_EQ(r.texts(), QStringList({"更新成功！", "更新成功！"}));

    // Left as it is, this text would end the text area early and the rest would run as a script in
    // the page.
    st().age0Guide = "</textarea><script>x</script>";
    const QString page = age0GuidePage();
    EXPECT_TRUE(page.contains("&lt;/textarea&gt;&lt;script&gt;x&lt;/script&gt;"));
    EXPECT_FALSE(page.contains("<script>x"));
}

TEST_F(FoodLibraryTest, AFailedGuideStoreIsReportedAndKeepsTheStoredText) {
    st().age0Guide = "旧的";
    exec("DROP TABLE appParamTab");
    ScriptedResponder r;
    QStringList reports;
    catchErrorWindow(r, reports);
    saveAge0Guide(pairsOf({{"age0JC", "新的"}}));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("saveAge0Guide()"));
    EXPECT_TRUE(r.texts().isEmpty());
    // The text in memory changes only when the store has worked, so it still agrees with what was
    // last saved.
    EXPECT_EQ(st().age0Guide, "旧的");
}

// The guide typed in the real browser: the text area posts what it shows.
TEST_F(FoodLibraryTest, TheGuideRoundTripsThroughTheBrowser) {
    // The fixture only connects; the other tests call the functions themselves, while this one
    // goes through the page's button.
    registerFoodLibrary();
    // A text area drops one line break right after its opening tag.
    const QString guide = "\r\n    早晨7点：牛奶\r\n\r\n  </textarea><script>alert(1)</script>\r\n";
    // The guide begins with a line break and holds indents, a blank line and a closing tag, each
    // of which would come back changed if the page did not carry it exactly.
    st().age0Guide = guide;
    ScriptedResponder r;
    r.onDialog([&](QDialog* d) {
        auto* w = qobject_cast<frmWEB_C*>(d);
        ASSERT_TRUE(w);
        ASSERT_TRUE(browsertest::waitUntil(
            [&] { return w->boundIds().contains("updateAge0OKID") && w->WebEdit->isIdle(); }));
        browsertest::ClickRecorder clicks(*w->WebEdit);
        browsertest::userClick(*w->WebEdit, "updateAge0OKID");
        ASSERT_TRUE(clicks.waitForClicks(1));
        // The message tells that the store is done; closing the window before it could lose the
        // click.
        ASSERT_TRUE(browsertest::waitUntil([&] { return !r.texts().isEmpty(); }));
        w->reject();
    });
    openReportWindow(age0GuidePage());
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    // The stored row and the text in memory must both equal the guide character for character,
    // though it went through the page and back.
    EXPECT_EQ(scalar("SELECT sParamValue FROM appParamTab WHERE sParamName='age0JC'"), guide);
    EXPECT_EQ(st().age0Guide, guide);
}

}  // namespace
