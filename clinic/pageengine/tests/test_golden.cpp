// Whole pages against golden files: every character of the page, line
// ends included.
#include "clinic/pageengine/frmMethod.h"
#include "clinic/pageengine/tests/enginetest.h"

#include <QFile>
#include <gtest/gtest.h>

namespace frmMethod = clinic::frmMethod;

namespace {

// The golden files keep LF; the pages end every line with CR LF.
void expectGolden(const QString& page, const QString& name) {
    // Each CR LF also counts as one LF, so the two counts are equal just when no LF stands alone.
    EXPECT_EQ(page.count(QStringLiteral("\r\n")), page.count(QLatin1Char('\n'))) << "a line without CR LF";
    QString lf = page;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString path = testsupport::sourceRoot() + QStringLiteral("/clinic/pageengine/tests/golden/") + name;
    // With the variable set, the page is first written into the source tree as the new golden
    // file. The comparison below then reads back that same text, so such a run checks nothing but
    // the line ends.
    if (qEnvironmentVariableIsSet("VANTO_WRITE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(lf.toUtf8());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(lf, QString::fromUtf8(f.readAll())) << name.toStdString();
}

class GoldenPages : public enginetest::EngineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("tables.sql");
        loadFixtures({"children.xml", "notes.xml"});
        // Fixed dates keep the page the same on every run. Class i % 4 gives 0 for every fourth
        // child, which has no row in pe_class. Row 12 carries markup characters and quotes in its
        // name, to test escaping. Weights such as 10.25 for row 1 and 13 for row 12 cover values
        // with and without decimals.
        for (int i = 1; i <= 23; ++i)
            exec("INSERT INTO pe_child (id, sNo, sName, iClass, dBirthday, dCheck, iAge, fWeight) VALUES "
                 "(?, ?, ?, ?, '2008-05-06', '2009-03-20 08:05:03', ?, ?)",
                 {i, QString("C%1").arg(i, 3, 10, QChar('0')), i == 12 ? QString("王<&'\"") : QString("李%1").arg(i),
                  i % 4, i, 10 + i / 4.0});
    }
};

TEST_F(GoldenPages, AListPageWithItsSearchBlockAndPager) {
    // Every child's name but that of row 12 contains 李.
    pairs("methodName=listQueryHTML&queryName=children&nowPage=2&listMethodName=listQueryHTML"
          "&moreMethodName=moreQueryHTML&editMethodName=editQueryHTML&deleteMethodName=deleteQueryHTML&sName=李");
    expectGolden(frmMethod::listQueryHTML(), QStringLiteral("list_page.html"));
}

}  // namespace
