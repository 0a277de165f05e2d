// A child's records changed by one program while another has them open: the
// other pelmora's entry window (a process of its own) saves after this one
// changed the child's card, deleted the child, or deleted the check-up the
// window shows; the two press at once. Nothing is ever stored under a card
// number that no register row carries, the user is told why, and a check-up
// deleted since the window read it is asked about. A save asked a question
// checks everything again afterwards, on a new connection when the server
// restarted meanwhile. No writer shows a window while a child's lock is held.
#include "clinic/checkuplists/tests/childwindows.h"
#include "clinic/checkuplists/tests/secondprogram.h"
#include "clinic/growth/growth.h"
#include "testsupport/gridkeys.h"

#include <QDateTime>

#include <iostream>
#include <map>

namespace {

using namespace savecrashtest;

const QString kNew = QStringLiteral("C9001");
const QString kSaved = QStringLiteral("保存成功！");
const QString kChangedElsewhere =
    QStringLiteral("该儿童的这次体检记录在本窗口读出或保存以后，已在别处修改过，是否覆盖？");
const QString kMoved = QStringLiteral("该儿童已在别处换卡或补卡，编(卡)号已由“%1”改为“%2”。这次体检没有保存。");
const QString kDeleted = QStringLiteral("该儿童的档案已在别处删除。这次体检没有保存。");

class ChildGone : public SaveCrash {
protected:
    // Check-up and vaccination rows under a card number that no register
    // row carries: rows of no child.
    QString orphans() {
        return scalar("SELECT (SELECT COUNT(*) FROM checkbodysjtab c WHERE NOT EXISTS "
                      "(SELECT 1 FROM childsjtab h WHERE h.sNo = c.sNo)) + (SELECT COUNT(*) FROM jk_yfjz_tab v "
                      "WHERE NOT EXISTS (SELECT 1 FROM childsjtab h WHERE h.sNo = v.sNo))");
    }
    // A stored check-up (height 50) and the child's vaccinations.
    void storeCheckup(const QString& no, const QDate& date) {
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
             "(?, ?, 1, '50', 1), (?, ?, 9999, NULL, 1)",
             {date, no, date, no});
        exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES (?, '1')", {no});
    }
    // This program's entry window on the stored check-up, as the history
    // opens it.
    static std::unique_ptr<clinic::frmSJ> storedWindow(const QString& no, const QDate& date) {
        auto w = std::make_unique<clinic::frmSJ>();
        w->sOldNo = no;
        w->dOldCheckDate = date;
        w->Form_Load();
        w->show();
        return w;
    }
    // 体检历史's delete of the child's check-up, the only one listed.
    static void deleteInHistory(const QString& no) {
        clinic::frmTJH w;
        w.show();
        w.txtNo->setText(no);
        clickThroughWindow(w.cmdSearch);
        ASSERT_EQ(w.gridChild->rows(), 2);
        testsupport::clickCell(*w.gridChild, 1, 2);
        clickThroughWindow(w.cmdDel);
    }
};

// ---- the other program's entry window saves after this one's change --------

enum class Done { CardChanged, ChildDeleted, CheckupDeleted };

struct Case {
    Done done;
    bool stored;   // the other's window shows the stored check-up (from the history); else a new one
    bool answer;   // its answer to a question
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    const char* done = c.done == Done::CardChanged    ? "CardChanged"
                       : c.done == Done::ChildDeleted ? "ChildDeleted"
                                                      : "CheckupDeleted";
    return std::string(done) + (c.stored ? "_StoredCheckup" : "_NewCheckup") + (c.answer ? "" : "_AnswerNo");
}

class SaveAfterOtherChange : public ChildGone, public ::testing::WithParamInterface<Case> {};

// The other program opens its window on 王小明 (C2001) and types 65/7.5;
// this one then changes his card to C9001, deletes him, or deletes the
// check-up in the history; then the other presses "保  存". A child moved or
// deleted gets nothing stored, and the other is told why; a child registered
// afterwards under the old number owns nothing. A check-up deleted since the
// other's window read it is asked about: "否" leaves it deleted, "是" stores
// the window's.
TEST_P(SaveAfterOtherChange, NothingIsStoredForAChildGoneAndADeletedCheckupIsAskedAbout) {
    const Case c = GetParam();
    storeCheckup(kChild, kFirstDate);
    ASSERT_EQ(records(kChild), "2/1/1");

    SecondProgram other;
    QStringList args{"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--at", "-", "--value", "1=65",
                     "--value", "2=7.5", "--answer", c.answer ? "yes" : "no"};
    if (c.stored)
        args << "--stored";
    ASSERT_NO_FATAL_FAILURE(other.start(args));

    QStringList toldHere;
    {
        ScriptedResponder r;
        switch (c.done) {
        case Done::CardChanged:
            changeCard(kChild, kNew);
            break;
        case Done::ChildDeleted:
            deleteChild(kChild);
            break;
        case Done::CheckupDeleted:
            ASSERT_NO_FATAL_FAILURE(deleteInHistory(kChild));
            break;
        }
        toldHere = r.texts();
    }
    other.send(QString::number(QDateTime::currentMSecsSinceEpoch()));
    const QString said = other.waitFor("said: ").mid(6);
    ASSERT_TRUE(other.waitForEnd());
    const QString stored = rowsOn(kChild, kFirstDate);
    std::cout << caseName({c, 0}) << "\n    this one was told: " << toldHere.join(" | ").toStdString()
              << "\n    the other was told: " << said.toStdString() << "\n    stored under " << kChild.toStdString()
              << ": " << records(kChild).toStdString() << " (" << stored.toStdString() << "), under "
              << kNew.toStdString() << ": " << records(kNew).toStdString() << "\n";

    switch (c.done) {
    case Done::CardChanged:
        EXPECT_EQ(toldHere.value(toldHere.size() - 1), "更换成功！");
        EXPECT_EQ(said, kMoved.arg(kChild, kNew));
        EXPECT_EQ(records(kChild), "0/0/0");
        EXPECT_EQ(records(kNew), "2/1/1");
        EXPECT_EQ(rowsOn(kNew, kFirstDate), "1=50 9999");
        break;
    case Done::ChildDeleted:
        EXPECT_EQ(toldHere.value(toldHere.size() - 1), "删除成功！");
        EXPECT_EQ(said, kDeleted);
        EXPECT_EQ(records(kChild), "0/0/0");
        break;
    case Done::CheckupDeleted:
        EXPECT_EQ(toldHere.value(toldHere.size() - 1), "删除成功！");
        if (c.answer) {
            EXPECT_EQ(said, kChangedElsewhere + " | " + kSaved);
            EXPECT_EQ(stored, "1=65 2=7.5 3 4 5 9999");
        } else {
            EXPECT_EQ(said, kChangedElsewhere);
            EXPECT_EQ(stored, "");
        }
        break;
    }
    EXPECT_EQ(orphans(), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");

    // A child registered later under the old number owns nothing of the one
    // who had it.
    if (c.done != Done::CheckupDeleted) {
        ScriptedResponder r;
        registerChild(kChild);
        EXPECT_EQ(r.texts().value(0).left(5), "新增成功！");
        EXPECT_EQ(records(kChild), "0/0/1");
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, SaveAfterOtherChange,
                         ::testing::Values(Case{Done::CardChanged, false, true}, Case{Done::CardChanged, true, true},
                                           Case{Done::ChildDeleted, false, true}, Case{Done::ChildDeleted, true, true},
                                           Case{Done::CheckupDeleted, true, true},
                                           Case{Done::CheckupDeleted, true, false}),
                         caseName);

// ---- the card change and the save at once -----------------------------------

class CardChangeAndSaveAtOnce : public ChildGone, public ::testing::WithParamInterface<int> {};

// Six children, each with a new check-up open in the other program's window;
// the other presses "保  存" at a round's time, this one presses 确认 of
// 换卡或补卡 for the same child the offset later. Whichever comes first, the
// check-up is under the child's number: the new one when the save came
// first, none when the card change did and the save was told so. Never a
// row under a number with no child.
TEST_P(CardChangeAndSaveAtOnce, NoRowIsEverStoredUnderANumberWithNoChild) {
    const int offset = GetParam();
    constexpr int kRounds = 6;
    constexpr qint64 kPeriod = 600;
    QStringList cards, moved;
    for (int i = 0; i < kRounds; ++i) {
        cards << QString("C30%1").arg(i + 10);
        moved << QString("C40%1").arg(i + 10);
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES (?, ?, 1, '2020-01-15', '')",
             {cards[i], QString("儿童%1").arg(i)});
    }
    SecondProgram other;
    ASSERT_NO_FATAL_FAILURE(other.start({"--card", cards.join(','), "--date", kFirstDate.toString(Qt::ISODate),
                                         "--rounds", QString::number(kRounds), "--at", "-", "--period",
                                         QString::number(kPeriod), "--value", "1=65", "--value", "2=7.5"}));
    std::vector<std::unique_ptr<clinic::frmHK>> windows;
    for (int i = 0; i < kRounds; ++i) {
        windows.push_back(std::make_unique<clinic::frmHK>());
        windows[i]->show();
        windows[i]->txtOldNo->setText(cards[i]);
        windows[i]->txtNewNo->setText(moved[i]);
    }
    ScriptedResponder r;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch() + 500;
    other.send(QString::number(t0));
    QStringList toldHere;
    for (int i = 0; i < kRounds; ++i) {
        r.messages.clear();
        while (QDateTime::currentMSecsSinceEpoch() < t0 + i * kPeriod + offset)
            QThread::usleep(200);
        clickThroughWindow(windows[i]->cmdOK);
        toldHere << r.texts().join(" | ");
    }
    ASSERT_TRUE(other.waitForEnd());
    QStringList saidThere;
    for (const QString& line : other.lines())
        if (line.startsWith("said: "))
            saidThere << line;
    ASSERT_EQ(saidThere.size(), kRounds) << other.lines().join("\n").toStdString();
    std::map<std::string, int> table;
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        const QString there = saidThere[i].mid(6);
        const QDate date = kFirstDate.addDays(i);
        EXPECT_EQ(toldHere[i], "更换成功！");
        EXPECT_EQ(records(cards[i]), "0/0/0");
        if (there == kSaved) {
            EXPECT_EQ(rowsOn(moved[i], date), "1=65 2=7.5 3 4 5 9999");
            EXPECT_EQ(records(moved[i]), "6/1/1");
        } else {
            EXPECT_EQ(there, kMoved.arg(cards[i], moved[i]));
            EXPECT_EQ(records(moved[i]), "0/0/1");
        }
        table[(there == kSaved ? "the save first: " : "the card change first: ") + there.toStdString() + " / " +
              records(moved[i]).toStdString() + " under the new number"]++;
    }
    std::cout << "card change " << offset << " ms after the save, " << kRounds << " rounds:\n";
    for (const auto& [line, n] : table)
        std::cout << "  " << n << " x " << line << "\n";
    EXPECT_EQ(orphans(), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
}

INSTANTIATE_TEST_SUITE_P(Offsets, CardChangeAndSaveAtOnce, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "ms";
                         });

// ---- what happens while a question is open -----------------------------------

// Runs what() when the first question comes, then answers it "是".
class AtTheQuestion : public ScriptedResponder {
public:
    explicit AtTheQuestion(std::function<void()> what) : what_(std::move(what)) {}
    platform::ui::Answer message(const platform::ui::Message& m) override {
        if (what_ && m.buttons == platform::ui::Buttons::YesNo) {
            const auto what = std::move(what_);
            what_ = {};
            what();
        }
        return ScriptedResponder::message(m);
    }

private:
    std::function<void()> what_;
};

// While the question is open, another program changes the child's birthday
// (two years earlier), or the server restarts. After "是" the save rates with
// the birthday stored then, as a save started then does, and goes on over a
// new connection: "保存成功！" and the check-up stored whole.
TEST_F(ChildGone, AfterAQuestionTheSaveChecksAndReadsEverythingAgain) {
    const auto rating = [&] {
        return scalar("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = 3", {kChild});
    };
    const auto saveAskedAbout = [&](const std::function<void()>& meanwhile) {
        exec("DELETE FROM checkbodysjtab");
        exec("DELETE FROM jk_yfjz_tab");
        storeCheckup(kChild, kFirstDate);
        auto w = storedWindow(kChild, kFirstDate);
        typeItem(*w, 1, "76");
        // Another program's save of the vaccinations: the question.
        exec("UPDATE jk_yfjz_tab SET sValue = '1,2' WHERE sNo = ?", {kChild});
        AtTheQuestion r(meanwhile);
        clickThroughWindow(w->cmdSaveAll);
        return r.texts();
    };
    const QString asked = QStringLiteral("该儿童的预防接种情况在本窗口读出或保存以后，已在别处修改过，是否覆盖？");
    // A save with the birthday of before, and one started after it changed.
    ASSERT_EQ(saveAskedAbout({}), (QStringList{asked, kSaved}));
    const QString before = rating();
    const QString rows = rowsOn(kChild, kFirstDate);
    exec("UPDATE childsjtab SET dBirthday = '2018-01-15' WHERE sNo = ?", {kChild});
    ASSERT_EQ(saveAskedAbout({}), (QStringList{asked, kSaved}));
    const QString startedAfter = rating();
    ASSERT_NE(before, startedAfter);
    exec("UPDATE childsjtab SET dBirthday = '2020-01-15' WHERE sNo = ?", {kChild});

    EXPECT_EQ(saveAskedAbout([&] {
                  exec("UPDATE childsjtab SET dBirthday = '2018-01-15' WHERE sNo = ?", {kChild});
              }),
              (QStringList{asked, kSaved}));
    EXPECT_EQ(rating(), startedAfter);

    // The server restarted while the question is open, by its administrator
    // or after a crash.
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "crash" : "restart");
        EXPECT_EQ(saveAskedAbout([&] {
                      if (crash) {
                          killServer();
                          startServer();
                      } else {
                          restartServer();
                      }
                  }),
                  (QStringList{asked, kSaved}));
        EXPECT_EQ(rowsOn(kChild, kFirstDate), rows);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "0");
}

// ---- no window while a child's lock is held ----------------------------------

// Records what is shown while a lock of the watched card numbers is held
// (as another connection sees the server's locks), then answers as the
// scripted responder does.
class LockWatch : public ScriptedResponder {
public:
    LockWatch(const QString& connectionString, const QStringList& cards) {
        admin_.open(connectionString);
        for (const QString& card : cards)
            locks_ << common::childLockName(card);
    }
    QStringList underLock;

    platform::ui::Answer message(const platform::ui::Message& m) override {
        check(m.text);
        return ScriptedResponder::message(m);
    }
    void dialogShown(QDialog* d) override {
        check("[" + d->windowTitle() + "]");
        ScriptedResponder::dialogShown(d);
    }

private:
    void check(const QString& shown) {
        for (const QString& lock : locks_) {
            platform::Recordset rs;
            rs.open("SELECT IS_USED_LOCK(?)", admin_, {lock});
            if (!rs.field(0).isNull()) {
                underLock << shown;
                return;
            }
        }
    }
    platform::Connection admin_;
    QStringList locks_;
};

// Each way the save, the history's delete and the card change refuse, fail
// or succeed shows what it shows once the child's lock is let go. The first
// row shows that the watch sees a message shown under a lock.
TEST_F(ChildGone, NoWriterShowsAWindowWhileAChildsLockIsHeld) {
    exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES ('C9002', '李四', 0, '2020-02-02', '')");
    // Another program's card change, all of the child's rows at once.
    const auto renumber = [&](const QString& from, const QString& to) {
        for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "childsjtab"})
            exec(QString("UPDATE ") + table + " SET sNo = ? WHERE sNo = ?", {to, from});
    };
    const auto moveChild = [&] { renumber(kChild, kNew); };
    const auto save = [&](const std::function<void()>& before) {
        auto w = storedWindow(kChild, kFirstDate);
        typeItem(*w, 1, "76");
        typeItem(*w, 2, "10");
        before();
        clickThroughWindow(w->cmdSaveAll);
    };
    const struct Step {
        const char* what;
        std::function<void()> run;
        QStringList shown;
        int errorWindows;
    } steps[] = {
        // The program cannot show a window under a lock of its own (the
        // window guard lets it go first): the watch sees one held by another
        // program.
        {"a message under a lock (the watch itself)",
         [&] {
             platform::Connection other;
             other.open(adminConnectionString());
             platform::Recordset rs;
             rs.open("SELECT GET_LOCK(?, 0)", other, {common::childLockName(kChild)});
             platform::ui::message("x");
         },
         {"x"}, 0},
        {"card change: old number not found", [] { changeCard("C7777", kNew); }, {"老编(卡)号未找到！"}, 0},
        {"card change: new number taken", [] { changeCard(kChild, "C9002"); }, {"新编(卡)号已经被分配！"}, 0},
        {"card change done", [&] { changeCard(kChild, kNew); changeCard(kNew, kChild); },
         {"更换成功！", "更换成功！"}, 0},
        {"save: the ratings fail",
         [&] {
             // The table the program rates heights and weights on.
             const QString table =
                 clinic::checkupRules().referenceTable(clinic::Measurement::Height, clinic::state().whModel);
             save([&] { exec("RENAME TABLE " + table + " TO missingTable"); });
             exec("RENAME TABLE missingTable TO " + table);
         },
         {"[错误报告]", "[错误报告]"}, 2},
        {"save: the child moved", [&] { save(moveChild); }, {kMoved.arg(kChild, kNew)}, 0},
        {"history: delete of a child moved",
         [&] {
             clinic::frmTJH w;
             w.show();
             w.txtNo->setText(kChild);
             clickThroughWindow(w.cmdSearch);
             testsupport::clickCell(*w.gridChild, 1, 2);
             moveChild();
             clickThroughWindow(w.cmdDel);
         },
         {"确认要删除此次体检数据吗？删除后无法恢复。",
          "该儿童已在别处换卡或补卡，编(卡)号已由“C2001”改为“C9001”。这次没有删除。"},
         0},
        {"history: delete done", [&] { deleteInHistory(kChild); },
         {"确认要删除此次体检数据吗？删除后无法恢复。", "删除成功！"}, 0},
    };
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        clearCheckups();
        exec("UPDATE childsjtab SET sNo = ? WHERE sNo = ?", {kChild, kNew});
        storeCheckup(kChild, kFirstDate);
        LockWatch watch(adminConnectionString(), {kChild, kNew, "C7777", "C9002"});
        for (int i = 0; i < s.errorWindows; ++i)
            watch.onDialog([](QDialog* d) { d->reject(); });
        s.run();
        std::cout << s.what << ": shown " << watch.shown.join(" | ").toStdString() << "\n";
        EXPECT_EQ(watch.shown, s.shown);
        if (first)
            EXPECT_EQ(watch.underLock, QStringList{"x"});
        else
            EXPECT_TRUE(watch.underLock.isEmpty()) << watch.underLock.join(" | ").toStdString();
        first = false;
        EXPECT_EQ(orphans(), "0");
    }
}

}  // namespace
