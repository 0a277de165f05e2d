/*
 * Checks how a class is named, graded and aged for a given day, and how the cache of classes and
 * children is filled from the local database. The naming tests pass hand-made entries to the
 * functions and need no database. The cache tests insert rows, call loadClasses and read the
 * result from the program-wide state. Since names depend on the day, the rows are dated relative
 * to today.
 */
#include "platform/base/apperror.h"
#include "vision/core/classcache.h"
#include "vision/testing/visiontest.h"

#include <gtest/gtest.h>

using vision::classAtDate;
using vision::classEntry;
using vision::gradeName;

namespace {

// Expects yyyy-MM-dd; other text gives an invalid QDate, not an error.
QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), Qt::ISODate); }

// Makes an entry with id 0 and no children. The fixed code C7 shows up in a name only in the check
// that switches showClassNo on.
classEntry klass(const char* created, const char* leaves, int iStartClass, int iSequence) {
    classEntry e;
    e.dCreateTime = d(created);
    e.dLeaveTime = d(leaves);
    e.iStartClass = iStartClass;
    e.iSequence = iSequence;
    e.sClassID = "C7";
    return e;
}

// The grade in a name comes from the days since entry: from 2008-09-01 to 2009-10-08 are 402 days,
// one full block of 365, so start grade 1 (小) moves on to 中, and iSequence 2 gives 二班.
TEST(ClassNames, ByDayOfViewAndOfEntryTest) {
    vision::resetState();
    const classEntry e = klass("2008-09-01", "2011-07-15", 1, 2);
    struct Case {
        const char* view;
        const char* entryTest;  // nullptr: todayDate
        const char* name;
        int state;
    } cases[] = {
        {"2009-10-08", nullptr, "中二班", 1},
        {"2012-09-02", nullptr, "2008 ~ 2011二班:已离园", 0},
        {"2011-07-15", nullptr, "大二班", 1},  // the leave day still names the grade
        {"2011-07-16", nullptr, "2008 ~ 2011二班:已离园", 0},
        {"2008-09-01", nullptr, "小二班", 1},
        {"2008-08-31", nullptr, "2008 ~ 2011二班:还未入学", -1},
        {"2009-10-08", "2008-08-31", "2008 ~ 2011二班:还未入学", -1},
        {"2008-08-31", "2008-09-01", "2008-09-01级(还未进园)二班", 1},
    };
    // Two days go in: the first picks the grade, the second decides whether the class has entered
    // yet. The last two rows set them apart: an entry test before 2008-09-01 gives state -1
    // although the view day has a grade, and the reverse gives state 1 with a name that still says
    // 还未进园.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const classEntry at = classAtDate(e, d(c.view), c.entryTest ? d(c.entryTest) : vision::todayDate);
        EXPECT_EQ(at.displayName, QString(c.name));
        EXPECT_EQ(at.state, c.state);
        // classShortName takes the sequence before the start grade, the reverse of klass, and has
        // no entry-test day. Rows with a day of their own are therefore compared with classAtDate
        // under todayDate.
        EXPECT_EQ(vision::classShortName(e.dCreateTime, e.dLeaveTime, 2, 1, d(c.view)),
                  c.entryTest ? classAtDate(e, d(c.view), vision::todayDate).displayName : QString(c.name));
    }
    EXPECT_EQ(e.displayName, QString());  // the argument is left as it was

    // todayDate stands for today.
    const classEntry now = klass("2000-09-01", "2099-07-15", 1, 1);
    EXPECT_EQ(classAtDate(now, vision::todayDate, vision::todayDate).displayName,
              classAtDate(now, QDate::currentDate(), QDate::currentDate()).displayName);
    EXPECT_EQ(vision::classShortName(now.dCreateTime, now.dLeaveTime, 1, 1, vision::todayDate),
              classAtDate(now, QDate::currentDate(), QDate::currentDate()).displayName);

    // The class code only with showClassNo 1, and never in the short name.
    vision::state().showClassNo = 1;
    EXPECT_EQ(classAtDate(e, d("2009-10-08"), vision::todayDate).displayName, QString("中二班(C7)"));
    EXPECT_EQ(vision::classShortName(e.dCreateTime, e.dLeaveTime, 2, 1, d("2009-10-08")), QString("中二班"));
    // The state is shared by the whole test process; without this reset showClassNo 1 would leak
    // into later tests.
    vision::resetState();
}

// The grade is the start grade plus the full blocks of 365 days since entry, with 0 to 3 standing
// for 托, 小, 中, 大 and anything outside that range read as left. Start grade 0 after 1094 days gives
// 0 + 2, 中; after 1095 it gives 3, 大; after 1460 it gives 4, left. A day before entry is tested
// first, so start grade -1 still reads 还未进园 at day -5.
TEST(ClassNames, GradeByDaysSinceEntry) {
    const QDate start = d("2001-01-01");
    struct Case {
        int iStartClass;
        int days;
        const char* grade;
    } cases[] = {
        {0, -1, "2001-01-01级(还未进园)"}, {0, 0, "托"}, {0, 364, "托"}, {0, 365, "小"}, {0, 729, "小"},
        {0, 730, "中"}, {0, 1094, "中"}, {0, 1095, "大"}, {0, 1459, "大"}, {0, 1460, "2001-01-01级(已离园)"},
        {1, 0, "小"}, {1, 1094, "大"}, {1, 1095, "2001-01-01级(已离园)"},
        {2, 364, "中"}, {2, 365, "大"}, {2, 730, "2001-01-01级(已离园)"},
        {3, 0, "大"}, {3, 364, "大"}, {3, 365, "2001-01-01级(已离园)"}, {3, -1, "2001-01-01级(还未进园)"},
        {4, 0, "2001-01-01级(已离园)"}, {-1, 0, "2001-01-01级(已离园)"}, {-1, -5, "2001-01-01级(还未进园)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iStartClass << " " << c.days);
        EXPECT_EQ(gradeName(start, c.iStartClass, start.addDays(c.days)), QString(c.grade));
    }
    // A 大班 that entered in a leap year: 大 for exactly 365 days.
    EXPECT_EQ(gradeName(d("2020-09-01"), 3, d("2021-08-31")), QString("大"));
    // No 29 February lies between these two dates, so the anniversary is day 365 and 3 + 1 passes
    // the last grade.
    EXPECT_EQ(gradeName(d("2020-09-01"), 3, d("2021-09-01")), QString("2020-09-01级(已离园)"));
}

// Numbers are spelled digit by digit, without place words: 10 is 一零, not 十. A minus sign is kept
// in front.
TEST(ClassNames, DigitsAndStatusTexts) {
    EXPECT_EQ(vision::digitToChinese(10), QString("一零"));
    EXPECT_EQ(vision::digitToChinese(12), QString("一二"));
    EXPECT_EQ(vision::digitToChinese(0), QString("零"));
    EXPECT_EQ(vision::digitToChinese(-305), QString("-三零五"));
    // Class states start at -1, hence the index s + 1; the unknown state 2 gives an empty text.
    const QStringList classTexts{"还未进园", "离园", "在园", ""};
    for (int s = -1; s <= 2; ++s)
        EXPECT_EQ(vision::classStatusText(s), classTexts[s + 1]);
    // Child states run from 1 to 6; 0 and 7 probe both ends and give an empty text.
    const QStringList childTexts{"", "在校", "病假", "事假", "已转校", "毕业离园", "其他原因不在园", ""};
    for (int s = 0; s <= 7; ++s)
        EXPECT_EQ(vision::studentStatusText(s), childTexts[s]);
}

// Ages count completed years and months at the day of view. A child born on 2005-03-10 is 4 years
// and 6 months old on 2009-10-08, as the seventh month is full only on the 10th. The placeholder
// child, born 1900-01-01, is aged too and reaches 109 years and 9 months.
TEST(ClassNames, BringingAClassToADayAgesAllItsChildren) {
    classEntry e = klass("2008-09-01", "2011-07-15", 1, 1);
    e.children = {vision::deletedChildEntry(), {}, {}};
    e.children[1].dBirthday = d("2005-03-10");
    e.children[2].dBirthday = d("2006-10-20");
    e.childCount = 2;
    const classEntry at = classAtDate(e, d("2009-10-08"), vision::todayDate);
    EXPECT_EQ(at.children(1).age, (common::AgeArray{4, 6}));
    EXPECT_EQ(at.children(2).age, (common::AgeArray{2, 11}));
    EXPECT_EQ(at.children(0).age, (common::AgeArray{109, 9}));
    // Indexes 0 to 2 exist here; reading through the call operator checks the bounds and throws
    // beyond them.
    EXPECT_THROW(at.children(3), platform::AppError);
}

class ClassCache : public vision::testing::VisionTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone; the wrapper stops
        // this one as well, before it opens the database.
        ASSERT_NO_FATAL_FAILURE(VisionTest::SetUp());
        openLocal();
        year = QDate::currentDate().year();
    }
    // The leave day lies five years ahead, so a class added here has not left, whatever day the
    // test runs. A non-zero iXN makes a row that is not a real class.
    void addClass(const QString& code, const QString& created, int iStartClass, int iSequence, int iXN = 0) {
        localExec("INSERT INTO classTab (sClassID, dCreateTime, dLeaveTime, iSequence, iStartClass, sTeacher, iXN) "
                  "VALUES (?, ?, ?, ?, ?, '老师', ?)",
                  {code, created, QString::number(year + 5) + "-07-15", iSequence, iStartClass, iXN});
    }
    // Builds a date from the current year: in 2025, y(-1, "-09-01") is 2024-09-01.
    QString y(int offset, const char* monthDay) { return QString::number(year + offset) + monthDay; }
    // Includes the placeholder at index 0, which is why the expected lists begin with an empty
    // code.
    QStringList cachedCodes() {
        QStringList codes;
        for (const auto& e : st().classCache)
            codes << e.sClassID;
        return codes;
    }
    int year = 0;
};

// A row with iXN 1 does not count as a class, so hasClasses stays 0. The placeholder then gets no
// children either, although one child is stored with iC_id 0.
TEST_F(ClassCache, WithoutRealClassesOnlyThePlaceholder) {
    addClass("XN", y(0, "-01-01"), 1, 1, 1);
    localExec("INSERT INTO studentTab (sName, iC_id) VALUES ('孤儿', 0)");
    vision::loadClasses();
    ASSERT_EQ(st().classCache.size(), 1);
    EXPECT_EQ(st().hasClasses, 0);
    EXPECT_EQ(st().classCache(0).displayName, QString("已删除班级"));
    EXPECT_EQ(st().classCache(0).childCount, 0);
    // Index 0 answers for an unknown id, so a caller lands on the placeholder and not outside the
    // list.
    EXPECT_EQ(vision::findClassIndex(1), 0);
    EXPECT_EQ(vision::findClassIndex(0), 0);
    EXPECT_THROW(st().classCache(1), platform::AppError);
    try {
        st().classCache(-1);
    } catch (const platform::AppError& e) {
        EXPECT_EQ(e.number(), platform::errSubscript);
    }
}

// Years are differences of calendar years, so the expected order holds in any month: k2s1 entered
// last year at grade 1 and has key 2, k1s1b entered last year at grade 0 and has key 1. Equal keys
// are ordered by iSequence, which puts k1s2 after both k1s1 classes.
TEST_F(ClassCache, ClassesComeByGradeKeyThenNumberAsTheExchangePassesLeaveThem) {
    // Grade key = years since entry + grade at entry.
    addClass("k1s2", y(0, "-03-01"), 1, 2);
    addClass("k2s1", y(-1, "-09-01"), 1, 1);
    addClass("k0s1", y(0, "-02-01"), 0, 1);
    addClass("k1s1a", y(0, "-01-01"), 1, 1);
    addClass("k1s1b", y(-1, "-03-01"), 0, 1);
    vision::loadClasses();
    EXPECT_EQ(st().hasClasses, -1);
    EXPECT_EQ(cachedCodes(), (QStringList{"", "k0s1", "k1s1a", "k1s1b", "k1s2", "k2s1"}));

    // Equal keys and numbers: the order the passes leave, not the query's.
    localExec("DELETE FROM classTab");
    // X and Y have key 1, Z has key 0. If the rows arrive as X, Y, Z, exchanging the first with a
    // smaller later one swaps X and Z and leaves Y ahead of X. A stable sort would give Z, X, Y
    // and break this expectation.
    addClass("X", y(0, "-05-01"), 1, 1);
    addClass("Y", y(0, "-04-01"), 1, 1);
    addClass("Z", y(0, "-03-01"), 0, 1);
    vision::loadClasses();
    EXPECT_EQ(cachedCodes(), (QStringList{"", "Z", "Y", "X"}));
}

TEST_F(ClassCache, ChildrenPlaceholdersDatesAndLookups) {
    // Thirty days since entry keep start grade 1 at 小 on any day the test runs; a fixed date would
    // move on to 中 after a year.
    const QString entered = QDate::currentDate().addDays(-30).toString("yyyy-MM-dd");
    addClass("A", entered, 1, 1);  // id 1
    addClass("B", entered, 1, 2);  // id 2, no children
    // The rows mix date forms the loader must accept: with a time, with slashes and single digits,
    // empty and NULL. They are inserted with 02 before 01, so the order by sStudentID is really
    // tested.
    localExec("INSERT INTO studentTab (sStudentID, sName, dBirthday, iSex, iC_id, iStatus, dLeaveDate, dInsertDate, "
              "sFather, sMonth, sMontherCompany) VALUES "
              "('02', '王堃', '2021-06-15 00:00:00', 0, 1, 4, '2024-03-01', '2023/9/5', '王强', '林娜', '沐城银行'),"
              "('01', '张喆', '2021-02-01', 1, 1, 1, '', NULL, '', '', ''),"
              "('09', '冯乐', '2020-08-19', 1, 0, 1, NULL, '', '', '', '')");
    vision::loadClasses();
    ASSERT_EQ(st().classCache.size(), 3);
    // A reference into the cache, as are the child references below; replacing the entry or
    // loading again invalidates the children's.
    const classEntry& a = st().classCache(vision::findClassIndex(1));
    EXPECT_EQ(a.sClassID, QString("A"));
    EXPECT_EQ(a.displayName, QString("小一班"));
    ASSERT_EQ(a.childCount, 2);
    EXPECT_EQ(a.children(0).sName, QString("已删除儿童"));
    EXPECT_EQ(a.children(0).dBirthday, QDate(1900, 1, 1));
    const auto& first = a.children(1);
    const auto& second = a.children(2);
    EXPECT_EQ(first.sName, QString("张喆"));  // by sStudentID
    EXPECT_EQ(first.dLeaveDate, QDate(2100, 1, 1));
    EXPECT_EQ(first.dInsertDate, QDate(1970, 1, 1));
    EXPECT_EQ(first.iSex, QString("1"));
    EXPECT_EQ(second.sName, QString("王堃"));
    EXPECT_EQ(second.dBirthday, QDate(2021, 6, 15));
    EXPECT_EQ(second.dLeaveDate, QDate(2024, 3, 1));
    EXPECT_EQ(second.dInsertDate, QDate(2023, 9, 5));
    EXPECT_EQ(second.iStatus, 4);
    EXPECT_EQ(second.sMontherCompany, QString("沐城银行"));
    EXPECT_EQ(second.age, common::ageYearsMonths("2021-06-15", QDate::currentDate()));

    const classEntry& b = st().classCache(vision::findClassIndex(2));
    EXPECT_EQ(b.childCount, 0);
    ASSERT_EQ(b.children.size(), 1);
    EXPECT_EQ(b.children(0).sName, QString("已删除儿童"));

    // The placeholder class holds the children without a class.
    const classEntry& none = st().classCache(0);
    EXPECT_EQ(none.displayName, QString("已删除班级"));
    ASSERT_EQ(none.childCount, 1);
    EXPECT_EQ(none.children(1).sName, QString("冯乐"));

    const int wang = second.id;
    EXPECT_EQ(vision::findClassOfStudent(wang), vision::findClassIndex(1));
    EXPECT_EQ(vision::findStudentInClass(wang), 2);
    // Class index 0 is the answer both for a child without a class and for an unknown id. The
    // position tells them apart: 1 or more for a child that was found, 0 for none.
    EXPECT_EQ(vision::findClassOfStudent(none.children(1).id), 0);
    EXPECT_EQ(vision::findStudentInClass(none.children(1).id), 1);
    EXPECT_EQ(vision::findStudentInClass(999), 0);
    EXPECT_EQ(vision::findClassOfStudent(999), 0);
    EXPECT_EQ(vision::findClassIndex(999), 0);

    // A class reloaded alone after a change of its children.
    localExec("DELETE FROM studentTab WHERE iC_id = 1");
    const int k = vision::findClassIndex(1);
    // loadStudents returns a filled entry and the caller stores it, so the assignment is what
    // updates the cache.
    st().classCache(k) = vision::loadStudents(st().classCache(k));
    EXPECT_EQ(st().classCache(k).childCount, 0);
    EXPECT_EQ(st().lastSql, QString("select * from studentTab where   iC_ID=1 order by sStudentID asc"));
}

TEST_F(ClassCache, SessionLookupAndAFailedLoad) {
    st().checkSessions = {{7, d("2020-01-01"), 4, ""}, {3, d("2019-01-01"), 4, ""}, {7, d("2018-01-01"), 4, ""}};
    // With the id stored twice the first match wins. Sessions have no placeholder at index 0, so
    // an unknown id gives -1, unlike the class lookup.
    EXPECT_EQ(vision::findSessionIndex(7), 0);
    EXPECT_EQ(vision::findSessionIndex(3), 1);
    EXPECT_EQ(vision::findSessionIndex(4), -1);

    // A query that cannot run leaves the placeholder alone, without a message.
    testsupport::ScriptedResponder r;
    localExec("DROP TABLE classTab");
    vision::loadClasses();
    EXPECT_EQ(st().classCache.size(), 1);
    EXPECT_EQ(st().hasClasses, 0);
    EXPECT_TRUE(r.messages.isEmpty());
}

}  // namespace
