/*
 * Checks the food library at three stages: the generated SQL against the committed file,
 * buildLibrary and toSql on small tables written to a temporary folder, and the rows a test
 * database holds. Only the first stage needs the published data. The small tables are put together
 * by foodsHeader and foodRow, whose cell order must agree. The database tests hold fixed ids,
 * counts and amounts of the library, so a change in the published data means revisiting them.
 */
#include "db/food/foodreference.h"
#include "platform/base/apperror.h"
#include "testsupport/generatedfile.h"
#include "testsupport/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

// ---- the committed file against the published data ---------------------------

TEST(FoodReferenceFile, RegeneratedFromThePublishedDataMatchesTheCommittedFile) {
    const std::string data = VANTO_REFERENCE_DATA;
    // Without the data the test is skipped instead of failing, as buildLibrary would throw on the
    // missing folder.
    if (!QDir(QString::fromStdString(data) + QStringLiteral("/food")).exists())
        GTEST_SKIP() << "no published data folder (VANTO_REFERENCE_DATA) to regenerate from";
    const std::string fresh = foodref::toSql(foodref::buildLibrary(data));
    const std::string diff = testsupport::differenceFromCommitted(QStringLiteral("db/vanto/reference/food.sql"), fresh);
    EXPECT_TRUE(diff.empty()) << diff << "\n(regenerate with the food_reference target)";
}

TEST(FoodReferenceFile, AMissingDataFolderIsAnErrorNotAnEmptyFile) {
    EXPECT_THROW(foodref::buildLibrary("no-such-folder-of-food-data"), foodref::DataError);
}

// ---- per 100 g to per 1000 g on the decimal text --------------------------------

TEST(FoodReferenceSql, TimesTenMovesTheDecimalPointWithoutRounding) {
    // Beside plain shifts the cases cover leading zeros ("007.5"), trailing zeros ("1.250"), a
    // fraction that vanishes ("0.10") and zeros that must shrink to a single one ("0.0"). Results
    // are compared as text, so "12.50" instead of "12.5" would fail.
    const std::pair<const char*, const char*> cases[] = {
        {"364", "3640"},   {"12.56", "125.6"}, {"10.33", "103.3"}, {"0.144", "1.44"}, {"0.7", "7"},
        {"0.06", "0.6"},   {"0.001", "0.01"},  {"0", "0"},         {"0.0", "0"},      {"1.250", "12.5"},
        {"007.5", "75"},   {"61", "610"},      {"2.675", "26.75"}, {"0.10", "1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(foodref::timesTen(in), std::optional<std::string>(out)) << in;
    for (const char* bad : {"", "-1", "+1", "1e3", "1,5", " 1", "1 ", ".5", "5.", "1.2.3", "abc", "NaN"})
        EXPECT_EQ(foodref::timesTen(bad), std::nullopt) << "'" << bad << "'";
}

// ---- a small data folder: what is written and what is refused ---------------------

// The header of foods.tsv: the columns read, plus one the generator ignores.
std::string foodsHeader() {
    // fPrec, the nutrients and the flags stand in the order in which foodRow writes its cells. The
    // extra last column shows that an unknown column does no harm.
    std::string h = "id\tiFoodClass\tsFoodName\tsPinYin\tfPrec";
    for (const char* c : foodref::kNutrientColumns)
        h += std::string("\t") + c;
    for (const char* c : foodref::kFlagColumns)
        h += std::string("\t") + c;
    return h + "\tusda_id\n";
}

// One food row; the nutrients are 1..19 with fI empty, unless replaced.
std::string foodRow(const std::string& id, const std::string& cls, const std::string& name,
                    const std::string& prec = "88", const std::string& energy = "143") {
    // energy fills the first nutrient cell, so the loop starts at 1 and writes i.5 for column i:
    // fProtein is 1.5 and fCu 18.5, which the SQL shows as 15 and 185.
    std::string r = id + "\t" + cls + "\t" + name + "\tjd\t" + prec + "\t" + energy;
    for (size_t i = 1; i < foodref::kNutrientColumns.size(); ++i)
        r += "\t" + (std::string(foodref::kNutrientColumns[i]) == "fI" ? std::string() : std::to_string(i) + ".5");
    return r + "\t2\t0\t1\t0\t01123\n";
}

// One group has a two-digit code and one a single digit, so the rule of group number plus two
// digits is tried at both lengths. iFId refers to codes: row 2 names 11, which is the code of the
// row with id 1.
const char* const kCategories =
    "id\tiFId\tiFoodClass\tsFoodClassName\tiLock\n"
    "1\t0\t11\t蛋类及制品\t0\n"
    "2\t11\t1101\t鸡蛋\t0\n"
    "3\t0\t4\t蔬菜类及制品\t0\n"
    "4\t4\t401\t根菜类\t0\n";

class FoodDataFolder : public ::testing::Test {
protected:
    // Can be called again within a test: mkpath also succeeds when the folder is there, and both
    // tables are replaced.
    void write(const std::string& categories, const std::string& foods) {
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/food")));
        writeFile(QStringLiteral("food_categories.tsv"), categories);
        writeFile(QStringLiteral("foods.tsv"), foods);
    }
    // A failed ASSERT leaves only this function, not the test that called it. Opened without the
    // Text flag, the file gets the bytes as given, and it is closed when f goes out of scope,
    // before build reads it.
    void writeFile(const QString& name, const std::string& text) {
        QFile f(dir.path() + QStringLiteral("/food/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(text.data(), qint64(text.size())), qint64(text.size()));
    }
    foodref::Library build() { return foodref::buildLibrary(dir.path().toStdString()); }
    QTemporaryDir dir;
};

TEST_F(FoodDataFolder, RowsCarryTheShiftedNumbersNullForEmptyCellsAndQuotedNames) {
    write(kCategories, foodsHeader() + foodRow("1141", "1101", "鸡蛋") +
                           foodRow("7", "401", "Baby's \\ carrot", "", ""));
    const std::string sql = foodref::toSql(build());
    EXPECT_NE(sql.find("INSERT INTO foodsorttab_new (id, iFId, iFoodClass, sFoodClassName, iLock) VALUES\n"
                       "(1,0,11,'蛋类及制品',0),\n(2,11,1101,'鸡蛋',0),\n(3,0,4,'蔬菜类及制品',0),\n"
                       "(4,4,401,'根菜类',0);\n"),
              std::string::npos)
        << sql;
    // fPrec as it stands, each nutrient times 10, fI (the tenth) NULL, the flags as given.
    EXPECT_NE(sql.find("(1141,1101,'鸡蛋','jd',88,1430,15,25,35,45,55,65,75,85,NULL,105,115,125,135,145,155,165,"
                       "175,185,2,0,1,0),\n"),
              std::string::npos)
        << sql;
    // Both empty cells, fPrec and fEnergy, show as NULL; the C++ literal stands for a doubled
    // quote and a doubled backslash in the SQL.
    EXPECT_NE(sql.find("(7,401,'Baby''s \\\\ carrot','jd',NULL,NULL,15,"), std::string::npos) << sql;
    EXPECT_EQ(sql.back(), '\n');
    EXPECT_EQ(sql.substr(sql.size() - 3), ");\n");
}

// The three misplaced sub-categories need different checks: 501 under 4 has the right length but
// the wrong first digit, 4010 the right start but one digit too many, and 40101 under 401 fits
// both ways and fails only because 401 is no top-level category. readFoods has no check of its own
// for a table with no rows; that case relies on the table reader.
TEST_F(FoodDataFolder, FaultsThatWouldMisfileOrEndangerAFoodAreRefused) {
    const std::string good = foodRow("1141", "1101", "鸡蛋");
    struct Case {
        const char* what;
        std::string categories, foods;
    } cases[] = {
        {"an id used twice", kCategories, foodsHeader() + good + foodRow("1141", "401", "萝卜")},
        {"an id above the built-in ids", kCategories, foodsHeader() + foodRow("1963", "1101", "鸡蛋")},
        {"an id of 0", kCategories, foodsHeader() + foodRow("0", "1101", "鸡蛋")},
        {"a class that is no category", kCategories, foodsHeader() + foodRow("1", "1102", "鸭蛋")},
        {"a food filed under a group", kCategories, foodsHeader() + foodRow("1", "11", "鸭蛋")},
        {"a number with a comma", kCategories, foodsHeader() + foodRow("1", "1101", "鸭蛋", "88", "1,5")},
        {"a negative edible part", kCategories, foodsHeader() + foodRow("1", "1101", "鸭蛋", "-5")},
        {"an empty name", kCategories, foodsHeader() + foodRow("1", "1101", "")},
        {"a row of the wrong width", kCategories, foodsHeader() + "1\t1101\t鸭蛋\n"},
        {"a missing column", kCategories, "id\tiFoodClass\tsFoodName\n1\t1101\t鸭蛋\n"},
        {"no foods", kCategories, foodsHeader()},
        {"a sub-category code not led by its group", std::string(kCategories) + "5\t4\t501\t鲜豆类\t0\n",
         foodsHeader() + good},
        {"a sub-category code of three more digits", std::string(kCategories) + "5\t4\t4010\t鲜豆类\t0\n",
         foodsHeader() + good},
        {"a sub-category of a sub-category", std::string(kCategories) + "5\t401\t40101\t胡萝卜\t0\n",
         foodsHeader() + good},
        {"a category code used twice", std::string(kCategories) + "5\t4\t401\t鲜豆类\t0\n", foodsHeader() + good},
    };
    for (const Case& c : cases) {
        write(c.categories, c.foods);
        EXPECT_THROW(build(), foodref::DataError) << c.what;
    }
    // The unchanged tables must build, which shows that the refusals above come from the altered
    // tables and not from the fixture.
    write(kCategories, foodsHeader() + good);
    EXPECT_EQ(build().foods.size(), 1u);
}

// ---- the rows as every database holds them ------------------------------------

// The tests' databases, like every vanto database, come with the library.
class FoodLibraryRows : public testsupport::DatabaseTest {
protected:
    int count(const QString& sql, const platform::Params& params = {}) { return scalar(sql, params).toInt(); }
};

TEST_F(FoodLibraryRows, PublishedValuesReadBackPer1000Grams) {
    // Amounts are compared as text, so a rounded value would fail: fCu of food 1 must read exactly
    // 1.44. fPrec 88 stands unscaled beside nutrients times ten.
    struct Case {
        int id;
        const char* column;
        const char* value;
    } cases[] = {
        {1035, "sFoodName", "牛奶(全脂)"}, {1035, "fEnergy", "610"},  {1035, "fCa", "1130"},
        {1141, "sFoodName", "鸡蛋"},       {1141, "fPrec", "88"},     {1141, "fProtein", "125.6"},
        {1704, "sFoodName", "白砂糖"},     {1704, "fEnergy", "3870"}, {1753, "sFoodName", "大豆油"},
        {1753, "fEnergy", "8840"},         {163, "sFoodName", "黄豆(大豆)"}, {163, "fEnergy", "4460"},
        {1, "fCu", "1.44"},                {1, "iCY1", "2"},          {1, "sPinYin", "xmffqf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalar(QStringLiteral("select %1 from foodtab_new where id=?").arg(QLatin1String(c.column)),
                         {c.id}),
                  QString::fromUtf8(c.value))
            << c.id << " " << c.column;

    EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new")), 246);
    // The highest id lies below kSystemFoodMaxId, so some built-in ids at the end of the range are
    // unused.
    EXPECT_EQ(count(QStringLiteral("select max(id) from foodtab_new")), 1903);
    EXPECT_EQ(count(QStringLiteral("select count(*) from foodsorttab_new")), 107);
    EXPECT_EQ(count(QStringLiteral("select count(*) from foodsorttab_new where iFId=0")), 21);
}

TEST_F(FoodLibraryRows, UnknownAmountsAreNullAndKnownZerosStayZero) {
    // SR28 has no iodine, and a few foods lack other nutrients.
    const std::pair<const char*, int> nulls[] = {{"fI", 246}, {"fD", 30}, {"fE", 48}, {"fWine", 11},
                                                 {"fX", 9},   {"fP", 1},  {"fEnergy", 0}};
    for (const auto& [column, n] : nulls)
        EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new where %1 is null").arg(QLatin1String(column))),
                  n)
            << column;
    // A known content of zero must read 0, since NULL would mean that the amount is unknown.
    EXPECT_EQ(scalar(QStringLiteral("select fProtein from foodtab_new where id=1704")), QStringLiteral("0"));
    // toSql writes none of these columns, so they must keep their defaults.
    EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new where sArea is not null or sInfo is not null "
                                   "or iFoodType is not null or iN1 is not null or iUpdate<>0")),
              0);
}

TEST_F(FoodLibraryRows, ClassCodesSelectAsNumbersAndAsDigitText) {
    // Foods per group 1..21 of the published library. A group's foods are
    // selected by joining their categories, or by the code's leading digits
    // with its length (101 is group 1, 1201 group 12, never group 1).
    const int perGroup[21] = {17, 4, 12, 43, 10, 26, 12, 19, 13, 14, 7, 21, 7, 4, 5, 4, 0, 7, 8, 10, 3};
    for (int g = 1; g <= 21; ++g) {
        const QString group = QString::number(g);
        EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new a, foodsorttab_new b "
                                       "where b.iFoodClass=a.iFoodClass and b.iFId=") + group),
                  perGroup[g - 1])
            << "join, group " << g;
        // For group 1 the pattern is '1%', which also fits 1201; length 3 leaves only codes such
        // as 101.
        EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new where iFoodClass like '%1%' "
                                       "and length(iFoodClass)=%2")
                            .arg(group)
                            .arg(group.size() + 2)),
                  perGroup[g - 1])
            << "digit text, group " << g;
    }
    // Without the length test, codes 120 to 129 of group 1 would match as well; 21, the number for
    // group 12 alone, shows that no food has one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new where iFoodClass like '12%'")), 21);
    EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new where iFoodClass like '4%' and "
                                   "iFoodClass<>'402'")),
              43 - count(QStringLiteral("select count(*) from foodtab_new where iFoodClass=402")));
    // With no food in 402 the comparison above would hold even if the exclusion did nothing.
    EXPECT_GT(count(QStringLiteral("select count(*) from foodtab_new where iFoodClass=402")), 0);
    // No food is left out of the lists, which join every food to its category.
    EXPECT_EQ(count(QStringLiteral("select count(*) from foodtab_new a, foodsorttab_new b "
                                   "where b.iFoodClass=a.iFoodClass and b.iFId<>0")),
              246);
}

TEST_F(FoodLibraryRows, FoodsAddedByUsersAreNumberedAfterTheBuiltInIds) {
    // The insert leaves out the id so that the database assigns it, and the id is read back by
    // name; each call therefore needs a name of its own.
    const auto add = [this](const QString& name) {
        exec(QStringLiteral("insert into foodtab_new (iFoodClass, sFoodName, sPinYin) values (?, ?, ?)"),
             {1101, name, QStringLiteral("x")});
        return count(QStringLiteral("select id from foodtab_new where sFoodName=?"), {name});
    };
    // The start-up's column upgrades fail on the existing columns and leave
    // the numbering alone.
    for (const char* c : {"iN1", "iCY1", "iCY2", "iCY3", "iFS"})
        EXPECT_THROW(exec(QStringLiteral("alter table foodtab_new  add %1 int(11) ").arg(QLatin1String(c))),
                     platform::AppError);
    EXPECT_THROW(exec(QStringLiteral("alter table foodtab_new add iUpdate int(11) default 0")), platform::AppError);
    // The next number is kSystemFoodMaxId + 1 although the highest id in the library is 1903, so
    // the numbering cannot simply follow from the rows present.
    EXPECT_EQ(add(QStringLiteral("自制米糊")), 1963);
    EXPECT_EQ(add(QStringLiteral("自制蛋羹")), 1964);

    // A deleted user food's id is not given again, and emptying the library
    // (as a test's own fixture does) keeps the numbering above the built-in ids.
    exec(QStringLiteral("delete from foodtab_new where id=1964"));
    EXPECT_EQ(add(QStringLiteral("自制果泥")), 1965);
    exec(QStringLiteral("delete from foodtab_new"));
    // A delete without a condition removes the rows but must not reset the counter, or a new food
    // would get a built-in id.
    EXPECT_EQ(add(QStringLiteral("自制菜泥")), 1966);
    // concat gives NULL as soon as one argument is NULL, hence the ifnull. iUpdate is left bare,
    // as its default is expected to be 0.
    EXPECT_EQ(scalar(QStringLiteral("select concat(ifnull(iCY1,'null'),ifnull(iFS,'null'),iUpdate) "
                                    "from foodtab_new where id=1966")),
              QStringLiteral("nullnull0"));
}

TEST_F(FoodLibraryRows, TheReferencesOfOtherProgramsCanBeCounted) {
    // 1963 is the first id a user's food can get. counts and inserts are paired by index, so both
    // must list the tables in the same order.
    const char* const counts[] = {"select count(*)  as iCount from nutritionalltab where iFoodID=1963",
                                  "select count(*)  as iCount from nutritionfacttab where iFactFoodID=1963",
                                  "select count(*)  as iCount from nutritionallonecookfoodtab where iFoodID=1963"};
    const char* const inserts[] = {"insert into nutritionalltab (iFoodID) values (1963)",
                                   "insert into nutritionfacttab (iFactFoodID) values (1963)",
                                   "insert into nutritionallonecookfoodtab (iFoodID) values (1963)"};
    for (int i = 0; i < 3; ++i) {
        // Starting from 0 shows that the 1 after the insert comes from the new row. The insert
        // gives only the food id, so the tables must accept a row without the other columns.
        EXPECT_EQ(count(QLatin1String(counts[i])), 0) << counts[i];
        exec(QLatin1String(inserts[i]));
        EXPECT_EQ(count(QLatin1String(counts[i])), 1) << counts[i];
    }
}

}  // namespace
