// Submitted values: the check pass and its messages, the values written by
// kind, the uniqueness look-up and the names of stored files.
#include "clinic/pageengine/checks.h"
#include "clinic/pageengine/tests/enginetest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace clinic::pageengine;

namespace {

class Checks : public enginetest::EngineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
        tables("tables.sql");
    }
    const common::ParamPairs& window() { return st().webFormParams[1].params; }
};

fieldDef field(const char* name, int type, int null = 0, int showtype = 1) {
    fieldDef f;
    f.name = QString::fromUtf8(name);
    f.nameHZ = QStringLiteral("项");
    f.type = type;
    f.null = null;
    f.showtype = showtype;
    return f;
}

// What a number field refuses is named by the reading of typed numbers' words.
const char* const kNotANumber = "”不是一个数字，没有填入。请只用数字、小数点“.”和正负号。";
const char* const kNotAWhole = "”不是整数，没有填入。这里只能填一个整数。";

TEST_F(Checks, TheFirstFailingCheckOfTheFirstFailingField) {
    struct Case {
        int type;
        int null;
        const char* value;
        const char* message;  // "" passes
    };
    const Case cases[] = {
        {4, 0, "", "项不能为空！"},        {4, 1, "", ""},                 {2, 1, "", "项必须为数值！"},
        {2, 0, "", "项不能为空！"},        {1, 0, " -1200.5 ", ""},        {-1, 0, ".5", ""},
        {3, 0, "１２．５", ""},             {2, 0, "+12", ""},              {5, 0, "2009-3-20", ""},
        {5, 0, "2009/3/20 9:05", ""},      {5, 0, "20-3-2009", "项必须为日期！“20-3-2009”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"},
        {6, 0, "2009-02-30", "项必须为日期！“2009-02-30”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。"}, {5, 1, "abc", ""},         {5, 1, "", ""},
        {10, 0, "12:30", ""},              {10, 0, "9：30", ""},          {10, 0, "24:60", ""},
        {10, 0, "25:00", "项必须为时间！"}, {10, 0, "12", "项必须为时间！"}, {10, 1, "12", ""},
        {7, 0, "anything", ""},
    };
    for (const Case& c : cases) {
        pairs(QString("f=") + QString::fromUtf8(c.value));
        EXPECT_EQ(checkSubmittedValues({field("f", c.type, c.null)}, window()), QString::fromUtf8(c.message))
            << c.type << " " << c.null << " '" << c.value << "'";
    }
    // A number is refused whole, named: a comma (a slip for the point, or
    // thousands) is never dropped, an exponent or a blank inside never read
    // past, a fraction never rounded into a whole number (read as values from
    // the database are read, "1,000" would be 1000, "0.7" of a whole number 1
    // and "2.5" 2).
    const std::pair<int, const char*> refused[] = {
        {0, "12a"}, {1, " -1,200.5e1 "}, {1, "1,200"}, {3, "12,7"}, {3, "1 2"}, {3, "1e3"}, {2, "0.7"}, {2, "2.5"},
    };
    for (const auto& [type, value] : refused) {
        pairs(QString("f=") + QString::fromUtf8(value));
        const QString told = checkSubmittedValues({field("f", type, 0)}, window());
        const QString why = type == 2 && QString(value).contains('.')
                                ? QString("”不是整数，没有填入。这里只能填一个整数。")
                                : QString::fromUtf8(type == 2 ? kNotAWhole : kNotANumber);
        EXPECT_EQ(told, "项必须为数值！“" + QString::fromUtf8(value).trimmed() + why) << type << " '" << value << "'";
    }
    // fields of showtype 0 and 8 are not looked at; the first failing field wins
    pairs("a=x&b=&c=y");
    fieldDef a = field("a", 2, 0, 0), a8 = field("a", 2, 0, 8), b = field("b", 4), c = field("c", 2);
    b.nameHZ = "乙";
    c.nameHZ = "丙";
    EXPECT_EQ(checkSubmittedValues({a, a8, c, b}, window()), "丙必须为数值！“y" + QString::fromUtf8(kNotAWhole));
    EXPECT_EQ(checkSubmittedValues({a, b, c}, window()), QString("乙不能为空！"));
    // a search lets empty values pass, but not a text in a number field
    EXPECT_EQ(checkSearchValues({b, c}, window()), "丙必须为数值！“y" + QString::fromUtf8(kNotAWhole));
    pairs("b=&c=");
    EXPECT_EQ(checkSearchValues({b, c}, window()), QString());
}

TEST_F(Checks, ValuesAreWrittenByKind) {
    pairs("i= 7 &h=２５&r=1200.5&d=2009-3-20&dt=2009-3-20 9:05&t=9：30&s= as typed &x=abc&iC_id=3.6"
          "&iS_id=x&e=&sNo= 1200 ");
    struct Case {
        fieldDef f;
        QList<ColumnValue> want;
    };
    fieldDef cls = field("anything", 4, 0, 12);
    const Case cases[] = {
        {field("i", 2), {{"i", 7}}},
        {field("h", 2), {{"h", 25}}},
        {field("r", 3), {{"r", 1200.5}}},
        {field("d", 5), {{"d", "2009-03-20"}}},
        {field("dt", 6), {{"dt", "2009-03-20 9:5:0"}}},
        {field("t", 10), {{"t", "9:30:00"}}},
        {field("e", 5, 1), {{"e", ""}}},
        {field("s", 4), {{"s", " as typed "}}},
        {cls, {{"iC_id", 4}, {"iS_id", 0}}},
        // a number kept as text goes into a text column in its spelling
        {field("sNo", 1), {{"sNo", "1200"}}},
    };
    for (const Case& c : cases) {
        const QList<ColumnValue> got = convertFieldValue(c.f, window(), "pe_child", nullptr);
        ASSERT_EQ(got.size(), c.want.size()) << c.f.name.toStdString();
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].column, c.want[i].column);
            EXPECT_EQ(got[i].value, c.want[i].value) << c.f.name.toStdString();
        }
    }
    // and into a numeric column as the number read
    click("iAge=１２００");
    EXPECT_EQ(convertFieldValue(field("iAge", 0), window(), "pe_child", nullptr).first().value, QVariant(1200LL));
    click("fWeight= -1200.5");
    EXPECT_EQ(convertFieldValue(field("fWeight", 1), window(), "pe_child", nullptr).first().value, QVariant(-1200.5));
}

TEST_F(Checks, ANumberKeptAsTextIsStoredAsTheNumberRead) {
    pairs("iAge= 1200&sNo=１２００ ");
    QList<ColumnValue> values = convertFieldValue(field("iAge", 0), window(), "pe_child", nullptr);
    values << convertFieldValue(field("sNo", 1), window(), "pe_child", nullptr);
    st().dbConnection.execute("INSERT INTO pe_child (iAge, sNo) VALUES (?, ?)", {values[0].value, values[1].value});
    EXPECT_EQ(scalar("SELECT CONCAT(iAge, '|', sNo) FROM pe_child"), QString("1200|1200"));
}

TEST_F(Checks, FileFieldsGetStoredNamesThatDoNotCollide) {
    fieldDef f = field("sPic", 4, 1, 13);
    pairs("sPic=");
    QList<ChosenFile> files;
    EXPECT_TRUE(convertFieldValue(f, window(), "pe_child", &files).isEmpty());
    EXPECT_TRUE(files.isEmpty());

    // a file field of type 2 is a number, whatever was chosen
    fieldDef n = field("iAge", 2, 1, 13);
    pairs("iAge=/tmp/a.jpg");
    EXPECT_EQ(convertFieldValue(n, window(), "pe_child", &files).first().value, QVariant(0));

    pairs("sPic=/home/nurse/照片.dir/a.JPG");
    const QList<ColumnValue> v = convertFieldValue(f, window(), "pe_child", &files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, QString("/home/nurse/照片.dir/a.JPG"));
    EXPECT_EQ(v.first().value.toString(), files[0].storedName);
    EXPECT_TRUE(QRegularExpression("^[0-9]{13,14}([1-9][0-9]?|100)\\.JPG$").match(files[0].storedName).hasMatch())
        << files[0].storedName.toStdString();

    // every part but the minute is padded: 09:05:07 is 09, 5 and 07
    struct Stamp {
        QTime time;
        const char* start;
    };
    const Stamp stamps[] = {{QTime(9, 5, 7), "2009032009507"},
                            {QTime(10, 9, 3), "2009032010903"},
                            {QTime(0, 0, 0), "2009032000000"},
                            {QTime(23, 45, 9), "20090320234509"}};
    for (const Stamp& t : stamps) {
        const QString name = storedFileName("D:\\photos\\a.JPG", QDateTime(QDate(2009, 3, 20), t.time), {});
        EXPECT_TRUE(QRegularExpression(QString("^") + t.start + "([1-9][0-9]?|100)\\.JPG$").match(name).hasMatch())
            << name.toStdString();
    }
    // the extension comes from the file name only
    const QDateTime at(QDate(2009, 3, 20), QTime(9, 5, 7));
    struct Case {
        const char* path;
        const char* ext;
    };
    const Case cases[] = {{"D:\\photos\\a.JPG", ".JPG"}, {"/x.y/report", ""}, {"/x/report.", ""},
                          {"/x/a.b c", ""},           {"/x/a.tar.gz", ".gz"}, {"/x/a.<b>", ""}};
    for (const Case& c : cases) {
        const QString name = storedFileName(c.path, at, {});
        EXPECT_TRUE(name.startsWith("2009032009507")) << name.toStdString();
        EXPECT_TRUE(name.endsWith(c.ext)) << c.path;
        EXPECT_TRUE(QRegularExpression("^[0-9]+(\\.[A-Za-z0-9]+)?$").match(name).hasMatch()) << name.toStdString();
    }
    // a name in use is drawn again: with every other number taken, the one
    // left is found
    QSet<QString> taken;
    for (int i = 1; i <= 100; ++i)
        if (i != 42)
            taken << QString("2009032009507%1.JPG").arg(i);
    EXPECT_EQ(storedFileName("a.JPG", at, [&](const QString& s) { return taken.contains(s); }),
              QString("200903200950742.JPG"));
    // and the files folder counts as taken
    QDir().mkpath(storedFilesFolder());
    for (const QString& t : taken)
        QFile(storedFilesFolder() + "/" + t).open(QIODevice::WriteOnly);
    int tries = 0;
    const QString name = storedFileName("a.JPG", at, [&](const QString& s) {
        ++tries;
        return QFileInfo::exists(storedFilesFolder() + "/" + s);
    });
    EXPECT_EQ(name, QString("200903200950742.JPG"));
    EXPECT_GE(tries, 1);
}

TEST_F(Checks, UniquenessLooksAtOtherRowsAndTextKeysStayText) {
    exec("CREATE TABLE pe_tag (sKey VARCHAR(10) PRIMARY KEY, sName VARCHAR(20), iS_id INT)");
    exec("INSERT INTO pe_tag VALUES ('abc', '甲', 1), ('xyz', '乙', 2), ('7', '丙', 3)");
    fieldDef name = field("sName", 4);
    name.unique = 1;
    auto taken = [&](const QString& value, const QString& key = QString()) {
        pairs("sName=" + value);
        const auto v = convertFieldValue(name, window(), "pe_tag", nullptr);
        return valueTaken("pe_tag", name, v, key.isEmpty() ? QString() : QString("sKey"), key);
    };
    EXPECT_TRUE(taken("甲"));
    EXPECT_FALSE(taken("丁"));
    // on update the record itself never counts, and a text key is compared
    // as the text it is: as the number 0 it would hide every row whose key
    // does not start with a digit
    EXPECT_FALSE(taken("甲", "abc"));
    EXPECT_TRUE(taken("乙", "abc"));
    EXPECT_TRUE(taken("丙", "abc"));
    EXPECT_FALSE(taken("丙", "7"));
    // the class-and-child field looks at the child's column
    fieldDef cls = field("x", 2, 0, 12);
    pairs("iC_id=1&iS_id=2");
    EXPECT_TRUE(valueTaken("pe_tag", cls, convertFieldValue(cls, window(), "pe_tag", nullptr)));
    pairs("iC_id=1&iS_id=4");
    EXPECT_FALSE(valueTaken("pe_tag", cls, convertFieldValue(cls, window(), "pe_tag", nullptr)));
}

}  // namespace
