// A whole number read from a stored row that a program counts, sizes or
// dates by: taken within its range, otherwise named in one error window
// (table, row, column, the value) and left out.
#include "common/storednumbers.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::Value;

TEST(StoredWholeNumber, TakesWhatLiesInItsRangeAndNamesTheRest) {
    const struct {
        Value stored;
        std::optional<int> read;
        bool named;
    } cases[] = {
        {Value(QStringLiteral("0")), 0, false},
        {Value(QStringLiteral("20")), 20, false},
        {Value(QStringLiteral(" 3 ")), 3, false},
        {Value(QStringLiteral("2.0")), 2, false},  // as the programs read stored numbers
        {Value(), std::nullopt, false},            // NULL: no value
        {Value(QString()), std::nullopt, false},
        {Value(QStringLiteral("21")), std::nullopt, true},
        {Value(QStringLiteral("-1")), std::nullopt, true},
        {Value(QStringLiteral("2147483647")), std::nullopt, true},
        {Value(QStringLiteral("-2147483648")), std::nullopt, true},
        {Value(QStringLiteral("9223372036854775807")), std::nullopt, true},  // beyond any int
        {Value(QString(300, QLatin1Char('9'))), std::nullopt, true},
        {Value(QStringLiteral("abc")), std::nullopt, true},  // no number is not 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().left(30).toStdString());
        testsupport::ScriptedResponder r;
        testsupport::ErrorWindowSeen seen;
        if (c.named)
            testsupport::onErrorWindow(r, seen);
        EXPECT_EQ(common::usableWholeNumber(c.stored, 0, 20, "checkBodySmallItemTab", "id为5", "iGradeNum"), c.read);
        common::reportUnusableValues("getHealthItem()", "modMain");
        EXPECT_EQ(r.dialogTitles.size(), c.named ? 1 : 0);
        if (!c.named)
            continue;
        EXPECT_FALSE(seen.repairOffered);
        EXPECT_TRUE(seen.report.contains("表checkBodySmallItemTab中id为5的行，iGradeNum的值“" +
                                         c.stored.toString().left(40)))
            << seen.report.toStdString();
        EXPECT_TRUE(seen.report.contains("（这里只能是0到20之间的整数）")) << seen.report.toStdString();
        EXPECT_FALSE(seen.report.contains("修复数据库")) << seen.report.toStdString();
    }
}

// The values noted during one load come in one window, in the order noted,
// and are then forgotten; a long text is quoted cut with its length.
TEST(StoredWholeNumber, OneWindowForALoadWithEveryValueNamed) {
    testsupport::ScriptedResponder r;
    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    EXPECT_EQ(common::usableMonthOfAge(Value(QStringLiteral("-1")), "jk_yfjz_sort", "id为3", "iStartMonth"),
              std::nullopt);
    EXPECT_EQ(common::usableMonthOfAge(Value(QStringLiteral("216")), "jk_yfjz_sort", "id为4", "iStartMonth"), 216);
    EXPECT_EQ(common::usableMonthOfAge(Value(QString(300, QLatin1Char('9'))), "jk_yfjz_sort", "id为5", "iStartMonth"),
              std::nullopt);
    common::reportUnusableValues("txtNo_Change()", "frmSJ");
    ASSERT_EQ(r.dialogTitles.size(), 1);
    EXPECT_TRUE(seen.report.contains("表jk_yfjz_sort中id为3的行，iStartMonth的值“-1”（这里只能是0到216之间的整数）；"))
        << seen.report.toStdString();
    EXPECT_TRUE(seen.report.contains("表jk_yfjz_sort中id为5的行，iStartMonth的值“" + QString(40, QLatin1Char('9')) +
                                     "…”（共300个字符）"))
        << seen.report.toStdString();
    EXPECT_FALSE(seen.report.contains("id为4"));
    common::reportUnusableValues("txtNo_Change()", "frmSJ");
    EXPECT_EQ(r.dialogTitles.size(), 1);
}

}  // namespace
