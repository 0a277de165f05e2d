// The walk's own judgement, on a window made for it whose places are known:
// it must tell a number place that refuses the slip, a text place that
// stores it, a search box that keeps it, and find the places that store it
// as another number or lose it without a word. And what it reads of a
// program's stores: the rows of MariaDB and SQLite tables and INI files.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"
#include "testsupport/numberwalk.h"
#include "testsupport/responder.h"
#include "testsupport/storedvalues.h"
#include "testsupport/testdatabase.h"
#include "testsupport/windowkeys.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using testsupport::PlaceOutcome;
using testsupport::StoredValues;

class StoreWatch : public testsupport::DatabaseTest {};

TEST_F(StoreWatch, TellsTheValuesAStepAddedAndNothingForRowsStoredAgain) {
    exec("CREATE TABLE w_row (id INT AUTO_INCREMENT PRIMARY KEY, sName VARCHAR(20), iAge INT)");
    exec("CREATE TABLE w_plain (sValue VARCHAR(20))");
    exec("INSERT INTO w_row (sName, iAge) VALUES ('a', 1), ('b', 2)");
    StoredValues stored;
    stored.watch(admin(), "vanto");
    EXPECT_EQ(stored.takeNew(), QStringList());

    exec("INSERT INTO w_row (sName, iAge) VALUES ('c', NULL)");
    exec("INSERT INTO w_plain VALUES ('12,7')");
    QStringList added = stored.takeNew();
    added.sort();
    EXPECT_EQ(added, QStringList({"vanto.w_plain.sValue: 12,7", "vanto.w_row.sName: c"}));
    // A row changed in place names what changed in it.
    exec("UPDATE w_row SET iAge = 127 WHERE sName = 'a'");
    EXPECT_EQ(stored.takeNew(), QStringList{"vanto.w_row.iAge: 127"});
    // Deleted and inserted again as it was, under a new id: nothing new.
    exec("DELETE FROM w_row WHERE sName = 'b'");
    exec("INSERT INTO w_row (sName, iAge) VALUES ('b', 2)");
    EXPECT_EQ(stored.takeNew(), QStringList());
    EXPECT_EQ(StoredValues::valuesOf({"vanto.w_row.iAge: 127"}), QStringList{"127"});
}

TEST(StoreWatchOfFiles, TellsTheRowsOfALocalFileAndTheValuesOfAnIniFile) {
    QTemporaryDir dir;
    platform::Connection local;
    local.open("DRIVER={SQLite3};Database=" + dir.filePath("local.db"));
    local.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, sValue TEXT)");
    local.execute("INSERT INTO t (sValue) VALUES ('a')");
    const QString ini = dir.filePath("options.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[mcv]\nmin_Zn=10\n");
    f.close();
    StoredValues stored;
    stored.watch(local, "local");
    stored.watchFile(ini);
    local.execute("UPDATE t SET sValue = '12,7'");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[mcv]\nmin_Zn=127\n");
    f.close();
    EXPECT_EQ(stored.takeNew(), QStringList({"local.t.sValue: 12,7", "options.ini: 127"}));
    EXPECT_EQ(stored.takeNew(), QStringList());
}

// A window with a place of each kind, its save writing each into a table.
struct WalkedWindow : QDialog {
    QLineEdit* number = new QLineEdit(this);   // refuses what is no number
    QLineEdit* text = new QLineEdit(this);     // stores what is typed
    QLineEdit* misread = new QLineEdit(this);  // drops the comma
    QLineEdit* lost = new QLineEdit(this);     // stores nothing and says saved
    platform::Grid* grid = new platform::Grid(this);
    QPushButton* save = new QPushButton(QStringLiteral("保存"), this);

    explicit WalkedWindow(platform::Connection& db) {
        for (auto [w, name] : {std::pair{number, "number"}, {text, "text"}, {misread, "misread"}, {lost, "lost"}})
            w->setObjectName(QString::fromLatin1(name));
        grid->setObjectName("grid");
        grid->setRows(2);
        grid->setCols(2);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(number), static_cast<QWidget*>(text), static_cast<QWidget*>(misread),
                           static_cast<QWidget*>(lost), static_cast<QWidget*>(grid), static_cast<QWidget*>(save)})
            layout->addWidget(w);
        platform::ui::setEntryRule(number, [](const QString& t) -> std::optional<QString> {
            if (t.contains(u','))
                return QStringLiteral("“") + t + QStringLiteral("”不是一个数字");
            return std::nullopt;
        });
        connect(save, &QPushButton::clicked, this, [this, &db] {
            if (!platform::ui::commitForSave(this))
                return;
            db.execute("UPDATE w_saved SET sNumber = ?, sText = ?, iMisread = ?, sCell = ?",
                       {number->text(), text->text(), misread->text().remove(u','), grid->cellText(1, 1)});
            platform::ui::message(QStringLiteral("保存成功！"));
        });
        resize(300, 300);
    }
};

class Walk : public testsupport::DatabaseTest {};

TEST_F(Walk, JudgesEachPlaceByWhatWasSaidAndStored) {
    exec("CREATE TABLE w_saved (id INT AUTO_INCREMENT PRIMARY KEY, sNumber VARCHAR(20), sText VARCHAR(20), "
         "iMisread VARCHAR(20), sCell VARCHAR(20))");
    exec("INSERT INTO w_saved (sNumber) VALUES ('')");
    testsupport::ScriptedResponder r;
    StoredValues stored;
    stored.watch(admin(), "vanto");
    testsupport::WindowWalk walk;
    walk.window = "walked";
    walk.open = [&](const std::function<void(QWidget*)>& inWindow) {
        r.onDialog([&](QDialog* d) { inWindow(d); });
        WalkedWindow w(admin());
        platform::ui::execDialog(w);
    };
    walk.submit = [](QWidget* w, const testsupport::TypingPlace&) {
        testsupport::clickOn(static_cast<WalkedWindow*>(w)->save);
    };
    QStringList verdicts;
    for (const PlaceOutcome& o : testsupport::walkWindow(walk, stored, r))
        verdicts << o.place.section(' ', 0, 0) + ": " + o.verdict;
    EXPECT_EQ(verdicts, QStringList({"number: refused", "text: stored as typed",
                                     "misread: FAULT: stored, but not as typed",
                                     "lost: FAULT: told as saved without what was typed", "grid(1,1): stored as typed"}));
}

}  // namespace
