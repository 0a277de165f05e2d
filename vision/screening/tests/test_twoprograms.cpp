// Two vistrels on one install, each in a process of its own (second/), share
// the install's local file: the class entry window's 保存 of one child
// pressed by both at once, and the walk-in history's 更新行 or 删除行 of a
// row after the other program changed it. Whatever the timing, one program's
// values are stored whole; the other is asked first, or told why nothing was
// stored, and never told that values were saved which are not.
#include "screeningtest.h"

#include "vision/core/localtables.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <iostream>
#include <map>

namespace {

// One vistrel started by the test, with the test's install folder, settings
// and server (the environment).
class Vistrel {
public:
    ~Vistrel() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    // Starts it and waits until its window is ready for the click.
    void start(const QStringList& args) {
        p_.setProgram(QStringLiteral(VANTO_VISION_SECOND));
        p_.setArguments(args);
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.start();
        ASSERT_TRUE(p_.waitForStarted(10000)) << p_.errorString().toStdString();
        ASSERT_FALSE(waitFor("ready").isNull()) << lines_.join("\n").toStdString();
    }
    // The click at the time given (ms since the epoch), or at once.
    void clickAt(qint64 at) {
        p_.write(QByteArray::number(at) + '\n');
        p_.waitForBytesWritten(5000);
    }
    void clickNow() {
        p_.write("-\n");
        p_.waitForBytesWritten(5000);
    }
    // The text after prefix of the first line not taken yet that starts with
    // it; null when the program ended or 60 s passed without one.
    QString waitFor(const QString& prefix) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            // Lines come trimmed: "said:" when nothing was said.
            const QString start = prefix.trimmed();
            for (int i = taken_; i < lines_.size(); ++i)
                if (lines_[i].startsWith(start)) {
                    taken_ = i + 1;
                    return lines_[i].mid(start.size()).trimmed();
                }
            if (t.elapsed() > 60000 || !read())
                return {};
        }
    }
    const QStringList& lines() const { return lines_; }

private:
    bool read() {
        if (p_.state() == QProcess::NotRunning && p_.bytesAvailable() == 0)
            return false;
        if (p_.bytesAvailable() == 0)
            p_.waitForReadyRead(100);
        while (p_.canReadLine())
            lines_ << QString::fromUtf8(p_.readLine()).trimmed();
        if (p_.state() == QProcess::NotRunning && p_.bytesAvailable() > 0)
            lines_ << QString::fromUtf8(p_.readAll()).trimmed();
        return true;
    }

    QProcess p_;
    QStringList lines_;
    int taken_ = 0;
};

class TwoVistrels : public ScreeningTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScreeningTest::SetUp());
        exec("INSERT INTO xx_lsxx (sName, sPopedom) VALUES ('nurse','00001')");
        logon("nurse");
        addClass(1, "2023-09-01", "2026-07-15", 1, 1);
        addSession(7, "2024-05-10", 4, "春季");
    }
    // The stored values of a child's acuities, spheres and cylinders, "none"
    // for an item without a row.
    QString valuesOf(int child) {
        QStringList out;
        for (const int item : {12, 11, 131, 129, 132, 130}) {
            const QString n = localScalar("SELECT count(*) FROM checkBodyAllTab WHERE iMainID=7 AND iS_id=? AND "
                                          "iSmallItemID=?",
                                          {child, item});
            out << QString::number(item) + "=" +
                       (n == "0" ? QString("none")
                                 : localScalar("SELECT coalesce(sValue,'') FROM checkBodyAllTab WHERE iMainID=7 "
                                               "AND iS_id=? AND iSmallItemID=?",
                                               {child, item}));
        }
        return out.join(' ');
    }
    static QStringList gridArgs(const QString& child, const QStringList& values, bool yes) {
        QStringList args{"--grid", "--screening", "7", "--class", "1", "--child", child, "--answer", yes ? "yes" : "no"};
        for (const QString& v : values)
            args << "--value" << v;
        return args;
    }
};

// What the class entry window says.
QString changedElsewhere(const QString& child) {
    return child + "的体检数据在本窗口读出或保存以后，已在别处修改过，是否覆盖？";
}
QString savedLabel(const QString& child) { return "保存" + child + "体检数据成功！"; }
QString notSavedLabel(const QString& child) { return "没有保存" + child + "体检数据！"; }

// Rows of the grid: 1 right acuity (12), 2 left acuity (11), 3 right sphere
// (131), 6 left cylinder (130).
const QStringList kTypedByA = {"2=5.0", "3=0"};
const QStringList kTypedByB = {"1=4.8", "6=-1.0"};
// The child's values before, and after each program's save alone.
const QString kBefore = "12=4.9 11=none 131=none 129=none 132=none 130=none";
const QString kWholeA = "12=4.9 11=5.0 131=0 129= 132= 130=";
const QString kWholeB = "12=4.8 11= 131= 129= 132= 130=-1.0";

// Both programs open the same child, each types two values of its own, and
// both press 保存 within 0 to 2 ms, one round per child. The save that comes
// second waits for the first, finds the child's rows changed since its
// window read them and asks; "否" stores nothing and says so on the label,
// "是" stores its own values whole.
TEST_F(TwoVistrels, TheClassGridsSaveOfOneChildAtOnceStoresOneProgramsValuesWhole) {
    struct Round {
        const char* child;
        int offsetMs;  // B presses that long after A
        bool yes;      // what the program asked answers
    };
    const Round rounds[] = {{"赵一诺", 0, false}, {"钱二", 1, false}, {"孙三", 2, false},
                            {"李四", 0, true},    {"周五", 1, true},  {"吴六", 2, true}};
    int id = 20;
    for (const Round& round : rounds) {
        localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus) VALUES "
                  "(?, ?, ?, '2020-01-15', 0, 1, 1)",
                  {id, QString::number(id), QString::fromUtf8(round.child)});
        addResult(7, id, 12, "4.9");
        ++id;
    }
    vision::loadClasses();
    std::map<std::string, int> table;
    id = 20;
    for (const Round& round : rounds) {
        const QString child = QString::fromUtf8(round.child);
        SCOPED_TRACE(round.child);
        ASSERT_EQ(valuesOf(id), kBefore);
        Vistrel a, b;
        ASSERT_NO_FATAL_FAILURE(a.start(gridArgs(child, kTypedByA, round.yes)));
        ASSERT_NO_FATAL_FAILURE(b.start(gridArgs(child, kTypedByB, round.yes)));
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch() + 300;
        a.clickAt(t0);
        b.clickAt(t0 + round.offsetMs);
        const QString saidA = a.waitFor("said: "), labelA = a.waitFor("label: ");
        const QString saidB = b.waitFor("said: "), labelB = b.waitFor("label: ");
        ASSERT_FALSE(labelA.isNull()) << a.lines().join("\n").toStdString();
        ASSERT_FALSE(labelB.isNull()) << b.lines().join("\n").toStdString();
        const QString stored = valuesOf(id++);
        // The press on 保存 takes the focus from the grid, which leaves the
        // save to the button's click: each program saves, and asks, once.
        const QString question = changedElsewhere(child);
        const auto asked = [&](const QString& said) { return said.split(" | ").contains(question); };
        for (const QString& said : {saidA, saidB})
            for (const QString& text : said.split(" | ", Qt::SkipEmptyParts))
                EXPECT_EQ(text, question);
        EXPECT_TRUE(stored == kWholeA || stored == kWholeB) << "a mix: " << stored.toStdString();
        const bool aStands = stored == kWholeA;
        const QString& saidStanding = aStands ? saidA : saidB;
        const QString& saidOther = aStands ? saidB : saidA;
        const QString& labelStanding = aStands ? labelA : labelB;
        const QString& labelOther = aStands ? labelB : labelA;
        EXPECT_EQ(labelStanding, savedLabel(child));
        if (round.yes) {
            // The values that stand replaced the other's after "是".
            EXPECT_TRUE(asked(saidStanding)) << saidStanding.toStdString();
        } else {
            // The program asked said "否": nothing of it stored, its label
            // says so; the other was never asked.
            EXPECT_EQ(saidOther, question);
            EXPECT_EQ(labelOther, notSavedLabel(child));
            EXPECT_EQ(saidStanding, "");
        }
        table[std::to_string(round.offsetMs) + " ms, answer " + (round.yes ? "是" : "否") + ": A said [" +
              saidA.toStdString() + "] label [" + labelA.toStdString() + "]; B said [" + saidB.toStdString() +
              "] label [" + labelB.toStdString() + "]; stored " + (stored == kWholeA   ? "A's whole"
                                                                    : stored == kWholeB ? "B's whole"
                                                                                        : stored.toStdString())]++;
    }
    for (const auto& [line, n] : table)
        std::cout << "  " << n << " x " << line << "\n";
}

// Another program's change holds the file (its write lock taken and kept):
// the save waits a bounded time for it, then says so and stores nothing.
TEST_F(TwoVistrels, ASaveThatMeetsAnotherProgramsHeldChangeWaitsABoundedTimeAndStoresNothing) {
    localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus) VALUES "
              "(20, '20', '赵一诺', '2020-01-15', 0, 1, 1)");
    addResult(7, 20, 12, "4.9");
    Vistrel a;
    ASSERT_NO_FATAL_FAILURE(a.start(gridArgs("赵一诺", kTypedByA, true)));
    localExec("BEGIN IMMEDIATE");
    QElapsedTimer waited;
    waited.start();
    a.clickNow();
    const QString said = a.waitFor("said: ");
    const qint64 ms = waited.elapsed();
    localExec("ROLLBACK");
    // The grid's own save when the press takes its focus, then the
    // button's: each waits once and says so.
    const QStringList told = said.split(" | ");
    EXPECT_TRUE(told.size() == 1 || told.size() == 2) << said.toStdString();
    for (const QString& text : told)
        EXPECT_EQ(text, "赵一诺的体检数据正在别处保存，还没有完成，这次没有保存。请稍后再试。");
    EXPECT_EQ(a.waitFor("label: "), notSavedLabel("赵一诺"));
    EXPECT_GE(ms, 4500 * told.size());
    // Bounded: a few seconds of a loaded machine beyond the waits.
    EXPECT_LT(ms, 15000 * told.size());
    EXPECT_EQ(valuesOf(20), kBefore);
    std::cout << "  told after " << ms << " ms: " << said.toStdString() << "\n";
}

// ---- the walk-in history ----------------------------------------------------

// Columns of the history: 5 name, 9 right acuity, 10 left acuity.
class TwoHistories : public TwoVistrels {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TwoVistrels::SetUp());
        // The table as the start-up makes it.
        vision::createSjTable();
    }
    // One screening of today, the only one.
    void freshRow() {
        localExec("delete from sj");
        localExec("insert into sj (sNo,sName,dBirthday,iSex,dCheckDate,sSchool,sClass,iSmallId1,iSmallId2) "
                  "values ('2026080001','赵一诺','2021-03-01',0,?,'阳光幼儿园','中二班','4.9','4.9')",
                  {QDate::currentDate().toString("yyyy-MM-dd")});
    }
    QString acuities() {
        return localScalar("select coalesce(group_concat(iSmallId1 || '/' || iSmallId2, ' '), 'gone') from sj");
    }
    static QStringList historyArgs(const QString& value, const QString& button, bool yes) {
        QStringList args{"--history", "--row", "赵一诺", "--button", button, "--answer", yes ? "yes" : "no"};
        if (!value.isEmpty())
            args << "--value" << value;
        return args;
    }
};

const QString kRowChanged = "此记录在本窗口检索出以后，已在别处修改过，是否覆盖？";
const QString kRowChangedDelete = "此记录在本窗口检索出以后，已在别处修改过，是否仍然删除？";

// Both list the row; B stores 左眼视力 5.0, then A, whose list still shows
// the row as it was, changes 右眼视力 (or deletes the row) and presses its
// button; or B deletes the row first. What A is asked or told, and what is
// stored.
TEST_F(TwoHistories, AChangeOfARowAfterTheOthersIsAskedOrRefused) {
    struct Case {
        const char* name;
        QString bValue, bButton;
        QString aValue, aButton;
        bool yes;
        QString saidB, saidA, stored;
    };
    const Case cases[] = {
        {"update after update, 否", "10=5.0", "update", "9=4.6", "update", false, "更新成功！", kRowChanged,
         "4.9/5.0"},
        {"update after update, 是", "10=5.0", "update", "9=4.6", "update", true, "更新成功！",
         kRowChanged + " | 更新成功！", "4.6/4.9"},
        {"delete after update, 否", "10=5.0", "update", "", "delete", false, "更新成功！", kRowChangedDelete,
         "4.9/5.0"},
        {"delete after update, 是", "10=5.0", "update", "", "delete", true, "更新成功！",
         kRowChangedDelete + " | 删除成功！", "gone"},
        {"update after delete", "", "delete", "9=4.6", "update", true, "删除成功！", "更新失败！此记录已不存在。",
         "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRow();
        ASSERT_EQ(acuities(), "4.9/4.9");
        Vistrel a, b;
        ASSERT_NO_FATAL_FAILURE(a.start(historyArgs(c.aValue, c.aButton, c.yes)));
        ASSERT_NO_FATAL_FAILURE(b.start(historyArgs(c.bValue, c.bButton, c.yes)));
        b.clickNow();
        EXPECT_EQ(b.waitFor("said: "), c.saidB);
        a.clickNow();
        const QString saidA = a.waitFor("said: ");
        EXPECT_EQ(saidA, c.saidA);
        EXPECT_EQ(acuities(), c.stored);
        std::cout << "  " << c.name << ": B said [" << c.saidB.toStdString() << "], A said [" << saidA.toStdString()
                  << "], stored " << acuities().toStdString() << "\n";
    }
}

}  // namespace
