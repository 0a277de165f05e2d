/*
 * Runs the card-change window and the record-editing window against a real database, pressing
 * their buttons as a user would. Each test inserts children with their check-up results and
 * vaccinations, queues the answers and dialog scripts in a responder, drives the window, and then
 * compares the messages shown with the rows and photo files left behind. Setting the edit window's
 * card number is what loads a child, whether the picker or the test sets it. Messages are compared
 * as whole lists in several tests, so an extra question or warning fails them too.
 */
#include "clinic/core/modMain.h"
#include "clinic/core/state.h"
#include "common/childregister.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/register.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/register/register.h"
#include "clinic/register/tests/registerfixture.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using clinic::frmHK;
using common::frmSelUser;
using clinic::frmUserEdit;
using platform::ui::Answer;

// Holds an apostrophe, double quotes and a non-ASCII character: a statement that pasted the name
// in instead of binding it would break at the apostrophe.
const QString kQuoted = QStringLiteral("O'Brien \"喆\"");

// Gives each test children whose rows span three tables. A child from addChild counts as {2, 1, 1}
// in records(), and a number with nothing left under it as {0, 0, 0}, so one comparison shows
// whether a change took the whole child or only part of it.
class CardEdit : public registertest::ChildRegisterTest {
protected:
    // A child with two check-up results and a vaccination list.
    void addChild(const QString& no, const QString& name, const QString& born = "2009-03-20") {
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday) VALUES (?, ?, 1, ?)", {no, name, born});
        exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck) VALUES "
             "('2010-01-05', ?, 1, '80', -1, 1), ('2010-01-05', ?, 9999, NULL, NULL, 1)",
             {no, no});
        exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES (?, '1,2,5')", {no});
    }
    int rows(const QString& table, const QString& no) {
        // A placeholder cannot stand for a table name, so the name is joined into the text; only
        // the number is bound.
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE sNo = ?", {no}).toInt();
    }
    // Rows of the child's check-up results, vaccinations and record.
    QList<int> records(const QString& no) {
        return {rows("checkbodysjtab", no), rows("jk_yfjz_tab", no), rows("childsjtab", no)};
    }
};

// Picks the child of that card number in the picker the window opens.
void pickChild(testsupport::ScriptedResponder& r, const QString& no) {
    // The script runs later, when the window opens the picker, so the number is captured by value.
    // The cast is unchecked: queue this only when the next dialog to open is the picker.
    r.onDialog([no](QDialog* d) {
        auto* p = static_cast<common::frmSelUser*>(d);
        p->txtNo->setText(no);
        p->cmdSearch->click();
        p->gridChild->setCurrentCell(1, 1);
        p->cmdOK->click();
    });
}

TEST_F(CardEdit, RegisteredByName) {
    clinic::registerChildRegister();
    testsupport::ScriptedResponder r;
    for (const char* name : {"frmHK", "frmUserEdit"}) {
        const auto* open = clinic::state().windows.find(QString::fromLatin1(name));
        ASSERT_TRUE(open) << name;
        (*open)();
    }
    EXPECT_EQ(r.dialogTitles, (QStringList{"换卡或补卡", "儿童档案修改"}));
}

TEST_F(CardEdit, NewCardCarriesTheChildsRecords) {
    addChild("2009030001", kQuoted);
    addChild("2009030002", "别人");
    testsupport::ScriptedResponder r;
    frmHK w;
    pickChild(r, "2009030001");
    w.cmdSelOldNo->click();
    EXPECT_EQ(w.txtOldNo->text(), "2009030001");
    EXPECT_EQ(w.txtName->text(), kQuoted);
    EXPECT_EQ(w.cmbSex->currentText(), "男");
    EXPECT_EQ(w.txtBirthday->date(), QDate(2009, 3, 20));
    // Spaces are dropped inside the number as well as around it: " X 0'1 " becomes "X0'1", the
    // number the records are looked up under below.
    w.txtNewNo->setText(" X 0'1 ");
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{"更换成功！"});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(records("X0'1"), (QList<int>{2, 1, 1}));
    EXPECT_EQ(records("2009030001"), (QList<int>{0, 0, 0}));  // nobody inherits the old number's records
    // The second child shows that the change is confined to the old number's rows.
    EXPECT_EQ(records("2009030002"), (QList<int>{2, 1, 1}));
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = ?", {"X0'1"}), kQuoted);
    EXPECT_EQ(scalar("SELECT sValue FROM jk_yfjz_tab WHERE sNo = ?", {"X0'1"}), "1,2,5");
}

TEST_F(CardEdit, NewCardRefusals) {
    addChild("2009030001", "甲");
    addChild("2009030002", "乙");
    // Records left under a number by a child no longer registered.
    exec("INSERT INTO jk_yfjz_tab (sNo, sValue) VALUES ('ORPHAN1', '3')");
    // One orphan number has only a vaccination row and the other only a check-up result, so a
    // number counts as assigned as soon as either table knows it, even with no registered child.
    exec("INSERT INTO checkbodysjtab (sNo, iSmallItemID, sValue) VALUES ('ORPHAN2', 1, '70')");
    struct Case {
        QString oldNo, newNo, message;
    } cases[] = {
        {"", "2009030009", "老编(卡)号与新编(卡)号都不能为空！"},
        {"2009030001", "   ", "老编(卡)号与新编(卡)号都不能为空！"},
        {"2009030001", " 2009 030001", "新编(卡)号与老编(卡)号相同，无需进行更换设置！"},
        {"A1", "a1", "新编(卡)号与老编(卡)号相同，无需进行更换设置！"},
        {"2009039999", "2009030009", "老编(卡)号未找到！"},
        {"2009030001", "2009030002", "新编(卡)号已经被分配！"},
        {"2009030001", "ORPHAN1", "新编(卡)号已经被分配！"},
        {"2009030001", "ORPHAN2", "新编(卡)号已经被分配！"},
    };
    // A new responder and window for each case keep the message list to that case alone. Among the
    // cases, " 2009 030001" equals the old number once its spaces are gone, and "A1" equals "a1"
    // because letter case is ignored.
    for (const auto& c : cases) {
        testsupport::ScriptedResponder r;
        frmHK w;
        w.txtOldNo->setText(c.oldNo);
        w.txtNewNo->setText(c.newNo);
        w.cmdOK->click();
        EXPECT_EQ(r.texts(), QStringList{c.message}) << c.oldNo.toStdString() << " -> " << c.newNo.toStdString();
        EXPECT_NE(w.result(), QDialog::Accepted);
    }
    EXPECT_EQ(records("2009030001"), (QList<int>{2, 1, 1}));
    EXPECT_EQ(records("2009030002"), (QList<int>{2, 1, 1}));
}

TEST_F(CardEdit, FailedCardChangeMovesNothingAndSaysSo) {
    addChild("2009030001", "甲");
    // The child's own row refuses to change after its records have moved.
    exec("CREATE TRIGGER refuse_child BEFORE UPDATE ON childsjtab FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    testsupport::ScriptedResponder r;
    frmHK w;
    w.txtOldNo->setText("2009030001");
    w.txtNewNo->setText("2009030005");
    w.cmdOK->click();
    ASSERT_EQ(r.texts().size(), 1);
    EXPECT_TRUE(r.texts()[0].startsWith("更换失败！")) << r.texts()[0].toStdString();
    // Counting under both numbers shows that no table was left half moved: everything is under the
    // old number and nothing under the new one.
    EXPECT_EQ(records("2009030001"), (QList<int>{2, 1, 1}));
    EXPECT_EQ(records("2009030005"), (QList<int>{0, 0, 0}));
}

TEST_F(CardEdit, EditLoadsAndSavesTheRecord) {
    addChild("2009030001", kQuoted);
    exec("UPDATE childsjtab SET iSex = 0, dCreateDate = '2009-04-01', sTel = ?, sCMB1 = '不在表里', sCMB16 = '喆' "
         "WHERE sNo = '2009030001'",
         {"0'1\"2"});
    // The value must be stored before the window is built, because the constructor fills the
    // lists. The combo then has one entry but an empty text, since Form_Load clears what the
    // registration form preselects.
    exec("INSERT INTO datatab (id, indexkey, sParamName, sParamVaue) VALUES (4, 1, '血型', 'A')");
    testsupport::ScriptedResponder r;
    frmUserEdit w;
    EXPECT_EQ(w.windowTitle(), "儿童档案修改");
    EXPECT_EQ(w.cmb(1)->count(), 1);
    EXPECT_EQ(w.cmb(1)->currentText(), "");  // no remembered defaults
    pickChild(r, "2009030001");
    // With the tag "frmUserEdit" the picker writes only the card number; the change of txtNo then
    // makes load() fill in the rest.
    w.cmdSearch->click();
    EXPECT_EQ(w.txtNo->text(), "2009030001");
    EXPECT_EQ(w.txtName->text(), kQuoted);
    EXPECT_EQ(w.cmbSex->currentText(), "女");
    EXPECT_EQ(w.dtBirthday->date(), QDate(2009, 3, 20));
    EXPECT_EQ(w.dtCreateDate->date(), QDate(2009, 4, 1));
    EXPECT_EQ(w.txtTel->text(), "0'1\"2");
    // A stored value missing from the list is still shown, and must be, because a save writes back
    // the text of all sixteen combos.
    EXPECT_EQ(w.cmb(1)->currentText(), "不在表里");
    EXPECT_EQ(w.cmb(16)->currentText(), "喆");

    // The name loses its spaces on saving, so " 小 喆'" is stored as "小喆'", while the address set
    // below keeps its own.
    w.txtName->setText(" 小 喆'");
    w.cmbSex->setEditText("男");
    w.dtBirthday->setDate(QDate(2008, 2, 29));
    w.txtAddr->setText(" 路'1号 ");
    w.cmb(5)->setEditText("大学\"");
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    auto col = [this](const QString& c) { return scalar("SELECT " + c + " FROM childsjtab WHERE sNo = '2009030001'"); };
    EXPECT_EQ(col("sName"), "小喆'");
    EXPECT_EQ(col("iSex"), "1");
    EXPECT_EQ(col("dBirthday"), "2008-02-29");
    EXPECT_EQ(col("sAddr"), " 路'1号 ");
    EXPECT_EQ(col("sCMB5"), "大学\"");
    // This field and the telephone were not edited, but the UPDATE writes them all the same, so
    // they check that loading and saving give back the same text.
    EXPECT_EQ(col("sCMB1"), "不在表里");
    EXPECT_EQ(col("sTel"), "0'1\"2");
    EXPECT_EQ(records("2009030001"), (QList<int>{2, 1, 1}));
}

TEST_F(CardEdit, EditRefusals) {
    addChild("2009030001", "甲");
    addChild("2009030002", "乙", "2010-05-06");
    testsupport::ScriptedResponder r;
    frmUserEdit w;
    // No child is loaded yet: the save stops at the empty number and name, and the delete stops
    // before it asks its question.
    w.cmdOK->click();
    w.cmdDel->click();
    // The field is disabled for the user, but setText still emits textChanged, so load() runs and
    // reports the unknown number.
    w.txtNo->setText("2009039999");  // an opener's number without a child
    w.txtNo->setText("2009030001");
    // Name and birthday together must match another child for the refusal, so both are set to
    // those of 2009030002. The message shows the birthday without leading zeros: 2010-05-06
    // becomes 2010-5-6.
    w.txtName->setText("乙");
    w.dtBirthday->setDate(QDate(2010, 5, 6));
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), (QStringList{"编(卡)号或姓名不得为空！", "请先选定一个儿童！", "未找到编(卡)号为2009039999的儿童信息。",
                                      "儿童“乙”(生日2010-5-6)已经存在，但是与此编(卡)号不一样。请检查。"}));
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = '2009030001'"), "甲");
}

TEST_F(CardEdit, DeleteAsksThenRemovesAllThreeTables) {
    addChild("2009030001", kQuoted);
    addChild("2009030002", "别人");
    testsupport::ScriptedResponder r;
    frmUserEdit w;
    w.txtNo->setText("2009030001");
    r.answer(Answer::No);
    w.cmdDel->click();
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0].text, "删除此儿童及其各次体检数据，删除后不能恢复，你确定要删除吗？");
    EXPECT_EQ(r.messages[0].title, "重要提示");
    EXPECT_EQ(r.messages[0].buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(records("2009030001"), (QList<int>{2, 1, 1}));

    r.answer(Answer::Yes);
    w.cmdDel->click();
    // The first question was checked above, so mid(1) leaves the second question and the outcome.
    EXPECT_EQ(r.texts().mid(1), (QStringList{r.messages[0].text, "删除成功！"}));
    EXPECT_EQ(records("2009030001"), (QList<int>{0, 0, 0}));
    EXPECT_EQ(records("2009030002"), (QList<int>{2, 1, 1}));
    EXPECT_EQ(w.txtName->text(), kQuoted);  // still shown
    // The delete leaves the old values in the window, so a save can still be tried. It finds no
    // child under the number and must not register one again.
    w.cmdOK->click();
    EXPECT_EQ(r.texts().last(), "未找到指定编(卡)号的儿童！");
}

TEST_F(CardEdit, FailedDeleteSaysSoAndKeepsTheChild) {
    addChild("2009030001", "甲");
    // The delete goes through this table before childsjtab, so its absence stops the change before
    // the child's own row is reached. No answer is queued, and the responder's default lets the
    // delete go ahead.
    exec("DROP TABLE jk_yfjz_tab");
    testsupport::ScriptedResponder r;
    frmUserEdit w;
    w.txtNo->setText("2009030001");
    w.cmdDel->click();
    ASSERT_EQ(r.texts().size(), 2);
    EXPECT_TRUE(r.texts()[1].startsWith("删除失败！")) << r.texts()[1].toStdString();
    EXPECT_EQ(rows("childsjtab", "2009030001"), 1);
}

TEST_F(CardEdit, PhotoReplacedAndCleared) {
    addChild("2009030001", "甲");
    QDir().mkpath(common::photoFolder());
    // An empty file is enough: load() skips a picture it cannot read, and only the file's presence
    // matters here.
    QFile old(common::photoFolder() + "old.png");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    exec("UPDATE childsjtab SET sPic = 'old.png'");
    QTemporaryDir files;
    const QString chosen = registertest::writePicture(files, "p.png");
    ASSERT_FALSE(chosen.isEmpty());

    testsupport::ScriptedResponder r;
    frmUserEdit w;
    w.txtNo->setText("2009030001");
    w.txtPhoto->setText(chosen);
    w.cmdOK->click();
    const QString stored = scalar("SELECT sPic FROM childsjtab");
    EXPECT_NE(stored, "old.png");
    EXPECT_TRUE(QFile::exists(common::photoFolder() + stored));
    EXPECT_FALSE(QFile::exists(common::photoFolder() + "old.png"));
    // The photo is copied under a new name, so the file the staff chose stays where it was.
    EXPECT_TRUE(QFile::exists(chosen));

    w.cmdClearPhoto->click();
    // The window is not reloaded between the saves. store() reads the old photo's name from the
    // database, so this save removes the file the first one added, and the first save refreshed
    // read_, so no overwrite question appears.
    w.cmdOK->click();
    EXPECT_EQ(scalar("SELECT sPic FROM childsjtab"), "");
    EXPECT_FALSE(QFile::exists(common::photoFolder() + stored));
    EXPECT_EQ(r.texts(), (QStringList{"更新成功！", "更新成功！"}));
}

// A photo chosen (from a file or the camera) for one child and not saved is
// forgotten when the window loads another child: it never lands on that one.
TEST_F(CardEdit, APendingPhotoIsForgottenWhenAnotherChildIsLoaded) {
    addChild("2009030001", "甲");
    addChild("2009030002", "乙");
    QDir().mkpath(common::photoFolder());
    QImage stored(5, 5, QImage::Format_RGB32);
    // This picture is 5 by 5 and the chosen one 8 by 6, so the size tells which of them is on
    // show.
    stored.fill(Qt::blue);
    ASSERT_TRUE(stored.save(common::photoFolder() + "b.png", "PNG"));
    exec("UPDATE childsjtab SET sPic = 'b.png' WHERE sNo = '2009030002'");
    QTemporaryDir files;
    const QString chosen = registertest::writePicture(files, "p.png");
    ASSERT_FALSE(chosen.isEmpty());

    testsupport::ScriptedResponder r;
    frmUserEdit w;
    w.txtNo->setText("2009030001");
    r.fileNameValue(chosen);
    w.cmdPhotocSel->click();
    ASSERT_EQ(w.txtPhoto->text(), chosen);
    w.txtNo->setText("2009030002");
    EXPECT_TRUE(w.txtPhoto->text().isEmpty());
    EXPECT_EQ(w.imgPhoto->pixmap().size(), QSize(5, 5));  // the loaded child's own photo
    // Loading emptied txtPhoto, so this save leaves sPic out of the UPDATE and the child keeps
    // "b.png".
    w.cmdOK->click();
    w.setCapturedPhoto(chosen);  // as a snapshot hands it back
    w.txtNo->setText("2009030001");
    // This child has no stored photo, so loading it also takes the snapshot off the screen.
    EXPECT_TRUE(w.imgPhoto->pixmap().isNull());
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), (QStringList{"更新成功！", "更新成功！"}));
    EXPECT_EQ(scalar("SELECT sPic FROM childsjtab WHERE sNo = '2009030002'"), "b.png");
    EXPECT_EQ(scalar("SELECT sPic FROM childsjtab WHERE sNo = '2009030001'"), "");
    // A single file in the folder shows that neither save copied the forgotten photo.
    EXPECT_EQ(QDir(common::photoFolder()).entryList(QDir::Files), QStringList{"b.png"});
}

}  // namespace
