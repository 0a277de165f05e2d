/*
 * Renders complete report pages for three birth dates and compares them character for character
 * with stored files, adding direct checks for parts that must or must not appear. The tests go
 * through report(), which fills a window, fixes the random seed, makes the page and confirms that
 * it was stored. The golden comparison pins the whole layout, while the contains() checks still
 * test something in a run that rewrites the files.
 */
#include "reportfixture.h"

#include "nutrition/guidance/report.h"
#include "testsupport/responder.h"
#include "testsupport/testdatabase.h"

#include <QFile>

using namespace nutrition;
using guidancetest::ReportTest;
using testsupport::ScriptedResponder;

namespace {

// The expected pages, UTF-8, beside this file. With VANTO_WRITE_GOLDEN set
// the test writes them instead, to be read and committed.
QString golden(const QString& name, const QString& actual) {
    const QString path = testsupport::sourceRoot() + "/nutrition/guidance/tests/golden/" + name;
    QFile f(path);
    // Returning the page itself makes the caller's comparison hold in a writing run, so only the
    // other expectations still test anything there.
    if (qEnvironmentVariableIsSet("VANTO_WRITE_GOLDEN")) {
        if (f.open(QIODevice::WriteOnly))
            f.write(actual.toUtf8());
        return actual;
    }
    // A file that cannot be opened yields a text with its path, so the failed comparison shows
    // where it was sought.
    if (!f.open(QIODevice::ReadOnly))
        return "missing " + path;
    return QString::fromUtf8(f.readAll());
}

class Page : public ReportTest {
protected:
    QString report(const QString& birth, int k) {
        frmSJ* w = child(birth, "女");
        kind(w, k);
        measured(w, 1, "1.1", "1.6", "1.0", "mmol/L");  // 钙 low
        measured(w, 2, "7.5", "11.8", "6");             // 铁 low
        measured(w, 4, "1.1", "", "2");                 // 磷: no upper limit, no mark
        w->GridTJ->setCellText(6, 4, "12");             // 铜: measured without limits
        // The recipe foods are drawn at random, so the page matches its golden file only when the
        // draw starts from the same seed.
        st().random.seed(11);
        ScriptedResponder r;
        const QString page = tj_report(*w);
        EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
        // The newest row is the one this call stored; it must hold the returned page unchanged.
        EXPECT_EQ(localScalar("SELECT sWeb FROM checkTab ORDER BY id DESC LIMIT 1"), page);
        return page;
    }
};

const QString guideTable =
    "<table style='border-collapse: collapse; font-size: 11pt' id='table1' border='1' borderColorLight='#000000' "
    "width='100%' cellspacing='0' cellpadding='0' bordercolordark='#000000'> <tr><td>6月龄&nbsp;母乳<br>辅食&nbsp;米粉"
    "</td></tr></table>";

TEST_F(Page, AnInfantGetsTheFeedingGuide) {
    const QString recipes = report("2023-07-10", 0);
    EXPECT_EQ(recipes, golden("infant-recipes.htm", recipes));
    EXPECT_TRUE(recipes.contains(guideTable));
    EXPECT_FALSE(recipes.contains("每日营养需求"));

    const QString advice = report("2023-07-10", 1);
    EXPECT_FALSE(advice.contains("母乳"));
    EXPECT_TRUE(advice.contains("<b>铁</b>"));

    const QString both = report("2023-07-10", 2);
    // The guide table stands directly between the recipe heading and the rule, with no recipe
    // table beside it.
    EXPECT_TRUE(both.contains("<b>推荐食谱</b></font></td></tr></table>" + guideTable + "<hr"));
    EXPECT_EQ(checkTabRows(), 3);
}

TEST_F(Page, AChildOfOneYearSixMonths) {
    const QString page = report("2022-09-10", 0);
    EXPECT_EQ(page, golden("eighteen-months-recipes.htm", page));
    EXPECT_FALSE(page.contains("每日营养需求"));
    EXPECT_TRUE(page.contains("食谱二"));
    EXPECT_FALSE(page.contains("注：1、"));

    // Advice only: the element advice in place of the recipes.
    const QString advice = report("2022-09-10", 1);
    EXPECT_EQ(advice, golden("eighteen-months-advice.htm", advice));
    EXPECT_FALSE(advice.contains("食谱"));
    EXPECT_TRUE(advice.contains("<b>鱼虾蟹贝类</b>"));
    EXPECT_EQ(checkTabRows(), 2);
}

TEST_F(Page, AChildOfTwoYearsGetsEverything) {
    const QString page = report("2022-03-10", 2);
    EXPECT_EQ(page, golden("two-years-both.htm", page));
    EXPECT_TRUE(page.contains("每日营养需求"));
    EXPECT_TRUE(page.contains("注：1、"));
    EXPECT_TRUE(page.contains("page-break-before:always"));
    EXPECT_TRUE(page.endsWith("</body>\r\n</html>\r\n"));
    EXPECT_TRUE(page.contains("<div>指导单位：城南妇幼保健院&nbsp;0571-1234&nbsp;</div>"));
}

}  // namespace
