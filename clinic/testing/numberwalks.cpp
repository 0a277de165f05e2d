#include "clinic/testing/numberwalks.h"

#include "clinic/testing/childpicker.h"

#include "clinic/catalogue/checkupeditors.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/checkupentry.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/core/modMain.h"
#include "clinic/checkuplists/frmETList.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/state.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/frmUserEdit.h"
#include "common/frmErr.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "common/typednumber.h"
#include "platform/browser/browser.h"
#include "platform/ui/ui.h"
#include "platform/grid/grid.h"
#include "clinic/growth/growth.h"
#include "platform/db/recordset.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/gridkeys.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTableWidget>
#include <QTreeWidgetItemIterator>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <iostream>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace clinic::testing {

namespace {

using testsupport::clickCellInWindow;
using testsupport::clickOn;
using testsupport::ScriptedResponder;

template <class W>
W* as(QWidget* w) {
    return dynamic_cast<W*>(w);
}

// The class of a window as its drive is known by: many windows of the
// clinic are no Q_OBJECT, so the meta-object would name only QDialog.
QString classOf(const QWidget* w) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(*w).name());
}

// A connection of the test's own, as another desk's program would open it:
// the program's check of a child's records comes with every connection this
// program opens to its database (any opened with its connection string), so
// the test's differs by a session statement of its own.
void openOwnConnection(platform::Connection& own) {
    own.open(state().dbConnection.connectionString() + QStringLiteral(";INITSTMT=SET @desk='test'"));
}

// A card number that a walk stored as typed is the slip: the next place that
// stores a card number would be refused as taken.
// On a connection of the test's own: the program's takes a child's records
// only through a change of them.
void giveUpWalkedCard() {
    platform::Connection own;
    openOwnConnection(own);
    own.execute(QStringLiteral("UPDATE childsjtab SET sNo = CONCAT('given-up-', id) WHERE sNo = ?"),
                {testsupport::kNumberSlip});
}

// The walk's entries that earlier places stored, given up
// (testsupport::giveUpEntries) on a connection of the test's own.
void giveUpWalkedEntries(const QStringList& tables = {}) {
    platform::Connection own;
    openOwnConnection(own);
    testsupport::giveUpEntries(own, tables);
}

// The card change that took an entry of the walk gives the child a card the
// walk types again: the child (by its row) is given its card back, with its
// records, to be picked again for the next place.
void giveBackReplacedCard(const QString& cardToReplace, qint64& child) {
    platform::Connection own;
    openOwnConnection(own);
    const auto cardOf = [&](const QString& where, const QVariant& value) {
        platform::Recordset rs;
        rs.open(QStringLiteral("SELECT id, sNo FROM childsjtab WHERE ") + where + QStringLiteral(" = ?"), own, {value});
        return rs.eof() ? std::pair<qint64, QString>{0, QString()}
                        : std::pair<qint64, QString>{rs.field(0).toString().toLongLong(), rs.field(1).toString()};
    };
    if (child == 0)
        child = cardOf(QStringLiteral("sNo"), cardToReplace).first;
    const QString now = cardOf(QStringLiteral("id"), child).second;
    if (child == 0 || now.isEmpty() || now == cardToReplace)
        return;
    for (const char* table : {"checkbodysjtab", "jk_yfjz_tab", "childsjtab"})
        own.execute(QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET sNo = ? WHERE sNo = ?"),
                    {cardToReplace, now});
}

// The check-up keeps a row's advice only with a value of the row: the row of
// an advice cell walked gets a value first.
void giveRowAValue(frmSJ* e, const QString& place) {
    static const QRegularExpression cell(QStringLiteral("^(grid\\w+)\\((\\d+),5\\)"));
    const QRegularExpressionMatch m = cell.match(place);
    if (!m.hasMatch())
        return;
    auto* g = e->findChild<platform::Grid*>(m.captured(1));
    const int r = m.captured(2).toInt();
    if (!g || !g->cellText(r, 2).isEmpty())
        return;
    const int id = g->cellText(r, 6).toInt();
    const healthSmallItem* item = catalogueItemById(id);
    QString value = QStringLiteral("1");
    if (item && item->iGradeType == 2 && !item->grades.isEmpty())
        value = item->grades.first().sEveryGradeName;
    else if (itemValueKind(id) == ItemValueKind::Text)
        value = QStringLiteral("正常");
    g->setCellText(r, 2, value);
}

}  // namespace

QMap<QString, WindowDrive> windowDrives(ScriptedResponder& r, const QString& cardNo, const QString& cardToReplace) {
    using testsupport::TypingPlace;
    QMap<QString, WindowDrive> d;
    auto* counter = new int(0);  // lives with the test process: the names a registration takes
    d["clinic::frmSJ"] = {[&r, cardNo](QWidget* w, const TypingPlace& place) {
                              auto* e = as<frmSJ>(w);
                              if (e->txtNo->text().isEmpty())
                                  pickChild(r, cardNo, e->cmdSearchNo);
                              giveRowAValue(e, place.where);
                          },
                          [](QWidget* w, const TypingPlace&) { clickOn(as<frmSJ>(w)->cmdSaveAll); }};
    d["clinic::frmTJH"] = {{}, [](QWidget* w, const TypingPlace&) { clickOn(as<frmTJH>(w)->cmdSearch); }};
    d["clinic::frmTJGZ"] = {{}, [](QWidget* w, const TypingPlace&) { clickOn(as<frmTJGZ>(w)->cmdSearch); }};
    d["clinic::frmETList"] = {{}, [](QWidget* w, const TypingPlace&) { clickOn(as<frmETList>(w)->cmdSearch); }};
    d["common::frmSelUser"] = {
        {}, [](QWidget* w, const TypingPlace&) { clickOn(as<common::frmSelUser>(w)->cmdSearch); }};
    // A new child needs a card number and a name no child has; the card
    // number walked before is given up.
    WindowDrive user{[counter](QWidget* w, const TypingPlace&) {
                         auto* u = as<common::frmUser>(w);
                         ++*counter;
                         u->txtNo->setText(QStringLiteral("W%1").arg(*counter));
                         u->txtName->setText(QStringLiteral("走查%1").arg(*counter));
                         giveUpWalkedCard();
                     },
                     [](QWidget* w, const TypingPlace&) { clickOn(as<common::frmUser>(w)->cmdOK); }};
    // The sex is chosen from its list; the save reads "男" or anything else.
    user.skip = {QStringLiteral("QComboBox 性")};
    d["common::frmUser"] = user;
    WindowDrive edit{[cardNo](QWidget* w, const TypingPlace&) {
                         auto* u = as<frmUserEdit>(w);
                         if (u->txtName->text().isEmpty())
                             u->txtNo->setText(cardNo);
                     },
                     [](QWidget* w, const TypingPlace&) { clickOn(as<frmUserEdit>(w)->cmdOK); }};
    edit.skip = user.skip;
    d["clinic::frmUserEdit"] = edit;
    auto* replaced = new qint64(0);  // lives with the test process: the row of the child whose card changes
    d["clinic::frmHK"] = {[&r, cardToReplace, replaced](QWidget* w, const TypingPlace&) {
                              auto* h = as<frmHK>(w);
                              giveBackReplacedCard(cardToReplace, *replaced);
                              giveUpWalkedCard();
                              if (h->txtOldNo->text().isEmpty())
                                  pickChild(r, cardToReplace, h->cmdSelOldNo);
                          },
                          [](QWidget* w, const TypingPlace&) { clickOn(as<frmHK>(w)->cmdOK); }};
    d["clinic::frmData"] = {{}, [](QWidget* w, const TypingPlace&) { clickOn(as<frmData>(w)->cmdOK); }, true};
    // A kindergarten is added with a name and a code.
    d["clinic::frmSchool"] = {[counter](QWidget* w, const TypingPlace& place) {
                                  auto* s = as<frmSchool>(w);
                                  giveUpWalkedEntries({QStringLiteral("schooltab")});
                                  ++*counter;
                                  if (place.widget == s->txtName)
                                      s->txtCode->setText(QStringLiteral("wk%1").arg(*counter));
                                  if (place.widget == s->txtCode)
                                      s->txtName->setText(QStringLiteral("走查园%1").arg(*counter));
                              },
                              [](QWidget* w, const TypingPlace& place) {
                                  auto* s = as<frmSchool>(w);
                                  clickOn(place.widget == s->gridData ? s->cmdSave : s->cmdOK);
                              },
                              true};
    const auto rowEditor = [](QWidget* w, const TypingPlace&) { clickOn(as<RowListEditor>(w)->cmdOK); };
    d["clinic::frmTJNL"] = {{}, rowEditor, true};
    d["clinic::frmTJJZ"] = {{}, rowEditor, true};
    // The guidance texts belong to the band chosen in the list.
    d["clinic::frmTJJY"] = {[](QWidget* w, const TypingPlace&) {
                                auto* g = as<frmTJJY>(w);
                                if (g->gridTJNL->rows() > 1 && g->gridTJNL->currentRow() < 1) {
                                    g->gridTJNL->setCurrentCell(1, 1);
                                    g->gridTJNL_Click();
                                }
                            },
                            [](QWidget* w, const TypingPlace&) { clickOn(as<frmTJJY>(w)->cmdOK); }};
    d["common::frmCam"] = {{}, [](QWidget*, const TypingPlace&) {}};
    return d;
}

QList<testsupport::PlaceOutcome> walkRegisteredWindows(
    ScriptedResponder& r, testsupport::StoredValues& stored, const QMap<QString, WindowDrive>& drives,
    const QList<std::pair<QString, std::function<void()>>>& extra, const QStringList& leftOut) {
    QList<std::pair<QString, std::function<void()>>> windows;
    QStringList names = state().windows.names();
    names.sort();
    for (const QString& name : names)
        if (!leftOut.contains(name, Qt::CaseInsensitive))
            windows.append({name, [name] { (*state().windows.find(name))(); }});
    windows += extra;
    QList<testsupport::PlaceOutcome> out;
    for (const auto& [name, opener] : windows) {
        QString className;
        const auto drive = [&](QWidget* w) -> const WindowDrive* {
            className = classOf(w);
            const auto it = drives.find(className);
            return it == drives.end() ? nullptr : &*it;
        };
        testsupport::WindowWalk walk;
        walk.window = name;
        walk.open = [&, opener = opener](const std::function<void(QWidget*)>& inWindow) {
            bool opened = false;
            r.onDialog([&](QDialog* dialog) {
                opened = true;
                if (!drive(dialog)) {
                    ADD_FAILURE() << "no drive for the window " << name.toStdString() << " (" << className.toStdString()
                                  << ")";
                    return;
                }
                inWindow(dialog);
            });
            opener();
            if (!opened)
                r.dropDialogHandlers();
        };
        walk.prepare = [&](QWidget* w, const testsupport::TypingPlace& place) {
            // The walk asks for the places after its first prepare: the drive
            // of the window's class says which.
            if (const WindowDrive* d = drive(w)) {
                walk.rowsAlike = d->rowsAlike;
                walk.skip = d->skip;
                if (d->prepare)
                    d->prepare(w, place);
            }
        };
        walk.submit = [&](QWidget* w, const testsupport::TypingPlace& place) {
            if (const WindowDrive* d = drive(w); d && d->submit)
                d->submit(w, place);
        };
        const QList<testsupport::PlaceOutcome> walked = testsupport::walkWindow(walk, stored, r);
        out += walked;
        if (walked.isEmpty())
            out << testsupport::PlaceOutcome{name, {}, QStringLiteral("no place"), true, {}, {}};
    }
    return out;
}

namespace {

// The other fields of the walked one's form that a submit requires, filled
// where empty: a number field (named i... or f...) with 1, a text field with
// a name of its own.
void fillOtherFields(platform::Browser& b, const QString& walked) {
    static int n = 0;
    ++n;
    browsertest::runInPage(b, QStringLiteral(R"JS(
(function (walked, n) {
    var f = document.getElementsByName(walked)[0];
    if (!f || !f.form) return;
    var all = f.form.elements;
    for (var i = 0; i < all.length; ++i) {
        var e = all[i];
        if (e == f || e.value !== '' || !(e.tagName == 'TEXTAREA' || (e.tagName == 'INPUT' && e.type == 'text')))
            continue;
        e.value = /^[if][A-Z]/.test(e.name) ? '1' : '走查' + n;
    }
})('%1', %2))JS").arg(walked).arg(n));
}

// A click on an element of the shown page, and the wait until what it asked
// for is done: the next page loaded, or a message said.
void clickAndSettle(platform::Browser& b, ScriptedResponder& r, const QString& id) {
    const qsizetype said = r.messages.size();
    browsertest::userClick(b, id);
    browsertest::waitUntil([&] { return b.isLoading() || r.messages.size() > said; }, 5000);
    browsertest::waitLoaded(b);
}

}  // namespace

QList<testsupport::PlaceOutcome> walkPageWindow(frmWEB* w, ScriptedResponder& r, testsupport::StoredValues& stored,
                                                const std::function<bool(const QString&)>& skip) {
    QList<testsupport::PlaceOutcome> out;
    QSet<QString> walked;
    platform::Browser& b = *w->WebEdit;
    w->webTree->expandAll();
    QStringList keys;
    for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
        keys << (*it)->data(0, Qt::UserRole).toString();
    const auto showNode = [w, &b](const QString& key) {
        for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key) {
                w->webTree->setCurrentItem(*it);
                w->webTree_DblClick();
                if (b.isLoading())
                    browsertest::waitLoaded(b);
                return true;
            }
        return false;
    };
    for (const QString& key : keys) {
        if (key.isEmpty() || (skip && skip(key)))
            continue;
        w->webTree->expandAll();
        if (!showNode(key))
            continue;
        if (!browsertest::waitLoaded(b))
            continue;
        QTreeWidgetItem* node = w->webTree->currentItem();
        const QString where = QStringLiteral("[") + (node ? node->text(0) : key) + QStringLiteral("] ");
        const QString title = b.snapshot().title;
        testsupport::PageWalk page{w->windowTitle(), where + title, &b,
                                   [&] {
                                       giveUpWalkedEntries();
                                       showNode(key);
                                   },
                                   [&](const QString& id) { clickAndSettle(b, r, id); },
                                   [&](const QString& field) { fillOtherFields(b, field); }, &walked};
        out += testsupport::walkPageForms(page, stored, r);
        // The forms its edit links lead to: one link of each kind (the
        // same link of another record leads to the same form).
        showNode(key);
        QStringList links;
        QSet<QString> kinds;
        static const QRegularExpression trailingDigits(QStringLiteral("\\d+$"));
        for (const platform::PageElement& e : b.snapshot().elements) {
            if (e.tagName != QLatin1String("A") || !e.id.startsWith(QLatin1String("edit")))
                continue;
            const QString kind = QString(e.id).remove(trailingDigits);
            if (!kinds.contains(kind)) {
                kinds.insert(kind);
                links << e.id;
            }
        }
        for (const QString& link : links) {
            testsupport::PageWalk linked{w->windowTitle(), where + link, &b,
                                         [&] {
                                             giveUpWalkedEntries();
                                             showNode(key);
                                             clickAndSettle(b, r, link);
                                         },
                                         [&](const QString& id) { clickAndSettle(b, r, id); },
                                         [&](const QString& field) { fillOtherFields(b, field); }, &walked};
            out += testsupport::walkPageForms(linked, stored, r);
        }
    }
    return out;
}

QString EntryNumber::line() const {
    return cell + QStringLiteral(" | ") + typed + QStringLiteral(" | ") + shown + QStringLiteral(" | ") +
           said.join(QStringLiteral(" / ")) + QStringLiteral(" | ") + stored + QStringLiteral(" | ") + rating +
           QStringLiteral(" | ") + printed;
}

namespace {

// What the report prints of an item: the cell of a value of the child block,
// or the entry of a list.
QString printedOf(const QString& report, const QString& name) {
    static const QHash<QString, QString> block = {{QStringLiteral("身高"), QStringLiteral("身长")},
                                                 {QStringLiteral("体重"), QStringLiteral("体重")},
                                                 {QStringLiteral("头围"), QStringLiteral("头围")},
                                                 {QStringLiteral("血红蛋白"), QStringLiteral("血红蛋白")},
                                                 {QStringLiteral("W/H"), QStringLiteral("W/H")},
                                                 {QStringLiteral("发育评价"), QStringLiteral("发育评价")}};
    if (block.contains(name)) {
        const QRegularExpression cell(QStringLiteral("<b>") + block.value(name) + QStringLiteral("：</b>([^<]*)<"));
        const QRegularExpressionMatch m = cell.match(report);
        return m.hasMatch() ? block.value(name) + QStringLiteral("：") + m.captured(1).trimmed() : QString();
    }
    const QRegularExpression entry(QRegularExpression::escape(name) + QStringLiteral("：([^；<]*)；"));
    const QRegularExpressionMatch m = entry.match(report);
    return m.hasMatch() ? name + QStringLiteral("：") + m.captured(1) : QString();
}

// What 保存并打印 pressed in the entry window said, and the report it showed
// (none when a question's "否" or a refusal stopped it).
struct Printed {
    QStringList said;
    bool shown = false;
    QString report;
};
Printed pressPrint(ScriptedResponder& r, frmSJ& w) {
    Printed p;
    const qsizetype from = r.messages.size();
    r.onDialog([&p](QDialog*) {
        p.shown = true;
        p.report = state().pageHtml;
    });
    clickOn(w.cmdPrint);
    QTest::qWait(20);
    if (!p.shown)
        r.dropDialogHandlers();
    for (qsizetype i = from; i < r.messages.size(); ++i)
        p.said << r.messages[i].text;
    return p;
}

int rowOfItem(const platform::Grid* g, int id) {
    for (int r = 1; r < g->rows(); ++r)
        if (g->cellText(r, 6) == QString::number(id))
            return r;
    return -1;
}

}  // namespace

namespace {

// The grid and row of an item's 测量数据 cell in the entry window; none when
// no grid lists it.
std::pair<platform::Grid*, int> cellOfItem(frmSJ& w, int id) {
    for (platform::Grid* grid : {w.gridSZFY, w.gridWG, w.gridCRB})
        if (const int row = rowOfItem(grid, id); row > 0)
            return {grid, row};
    return {nullptr, -1};
}

}  // namespace

QList<EntryNumber> entryNumbers(ScriptedResponder& r, platform::Connection& db, const QString& cardNo,
                                const QList<int>& items, const QStringList& typed) {
    QList<EntryNumber> out;
    const CheckupRules& rules = checkupRules();
    for (const int id : items) {
        const int ratingItem = id == 1 ? 3 : id == 2 ? 4 : id == rules.headItem ? rules.headRateItem : 0;
        for (const QString& text : typed) {
            db.execute(QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ?"), {cardNo});
            // A new check-up in a window of its own: a window that stored
            // one asks before a save replaces what was deleted since.
            frmSJ w;
            w.Form_Load();
            w.show();
            pickChild(r, cardNo, w.cmdSearchNo);
            const auto [g, row] = cellOfItem(w, id);
            if (!g) {
                ADD_FAILURE() << "no row of item " << id;
                break;
            }
            EntryNumber e{g->cellText(row, 1), text};
            clickCellInWindow(*g, row, 2);
            testsupport::typeInto(g->table(), text);
            const Printed printed = pressPrint(r, w);
            e.said = printed.said;
            e.shown = g->cellText(row, 2) + QStringLiteral(" ") + g->cellText(row, 3);
            const auto value = [&](int item) {
                platform::Recordset rs;
                rs.open(QStringLiteral("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = ?"), db,
                        {cardNo, item});
                return rs.eof() ? QString() : rs.field(0).toString();
            };
            e.stored = value(id);
            if (ratingItem > 0)
                e.rating = value(ratingItem);
            e.printed = printed.shown ? printedOf(printed.report, e.cell) : QStringLiteral("(no report)");
            if (printed.shown)
                e.report = printed.report;
            out << e;
        }
    }
    return out;
}

QStringList outcomeLines(const QList<testsupport::PlaceOutcome>& outcomes) {
    QStringList out;
    for (const testsupport::PlaceOutcome& o : outcomes)
        out << o.line();
    return out;
}

namespace {

QString scalarOf(platform::Connection& db, const QString& sql) {
    platform::Recordset rs;
    rs.open(sql, db);
    return rs.eof() ? QString() : rs.field(0).toString();
}

const QString kDemoBoy = QStringLiteral("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");

}  // namespace

QList<testsupport::PlaceOutcome> walkProgram(
    ScriptedResponder& r, platform::Connection& db,
    const std::function<void(testsupport::StoredValues&, QList<testsupport::PlaceOutcome>&)>& pages) {
    const QString boy = scalarOf(db, kDemoBoy);
    const QString other = scalarOf(db, QStringLiteral("SELECT sNo FROM childsjtab WHERE sName <> '张子轩' ORDER BY id"));
    EXPECT_FALSE(boy.isEmpty());
    EXPECT_FALSE(other.isEmpty());
    testsupport::StoredValues stored;
    stored.watch(db, QStringLiteral("vanto"));
    QElapsedTimer clock;
    clock.start();
    // The windows first: the page forms rename the catalogue's items.
    QList<testsupport::PlaceOutcome> outcomes = walkRegisteredWindows(
        r, stored, windowDrives(r, boy, other),
        {{QStringLiteral("frmSelUser (the child picker)"),
          [] {
              common::frmSelUser picker;
              platform::ui::execDialog(picker);
          }}},
        // The camera opens from a child window, for its photo.
        {QStringLiteral("frmCam")});
    const qint64 windows = clock.restart();
    db.execute(QStringLiteral("UPDATE checkBodySmallItemTab SET iLocked = 0"));
    db.execute(QStringLiteral("UPDATE checkBodyBigItemTab SET iLocked = 0"));
    loadHealthItems();
    stored.takeNew();
    pages(stored, outcomes);
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT")) {
        std::cout << "windows " << windows << " ms, pages " << clock.elapsed() << " ms\n";
        for (const QString& line : outcomeLines(outcomes))
            std::cout << line.toStdString() << "\n";
    }
    return outcomes;
}

void expectEntryNumbers(ScriptedResponder& r, platform::Connection& db, const QList<int>& items) {
    const QString boy = scalarOf(db, kDemoBoy);
    ASSERT_FALSE(boy.isEmpty());
    const QStringList typed = {QStringLiteral("92,5"),   QStringLiteral("92，5"), QStringLiteral("９２．５"),
                               QStringLiteral("1e2"),    QStringLiteral("92.5cm"), QStringLiteral("-3"),
                               QStringLiteral("92.5"),   QStringLiteral(" 92.5")};
    const QList<EntryNumber> table = entryNumbers(r, db, boy, items, typed);
    ASSERT_EQ(table.size(), items.size() * typed.size());
    for (const EntryNumber& e : table) {
        SCOPED_TRACE(e.line().toStdString());
        const bool meant = QString(e.typed).remove(u' ').replace(QStringLiteral("９２．５"), QStringLiteral("92.5")) ==
                           QStringLiteral("92.5");
        // No eye sees 92.5: an acuity cell refuses it as a slip (the range
        // of each notation: expectEntryAcuities).
        const bool acuity = e.cell.endsWith(QStringLiteral("眼视力"));
        if (meant && !acuity) {
            EXPECT_TRUE(e.shown.startsWith(QStringLiteral("92.5 ")));
            // 92.5 is a height a child of his age may have; as a weight or
            // a head it is not, and the save asks (answered "是") about the
            // number it read.
            if (e.cell == QStringLiteral("身高"))
                EXPECT_TRUE(e.said.isEmpty());
            else if (!e.said.isEmpty())
                EXPECT_EQ(e.said, QStringList{e.cell + QStringLiteral("92.5超出了该年龄儿童可能的范围，是否仍然保存？")});
            EXPECT_EQ(e.stored, QStringLiteral("92.5"));
            EXPECT_TRUE(e.printed.contains(QStringLiteral("92.5")));
        } else {
            EXPECT_EQ(e.shown, QStringLiteral(" "));
            ASSERT_EQ(e.said.size(), 1);
            // The cell shows full-width digits as ASCII while they are
            // typed: the message names what it shows.
            EXPECT_TRUE(e.said[0].startsWith(QStringLiteral("“") + e.typed + QStringLiteral("”")) ||
                        e.said[0].startsWith(QStringLiteral("“") + common::asciiNumberChars(e.typed).trimmed() +
                                             QStringLiteral("”")))
                << e.said[0].toStdString();
            EXPECT_EQ(e.stored, QString());
            EXPECT_EQ(e.rating, QString());
            EXPECT_EQ(e.printed, QStringLiteral("(no report)"));
        }
    }
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const EntryNumber& e : table)
            std::cout << e.line().toStdString() << "\n";
}

namespace {

// The band of a value against five cut points, as the rating tables give it:
// at or below c1 the lowest, at or below c2 the next, below the median, below
// c4, below c5, else the top; 0 for no row.
int bandOf(double v, const QList<double>& c) {
    if (c.size() != 5)
        return 0;
    if (v <= c[0]) return 6;
    if (v <= c[1]) return 5;
    if (v < c[2]) return 4;
    if (v < c[3]) return 3;
    if (v < c[4]) return 2;
    return 1;
}

}  // namespace

void expectImplausibleMeasures(ScriptedResponder& r, platform::Connection& db, int headItem) {
    const QString boy = scalarOf(db, kDemoBoy);
    ASSERT_FALSE(boy.isEmpty());
    db.execute(QStringLiteral("UPDATE childsjtab SET dBirthday = CURDATE() - INTERVAL 2 YEAR WHERE sNo = ?"), {boy});
    const QString question = QStringLiteral("超出了该年龄儿童可能的范围，是否仍然保存？");
    const QString noBand = common::getRateName(common::kImplausibleRating);
    struct Typed {
        int item;
        const char* value;
        char column;
    };
    // 950 and 9.25 a point slipped either way, 135 and 125 a stray digit.
    const Typed implausible[] = {
        {1, "950", 'h'}, {1, "9.25", 'h'}, {2, "125", 'w'}, {2, "135", 'w'}, {headItem, "480", 't'}};
    // Where the standard has no reference for the age, the limits are the
    // WHO 2006 table's, and the question says so.
    const QString onFallback = QStringLiteral(
        "超出了该年龄儿童可能的范围（所用的生长标准没有该年龄的参考值，按WHO标准(新2006年)判断），是否仍然保存？");
    QStringList report;
    for (int standard = 1; standard <= 5; ++standard) {
        SCOPED_TRACE(standard);
        db.execute(QStringLiteral("UPDATE appParamTab SET sParamValue = ? WHERE sParamName = 'iWeightHeight'"),
                   {QString::number(standard)});
        state().whModel = standard;
        const auto cutsOf = [&](int item, char column) {
            const QString table = checkupRules().referenceTable(
                item == 1 ? Measurement::Height : item == 2 ? Measurement::Weight : Measurement::Head, standard);
            QStringList columns;
            for (int i = 1; i <= 5; ++i)
                columns << QStringLiteral("f%1%2").arg(QLatin1Char(column)).arg(i);
            platform::Recordset rs;
            rs.open(QStringLiteral("SELECT %1 FROM %2 WHERE iSex = 1 AND dAge = '1902-01-01'")
                        .arg(columns.join(QLatin1Char(',')), table),
                    db);
            QList<double> c;
            if (!rs.eof())
                for (int i = 0; i < 5; ++i)
                    if (!rs.field(i).isNull())
                        c << rs.field(i).toString().toDouble();
            return c;
        };
        for (const Typed& t : implausible) {
            const bool referenced = cutsOf(t.item, t.column).size() == 5;
            for (const auto answer : {platform::ui::Answer::No, platform::ui::Answer::Yes}) {
                r.answer(answer);
                const QList<EntryNumber> got = entryNumbers(r, db, boy, {t.item}, {QString::fromLatin1(t.value)});
                ASSERT_EQ(got.size(), 1);
                const EntryNumber& e = got[0];
                report << QStringLiteral("standard %1 | %2 | %3").arg(standard).arg(
                              answer == platform::ui::Answer::Yes ? QStringLiteral("是") : QStringLiteral("否"),
                              e.line());
                SCOPED_TRACE(e.line().toStdString());
                EXPECT_EQ(e.shown, e.typed + QStringLiteral(" ") + noBand);
                EXPECT_EQ(e.said, QStringList{e.cell + e.typed + (referenced ? question : onFallback)});
                if (answer == platform::ui::Answer::No) {
                    EXPECT_EQ(e.stored, QString());
                    EXPECT_EQ(e.rating, QString());
                    EXPECT_EQ(e.printed, QStringLiteral("(no report)"));
                } else {
                    EXPECT_EQ(e.stored, e.typed);
                    EXPECT_EQ(e.rating, QString::number(common::kImplausibleRating));
                    EXPECT_TRUE(e.printed.contains(e.typed + QStringLiteral("cm ") + noBand) ||
                                e.printed.contains(e.typed + QStringLiteral("kg ") + noBand))
                        << e.printed.toStdString();
                }
            }
        }
        // A height a child has is rated in the band of its cut points, as ever.
        const int band = bandOf(92.5, cutsOf(1, 'h'));
        const QList<EntryNumber> got = entryNumbers(r, db, boy, {1}, {QStringLiteral("92.5")});
        ASSERT_EQ(got.size(), 1);
        const EntryNumber& e = got[0];
        report << QStringLiteral("standard %1 | %2").arg(standard).arg(e.line());
        EXPECT_EQ(e.shown, QStringLiteral("92.5 ") + common::getRateName(band)) << e.line().toStdString();
        EXPECT_TRUE(e.said.isEmpty()) << e.line().toStdString();
        EXPECT_EQ(e.stored, QStringLiteral("92.5"));
        EXPECT_EQ(e.rating, QString::number(band));
        EXPECT_EQ(e.printed, QStringLiteral("身长：92.5cm ") + common::getRateName(band)) << e.line().toStdString();
    }
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const QString& line : report)
            std::cout << line.toStdString() << "\n";
    expectImplausibleWeightForHeight(r, db);
}

void expectGradesAndFiguresAsShown(ScriptedResponder& r, platform::Connection& db) {
    const QString boy = scalarOf(db, kDemoBoy);
    ASSERT_FALSE(boy.isEmpty());
    constexpr int kCaries = 14;
    struct Graded {
        int count;
        const char* typed;
        const char* shown;
        const char* printed;
    } graded[] = {
        {3, "5", "5 重度", "龋齿：5颗，重度，未矫治"},
        {2, "5", "5 ", "龋齿：5"},
        {2, "2", "2 轻度", "龋齿：2颗，轻度，未矫治"},
    };
    QStringList report;
    for (const Graded& c : graded) {
        db.execute(QStringLiteral("UPDATE checkBodySmallItemTab SET iGradeNum = ? WHERE id = ?"), {c.count, kCaries});
        loadHealthItems();
        const QList<EntryNumber> got = entryNumbers(r, db, boy, {kCaries}, {QString::fromLatin1(c.typed)});
        ASSERT_EQ(got.size(), 1);
        const EntryNumber& e = got[0];
        report << QStringLiteral("%1 grades | %2").arg(c.count).arg(e.line());
        SCOPED_TRACE(e.line().toStdString());
        EXPECT_EQ(e.shown, QString::fromUtf8(c.shown));
        EXPECT_TRUE(e.said.isEmpty());
        EXPECT_EQ(e.stored, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.printed, QString::fromUtf8(c.printed));
    }
    db.execute(QStringLiteral("UPDATE checkBodySmallItemTab SET iGradeNum = 3 WHERE id = ?"), {kCaries});
    loadHealthItems();
    // A weight-for-height figure needs both: a weight of 0 would print
    // -100%, severe wasting.
    for (const auto& [item, typed] : {std::pair{1, "92.5"}, std::pair{2, "12.5"}}) {
        const QList<EntryNumber> got = entryNumbers(r, db, boy, {item}, {QString::fromLatin1(typed)});
        ASSERT_EQ(got.size(), 1);
        const QString wh = printedOf(got[0].report, QStringLiteral("W/H"));
        report << QStringLiteral("%1 alone | %2").arg(got[0].line(), wh);
        EXPECT_EQ(wh, QStringLiteral("W/H：")) << got[0].line().toStdString();
    }
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const QString& line : report)
            std::cout << line.toStdString() << "\n";
}

namespace {

// One check-up of the demo boy: height and weight typed by keys into their
// cells of a new entry window and 保存并打印 clicked through the window,
// the question answered as given.
struct WeightForHeightEntry {
    QString typed;     // "身高 <h> 体重 <w>"
    QStringList names; // the two items' names in the window
    QString verdict;   // the verdict under the grids before the save
    QStringList said;  // the messages
    QString stored;    // "<1>|<2>|<3>|<4>|<5>" of the stored rows, "-" for none
    QString printed;   // 身长, 体重, W/H and 发育评价 of the report; "(no report)"
    QString line() const {
        return typed + QStringLiteral(" | ") + verdict + QStringLiteral(" | ") + said.join(QStringLiteral(" / ")) +
               QStringLiteral(" | ") + stored + QStringLiteral(" | ") + printed;
    }
};

WeightForHeightEntry typeHeightAndWeight(ScriptedResponder& r, platform::Connection& db, const QString& cardNo,
                                         const QString& height, const QString& weight) {
    db.execute(QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ?"), {cardNo});
    frmSJ w;
    w.Form_Load();
    w.show();
    pickChild(r, cardNo, w.cmdSearchNo);
    WeightForHeightEntry e;
    e.typed = QStringLiteral("身高 %1 体重 %2").arg(height, weight);
    for (const auto& [id, text] : {std::pair{1, height}, std::pair{2, weight}}) {
        const auto [g, row] = cellOfItem(w, id);
        if (!g) {
            ADD_FAILURE() << "no row of item " << id;
            return e;
        }
        e.names << g->cellText(row, 1);
        clickCellInWindow(*g, row, 2);
        testsupport::typeInto(g->table(), text);
    }
    // The last value is taken as the focus leaves its cell for the button.
    const Printed printed = pressPrint(r, w);
    e.verdict = w.labYYBL->text();
    e.said = printed.said;
    QStringList stored;
    for (int item : {1, 2, 3, 4, 5}) {
        platform::Recordset rs;
        rs.open(QStringLiteral("SELECT sValue FROM checkbodysjtab WHERE sNo = ? AND iSmallItemID = ?"), db,
                {cardNo, item});
        stored << (rs.eof() ? QStringLiteral("-") : rs.field(0).toString());
    }
    e.stored = stored.join(QLatin1Char('|'));
    if (!printed.shown) {
        e.printed = QStringLiteral("(no report)");
    } else {
        QStringList cells;
        for (const char* name : {"身高", "体重", "W/H", "发育评价"})
            cells << printedOf(printed.report, QString::fromUtf8(name));
        e.printed = cells.join(QStringLiteral("; "));
    }
    return e;
}

}  // namespace

void expectImplausibleWeightForHeight(ScriptedResponder& r, platform::Connection& db) {
    const QString boy = scalarOf(db, kDemoBoy);
    ASSERT_FALSE(boy.isEmpty());
    db.execute(QStringLiteral("UPDATE childsjtab SET dBirthday = CURDATE() - INTERVAL 2 YEAR WHERE sNo = ?"), {boy});
    db.execute(QStringLiteral("UPDATE appParamTab SET sParamValue = '1' WHERE sParamName = 'iYingYangModel'"));
    state().yingYangModel = 1;
    const QString word = common::implausibleWeightForHeightVerdict();
    const QString noFigure = QStringLiteral("W/H：") + common::getRateName(common::kImplausibleRating);
    struct Case {
        const char* height;
        const char* weight;
        bool beyond;
    };
    // 8.5 kg at 100 cm lies below -5 SD of the boys' row (9.865 kg), 18 kg at
    // 80 cm above +5 SD (15.49 kg); 10 kg at 100 cm and 15 kg at 80 cm are
    // within, and judged as ever.
    const Case cases[] = {{"100", "8.5", true}, {"100", "10", false}, {"80", "18", true}, {"80", "15", false}};
    QStringList lines;
    for (int standard : {1, 3, 4}) {
        SCOPED_TRACE(standard);
        db.execute(QStringLiteral("UPDATE appParamTab SET sParamValue = ? WHERE sParamName = 'iWeightHeight'"),
                   {QString::number(standard)});
        state().whModel = standard;
        for (const Case& c : cases) {
            const QString height = QString::fromLatin1(c.height), weight = QString::fromLatin1(c.weight);
            for (const auto answer : {platform::ui::Answer::No, platform::ui::Answer::Yes}) {
                if (c.beyond)
                    r.answer(answer);
                const WeightForHeightEntry e = typeHeightAndWeight(r, db, boy, height, weight);
                lines << QStringLiteral("standard %1 | %2 | %3")
                             .arg(standard)
                             .arg(!c.beyond ? QStringLiteral("-")
                                  : answer == platform::ui::Answer::Yes ? QStringLiteral("是")
                                                                         : QStringLiteral("否"),
                                  e.line());
                SCOPED_TRACE(e.line().toStdString());
                const QStringList stored = e.stored.split(QLatin1Char('|'));
                ASSERT_EQ(stored.size(), 5);
                // Each value is within its limits for the age: rated in a band.
                if (!c.beyond || answer == platform::ui::Answer::Yes) {
                    for (int i : {2, 3})
                        EXPECT_TRUE(stored[i] >= QStringLiteral("1") && stored[i] <= QStringLiteral("6")) << i;
                }
                if (!c.beyond) {
                    EXPECT_TRUE(e.said.isEmpty());
                    EXPECT_NE(e.verdict, word);
                    EXPECT_EQ(stored[0], height);
                    EXPECT_FALSE(e.printed.contains(noFigure)) << e.printed.toStdString();
                    EXPECT_FALSE(e.printed.contains(word));
                    break;
                }
                EXPECT_EQ(e.verdict, word);
                ASSERT_EQ(e.names.size(), 2);
                EXPECT_EQ(e.said, QStringList{e.names[1] + weight + QStringLiteral("超出了") + e.names[0] + height +
                                              QStringLiteral("的儿童可能的范围，是否仍然保存？")});
                if (answer == platform::ui::Answer::No) {
                    EXPECT_EQ(e.stored, QStringLiteral("-|-|-|-|-"));
                    EXPECT_EQ(e.printed, QStringLiteral("(no report)"));
                } else {
                    EXPECT_EQ(stored[0], height);
                    EXPECT_EQ(stored[1], weight);
                    EXPECT_EQ(stored[4], QStringLiteral("0"));  // no growth problem made of it
                    EXPECT_TRUE(e.printed.contains(noFigure)) << e.printed.toStdString();
                    EXPECT_TRUE(e.printed.contains(QStringLiteral("发育评价：") + word)) << e.printed.toStdString();
                }
            }
        }
    }
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const QString& line : lines)
            std::cout << line.toStdString() << "\n";
}

QList<testsupport::OpenedWindow> openRegisteredWindows(ScriptedResponder& r, const QStringList& leftOut) {
    QList<testsupport::OpenedWindow> out;
    QStringList names = state().windows.names();
    names.sort();
    for (const QString& name : names)
        if (!leftOut.contains(name, Qt::CaseInsensitive))
            out << testsupport::openNoting(r, name, [&] { (*state().windows.find(name))(); });
    return out;
}

namespace {

// The vision notation stored as the settings page stores it (0 five-point,
// 1 decimal), as another program's switch leaves it.
void storeNotation(platform::Connection& db, int slModel) {
    db.execute(QStringLiteral("DELETE FROM appParamTab WHERE sParamName = 'iSLModel'"));
    db.execute(QStringLiteral("INSERT INTO appParamTab (sParamName, sParamValue) VALUES ('iSLModel', ?)"),
               {QString::number(slModel)});
}

}  // namespace

void expectEntryAcuities(ScriptedResponder& r, platform::Connection& db) {
    const QString boy = scalarOf(db, kDemoBoy);
    ASSERT_FALSE(boy.isEmpty());
    const int slModelBefore = state().slModel;
    const QString fiveRange = QStringLiteral("视力标准为对数值时，视力在0到5.3之间。");
    const QString decimalRange = QStringLiteral("视力标准为非对数值时，视力在0到2.0之间。");
    const auto beyond = [](const char* typed, const QString& range) {
        return QStringLiteral("“") + QString::fromUtf8(typed) + QStringLiteral("”超出了视力的范围，没有填入。") + range;
    };
    // The boy is 2 years 7 months old: normal from 4.7, or from 0.5.
    const struct {
        int slModel;
        const char* typed;
        const char* shown;  // value and 评价; " " when refused
        QString said;
        const char* printed;  // nullptr: no report
    } cases[] = {
        {0, "43", " ", beyond("43", fiveRange), nullptr},
        {0, "4.3", "4.3 近视", {}, "左眼视力：4.3，近视"},
        {0, "0.5", "0.5 近视", {}, "左眼视力：0.5，近视"},
        {0, "92.5", " ", beyond("92.5", fiveRange), nullptr},
        {0, "5.3", "5.3 ", {}, "左眼视力：5.3，"},
        {0, "4.9+2", "4.9+2 ", {}, "左眼视力：4.9+2，"},
        {1, "43", " ", beyond("43", decimalRange), nullptr},
        {1, "4.3", " ", beyond("4.3", decimalRange), nullptr},
        {1, "0.5", "0.5 ", {}, "左眼视力：0.5，"},
        {1, "92.5", " ", beyond("92.5", decimalRange), nullptr},
        {1, "5.3", " ", beyond("5.3", decimalRange), nullptr},
        {1, "4.9+2", " ", beyond("4.9+2", decimalRange), nullptr},
    };
    for (const int slModel : {0, 1}) {
        // Stored as the settings page stores it: the entry window takes the
        // notation stored when it opens.
        storeNotation(db, slModel);
        QStringList typed;
        for (const auto& c : cases)
            if (c.slModel == slModel)
                typed << QString::fromUtf8(c.typed);
        const QList<EntryNumber> table = entryNumbers(r, db, boy, {11}, typed);
        ASSERT_EQ(table.size(), typed.size());
        int i = 0;
        for (const auto& c : cases) {
            if (c.slModel != slModel)
                continue;
            const EntryNumber& e = table[i++];
            SCOPED_TRACE(QString::number(slModel).toStdString() + " " + e.line().toStdString());
            EXPECT_EQ(e.shown, QString::fromUtf8(c.shown));
            EXPECT_EQ(e.said, c.said.isEmpty() ? QStringList() : QStringList{c.said});
            // What is taken is stored as typed; nothing of a refused entry.
            EXPECT_EQ(e.stored, c.printed ? QString::fromUtf8(c.typed) : QString());
            EXPECT_EQ(e.printed, c.printed ? QString::fromUtf8(c.printed) : QStringLiteral("(no report)"));
            if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
                std::cout << (slModel == 0 ? "five-point | " : "decimal | ") << e.line().toStdString() << "\n";
        }
    }
    storeNotation(db, slModelBefore);
    state().slModel = slModelBefore;
}

namespace {

// What one acuity of the child's check-up of today looks like: its cell's
// value and 评价 in the entry window, what 保存并打印 printed of it, what is
// stored (value/notation), and what was said.
struct AcuitySeen {
    QString shown;
    QString printed;
    QString stored;
    QStringList said;
    QString line() const {
        return shown + QStringLiteral(" | ") + printed + QStringLiteral(" | ") + stored + QStringLiteral(" | ") +
               said.join(QStringLiteral(" / "));
    }
};

QString storedAcuity(platform::Connection& db, const QString& cardNo, int item) {
    platform::Recordset rs;
    rs.open(QStringLiteral("SELECT CONCAT(sValue, '/', COALESCE(iSLModel, 'null')) FROM checkbodysjtab "
                           "WHERE sNo = ? AND iSmallItemID = ?"),
            db, {cardNo, item});
    return rs.eof() ? QString() : rs.field(0).toString();
}

const char* const kEyes[] = {"左眼视力", "右眼视力"};

// The two acuities as the window shows them after the keys typed (by item,
// 11 and 12; an empty text types nothing), then 保存并打印 pressed.
QList<AcuitySeen> seeAcuities(ScriptedResponder& r, platform::Connection& db, frmSJ& w, const QString& cardNo,
                              const QStringList& typed) {
    const qsizetype from = r.messages.size();
    for (int eye = 0; eye < 2; ++eye) {
        if (typed.value(eye).isEmpty())
            continue;
        const auto [g, row] = cellOfItem(w, 11 + eye);
        if (!g) {
            ADD_FAILURE() << "no acuity row";
            return {};
        }
        clickCellInWindow(*g, row, 2);
        testsupport::typeInto(g->table(), typed.value(eye));
    }
    // Left through the window before the save: the cell takes the entry.
    clickCellInWindow(*cellOfItem(w, 11).first, cellOfItem(w, 11).second, 1);
    QStringList said;
    for (qsizetype i = from; i < r.messages.size(); ++i)
        said << r.messages[i].text;
    QList<AcuitySeen> out;
    for (int eye = 0; eye < 2; ++eye) {
        const auto [g, row] = cellOfItem(w, 11 + eye);
        out << AcuitySeen{g->cellText(row, 2) + QStringLiteral(" ") + g->cellText(row, 3), {}, {}, said};
    }
    const Printed printed = pressPrint(r, w);
    for (int eye = 0; eye < 2; ++eye) {
        out[eye].printed = printed.shown ? printedOf(printed.report, QString::fromUtf8(kEyes[eye]))
                                         : QStringLiteral("(no report)");
        out[eye].stored = storedAcuity(db, cardNo, 11 + eye);
        out[eye].said += printed.said;
    }
    return out;
}

// A new check-up as the tree opens it, the child picked.
QList<AcuitySeen> inNewCheckup(ScriptedResponder& r, platform::Connection& db, const QString& cardNo,
                               const QStringList& typed) {
    frmSJ w;
    w.Form_Load();
    w.show();
    pickChild(r, cardNo, w.cmdSearchNo);
    return seeAcuities(r, db, w, cardNo, typed);
}

// The child's check-up of today as the history's 查看 opens it.
QList<AcuitySeen> inStoredCheckup(ScriptedResponder& r, platform::Connection& db, const QString& cardNo,
                                  const QStringList& typed = {}) {
    QList<AcuitySeen> out;
    bool opened = false;
    r.onDialog([&](QDialog* d) {
        auto* w = dynamic_cast<frmSJ*>(d);
        if (!w) {
            ADD_FAILURE() << "no entry window";
            return;
        }
        opened = true;
        out = seeAcuities(r, db, *w, cardNo, typed);
        d->reject();
    });
    openCheckupEntry(cardNo, QDate::currentDate());
    EXPECT_TRUE(opened);
    return out;
}

void printAcuity(const QString& when, const AcuitySeen& seen) {
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        std::cout << when.toStdString() << " | " << seen.line().toStdString() << "\n";
}

}  // namespace

void expectAcuitiesKeepTheirNotation(ScriptedResponder& r, platform::Connection& db) {
    const QString boy = scalarOf(db, kDemoBoy);
    ASSERT_FALSE(boy.isEmpty());
    const QString names[] = {QStringLiteral("five-point"), QStringLiteral("decimal")};
    const QString marks[] = {QStringLiteral("（对数值）"), QStringLiteral("（非对数值）")};
    // The boy is 2 years 7 months old: normal from 4.7, or from 0.5.
    const struct {
        int slModel;
        const char* typed;
        const char* finding;  // when taken: "" normal, "近视"; nullptr for 0, no measurement
    } cases[] = {
        {1, "1.0", ""},  {1, "1.5", ""},  {1, "1.2", ""},   {1, "0.8", ""},  {1, "0.3", "近视"},
        {1, "1.0+", ""}, {1, "0", nullptr}, {0, "4.3", "近视"}, {0, "4.9+", ""}, {0, "5.0", ""},
        {0, "1.2", "近视"}, {0, "0", nullptr},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const int other = 1 - c.slModel;
        SCOPED_TRACE((names[c.slModel] + QStringLiteral(" ") + typed).toStdString());
        const QString finding = c.finding ? QString::fromUtf8(c.finding) : QString();
        // As taken: its finding, no mark. "0" has none and prints none.
        const QString shownTaken = typed + QStringLiteral(" ") + finding;
        const QString printedTaken = QStringLiteral("左眼视力：") + typed +
                                     (c.finding ? QStringLiteral("，") + finding : QString());
        // Among the values of the other notation: the same finding, and the
        // notation it was taken in said.
        const QString mark = c.finding ? marks[c.slModel] : QString();
        const QString shownOther = typed + QStringLiteral(" ") + finding + mark;
        const QString printedOther = QStringLiteral("左眼视力：") + typed +
                                     (c.finding ? mark + QStringLiteral("，") + finding : QString());
        const QString stored = typed + QStringLiteral("/") + QString::number(c.slModel);

        db.execute(QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ?"), {boy});
        storeNotation(db, c.slModel);
        const AcuitySeen taken = inNewCheckup(r, db, boy, {typed}).value(0);
        printAcuity(names[c.slModel] + QStringLiteral(" taken"), taken);
        EXPECT_EQ(taken.shown, shownTaken);
        EXPECT_EQ(taken.printed, printedTaken);
        EXPECT_EQ(taken.stored, stored);
        EXPECT_EQ(taken.said, QStringList());

        // Switched by another program: 查看 and 保存并打印 of the check-up
        // show and print it as taken, and the save keeps its notation.
        storeNotation(db, other);
        const AcuitySeen switched = inStoredCheckup(r, db, boy).value(0);
        printAcuity(names[other] + QStringLiteral(" in force"), switched);
        EXPECT_EQ(switched.shown, shownOther);
        EXPECT_EQ(switched.printed, printedOther);
        EXPECT_EQ(switched.stored, stored);
        EXPECT_EQ(switched.said, QStringList());

        // After a restart: the parameters loaded anew, the same.
        state().slModel = c.slModel;
        programGetAppParam();
        EXPECT_EQ(state().slModel, other);
        const AcuitySeen restarted = inStoredCheckup(r, db, boy).value(0);
        printAcuity(names[other] + QStringLiteral(" after a restart"), restarted);
        EXPECT_EQ(restarted.shown, shownOther);
        EXPECT_EQ(restarted.printed, printedOther);
        EXPECT_EQ(restarted.stored, stored);

        // Switched back: as taken.
        storeNotation(db, c.slModel);
        const AcuitySeen back = inStoredCheckup(r, db, boy).value(0);
        printAcuity(names[c.slModel] + QStringLiteral(" again"), back);
        EXPECT_EQ(back.shown, shownTaken);
        EXPECT_EQ(back.printed, printedTaken);
        EXPECT_EQ(back.stored, stored);
    }

    // A value typed again takes the notation in force; the other eye keeps its own.
    {
        SCOPED_TRACE("typed again");
        db.execute(QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ?"), {boy});
        storeNotation(db, 1);
        inNewCheckup(r, db, boy, {QStringLiteral("1.2"), QStringLiteral("1.5")});
        storeNotation(db, 0);
        const QList<AcuitySeen> eyes = inStoredCheckup(r, db, boy, {QStringLiteral("4.6")});
        ASSERT_EQ(eyes.size(), 2);
        printAcuity(QStringLiteral("five-point in force, left typed again"), eyes[0]);
        printAcuity(QStringLiteral("five-point in force, right kept"), eyes[1]);
        EXPECT_EQ(eyes[0].shown, QStringLiteral("4.6 近视"));
        EXPECT_EQ(eyes[0].printed, QStringLiteral("左眼视力：4.6，近视"));
        EXPECT_EQ(eyes[0].stored, QStringLiteral("4.6/0"));
        EXPECT_EQ(eyes[1].shown, QStringLiteral("1.5 （非对数值）"));
        EXPECT_EQ(eyes[1].printed, QStringLiteral("右眼视力：1.5（非对数值），"));
        EXPECT_EQ(eyes[1].stored, QStringLiteral("1.5/1"));
    }

    // A program started before the switch: its next entry window takes the
    // notation stored now.
    {
        SCOPED_TRACE("started before the switch");
        db.execute(QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ?"), {boy});
        storeNotation(db, 0);
        programGetAppParam();
        storeNotation(db, 1);
        const AcuitySeen refused = inNewCheckup(r, db, boy, {QStringLiteral("4.3")}).value(0);
        printAcuity(QStringLiteral("started five-point, decimal stored since: 4.3"), refused);
        EXPECT_EQ(refused.said.value(0), QStringLiteral("“4.3”超出了视力的范围，没有填入。"
                                                        "视力标准为非对数值时，视力在0到2.0之间。"));
        EXPECT_EQ(refused.stored, QString());
        db.execute(QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ?"), {boy});
        const AcuitySeen taken = inNewCheckup(r, db, boy, {QStringLiteral("0.3")}).value(0);
        printAcuity(QStringLiteral("started five-point, decimal stored since: 0.3"), taken);
        EXPECT_EQ(taken.shown, QStringLiteral("0.3 近视"));
        EXPECT_EQ(taken.stored, QStringLiteral("0.3/1"));
        EXPECT_EQ(state().slModel, 1);
    }

    // A database of before: rows without a notation are given the one in
    // force when the tables are brought up to date, and rated in it after
    // any switch.
    {
        SCOPED_TRACE("database of before");
        db.execute(QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ?"), {boy});
        storeNotation(db, 1);
        db.execute(QStringLiteral("ALTER TABLE checkbodysjtab DROP COLUMN iSLModel"));
        db.execute(QStringLiteral("ALTER TABLE checkbodysjundotab DROP COLUMN iSLModel"));
        db.execute(QStringLiteral("INSERT INTO checkbodysjtab (dCheckTime, sNo, iSmallItemID, sValue, iCure, iCheck) "
                                  "VALUES (CURDATE(), ?, 11, '1.2', -1, 1), (CURDATE(), ?, 12, '0.3', -1, 1), "
                                  "(CURDATE(), ?, 9999, NULL, NULL, 1)"),
                   {boy, boy, boy});
        EXPECT_TRUE(upgradeDatabase());
        EXPECT_EQ(storedAcuity(db, boy, 11), QStringLiteral("1.2/1"));
        const QList<AcuitySeen> before = inStoredCheckup(r, db, boy);
        ASSERT_EQ(before.size(), 2);
        EXPECT_EQ(before[0].shown, QStringLiteral("1.2 "));
        EXPECT_EQ(before[1].shown, QStringLiteral("0.3 近视"));
        EXPECT_EQ(before[1].printed, QStringLiteral("右眼视力：0.3，近视"));
        storeNotation(db, 0);
        EXPECT_TRUE(upgradeDatabase());
        const QList<AcuitySeen> switched = inStoredCheckup(r, db, boy);
        ASSERT_EQ(switched.size(), 2);
        for (const AcuitySeen& eye : switched)
            printAcuity(QStringLiteral("database of before, decimal then, five-point now"), eye);
        EXPECT_EQ(switched[0].shown, QStringLiteral("1.2 （非对数值）"));
        EXPECT_EQ(switched[0].printed, QStringLiteral("左眼视力：1.2（非对数值），"));
        EXPECT_EQ(switched[1].shown, QStringLiteral("0.3 近视（非对数值）"));
        EXPECT_EQ(switched[1].printed, QStringLiteral("右眼视力：0.3（非对数值），近视"));
        EXPECT_EQ(switched[1].stored, QStringLiteral("0.3/1"));
    }
    storeNotation(db, 0);
    programGetAppParam();
}

}  // namespace clinic::testing
