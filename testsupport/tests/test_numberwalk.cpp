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
#include <QTabBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using testsupport::PlaceOutcome;
using testsupport::StoredValues;

class StoreWatch : public testsupport::DatabaseTest {};

QString localValue(platform::Connection& c, const QString& sql) {
    platform::Recordset rs;
    rs.open(sql, c);
    return rs.eof() ? QString() : rs.field(0).toString();
}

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
    // A row changed to hold what another row holds is still a change.
    exec("UPDATE w_row SET sName = 'c', iAge = NULL WHERE sName = 'a'");
    EXPECT_EQ(stored.takeNew(), QStringList({"vanto.w_row.sName: c", "vanto.w_row.iAge: NULL"}));
}

// SQLite numbers a row itself only under a key of one INTEGER column: the
// rows of a table keyed by two columns are told by their values.
TEST(StoreWatchOfLocalFiles, ARowIsToldByItsOwnNumberOrByItsValues) {
    QTemporaryDir dir;
    platform::Connection local;
    local.open("DRIVER={SQLite3};Database=" + dir.filePath("local.db"));
    local.execute("CREATE TABLE s (id INTEGER PRIMARY KEY, sInfo TEXT, iType INTEGER)");
    local.execute("CREATE TABLE k (iSex INTEGER NOT NULL, dAge TEXT NOT NULL, fw DOUBLE, PRIMARY KEY (iSex, dAge))");
    local.execute("INSERT INTO s (sInfo, iType) VALUES ('春季', 4), ('12,7', 4)");
    local.execute("INSERT INTO k VALUES (0, '1900-01-01', 2.4), (0, '1900-02-01', 3.1), (1, '1900-01-01', 2.5)");
    StoredValues stored;
    stored.watch(local, "local");
    EXPECT_EQ(stored.takeNew(), QStringList());
    local.execute("UPDATE s SET sInfo = '12,7' WHERE sInfo = '春季'");
    EXPECT_EQ(stored.takeNew(), QStringList{"local.s.sInfo: 12,7"});
    local.execute("UPDATE k SET fw = 127 WHERE iSex = 0 AND dAge = '1900-02-01'");
    EXPECT_EQ(stored.takeNew(), QStringList({"local.k.iSex: 0", "local.k.dAge: 1900-02-01", "local.k.fw: 127.0"}));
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
    // QSettings writes a text that holds a comma between quotes.
    f.write("[mcv]\nmin_Zn=127\nys_0=\"12,7\"\n");
    f.close();
    EXPECT_EQ(stored.takeNew(),
              QStringList({"local.t.sValue: 12,7", "options.ini min_Zn: 127", "options.ini ys_0: 12,7"}));
    EXPECT_EQ(stored.takeNew(), QStringList());
}

// A window with a place of each kind, its save writing each into a table.
struct WalkedWindow : QDialog {
    QLineEdit* number = new QLineEdit(this);   // refuses what is no number
    QLineEdit* text = new QLineEdit(this);     // stores what is typed
    QLineEdit* misread = new QLineEdit(this);  // drops the comma
    QLineEdit* lost = new QLineEdit(this);     // stores nothing and says saved
    QLineEdit* printed = new QLineEdit(this);  // printed as typed in a page stored whole
    QLineEdit* joined = new QLineEdit(this);   // printed inside a longer number
    platform::Grid* grid = new platform::Grid(this);
    QPushButton* save = new QPushButton(QStringLiteral("保存"), this);

    explicit WalkedWindow(platform::Connection& db) {
        for (auto [w, name] : {std::pair{number, "number"}, {text, "text"}, {misread, "misread"}, {lost, "lost"},
                               {printed, "printed"}, {joined, "joined"}})
            w->setObjectName(QString::fromLatin1(name));
        grid->setObjectName("grid");
        grid->setRows(2);
        grid->setCols(2);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(number), static_cast<QWidget*>(text), static_cast<QWidget*>(misread),
                           static_cast<QWidget*>(lost), static_cast<QWidget*>(printed), static_cast<QWidget*>(joined),
                           static_cast<QWidget*>(grid), static_cast<QWidget*>(save)})
            layout->addWidget(w);
        platform::ui::setEntryRule(number, [](const QString& t) -> std::optional<QString> {
            if (t.contains(u','))
                return QStringLiteral("“") + t + QStringLiteral("”不是一个数字");
            return std::nullopt;
        });
        connect(save, &QPushButton::clicked, this, [this, &db] {
            if (!platform::ui::commitForSave(this))
                return;
            db.execute("UPDATE w_saved SET sNumber = ?, sText = ?, iMisread = ?, sCell = ?, sPage = ?, sJoined = ?",
                       {number->text(), text->text(), misread->text().remove(u','), grid->cellText(1, 1),
                        "<p><b>姓名：" + printed->text() + "</b></p>", "<td>1" + joined->text() + "5</td>"});
            platform::ui::message(QStringLiteral("保存成功！"));
        });
        resize(300, 400);
    }
};

class Walk : public testsupport::DatabaseTest {};

TEST_F(Walk, JudgesEachPlaceByWhatWasSaidAndStored) {
    exec("CREATE TABLE w_saved (id INT AUTO_INCREMENT PRIMARY KEY, sNumber VARCHAR(20), sText VARCHAR(20), "
         "iMisread VARCHAR(20), sCell VARCHAR(20), sPage VARCHAR(100), sJoined VARCHAR(100))");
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
    QStringList verdicts, large;
    for (const PlaceOutcome& o : testsupport::walkWindow(walk, stored, r)) {
        if (o.typed == testsupport::kNumberSlip)
            verdicts << o.place.section(' ', 0, 0) + ": " + o.verdict;
        else if (o.place.startsWith("number") || o.place.startsWith("text"))
            large << o.place.section(' ', 0, 0) + " " + QString::number(o.typed.size()) + ": " + o.verdict;
    }
    // A column of 20 characters keeps 13 of them; the server cuts 300 to 20
    // without a word, which the walk tells from a value stored as typed.
    EXPECT_EQ(large, QStringList({"number 13: stored as typed", "number 300: FAULT: stored, but not as typed",
                                  "text 13: stored as typed", "text 300: FAULT: stored, but not as typed"}));
    EXPECT_EQ(verdicts, QStringList({"number: refused", "text: stored as typed",
                                     "misread: FAULT: stored, but not as typed",
                                     "lost: FAULT: told as saved without what was typed",
                                     "printed: stored as typed (printed in the page it stores)",
                                     "joined: FAULT: stored, but not as typed", "grid(1,1): stored as typed"}));
}

// A window whose faults the walk finds only by going further than the places
// shown: a box on a tab page not shown that drops the comma, a save that
// answers with a message about something else, one that stores the text as
// typed and a rating read from it as 127 beside it, and a box that held the
// slip already and whose save says nothing.
struct FaultyWindow : QDialog {
    QTabBar* tabs = new QTabBar(this);
    QLineEdit* shownBox = new QLineEdit(this);   // on the first tab: stores what is typed
    QLineEdit* hiddenBox = new QLineEdit(this);  // on the second tab: drops the comma
    QLineEdit* unrelated = new QLineEdit(this);  // its save is refused for another reason
    QLineEdit* rated = new QLineEdit(this);      // stored as typed, and rated as the number 127
    QLineEdit* silent = new QLineEdit(this);     // held the slip; its save says nothing
    QPushButton* save = new QPushButton(QStringLiteral("保存"), this);
    bool silentTyped = false;

    explicit FaultyWindow(platform::Connection& db) {
        for (auto [w, name] : {std::pair{shownBox, "shownBox"}, {hiddenBox, "hiddenBox"}, {unrelated, "unrelated"},
                               {rated, "rated"}, {silent, "silent"}})
            w->setObjectName(QString::fromLatin1(name));
        tabs->addTab(QStringLiteral("第一页"));
        tabs->addTab(QStringLiteral("第二页"));
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(tabs), static_cast<QWidget*>(shownBox),
                           static_cast<QWidget*>(hiddenBox), static_cast<QWidget*>(unrelated),
                           static_cast<QWidget*>(rated), static_cast<QWidget*>(silent), static_cast<QWidget*>(save)})
            layout->addWidget(w);
        hiddenBox->hide();
        silent->setText(testsupport::kNumberSlip);
        connect(silent, &QLineEdit::textEdited, this, [this] { silentTyped = true; });
        connect(tabs, &QTabBar::currentChanged, this, [this](int tab) {
            shownBox->setVisible(tab == 0);
            hiddenBox->setVisible(tab == 1);
        });
        connect(save, &QPushButton::clicked, this, [this, &db] {
            if (!unrelated->text().isEmpty()) {
                platform::ui::message(QStringLiteral("指定的幼儿园“名称”或“代号”已经存在！"));
                unrelated->clear();
                return;
            }
            if (std::exchange(silentTyped, false) && silent->text() == testsupport::kNumberSlip)
                return;
            const QString ratedText = rated->text();
            const double asNumber = QString(ratedText).remove(u',').toDouble();
            db.execute("UPDATE w_faulty SET sShown = ?, sHidden = ?, sRated = ?, iRating = ?",
                       {shownBox->text(), QString(hiddenBox->text()).remove(u','), ratedText,
                        asNumber > 100 ? 1 : 0});
            shownBox->clear();
            hiddenBox->clear();
            rated->clear();
            platform::ui::message(QStringLiteral("保存成功！"));
        });
        resize(300, 400);
    }
};

TEST_F(Walk, FindsAFaultOnAHiddenTabAnUnrelatedMessageARatingReadFromATextAndASilentSave) {
    exec("CREATE TABLE w_faulty (id INT AUTO_INCREMENT PRIMARY KEY, sShown VARCHAR(400), sHidden VARCHAR(400), "
         "sRated VARCHAR(400), iRating INT)");
    exec("INSERT INTO w_faulty (iRating) VALUES (0)");
    testsupport::ScriptedResponder r;
    StoredValues stored;
    stored.watch(admin(), "vanto");
    testsupport::WindowWalk walk;
    walk.window = "faulty";
    walk.open = [&](const std::function<void(QWidget*)>& inWindow) {
        r.onDialog([&](QDialog* d) { inWindow(d); });
        FaultyWindow w(admin());
        platform::ui::execDialog(w);
    };
    walk.submit = [](QWidget* w, const testsupport::TypingPlace&) {
        testsupport::clickOn(static_cast<FaultyWindow*>(w)->save);
    };
    QStringList verdicts;
    for (const PlaceOutcome& o : testsupport::walkWindow(walk, stored, r))
        if (o.typed == testsupport::kNumberSlip)
            verdicts << o.place.section(' ', 0, 0) + " " + o.place.section(' ', 1, 1) + ": " +
                            o.verdict.section(" (", 0, 0);
    EXPECT_EQ(verdicts,
              QStringList({"shownBox : stored as typed",
                           "unrelated : FAULT: a message that is not about what was typed",
                           "rated : FAULT: stored as typed, and read as a number beside it",
                           "silent : FAULT: held it already, and nothing was said",
                           "[第二页] hiddenBox: FAULT: stored, but not as typed"}));
}

// A window whose save prints a report of the child's particulars and keeps
// the measurements in number columns: the walk must take a box the report
// only shows (when told so) for what it is only where the save stores the
// same whatever is typed there, and a number column's own spelling of the
// number typed for the number typed, but not one rounded to what a FLOAT
// keeps.
struct ReportWindow : QDialog {
    QLineEdit* telephone = new QLineEdit(this);  // shown; the report holds it nowhere
    QLineEdit* sex = new QLineEdit(this);        // said to be only shown, but rated: a digit makes a boy
    QLineEdit* address = new QLineEdit(this);    // not read, and not said to be only shown
    QLineEdit* height = new QLineEdit(this);     // a number kept in a REAL column
    QLineEdit* single = new QLineEdit(this);     // a number kept in a FLOAT column
    QPushButton* save = new QPushButton(QStringLiteral("报告"), this);

    ReportWindow(platform::Connection& db, platform::Connection& local) {
        for (auto [w, name] : {std::pair{telephone, "telephone"}, {sex, "sex"}, {address, "address"},
                               {height, "height"}, {single, "single"}})
            w->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(telephone), static_cast<QWidget*>(sex),
                           static_cast<QWidget*>(address), static_cast<QWidget*>(height),
                           static_cast<QWidget*>(single), static_cast<QWidget*>(save)})
            layout->addWidget(w);
        for (QLineEdit* box : {height, single})
            platform::ui::setEntryRule(box, [](const QString& t) -> std::optional<QString> {
                if (t.contains(u',') || t.size() > 15)
                    return QStringLiteral("“") + t + QStringLiteral("”不是一个数字");
                return std::nullopt;
            });
        connect(save, &QPushButton::clicked, this, [this, &db, &local] {
            if (!platform::ui::commitForSave(this))
                return;
            const bool boy = sex->text().contains(QRegularExpression(QStringLiteral("[0-9]")));
            db.execute("INSERT INTO w_report (sPage, iSex) VALUES ('<p>报告</p>', ?)", {boy ? 1 : 0});
            if (!height->text().isEmpty())
                local.execute("INSERT INTO m (lHeight) VALUES (?)", {height->text().toDouble()});
            if (!single->text().isEmpty())
                db.execute("INSERT INTO w_single (fValue) VALUES (?)", {single->text().toDouble()});
        });
        resize(300, 300);
    }
};

TEST_F(Walk, APlaceOnlyShownIsKeptWhenItsSaveStoresTheSameForAnyTextAndANumberColumnHoldsTheNumberTyped) {
    exec("CREATE TABLE w_report (id INT AUTO_INCREMENT PRIMARY KEY, sPage VARCHAR(100), iSex INT)");
    exec("CREATE TABLE w_single (id INT AUTO_INCREMENT PRIMARY KEY, fValue FLOAT)");
    QTemporaryDir dir;
    platform::Connection local;
    local.open("DRIVER={SQLite3};Database=" + dir.filePath("local.db"));
    local.execute("CREATE TABLE m (id INTEGER PRIMARY KEY, lHeight DOUBLE)");
    testsupport::ScriptedResponder r;
    StoredValues stored;
    stored.watch(admin(), "vanto");
    stored.watch(local, "local");
    testsupport::WindowWalk walk;
    walk.window = "report";
    walk.shownOnly = {"telephone", "sex"};
    walk.open = [&](const std::function<void(QWidget*)>& inWindow) {
        r.onDialog([&](QDialog* d) { inWindow(d); });
        ReportWindow w(admin(), local);
        platform::ui::execDialog(w);
    };
    walk.prepare = [](QWidget* w, const testsupport::TypingPlace&) {
        for (QLineEdit* box : w->findChildren<QLineEdit*>())
            box->clear();
    };
    walk.submit = [](QWidget* w, const testsupport::TypingPlace&) {
        testsupport::clickOn(static_cast<ReportWindow*>(w)->save);
    };
    QStringList verdicts;
    for (const PlaceOutcome& o : testsupport::walkWindow(walk, stored, r))
        verdicts << o.place.section(' ', 0, 0) + " " + QString::number(o.typed.size()) + ": " + o.verdict;
    EXPECT_EQ(verdicts, QStringList({
                            "telephone 4: kept as typed (its save does not read it)",
                            "telephone 13: kept as typed (its save does not read it)",
                            "telephone 300: kept as typed (its save does not read it)",
                            "sex 4: FAULT: stored, but not as typed",
                            "sex 13: FAULT: stored, but not as typed",
                            "sex 300: FAULT: stored, but not as typed",
                            "address 4: FAULT: stored, but not as typed",
                            "address 13: FAULT: stored, but not as typed",
                            "address 300: FAULT: stored, but not as typed",
                            "height 4: refused",
                            "height 13: stored as typed",
                            "height 300: refused",
                            "single 4: refused",
                            "single 13: FAULT: stored, but not as typed",
                            "single 300: refused",
                        }))
        << verdicts.join('\n').toStdString();
    // The number column's spelling, which the walk read as the number typed.
    EXPECT_EQ(localValue(local, "SELECT lHeight FROM m"), "1234567890123.0");
}

}  // namespace
