// The writers of a child's records other than the check-up save: the card
// change, the child's registration, edit and delete, the catalogue's delete
// of an item. The server dies before each of their statements, or a save cut
// short waits to be put back: the child and all its records stay whole,
// under one card number, and a photo on disk and the row that names it agree.
#include "clinic/catalogue/itempages.h"
#include "clinic/checkuplists/tests/childwindows.h"
#include "clinic/register/tests/registerfixture.h"
#include "common/childregister.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <iostream>

namespace {

using namespace savecrashtest;

const QString kNew = QStringLiteral("C9001");
const QString kRegistered = QStringLiteral("新增成功！可以到“散居儿童体检”里为其添加体检数据。");

class ChildChanges : public SaveCrash {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SaveCrash::SetUp());
        ASSERT_TRUE(files.isValid());
    }
    void expectJournalEmpty() {
        for (const char* t : {"checkbodysjsavetab", "checkbodysjundotab", "jk_yfjz_undotab", "childsjundotab"})
            EXPECT_EQ(scalar(QString("SELECT COUNT(*) FROM ") + t), "0") << t;
    }
    // Two check-ups of three rows each and a vaccination row for the child.
    void seedRecords() {
        for (const QDate& d : {kFirstDate, kMovedDate})
            exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
                 "(?, ?, 1, '70', 1), (?, ?, 2, '9', 1), (?, ?, 9999, NULL, 1)",
                 {d, kChild, d, kChild, d, kChild});
        exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES (?, '1,2')", {kChild});
    }
    // The statements of action, run once whole: each as the hook sees it.
    QStringList statementsOf(const std::function<void()>& action) {
        QStringList statements;
        clinic::state().childChangeHook = [&](const QString& sql) { statements << sql; };
        action();
        clinic::state().childChangeHook = {};
        return statements;
    }
    // action with the server killed before its change's statement n; the
    // texts shown, an error window's description among them.
    QStringList killedBefore(int n, const std::function<void()>& action) {
        ScriptedResponder r;
        QStringList said;
        r.onAnyErrorWindow([&said](QDialog* d) {
            if (auto* e = qobject_cast<common::frmErr*>(d))
                said << e->reportText.section("\r\n", 1, 2).replace("\r\n", " ");
            d->reject();
        });
        atStatement(n, [this] { killServer(); }, action);
        return r.texts() + said;
    }
    // The server back and the program started again, as after a crash.
    void restart() {
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }

    QString picture(const QString& name) {
        const QString path = registertest::writePicture(files, name);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }
    // The photo files and the names the register rows give, as a check that
    // they agree: "files | names".
    QString photosAndRows() {
        QStringList onDisk = QDir(common::photoFolder()).entryList(QDir::Files);
        onDisk.sort();
        QStringList named;
        platform::Connection admin;
        admin.open(adminConnectionString());
        platform::Recordset rs;
        rs.open("SELECT sPic FROM childsjtab WHERE sPic <> '' ORDER BY sPic", admin);
        for (; !rs.eof(); rs.moveNext())
            named << rs.field(0).toString();
        return onDisk.join(',') + " | " + named.join(',');
    }

    QTemporaryDir files;
};

// The card change with the server killed before each statement of it, then
// the server and the program started again: the child and all its records
// are under one number, the old or the new, never split; told "更换成功！"
// only when they are under the new one. Under the old one, the change tried
// again with the same new number finishes.
TEST_F(ChildChanges, ACardChangeCutShortLeavesEverythingUnderOneNumberAndARetryFinishes) {
    seedRecords();
    const QString before = records(kChild);
    ASSERT_EQ(before, "6/1/1");
    const QStringList statements = statementsOf([] {
        ScriptedResponder r;
        changeCard(kChild, kNew);
        EXPECT_EQ(r.texts(), QStringList{"更换成功！"});
    });
    ASSERT_EQ(records(kNew), before);
    const auto backToOld = [this] {
        for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "childsjtab"})
            exec(QString("UPDATE ") + table + " SET sNo = ? WHERE sNo = ?", {kChild, kNew});
    };
    backToOld();
    for (int n = 1; n <= statements.size(); ++n) {
        const std::string at = std::to_string(n) + ": " + statements[n - 1].left(80).toStdString();
        SCOPED_TRACE(at);
        const QStringList said = killedBefore(n, [] { changeCard(kChild, kNew); });
        ASSERT_NO_FATAL_FAILURE(restart());
        const QString old = records(kChild), moved = records(kNew);
        std::cout << at << "\n    said: " << said.join(" / ").toStdString() << "\n    old/new number: " << old.toStdString()
                  << " | " << moved.toStdString() << "\n";
        EXPECT_TRUE((old == before && moved == "0/0/0") || (old == "0/0/0" && moved == before))
            << old.toStdString() << " | " << moved.toStdString();
        EXPECT_EQ(said.contains("更换成功！"), moved == before);
        expectJournalEmpty();
        if (old == before) {
            ScriptedResponder r;
            changeCard(kChild, kNew);
            EXPECT_EQ(r.texts(), QStringList{"更换成功！"});
            EXPECT_EQ(records(kNew), before);
        }
        backToOld();
    }
}

// The server killed while each of the card change's updates waits inside
// the server for its table: the same.
TEST_F(ChildChanges, ACardChangeKilledInsideEachUpdateLeavesEverythingUnderOneNumber) {
    seedRecords();
    const QString before = records(kChild);
    for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "childsjtab"}) {
        SCOPED_TRACE(table);
        {
            ScriptedResponder r;
            killDuring(table, [] { changeCard(kChild, kNew); }, Lock::Read);
            EXPECT_FALSE(r.texts().contains("更换成功！"));
        }
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_EQ(records(kChild), before);
        EXPECT_EQ(records(kNew), "0/0/0");
        expectJournalEmpty();
    }
}

// A check-up save cut short waits to be put back (its program died with the
// server). Deleting the child, or changing its card, puts it back first and
// then takes everything: nothing of the child comes back at a later
// settling, and a child registered later under the old number inherits
// nothing.
TEST_F(ChildChanges, ADeleteOrCardChangeAfterASaveCutShortLeavesNothingBehind) {
    for (const bool deleting : {true, false}) {
        SCOPED_TRACE(deleting ? "delete" : "card change");
        clearCheckups();
        exec("DELETE FROM childsjtab WHERE sNo IN (?, ?)", {kChild, kNew});
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sPic) VALUES (?, '王小明', 1, '2020-01-15', '')",
             {kChild});
        const int firstRow = firstNewRowOfSave(Kind::Replaced);
        ASSERT_GT(firstRow, 0);
        EXPECT_EQ(crashSave(Kind::Replaced, firstRow + 1), kReplacedNotSaved.mid(2));
        ASSERT_NO_FATAL_FAILURE(startServer());
        ASSERT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjsavetab"), "1");
        ScriptedResponder r;
        if (deleting)
            deleteChild(kChild);
        else
            changeCard(kChild, kNew);
        EXPECT_EQ(r.texts().value(r.texts().size() - 1), deleting ? "删除成功！" : "更换成功！");
        ASSERT_NO_FATAL_FAILURE(startProgram());
        expectJournalEmpty();
        EXPECT_EQ(records(kChild), "0/0/0");
        // The check-up stored before the save, whole, went along.
        EXPECT_EQ(records(kNew), deleting ? "0/0/0" : "6/1/1");
        registerChild(kChild);
        ASSERT_NO_FATAL_FAILURE(startProgram());
        EXPECT_EQ(records(kChild), "0/0/1");
    }
}

// The catalogue's delete of an item while a change cut short waits to be put
// back with a copy of the item's row: the putting back never brings the row
// back.
TEST_F(ChildChanges, AnItemDeletedWhileAChangeWaitsToBePutBackStaysGone) {
    const QString item = scalar("SELECT MIN(id) FROM checkBodySmallItemTab WHERE iLocked = 0");
    ASSERT_FALSE(item.isEmpty());
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES (?, ?, ?, '1', 1), "
         "(?, ?, 9999, NULL, 1)",
         {kFirstDate, kChild, item, kFirstDate, kChild});
    {
        // A change of the check-up that the server's death cuts short after
        // its first delete.
        common::ChildChange change(kChild);
        ASSERT_TRUE(change.held());
        common::ReadRecords read = common::ReadRecords::ofChild(kChild);
        read.readCheckup(kFirstDate);
        ASSERT_FALSE(change.begin({common::ChangeScope::Kind::Checkup, kChild, {}, kFirstDate, {}, {}}, read));
        common::runChangeStatement("delete from checkbodysjtab where sNo=? and dCheckTime=?", {kChild, kFirstDate});
        ASSERT_NO_FATAL_FAILURE(killServer());
        EXPECT_EQ(change.abandon(), common::ChildChange::Outcome::PutBackLater);
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(startProgram());
    {
        ScriptedResponder r;
        r.answer(platform::ui::Answer::Yes);
        clinic::deleteSmallItem(item.toInt());
        EXPECT_TRUE(r.dialogTitles.isEmpty()) << r.dialogTitles.join("|").toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(startProgram());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab WHERE iSmallItemID = ?", {item}), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM checkbodysjtab WHERE sNo = ?", {kChild}), "1");
    expectJournalEmpty();
}

// 儿童建档 with a photo, and 儿童档案修改 with a new one, with the server
// killed before each statement of the change: after the restart every photo
// on disk is named by a row and every row's photo is on disk. Registering
// again after a cut-short registration stores the child.
TEST_F(ChildChanges, APhotoOnDiskAndTheRowThatNamesItAgree) {
    const QString photo = picture("a.png"), newer = picture("b.png");
    exec("DELETE FROM childsjtab WHERE sNo = ?", {kNew});
    const QStringList registering = statementsOf([&] {
        ScriptedResponder r;
        registerChild(kNew, photo);
        EXPECT_EQ(r.texts(), QStringList{kRegistered});
    });
    ASSERT_FALSE(registering.isEmpty());
    const auto editPhoto = [&] {
        clinic::frmUserEdit w;
        w.show();
        w.txtNo->setText(kNew);
        w.txtPhoto->setText(newer);
        clickThroughWindow(w.cmdOK);
    };
    const QStringList editing = statementsOf([&] {
        ScriptedResponder r;
        editPhoto();
        EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    });
    const auto clear = [&] {
        exec("DELETE FROM childsjtab WHERE sNo = ?", {kNew});
        for (const QString& f : QDir(common::photoFolder()).entryList(QDir::Files))
            QFile::remove(common::photoFolder() + f);
    };
    for (int n = 1; n <= registering.size(); ++n) {
        const std::string at = "registration " + std::to_string(n) + ": " + registering[n - 1].left(70).toStdString();
        SCOPED_TRACE(at);
        clear();
        const QStringList said = killedBefore(n, [&] { registerChild(kNew, photo); });
        ASSERT_NO_FATAL_FAILURE(restart());
        const QString agree = photosAndRows();
        std::cout << at << "\n    said: " << said.join(" / ").toStdString() << "\n    photos | rows: " << agree.toStdString()
                  << "\n";
        EXPECT_EQ(agree.section(" | ", 0, 0), agree.section(" | ", 1, 1));
        EXPECT_EQ(said.contains(kRegistered), records(kNew) == "0/0/1");
        if (records(kNew) == "0/0/0") {
            ScriptedResponder r;
            registerChild(kNew, photo);
            EXPECT_EQ(r.texts(), QStringList{kRegistered});
        }
        expectJournalEmpty();
    }
    for (int n = 1; n <= editing.size(); ++n) {
        const std::string at = "edit " + std::to_string(n) + ": " + editing[n - 1].left(70).toStdString();
        SCOPED_TRACE(at);
        clear();
        {
            ScriptedResponder r;
            registerChild(kNew, photo);
        }
        const QString old = scalar("SELECT sPic FROM childsjtab WHERE sNo = ?", {kNew});
        const QStringList said = killedBefore(n, editPhoto);
        ASSERT_NO_FATAL_FAILURE(restart());
        const QString agree = photosAndRows();
        std::cout << at << "\n    said: " << said.join(" / ").toStdString() << "\n    photos | rows: " << agree.toStdString()
                  << "\n";
        EXPECT_EQ(agree.section(" | ", 0, 0), agree.section(" | ", 1, 1));
        EXPECT_EQ(said.contains("更新成功！"), scalar("SELECT sPic FROM childsjtab WHERE sNo = ?", {kNew}) != old);
        expectJournalEmpty();
    }
}

}  // namespace
