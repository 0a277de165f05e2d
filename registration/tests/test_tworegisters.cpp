// Two programs on one child's register row, each a process of its own
// driving 儿童建档 or 儿童档案修改 through its window (registrar/registrar.cpp):
// an edit saved over the other's edit asks first; an edit or delete after
// the other's delete or card change stores nothing and says why; one child
// registered at once under two new numbers is stored once; a registration
// killed at any statement leaves no photo that no row names.
#include "clinic/checkuplists/tests/secondprogram.h"
#include "clinic/register/frmHK.h"
#include "clinic/testing/ownserver.h"
#include "common/childrecords/journal.h"
#include "common/childregister.h"
#include "platform/db/recordset.h"
#include "platform/settings/appfolder.h"
#include "platform/settings/settings.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <tuple>

namespace {

using savecrashtest::SecondProgram;

const QString kChild = QStringLiteral("C2001");
const QString kUpdated = QStringLiteral("更新成功！");
const QString kChanged = QStringLiteral("该儿童的档案在本窗口读出以后，已在别处修改过，是否覆盖？");
const QString kChangedDelete = QStringLiteral("该儿童的档案在本窗口读出以后，已在别处修改过，是否仍要删除？");
const QString kDeleteAsked = QStringLiteral("删除此儿童及其各次体检数据，删除后不能恢复，你确定要删除吗？");
const QString kDeleted = QStringLiteral("该儿童的档案已在别处删除。");
const QString kRegistered = QStringLiteral("新增成功！可以到“散居儿童体检”里为其添加体检数据。");

class TwoRegisters : public clinic::testing::OwnServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OwnServerTest::SetUp());
        loadDemoWithChild(kChild);
        platform::settings::save("tolvan", "mcv", "nowlogon", "adm");
        platform::ensureAppFolder();
    }

    // A second program started as pelrico's main (or pelmora's) starts it.
    std::unique_ptr<SecondProgram> program(bool pelrico = false) {
        auto p = std::make_unique<SecondProgram>();
        p->start(QStringLiteral(VANTO_REGISTRAR), pelrico ? QStringList{"--pelrico"} : QStringList{});
        return p;
    }
    // A command the program carries out; false when it did not.
    static bool tell(SecondProgram& p, const QString& command) {
        p.send(command);
        const bool done = p.waitFor("ok") == "ok";
        EXPECT_TRUE(done) << command.toStdString() << ":\n" << p.lines().join("\n").toStdString();
        return done;
    }
    // A press of one of the window's buttons (at an epoch time in ms, or at
    // once): what the program said then.
    static QString press(SecondProgram& p, const QString& button, qint64 at = 0) {
        p.send("press " + button + (at ? " " + QString::number(at) : QString()));
        const QString said = p.waitFor("said: ");
        EXPECT_FALSE(said.isNull()) << p.lines().join("\n").toStdString();
        EXPECT_FALSE(said.contains("[held]")) << said.toStdString();
        return said.mid(6);
    }
    // The register row of a card number: "telephone|father's age", "-" when none.
    QString row(const QString& no) {
        platform::Connection admin;
        admin.open(adminConnectionString());
        platform::Recordset rs;
        rs.open("SELECT sTel, sFAge FROM childsjtab WHERE sNo = ?", admin, {no});
        return rs.eof() ? "-" : rs.field(0).toString() + "|" + rs.field(1).toString();
    }
    QString records(const QString& no) {
        QStringList n;
        for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "childsjtab"})
            n << scalar(QString("SELECT COUNT(*) FROM ") + table + " WHERE sNo = ?", {no});
        return n.join('/');
    }
    static void print(const QString& step, const QString& said, const QString& stored) {
        std::cout << step.toStdString() << "\n    said: " << said.toStdString() << "\n    stored: " << stored.toStdString()
                  << "\n";
    }
};

// C changes the telephone; D, still showing the old one, changes the
// father's age and saves: asked, "否" stores nothing, "是" stores D's window
// whole; D's next save replaces what it stored itself without a question.
TEST_F(TwoRegisters, AnEditSavedOverTheOthersEditAsksFirst) {
    exec("UPDATE childsjtab SET sTel = '66661111', sFAge = '30' WHERE sNo = ?", {kChild});
    auto c = program(), d = program();
    ASSERT_TRUE(tell(*c, "edit " + kChild));
    ASSERT_TRUE(tell(*d, "edit " + kChild));
    ASSERT_TRUE(tell(*c, "type tel 88886666"));
    EXPECT_EQ(press(*c, "save"), kUpdated);
    print("C: 家庭电话 88886666, 保存", kUpdated, row(kChild));
    EXPECT_EQ(row(kChild), "88886666|30");

    ASSERT_TRUE(tell(*d, "type fage 35"));
    ASSERT_TRUE(tell(*d, "answer no"));
    QString said = press(*d, "save");
    print("D: 父亲年龄 35, 保存, 否", said, row(kChild));
    EXPECT_EQ(said, kChanged);
    EXPECT_EQ(row(kChild), "88886666|30");

    ASSERT_TRUE(tell(*d, "answer yes"));
    said = press(*d, "save");
    print("D: 保存 again, 是", said, row(kChild));
    EXPECT_EQ(said, kChanged + " | " + kUpdated);
    EXPECT_EQ(row(kChild), "66661111|35");

    ASSERT_TRUE(tell(*d, "type fage 36"));
    said = press(*d, "save");
    print("D: 父亲年龄 36, 保存", said, row(kChild));
    EXPECT_EQ(said, kUpdated);
    EXPECT_EQ(row(kChild), "66661111|36");

    // A delete of a child changed since its window read it asks too.
    ASSERT_TRUE(tell(*c, "answer yes"));
    ASSERT_TRUE(tell(*c, "answer no"));
    said = press(*c, "delete");
    print("C: 删除, 是, 否", said, records(kChild));
    EXPECT_EQ(said, kDeleteAsked + " | " + kChangedDelete);
    EXPECT_EQ(records(kChild), "0/0/1");
}

// After the other program's delete, and after a card change, the edit's
// save and delete store nothing and say why; nothing is ever stored under a
// number with no register row.
TEST_F(TwoRegisters, AnEditOrDeleteAfterTheOthersDeleteOrCardChangeStoresNothingAndSaysWhy) {
    exec("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCheck) VALUES "
         "('2021-03-20', ?, 1, '70', 1)",
         {kChild});
    auto c = program(), d = program();
    ASSERT_TRUE(tell(*c, "edit " + kChild));
    ASSERT_TRUE(tell(*d, "edit " + kChild));
    QString said = press(*c, "delete");
    print("C: 删除, 是", said, records(kChild));
    EXPECT_EQ(said, kDeleteAsked + " | 删除成功！");
    EXPECT_EQ(records(kChild), "0/0/0");

    ASSERT_TRUE(tell(*d, "type fage 35"));
    said = press(*d, "save");
    print("D: 父亲年龄 35, 保存", said, records(kChild));
    EXPECT_EQ(said, kDeleted + "这次没有保存。");
    said = press(*d, "delete");
    print("D: 删除, 是", said, records(kChild));
    EXPECT_EQ(said, kDeleteAsked + " | " + kDeleted + "这次没有删除。");
    EXPECT_EQ(records(kChild), "0/0/0");

    // A child registered again under the number is another child: the
    // window that read the first one stores nothing over it.
    exec("INSERT INTO childsjtab (sNo, sName, dBirthday) VALUES (?, '李新', '2022-02-02')", {kChild});
    said = press(*d, "save");
    print("D: 保存 after 李新 was registered under the number", said, row(kChild));
    EXPECT_EQ(said, "该儿童的档案已在别处删除，编(卡)号“C2001”现在是另一个儿童的。这次没有保存。");
    EXPECT_EQ(scalar("SELECT sName FROM childsjtab WHERE sNo = ?", {kChild}), "李新");

    // The card change in this program moves 李新 on; the other's window
    // still reads the old number.
    ASSERT_TRUE(tell(*c, "edit " + kChild));
    {
        testsupport::ScriptedResponder r;
        clinic::frmHK w;
        w.show();
        w.txtOldNo->setText(kChild);
        w.txtNewNo->setText("C2999");
        testsupport::clickOn(w.cmdOK);
        EXPECT_EQ(r.texts(), QStringList{"更换成功！"});
    }
    const QString moved = QStringLiteral("该儿童已在别处换卡或补卡，编(卡)号已由“C2001”改为“C2999”。");
    ASSERT_TRUE(tell(*c, "type tel 12345678"));
    said = press(*c, "save");
    print("C: 家庭电话 12345678, 保存 after the card change to C2999", said, records(kChild) + " / C2999 " + row("C2999"));
    EXPECT_EQ(said, moved + "这次没有保存。");
    said = press(*c, "delete");
    print("C: 删除, 是", said, records(kChild) + " / C2999 " + records("C2999"));
    EXPECT_EQ(said, kDeleteAsked + " | " + moved + "这次没有删除。");
    EXPECT_EQ(records(kChild), "0/0/0");
    EXPECT_EQ(records("C2999"), "0/0/1");
    EXPECT_EQ(row("C2999"), "|");
}

// Two pelricos register one name and birthday under two new numbers (or two
// children under one new number), pressing 保  存 0, 1 and 2 ms apart, six
// rounds each: one register row, and the other told why it stored none.
TEST_F(TwoRegisters, OneChildRegisteredAtOnceUnderTwoNumbersIsStoredOnce) {
    auto a = program(true), b = program(true);
    int round = 0;
    for (const bool sameNumber : {false, true})
        for (const int offset : {0, 1, 2})
            for (int i = 0; i < 6; ++i, ++round) {
                const QString name = QStringLiteral("赵一诺%1").arg(round);
                const QString noA = QStringLiteral("R%1A").arg(round);
                const QString noB = sameNumber ? noA : QStringLiteral("R%1B").arg(round);
                const std::string at = (sameNumber ? "one number, " : "two numbers, ") + std::to_string(offset) +
                                       " ms, round " + std::to_string(i + 1);
                SCOPED_TRACE(at);
                for (const auto& [p, no, who] : {std::tuple{a.get(), noA, QStringLiteral("甲")},
                                                 std::tuple{b.get(), noB, QStringLiteral("乙")}}) {
                    ASSERT_TRUE(tell(*p, "new"));
                    ASSERT_TRUE(tell(*p, "type no " + no));
                    ASSERT_TRUE(tell(*p, "type name " + (sameNumber ? name + who : name)));
                    ASSERT_TRUE(tell(*p, "birthday 2021-06-0" + QString::number(1 + i % 5)));
                }
                const qint64 t = QDateTime::currentMSecsSinceEpoch() + 300;
                a->send("press save " + QString::number(t));
                b->send("press save " + QString::number(t + offset));
                const QString saidA = a->waitFor("said: ").mid(6), saidB = b->waitFor("said: ").mid(6);
                const QString rows =
                    sameNumber ? scalar("SELECT COUNT(*) FROM childsjtab WHERE sNo = ?", {noA})
                               : scalar("SELECT COUNT(*) FROM childsjtab WHERE sName = ?", {name});
                std::cout << at << ": 甲 " << saidA.toStdString() << " / 乙 " << saidB.toStdString() << " / rows "
                          << rows.toStdString() << "\n";
                EXPECT_EQ(rows, "1");
                EXPECT_EQ(int(saidA == kRegistered) + int(saidB == kRegistered), 1);
                const QString refused = saidA == kRegistered ? saidB : saidA;
                EXPECT_TRUE(refused.startsWith(sameNumber ? QStringLiteral("此编(卡)号已经分配，请换一个！")
                                                          : QStringLiteral("儿童“") + name + QStringLiteral("”(生日")))
                    << refused.toStdString();
                EXPECT_FALSE((saidA + saidB).contains("[held]"));
            }
}

// 儿童建档 with a photo in a program killed (SIGKILL) before each statement of
// its registration, the copy of the photo among them: once the change cut
// short is put back, every photo file is named by a register row and every
// row's photo is there.
TEST_F(TwoRegisters, ARegistrationKilledAtAnyStatementLeavesNoPhotoThatNoRowNames) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString photo = files.filePath("a.png");
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(photo, "PNG"));
    const auto photosAndRows = [this] {
        QStringList onDisk = QDir(common::photoFolder()).entryList(QDir::Files);
        onDisk.sort();
        platform::Connection admin;
        admin.open(adminConnectionString());
        platform::Recordset rs;
        rs.open("SELECT sPic FROM childsjtab WHERE sPic <> '' ORDER BY sPic", admin);
        QStringList named;
        for (; !rs.eof(); rs.moveNext())
            named << rs.field(0).toString();
        return onDisk.join(',') + " | " + named.join(',');
    };
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        exec("DELETE FROM childsjtab WHERE sNo = 'C9001'");
        for (const QString& f : QDir(common::photoFolder()).entryList(QDir::Files))
            QFile::remove(common::photoFolder() + f);
        auto p = program();
        ASSERT_TRUE(tell(*p, "new"));
        ASSERT_TRUE(tell(*p, "type no C9001"));
        ASSERT_TRUE(tell(*p, "type name 李新"));
        ASSERT_TRUE(tell(*p, "photo " + photo));
        ASSERT_TRUE(tell(*p, "die-before " + QString::number(n)));
        p->send("press save");
        QString next;
        do
            next = p->waitFor("");
        while (!next.isNull() && !next.startsWith("dying: ") && !next.startsWith("said: "));
        const bool died = next.startsWith("dying: ");
        if (!died)
            p->send("quit");
        p->waitForEnd();
        const QString files = QDir(common::photoFolder()).entryList(QDir::Files).join(',');
        // The next change of any child puts back the one cut short.
        common::settleChildChanges();
        const QString agree = photosAndRows();
        std::cout << "killed before statement " << n << (died ? "" : " (the registration ended first)")
                  << ": photo folder then " << (files.isEmpty() ? "-" : files.toStdString()) << "; after settling "
                  << agree.toStdString() << "\n";
        EXPECT_EQ(agree.section(" | ", 0, 0), agree.section(" | ", 1, 1));
        if (!died) {
            EXPECT_EQ(records("C9001"), "0/0/1");
            break;
        }
        ASSERT_LT(n, 60) << "the registration never ended";
    }
}

}  // namespace
