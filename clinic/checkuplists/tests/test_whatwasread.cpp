// Two pelmoras on one database, each in a process of its own: what one
// program's window read, and what the other stored meanwhile. The change
// that stores over a child's records asks about each part stored elsewhere
// since its window read it, and "否" keeps what the other stored; a list's
// delete asks the same way; a line whose child moved opens nothing.
#include "clinic/catalogue/itempages.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/checkuplists/tests/savecrash.h"
#include "clinic/checkuplists/tests/secondprogram.h"

#include <QTimer>

#include <csignal>
#include <iostream>
#include <thread>

namespace {

using namespace savecrashtest;

const QString kSaved = QStringLiteral("保存成功！");
const QString kDeleteQuestion = QStringLiteral("确认要删除此次体检数据吗？删除后无法恢复。");

class WhatWasRead : public SaveCrash {
protected:
    // This program's entry window for a new check-up of the child on the
    // date, the child picked (its vaccinations read with it), the values
    // typed.
    std::unique_ptr<clinic::frmSJ> newCheckup(ScriptedResponder& r, const QDate& date, const QStringList& values) {
        auto w = std::make_unique<clinic::frmSJ>();
        w->Form_Load();
        w->show();
        w->dtCheckDate->setDate(date);
        checkuptest::pick(r, *w, kChild);
        for (const QString& v : values)
            typeItem(*w, v.section('=', 0, 0).toInt(), v.section('=', 1));
        return w;
    }
    // The other program: runs once with these arguments to its end; what it
    // was told.
    static QString otherSays(const QStringList& args) {
        SecondProgram other;
        other.start(args);
        EXPECT_TRUE(other.waitForEnd());
        return other.lines().filter("said: ").value(0).mid(6);
    }
    QString vaccinations() { return scalar("SELECT GROUP_CONCAT(sValue) FROM jk_yfjz_tab WHERE sNo = ?", {kChild}); }
    // The history listed and the line of the child's check-up on the date chosen.
    void listAndChoose(clinic::frmTJH& h, const QDate& date) {
        h.show();
        clickThroughWindow(h.cmdSearch);
        for (int r = 1; r < h.gridChild->rows(); ++r)
            if (h.gridChild->cellText(r, 1) == kChild &&
                h.gridChild->cellText(r, 5) == date.toString(QStringLiteral("yyyy-MM-dd")))
                h.gridChild->setCurrentCell(r, 1);
    }
};

// The entry window open while the other program saves the same date and
// marks a vaccine given: the save names both the check-up and the
// vaccinations in its one question. "否" keeps what the other stored; "是"
// replaces both, as named.
TEST_F(WhatWasRead, ASaveNamesEveryPartStoredElsewhereSinceItsWindowRead) {
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES (?, '')", {kChild});
    ScriptedResponder r;
    auto w = newCheckup(r, kFirstDate, {"1=67"});
    const QString there = otherSays({"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--value", "1=84",
                                     "--value", "2=14", "--vaccines", "1"});
    ASSERT_EQ(there, kSaved);
    const QString given = vaccinations();
    ASSERT_FALSE(given.isEmpty());
    const QString theirRows = rowsOn(kChild, kFirstDate);
    const QString question =
        "该儿童在此日期已有体检记录；该儿童的预防接种情况在本窗口读出或保存以后，已在别处修改过，是否覆盖？";
    for (const auto answer : {platform::ui::Answer::No, platform::ui::Answer::Yes}) {
        SCOPED_TRACE(answer == platform::ui::Answer::No ? "否" : "是");
        r.messages.clear();
        r.answer(answer);
        clickThroughWindow(w->cmdSaveAll);
        std::cout << (answer == platform::ui::Answer::No ? "否" : "是") << ": told " << r.texts().join(" | ").toStdString()
                  << "\n    vaccinations: \"" << vaccinations().toStdString() << "\", rows: "
                  << rowsOn(kChild, kFirstDate).toStdString() << "\n";
        if (answer == platform::ui::Answer::No) {
            EXPECT_EQ(r.texts(), QStringList{question});
            EXPECT_EQ(vaccinations(), given);
            EXPECT_EQ(rowsOn(kChild, kFirstDate), theirRows);
        } else {
            EXPECT_EQ(r.texts(), (QStringList{question, kSaved}));
            EXPECT_EQ(vaccinations(), "");
            EXPECT_TRUE(rowsOn(kChild, kFirstDate).startsWith("1=67")) << rowsOn(kChild, kFirstDate).toStdString();
        }
    }
}

// A history list made, the check-up saved again elsewhere: the list's delete
// asks first, "否" keeps the newer check-up, "是" deletes it.
TEST_F(WhatWasRead, TheHistorysDeleteAsksBeforeItDeletesACheckupChangedSinceTheList) {
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
         "(?, ?, 1, '70', 1), (?, ?, 2, '9', 1), (?, ?, 9999, NULL, 1)",
         {kFirstDate, kChild, kFirstDate, kChild, kFirstDate, kChild});
    clinic::frmTJH h;
    ScriptedResponder r;
    listAndChoose(h, kFirstDate);
    ASSERT_GT(h.gridChild->currentRow(), 0);
    const QString there = otherSays({"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--stored",
                                     "--value", "1=84", "--value", "2=14"});
    ASSERT_TRUE(there.endsWith(kSaved)) << there.toStdString();
    const QString newer = rowsOn(kChild, kFirstDate);
    ASSERT_TRUE(newer.startsWith("1=84 2=14")) << newer.toStdString();
    const QString asked = "该儿童的这次体检记录在本窗口读出以后，已在别处修改过，是否仍要删除？";
    r.messages.clear();
    r.answer(platform::ui::Answer::Yes);
    r.answer(platform::ui::Answer::No);
    clickThroughWindow(h.cmdDel);
    EXPECT_EQ(r.texts(), (QStringList{kDeleteQuestion, asked}));
    EXPECT_EQ(rowsOn(kChild, kFirstDate), newer);
    std::cout << "否: told " << r.texts().join(" | ").toStdString() << "; stored: " << rowsOn(kChild, kFirstDate).toStdString()
              << "\n";
    r.messages.clear();
    r.answer(platform::ui::Answer::Yes);
    r.answer(platform::ui::Answer::Yes);
    clickThroughWindow(h.cmdDel);
    EXPECT_EQ(r.texts(), (QStringList{kDeleteQuestion, asked, "删除成功！"}));
    EXPECT_EQ(rowsOn(kChild, kFirstDate), "");
    std::cout << "是: told " << r.texts().join(" | ").toStdString() << "; stored: \""
              << rowsOn(kChild, kFirstDate).toStdString() << "\"\n";
}

// 查看 on a line whose child was re-carded elsewhere since the list: told
// where the child went, and no window opens.
TEST_F(WhatWasRead, ViewingALineWhoseChildMovedSaysWhereAndOpensNothing) {
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
         "(?, ?, 1, '70', 1), (?, ?, 9999, NULL, 1)",
         {kFirstDate, kChild, kFirstDate, kChild});
    clinic::frmTJH h;
    ScriptedResponder r;
    listAndChoose(h, kFirstDate);
    ASSERT_GT(h.gridChild->currentRow(), 0);
    ASSERT_EQ(otherSays({"--writer", "cardchange", "--card", kChild, "--new-card", "C2023", "--date",
                         kFirstDate.toString(Qt::ISODate)}),
              "更换成功！");
    r.messages.clear();
    r.dialogTitles.clear();
    clickThroughWindow(h.cmdOK);
    EXPECT_EQ(r.texts(), QStringList{"该儿童已在别处换卡或补卡，编(卡)号已由“C2001”改为“C2023”。这次没有打开。"});
    EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
    std::cout << "查看: told " << r.texts().join(" | ").toStdString() << "; windows opened: " << r.dialogTitles.size()
              << "\n";
}

// The catalogue's delete of an item while the other program's save of a
// check-up with that item is open (stopped after its journal row, the
// child's lock held) and then goes on: the delete waits for the save, and
// the item's row is not left behind it.
TEST_F(WhatWasRead, AnItemDeletedBesideASaveOpenElsewhereIsNotWrittenBack) {
    // 龋齿, a count the nurse types.
    const QString item = scalar("SELECT id FROM checkBodySmallItemTab WHERE id = 14 AND iLocked = 0");
    ASSERT_FALSE(item.isEmpty());
    SecondProgram other;
    // The item's row is among those the other's save writes.
    {
        SecondProgram listing;
        ASSERT_NO_FATAL_FAILURE(listing.start({"--card", kChild, "--date", kMovedDate.toString(Qt::ISODate), "--value",
                                               "1=84", "--value", item + "=2", "--list"}));
        ASSERT_TRUE(listing.waitForEnd());
        ASSERT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID = ?", {item}), "1");
        exec("DELETE FROM checkbodysjtab WHERE dCheckTime = ?", {kMovedDate});
    }
    ASSERT_NO_FATAL_FAILURE(other.start({"--card", kChild, "--date", kFirstDate.toString(Qt::ISODate), "--value",
                                         "1=84", "--value", item + "=2", "--stop-when-open"}));
    ASSERT_FALSE(other.waitFor("stopped: ").isNull()) << other.lines().join("\n").toStdString();
    ASSERT_NO_FATAL_FAILURE(other.waitUntilStopped());
    // The other goes on a moment after the delete began.
    std::thread resume([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        other.signal(SIGCONT);
    });
    {
        ScriptedResponder r;
        r.answer(platform::ui::Answer::Yes);
        clinic::deleteSmallItem(item.toInt());
        EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
    }
    resume.join();
    ASSERT_TRUE(other.waitForEnd());
    const QString there = other.lines().filter("said: ").value(0);
    EXPECT_TRUE(there.endsWith(kSaved)) << there.toStdString();
    EXPECT_TRUE(rowsOn(kChild, kFirstDate).startsWith("1=84")) << rowsOn(kChild, kFirstDate).toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID = ?", {item}), "0");
    std::cout << "the other told: " << there.toStdString() << "; rows of the deleted item left: "
              << scalar("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID = ?", {item}).toStdString() << "\n";
}

}  // namespace
