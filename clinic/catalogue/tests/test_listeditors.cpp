/*
 * Drives two editor dialogs through their widgets against a test database: frmData for the value
 * lists in datatab and frmSchool for the kindergartens in schooltab. A test sets sComeFrom,
 * iFromIndex and host as needed, calls Form_Load(), works the grid and buttons, and closes the
 * window, which refills the host's combos. The registered openings take the same settings from the
 * shared childEditorRequest() and clear it afterwards. Default values go to the settings store,
 * which the fixture points at a temporary directory. A separate test checks which codes may name a
 * database.
 */
#include "clinic/catalogue/listeditors.h"
#include "clinic/core/dbswitch.h"
#include "common/childregister.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmErr.h"
#include "common/values.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "testsupport/layoutcheck.h"
#include "testsupport/responder.h"

#include <QTest>

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

namespace {

using platform::ui::Answer;

// Mixes both kinds of quote, a tag, an entity that is already written out, and three blanks. A
// text that is escaped, unescaped or trimmed anywhere on its way to the database and back would no
// longer compare equal.
const QString kOdd = QStringLiteral("他说\"好\" 'x' <b>&amp; 喆");

// A child window as the editors see it: the sixteen combos, nothing else.
class ComboHost : public QWidget, public common::ValueListComboHost {
public:
    ComboHost() {
        for (int n = 1; n <= 16; ++n) {
            combos[n] = new QComboBox(this);
            // Editable, so that a combo can hold a text that is not among its entries. The refill
            // tests depend on such a text surviving.
            combos[n]->setEditable(true);
        }
    }
    // Numbers outside 1 to 16 give null, so a caller has to check the result before using it.
    QComboBox* cmb(int n) const override { return n >= 1 && n <= 16 ? combos[n] : nullptr; }
    // Lists a combo as "text#id", for example "c#2" for the entry c of row 2. It reads the array
    // directly, so n must be from 1 to 16; slot 0 is null.
    QStringList items(int n) const {
        QStringList out;
        for (int i = 0; i < combos[n]->count(); ++i)
            out << combos[n]->itemText(i) + "#" + combos[n]->itemData(i).toString();
        return out;
    }
    // One slot more than there are combos, so that the index equals the combo number. The combos
    // belong to this widget as their parent, which deletes them.
    QComboBox* combos[17] = {};
};

class ListEditors : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        ASSERT_TRUE(config.isValid());
        // Has to be set before an editor stores a default value, so that the setting lands in this
        // test's directory and not in the configuration of the user who runs the tests.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The request is shared by the whole process; it is emptied here so that a test does not
        // depend on what ran before it.
        common::childEditorRequest() = common::ChildEditorRequest{};
    }
    void TearDown() override {
        // The request may still hold a pointer to a ComboHost on the stack of the finished test,
        // so it must not be carried into the next one.
        common::childEditorRequest() = common::ChildEditorRequest{};
        qunsetenv("XDG_CONFIG_HOME");
        ConnectedTest::TearDown();
    }
    // A user typing into a cell: the grid's editor, then the text, then commit.
    static void type(platform::Grid* g, int r, int c, const QString& text) {
        // The assertions end this helper, not the calling test, which goes on and fails at its own
        // checks.
        ASSERT_TRUE(g->editCell(r, c));
        auto* e = qobject_cast<QLineEdit*>(g->editor());
        ASSERT_NE(e, nullptr);
        e->setText(text);
        // Until this call the text stands only in the editor and not in the cell.
        g->commitEditor();
    }
    static QStringList column(const platform::Grid* g, int c) {
        QStringList out;
        // Starts at 1 to leave out the header row. Entry i of the result is therefore grid row i +
        // 1, which callers use when they look a row up by its text.
        for (int r = 1; r < g->rows(); ++r)
            out << g->cellText(r, c);
        return out;
    }
    QString listRows(int list) {
        // Gives the list as "id:name:value" in id order, for example "2:文化程度:c|3:文化程度:a". CONCAT
        // yields NULL if one part is NULL, and GROUP_CONCAT leaves such a row out, so an entry
        // that shows up here has no NULL in it.
        return scalar("SELECT GROUP_CONCAT(CONCAT(id, ':', sParamName, ':', sParamVaue) ORDER BY id SEPARATOR '|') "
                      "FROM datatab WHERE indexkey = ?",
                      {list});
    }
    QString schools() {
        return scalar("SELECT GROUP_CONCAT(CONCAT(sName, ':', sCode) ORDER BY id SEPARATOR '|') FROM schooltab");
    }
    void seedLists() {
        // List 3 is stored as c, a, b under ids 2, 3, 4, so order by id and order by text differ
        // and a test can tell which one was used.
        exec("INSERT INTO datatab (id, indexkey, sParamName, sParamVaue) VALUES "
             "(1,1,'血型','A'),(2,3,'文化程度','c'),(3,3,'文化程度','a'),(4,3,'文化程度','b'),(5,13,'喂养情况','母乳')");
    }
    // The test framework makes a new fixture object for each test, so each has its own directory,
    // removed when the object goes.
    QTemporaryDir config;
};

TEST_F(ListEditors, ChildWindowListIsEditedSavedAndRefillsBothCombos) {
    seedLists();
    ComboHost host;
    // One combo holds a text that is in the list and the other a text that is not; both must read
    // the same after the refill.
    host.cmb(3)->setEditText("c");
    host.cmb(5)->setEditText("已不存在");
    testsupport::ScriptedResponder r;
    clinic::frmData w;
    w.sComeFrom = "frmUser";
    w.iFromIndex = 5;
    w.host = &host;
    w.Form_Load();
    // The opener passes the number of its combo, and Form_Load() turns it into the number of the
    // list. Combo 5 uses list 3, and in the other tests 6 becomes 4 and 15 becomes 13, while combo
    // 3 stays at list 3.
    EXPECT_EQ(w.iFromIndex, 3);
    EXPECT_FALSE(w.lstData->isEnabled());
    EXPECT_EQ(w.lstData->currentItem()->text(), QString("文化程度"));
    EXPECT_EQ(w.gridData->cellText(0, 1), QString("值列表"));
    // The id column is there but has no width: the save needs the ids, the user does not see them.
    EXPECT_EQ(w.gridData->columnWidth(2), 0);
    // the editor lists by text
    EXPECT_EQ(column(w.gridData, 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(column(w.gridData, 2), (QStringList{"3", "4", "2"}));

    // rename "a", delete "b", add two rows (one before "c", one with odd text)
    type(w.gridData, 1, 1, "a2");
    w.gridData->setCurrentCell(2, 1);
    r.answer(Answer::Yes);
    w.cmdDel->click();
    EXPECT_EQ(column(w.gridData, 1), (QStringList{"a2", "c"}));
    // The delete reaches the table at once, while the rename of row 3 is still only in the grid:
    // the table says a where the grid says a2.
    EXPECT_EQ(listRows(3), QString("2:文化程度:c|3:文化程度:a"));  // deleted at once
    // Row 2 is now c, since b has gone. A new row goes in before the current one, which gives a2,
    // blank, c.
    w.gridData->setCurrentCell(2, 1);
    w.cmdAdd->click();
    EXPECT_EQ(column(w.gridData, 1), (QStringList{"a2", "", "c"}));
    type(w.gridData, 2, 1, kOdd);
    // The last row is 3 and holds c, so the next new row takes number 3 and pushes c down to 4.
    w.gridData->setCurrentCell(w.gridData->rows() - 1, 1);
    w.cmdAdd->click();
    type(w.gridData, 3, 1, "d");
    w.cmdOK->click();
    EXPECT_EQ(r.texts().last(), QString("保存成功！"));
    // Four rows: a2 and c from before, and the two added ones.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM datatab WHERE indexkey = 3"), QString("4"));
    // The renamed entry keeps id 3, so saving updates a known row instead of deleting it and
    // adding another.
    EXPECT_EQ(scalar("SELECT sParamVaue FROM datatab WHERE id = 3"), QString("a2"));
    EXPECT_EQ(scalar("SELECT sParamName FROM datatab WHERE sParamVaue = ?", {kOdd}), QString("文化程度"));
    EXPECT_EQ(scalar("SELECT indexkey FROM datatab WHERE sParamVaue = 'd'"), QString("3"));
    // reloaded with every row's id
    for (const QString& id : column(w.gridData, 2))
        EXPECT_GT(id.toInt(), 0);
    EXPECT_TRUE(column(w.gridData, 1).contains(kOdd));

    // the close box refills cmb(3) and cmb(5), by id, each keeping its text
    w.show();
    EXPECT_TRUE(w.close());
    const QString oddId = scalar("SELECT id FROM datatab WHERE sParamVaue = ?", {kOdd});
    const QString dId = scalar("SELECT id FROM datatab WHERE sParamVaue = 'd'");
    // The combos are filled by id, unlike the grid, which sorts by text. That puts c (2) before a2
    // (3), followed by the new rows in the order in which they were stored.
    const QStringList expected{"c#2", "a2#3", kOdd + "#" + oddId, "d#" + dId};
    EXPECT_EQ(host.items(3), expected);
    EXPECT_EQ(host.items(5), expected);
    EXPECT_EQ(host.cmb(3)->currentText(), QString("c"));
    EXPECT_EQ(host.cmb(5)->currentText(), QString("已不存在"));
    // Combo 4 belongs to another list, so the refill leaves it empty.
    EXPECT_EQ(host.cmb(4)->count(), 0);
    EXPECT_EQ(w.sComeFrom, QString("frmUser"));
    EXPECT_EQ(w.iFromIndex, 3);
}

TEST_F(ListEditors, DeleteNeedsYesAndASavedRowDeletedElsewhereIsStoredAgain) {
    seedLists();
    testsupport::ScriptedResponder r;
    clinic::frmData w;
    w.sComeFrom = "frmUserEdit";
    w.iFromIndex = 15;
    w.Form_Load();
    EXPECT_EQ(w.iFromIndex, 13);
    ASSERT_EQ(column(w.gridData, 1), QStringList{"母乳"});
    w.gridData->setCurrentCell(1, 1);
    r.answer(Answer::No);
    w.cmdDel->click();
    EXPECT_EQ(r.messages.last().title, QString("重要提示"));
    EXPECT_EQ(r.messages.last().buttons, platform::ui::Buttons::YesNo);
    EXPECT_EQ(r.texts().last(), QString("确认要删除吗？删除后无法恢复。"));
    // The header and the one entry: No leaves the grid as it was.
    EXPECT_EQ(w.gridData->rows(), 2);
    EXPECT_EQ(listRows(13), QString("5:喂养情况:母乳"));

    // The grid still holds id 5, but that row no longer exists, so an update by id would find
    // nothing and the entry would be lost.
    exec("DELETE FROM datatab WHERE id = 5");  // another window
    w.cmdOK->click();
    const QString again = listRows(13);
    EXPECT_TRUE(again.endsWith(":母乳")) << again.toStdString();
    // The entry is back under a new id; the old one is not used again.
    EXPECT_FALSE(again.startsWith("5:"));
    // the list had no rows left: the new row has no list name
    EXPECT_EQ(scalar("SELECT sParamName FROM datatab WHERE indexkey = 13"), QString());
}

// A list entry is held to its column: the cell's editor takes 100
// characters, and a longer text in a cell is refused before anything is stored.
TEST_F(ListEditors, AnEntryLongerThanItsColumnIsRefusedAndNothingStored) {
    seedLists();
    testsupport::ScriptedResponder r;
    clinic::frmData w;
    w.iFromIndex = 3;
    w.Form_Load();
    // A longer entry is refused whole, never cut at the column's length.
    type(w.gridData, 1, 1, QString(101, QChar(0x5803)));
    // Lets the event loop run, so that whatever the commit has queued is finished before the cell
    // and the message are checked.
    QTest::qWait(20);
    EXPECT_EQ(w.gridData->cellText(1, 1), "a");
    EXPECT_EQ(r.texts(), QStringList{"“" + QString(101, QChar(0x5803)) + "”太长，没有填入。这里最多填100个字符。"});
    // Cleared so that the check after the save sees just the message of the save.
    r.messages.clear();
    // Exactly 100 characters are accepted, so the limit includes its end value.
    type(w.gridData, 1, 1, QString(100, QChar(0x5803)));
    EXPECT_EQ(w.gridData->cellText(1, 1), QString(100, QChar(0x5803)));
    // Writes to the cell directly and so goes round the editor and its length check. The check
    // made by the save itself is what is left to refuse the text.
    w.gridData->setCellText(2, 1, QString(101, QChar(0x5803)));  // as a stored text would stand
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{"“值列表”最多100个字，请改短后再保存！"});
    // Row 1 had a valid new text, yet it was not stored either. The save has to check all rows
    // before it writes the first one, or a refusal would leave the list half saved.
    EXPECT_EQ(listRows(3), QString("2:文化程度:c|3:文化程度:a|4:文化程度:b"));
    w.gridData->setCellText(2, 1, "b2");
    w.cmdOK->click();
    EXPECT_EQ(r.texts().last(), QString("保存成功！"));
    EXPECT_EQ(scalar("SELECT sParamVaue FROM datatab WHERE id = 3"), QString(100, QChar(0x5803)));
}

TEST_F(ListEditors, DefaultStoresTheShownTextPerList) {
    seedLists();
    testsupport::ScriptedResponder r;
    clinic::frmData w;
    w.sComeFrom = "frmUser";
    w.iFromIndex = 6;  // list 4 has no entry yet
    w.Form_Load();
    EXPECT_EQ(w.iFromIndex, 4);
    // The header row alone, as list 4 has no entries.
    EXPECT_EQ(w.gridData->rows(), 1);
    // an unsaved row's text becomes the default
    w.cmdAdd->click();
    type(w.gridData, 1, 1, kOdd);
    w.gridData->setCurrentCell(1, 1);
    w.cmdDefault->click();
    EXPECT_EQ(r.texts().last(), QString("设置成功！"));
    // The key ends in the number of the list, 4, and not in that of the combo it was opened from,
    // 6.
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "indexkey4"), kOdd);
    EXPECT_EQ(w.cmdDefault->toolTip(), QString("将选中的行设置为儿童资料登记时对应字段的默认值"));
    // the header row stores nothing
    const int before = r.messages.size();
    w.gridData->setCurrentCell(0, 1);
    w.cmdDefault->click();
    EXPECT_EQ(r.messages.size(), before);
}

TEST_F(ListEditors, TreeOpeningPicksAnyListAndRefreshesNothing) {
    seedLists();
    // A second name for list 3. The entries of the list box are pairs of name and number, so this
    // gives one more line but no new list.
    exec("INSERT INTO datatab (indexkey, sParamName, sParamVaue) VALUES (3, '文化', 'x')");
    testsupport::ScriptedResponder r;
    clinic::frmData w;
    w.Form_Load();
    EXPECT_TRUE(w.lstData->isEnabled());
    // a list under two names shows twice, both editing the same list
    QStringList names;
    for (int i = 0; i < w.lstData->count(); ++i)
        names << w.lstData->item(i)->text() + "=" + w.lstData->item(i)->data(Qt::UserRole).toString();
    // The four are 血型, 文化程度, 文化 and 喂养情况, of which two carry the number 3.
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.contains("文化=3"));
    EXPECT_TRUE(names.contains("文化程度=3"));
    EXPECT_EQ(w.lstData->currentRow(), 0);
    EXPECT_EQ(w.iFromIndex, 1);
    EXPECT_EQ(column(w.gridData, 1), QStringList{"A"});
    w.lstData->setCurrentRow(names.indexOf("文化=3"));
    // The handler is called directly after the row is set, in place of a mouse click.
    w.lstData_Click();
    EXPECT_EQ(w.iFromIndex, 3);
    // The values are chosen by list number, so those stored under both names appear.
    EXPECT_EQ(column(w.gridData, 1), (QStringList{"a", "b", "c", "x"}));
    w.cmdCancel->click();
    EXPECT_TRUE(r.messages.isEmpty());
}

TEST_F(ListEditors, RegisteredWindowsTakeTheRequestAndALaterOpeningStartsFresh) {
    seedLists();
    clinic::registerListEditors();
    ComboHost host;
    // Differs from the stored b only in case. A refill that selected the matching entry would show
    // b instead of the typed B.
    host.cmb(5)->setEditText("B");
    auto& req = common::childEditorRequest();
    req.host = &host;
    req.dataComeFrom = "frmUser";
    req.dataFromIndex = 5;
    testsupport::ScriptedResponder r;
    QStringList seen;
    // The handler is called while the dialog is open and has to close it, or the opening would not
    // return. An ASSERT in here leaves the lambda, not the test.
    r.onDialog([&](QDialog* d) {
        auto* w = dynamic_cast<clinic::frmData*>(d);
        ASSERT_NE(w, nullptr);
        seen << w->sComeFrom + ":" + QString::number(w->iFromIndex);
        EXPECT_EQ(w->parentWidget(), &host);
        EXPECT_FALSE(w->lstData->isEnabled());
        EXPECT_EQ(column(w->gridData, 1), (QStringList{"a", "b", "c"}));
        w->cmdCancel->click();
    });
    const auto* open = clinic::state().windows.find("frmData");
    ASSERT_NE(open, nullptr);
    (*open)();
    EXPECT_EQ(r.dialogTitles, QStringList{"常用数据设置"});
    // Cancel closes the window without saving, but the combos are refilled all the same.
    EXPECT_EQ(host.items(5), (QStringList{"c#2", "a#3", "b#4"}));
    EXPECT_EQ(host.cmb(5)->currentText(), QString("B"));
    // the opening took what it was given
    EXPECT_EQ(req.host, nullptr);
    // The opening empties the request, so settings meant for one window cannot reach the next.
    EXPECT_EQ(req.dataComeFrom, QString());
    EXPECT_EQ(req.dataFromIndex, 0);

    // the tree's opening sets nothing: no opener form, list 0, so the first
    // list is chosen and any list can be picked; a host left by a window that
    // is no opener of the editor (the camera's) is not refilled
    req.host = &host;
    // A row that a refill would bring in as "d#6". That combo 5 still shows three entries
    // afterwards proves that it was not refilled.
    exec("INSERT INTO datatab (id, indexkey, sParamName, sParamVaue) VALUES (6, 3, '文化程度', 'd')");
    r.onDialog([&](QDialog* d) {
        auto* w = dynamic_cast<clinic::frmData*>(d);
        ASSERT_NE(w, nullptr);
        seen << w->sComeFrom + ":" + QString::number(w->iFromIndex);
        EXPECT_EQ(w->host, nullptr);
        EXPECT_EQ(w->parentWidget(), nullptr);
        EXPECT_TRUE(w->lstData->isEnabled());
        EXPECT_EQ(w->lstData->currentRow(), 0);
        EXPECT_EQ(column(w->gridData, 1), QStringList{"A"});
        w->cmdCancel->click();
    });
    (*open)();
    EXPECT_EQ(seen, (QStringList{"frmUser:3", ":1"}));
    EXPECT_EQ(host.items(5), (QStringList{"c#2", "a#3", "b#4"}));
    // The pointer is dropped even though this opening made no use of it.
    EXPECT_EQ(req.host, nullptr);

    ASSERT_TRUE(clinic::state().windows.has("frmSchool"));
    ASSERT_TRUE(clinic::state().windows.has("frmSchool.yey"));
    r.onDialog([](QDialog* d) {
        auto* w = dynamic_cast<clinic::frmSchool*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->sComeFrom, QString("yey"));
        w->cmdCancel->click();  // no page window: nothing to rebuild
    });
    (*clinic::state().windows.find("frmSchool.yey"))();
    // The origin was passed through the shared request and cleared again, which is what lets the
    // next plain opening see an empty sComeFrom.
    EXPECT_EQ(req.schoolComeFrom, QString());
    EXPECT_EQ(r.dialogTitles.last(), QString("幼儿园管理"));
    // the next opening without an opener does not believe it came from the tree
    r.onDialog([](QDialog* d) {
        auto* w = dynamic_cast<clinic::frmSchool*>(d);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->sComeFrom, QString());
        d->reject();
    });
    (*clinic::state().windows.find("frmSchool"))();
    EXPECT_EQ(r.dialogTitles.size(), 4);
}

TEST_F(ListEditors, SchoolAddRefusals) {
    exec("INSERT INTO schooltab (sName, sCode) VALUES ('阳光', 'yg')");
    testsupport::ScriptedResponder r;
    clinic::frmSchool w;
    w.Form_Load();
    struct Case {
        const char* name;
        const char* code;
        QString message;
    };
    // Covers an empty name, reserved codes, taken names or codes, and bad characters. Blanks are
    // removed and case is ignored before a code is compared, so " Va nto " is refused as a
    // reserved one. With an empty code the initials of the name are used: "阳 光" gives yg, which is
    // taken, while "abc" yields no initials and the code counts as empty.
    const Case cases[] = {
        {"  ", "abc", "幼儿园名称不可为空！"},
        {"新园", "MySQL", "幼儿园代号不能为MySQL"},
        {"新园", " Va nto ", "幼儿园代号不能为Vanto"},
        {"新园", "sys", "幼儿园代号不能为sys"},
        {"新园", "INFORMATION_schema", "幼儿园代号不能为INFORMATION_schema"},
        {"新园", "Performance_Schema", "幼儿园代号不能为Performance_Schema"},
        {"新园", "TEST", "幼儿园代号不能为TEST"},
        {"阳光", "other", "指定的幼儿园“名称”或“代号”已经存在！"},
        {"别的", "yg", "指定的幼儿园“名称”或“代号”已经存在！"},
        {"阳 光", "", "指定的幼儿园“名称”或“代号”已经存在！"},  // the initials are taken
        {"abc", "", "幼儿园代号不可为空，请填写幼儿园代号！"},
        {"新园", "a-b;drop", "幼儿园代号只能由字母、数字和下划线组成！“a-b;drop”不能作为幼儿园代号，没有添加。"},
        {"新园", "园", "幼儿园代号只能由字母、数字和下划线组成！“园”不能作为幼儿园代号，没有添加。"},
    };
    for (const Case& c : cases) {
        w.txtName->setText(QString::fromUtf8(c.name));
        w.txtCode->setText(QString::fromUtf8(c.code));
        w.cmdOK->click();
        EXPECT_EQ(r.texts().last(), c.message) << c.name << "/" << c.code;
        // the boxes keep what was typed (or the generated code)
        EXPECT_EQ(w.txtName->text(), QString::fromUtf8(c.name));
    }
    // The seeded kindergarten is still the only one, so no case in the table stored anything.
    EXPECT_EQ(schools(), QString("阳光:yg"));
    EXPECT_EQ(w.gridData->rows(), 2);
}

TEST_F(ListEditors, EditorsAreFixedInSizeAndCentredOnTheScreenOverTheirOpener) {
    seedLists();
    clinic::registerListEditors();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint centre = screen->availableGeometry().center();
    // an opener away from the screen's centre, where a dialog would be put by default
    ComboHost host;
    host.setGeometry(10, 10, 200, 200);
    host.show();
    testsupport::ScriptedResponder r;
    QList<QSize> sizes;
    auto check = [&](QDialog* d) {
        sizes << d->size();
        // Equal minimum and maximum sizes are what stops the user from resizing the window.
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        EXPECT_FALSE(d->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(QRect(d->pos(), d->size()).center(), centre) << d->windowTitle().toStdString();
        d->reject();
    };
    // A handler serves one dialog. Two openings follow, so it is queued twice.
    r.onDialog(check);
    r.onDialog(check);
    auto& req = common::childEditorRequest();
    req.host = &host;
    req.dataComeFrom = "frmUser";
    req.dataFromIndex = 1;
    (*clinic::state().windows.find("frmData"))();
    // Has to be set again, because the first opening cleared the request.
    req.host = &host;
    req.schoolComeFrom = "frmUser";
    (*clinic::state().windows.find("frmSchool"))();
    EXPECT_EQ(r.dialogTitles, (QStringList{"常用数据设置", "幼儿园管理"}));
    EXPECT_EQ(sizes, (QList<QSize>{{472, 448}, {414, 554}}));
}

TEST_F(ListEditors, ErrorReportsNameTheFormAndTheRoutineThatFailed) {
    seedLists();
    exec("INSERT INTO schooltab (sName, sCode) VALUES ('阳光', 'yg')");
    testsupport::ScriptedResponder r;
    QStringList reports;
    auto report = [&](QDialog* d) {
        if (auto* e = qobject_cast<common::frmErr*>(d))
            reports << e->reportText.section("\r\n", 0, 0);
        // Closes the report so that the failing routine can return and the next case can run.
        d->reject();
    };
    // The table is taken away at the moment the routine is to fail, and put
    // back after each case.
    auto lose = [&](const char* table) { exec(QString("RENAME TABLE %1 TO %1_gone").arg(table)); };
    // Undoes the rename, and must run after each case: the next one needs the table to load its
    // window or to rename it again.
    auto putBack = [&](const char* table) { exec(QString("RENAME TABLE %1_gone TO %1").arg(table)); };
    ComboHost host;
    struct Case {
        const char* table;
        std::function<void()> run;
        const char* expected;
    };
    // Except in the two Form_Load() cases, the window is loaded first and the table taken away
    // afterwards, so that the failure happens in the routine under test and not while loading.
    const QList<Case> cases = {
        {"datatab", [&] { lose("datatab"); clinic::frmData w; w.Form_Load(); },
         "在frmData 的 Form_Load()中发生如下错误："},
        {"datatab", [&] {
             clinic::frmData w;
             w.Form_Load();
             lose("datatab");
             w.lstData->setCurrentRow(1);
             w.lstData_Click();
         }, "在frmData 的 lstData_Click()中发生如下错误："},
        {"datatab", [&] {
             clinic::frmData w;
             w.Form_Load();
             lose("datatab");
             w.cmdOK->click();
         }, "在frmData 的 cmdOK_Click()中发生如下错误："},
        // the refill runs however the window is closed: by its command or by Escape
        {"datatab", [&] {
             clinic::frmData w;
             w.sComeFrom = "frmUser";
             w.iFromIndex = 3;
             w.host = &host;
             w.Form_Load();
             lose("datatab");
             w.cmdCancel->click();
         }, "在frmData 的 refreshOpener()中发生如下错误："},
        {"datatab", [&] {
             clinic::frmData w;
             w.sComeFrom = "frmUserEdit";
             w.iFromIndex = 3;
             w.host = &host;
             w.Form_Load();
             lose("datatab");
             w.reject();
         }, "在frmData 的 refreshOpener()中发生如下错误："},
        {"schooltab", [&] { lose("schooltab"); clinic::frmSchool w; w.Form_Load(); },
         "在frmSchool 的 Form_Load()中发生如下错误："},
        {"schooltab", [&] {
             clinic::frmSchool w;
             w.Form_Load();
             lose("schooltab");
             w.cmdSave->click();
         }, "在frmSchool 的 cmdSave_Click()中发生如下错误："},
        {"schooltab", [&] {
             clinic::frmSchool w;
             w.Form_Load();
             lose("schooltab");
             w.txtName->setText("新园");
             w.txtCode->setText("xy");
             w.cmdOK->click();
         }, "在frmSchool 的 cmdOK_Click()中发生如下错误："},
        {"schooltab", [&] {
             clinic::frmSchool w;
             w.sComeFrom = "frmUser";
             w.host = &host;
             w.Form_Load();
             lose("schooltab");
             w.cmdCancel->click();
         }, "在frmSchool 的 refreshOpener()中发生如下错误："},
    };
    QStringList expected;
    for (const Case& c : cases) {
        r.onDialog(report);
        // The windows are local to the lambda, so they are gone by the time the table is put back.
        c.run();
        putBack(c.table);
        expected << QString::fromUtf8(c.expected);
    }
    EXPECT_EQ(reports, expected);
    // One dialog for each case: a failure is reported once, by the routine where it happened, and
    // not again by a caller.
    EXPECT_EQ(r.dialogTitles.size(), cases.size());
}

// The kindergarten switch takes its database from the code: the program's own
// and the server's databases are never one.
TEST(KindergartenCodes, ReservedDatabaseNamesAreNoSafeNames) {
    // Reserved names are refused in any case, as are an empty code and codes with characters other
    // than letters, digits and underscores, such as a dash or a path.
    for (const char* code : {"vanto", "MySQL", "sys", "SYS", "information_schema", "Information_Schema",
                             "performance_schema", "PERFORMANCE_SCHEMA", "test", "Test", "a-b", "", "../x"})
        EXPECT_FALSE(clinic::isSafeDatabaseName(code)) << code;
    // A code that merely begins with a reserved word is allowed, so the comparison is with the
    // whole name: test1 passes although test does not.
    for (const char* code : {"yg", "Yey01", "test1", "sys_", "mysql2", "a_b"})
        EXPECT_TRUE(clinic::isSafeDatabaseName(code)) << code;
}

TEST_F(ListEditors, SchoolAddRenameDeleteDefaultAndComboRefill) {
    // The ids run against the order of the names, so the grid showing a园 first proves that it
    // sorts by name.
    exec("INSERT INTO schooltab (id, sName, sCode) VALUES (1, 'b园', 'bb'), (2, 'a园', 'aa')");
    ComboHost host;
    host.cmb(2)->setEditText("b园");
    testsupport::ScriptedResponder r;
    clinic::frmSchool w;
    // Written in capitals on purpose: the refill at the end still happens, so the opener's name is
    // compared without regard to case.
    w.sComeFrom = "FRMUSEREDIT";
    w.host = &host;
    w.Form_Load();
    EXPECT_EQ(w.gridData->cellText(0, 1), QString("幼儿园名称"));
    EXPECT_EQ(w.gridData->cellText(0, 2), QString("幼儿园代码"));
    EXPECT_FALSE(w.gridData->isCellEditable(1, 2));
    EXPECT_EQ(column(w.gridData, 1), (QStringList{"a园", "b园"}));

    // blanks inside the name go; a blank code becomes the name's initials
    const QString name = QStringLiteral("向 日葵") + kOdd;
    w.txtName->setText(name);
    w.txtCode->setText("  ");
    w.cmdOK->click();
    // The name has four blanks, one in its first part and three in kOdd. The initials are taken
    // from the name without them, which is also how it is stored.
    const QString initials = common::pinyinInitials(QString(name).remove(' '));
    ASSERT_FALSE(initials.isEmpty());
    EXPECT_EQ(w.txtCode->text(), initials);
    // The box keeps the name as typed; the blanks are removed only from what is stored.
    EXPECT_EQ(w.txtName->text(), name);
    EXPECT_EQ(r.texts().last(), QString("添加成功！"));
    EXPECT_EQ(scalar("SELECT sCode FROM schooltab WHERE sName = ?", {QString(name).remove(' ')}), initials);
    EXPECT_EQ(w.gridData->rows(), 4);

    // rename keeps blanks and odd characters; the code cell picks the row
    const int bRow = column(w.gridData, 2).indexOf("bb") + 1;
    type(w.gridData, bRow, 1, " c " + kOdd);
    w.cmdSave->click();
    EXPECT_EQ(r.texts().last(), QString("保存成功！"));
    // Unlike an add, a rename stores the text as it stands, with its leading blank.
    EXPECT_EQ(scalar("SELECT sName FROM schooltab WHERE sCode = 'bb'"), " c " + kOdd);

    // default: the shown name
    w.gridData->setCurrentCell(bRow, 1);
    w.cmdDefault->click();
    EXPECT_EQ(r.texts().last(), QString("设置成功！"));
    EXPECT_EQ(platform::settings::get("tolvan", "mcv", "indexkey2"), " c " + kOdd);

    // delete: No keeps it, Yes removes the row and the grid row
    const int aRow = column(w.gridData, 2).indexOf("aa") + 1;
    w.gridData->setCurrentCell(aRow, 1);
    r.answer(Answer::No);
    w.cmdDel->click();
    EXPECT_EQ(r.texts().last(), QString("会将此幼儿园下的所有相关数据都删除，确认要删除吗？删除后无法恢复。"));
    EXPECT_EQ(r.messages.last().title, QString("重要提示"));
    // Three rows: the two seeded ones and the added one, so No deleted nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM schooltab"), QString("3"));
    r.answer(Answer::Yes);
    w.cmdDel->click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM schooltab WHERE sCode = 'aa'"), QString("0"));
    EXPECT_FALSE(column(w.gridData, 2).contains("aa"));

    // closing refills cmb(2) by name and keeps the old text
    w.cmdCancel->click();
    const QString newId = scalar("SELECT id FROM schooltab WHERE sCode = ?", {initials});
    QStringList expected{" c " + kOdd + "#1", QString(name).remove(' ') + "#" + newId};
    // Checked by size and content and not by order, as the place of the odd names depends on how
    // the database sorts them.
    EXPECT_EQ(host.items(2).size(), 2);
    EXPECT_TRUE(host.items(2).contains(expected[0]));
    EXPECT_TRUE(host.items(2).contains(expected[1]));
    // No kindergarten is called b园 any more after the rename, yet the text of the combo stays.
    EXPECT_EQ(host.cmb(2)->currentText(), QString("b园"));
    EXPECT_EQ(w.sComeFrom, QString("FRMUSEREDIT"));
    EXPECT_EQ(host.cmb(1)->count(), 0);
}

TEST_F(ListEditors, TheKindergartenListShowsLongNamesWhole) {
    exec("INSERT INTO schooltab (sName, sCode) VALUES ('沐城市实验幼儿园东园', 'mcdy'), ('阳光', 'yg')");
    testsupport::ScriptedResponder r;
    clinic::frmSchool w;
    w.Form_Load();
    testsupport::expectTextsWhole(&w, "frmSchool");
    // A name typed longer stays whole once it is in its cell, and so does
    // one that a new kindergarten brings.
    type(w.gridData, 2, 1, "阳光幼儿园（滨江路分园）第二教学点");
    // The renamed cell has not been saved at this point, so the room for the longer text must come
    // from the edit itself and not from a reload.
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
    w.txtName->setText("沐城市实验幼儿园东园分园（滨江路）");
    w.txtCode->setText("mcfy");
    w.cmdOK->click();
    EXPECT_EQ(r.texts(), QStringList{"添加成功！"});
    EXPECT_EQ(testsupport::cutTexts(&w), QStringList());
}

}  // namespace
