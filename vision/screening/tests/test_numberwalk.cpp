// Every place of vistrel where staff type, found by walking its windows, the
// cells of their grids and the forms of its page windows, started from Main
// on the demo data: "12,7" typed into each through the window, and the save,
// update or search asked for straight from it. A place that takes a number
// (a vision value, a height, a weight, a count) refuses it with the message
// that names it and stores nothing; a text place stores it as typed; a search
// box keeps it. Never 127, 12.7, 12 or 0.
#include "bodyitems.h"
#include "demotest.h"

#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/browser/browser.h"
#include "platform/grid/grid.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/numberwalk.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"
#include "vision/core/classcache.h"
#include "vision/core/frmWEB.h"
#include "vision/core/state.h"
#include "vision/screening/checksessions.h"
#include "vision/screening/frmTJGrid.h"
#include "vision/screening/modHealthItem.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <iostream>

namespace {

using testsupport::clickOn;
using testsupport::PlaceOutcome;
using testsupport::ScriptedResponder;
using testsupport::TypingPlace;

using Opener = std::function<void(const std::function<void(QWidget*)>&)>;

// A double-click on the tree node of that key, as staff open its page or
// window; false when the tree has no such node.
bool doubleClickNode(vision::frmWEB* w, const QString& key) {
    w->webTree->expandAll();
    for (QTreeWidgetItemIterator it(w->webTree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            w->webTree->setCurrentItem(*it);
            w->webTree_DblClick();
            return true;
        }
    return false;
}

class VistrelNumberWalk : public VistrelDemoTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VistrelDemoTest::SetUp());
        // A session of a check-up beside the vision screening: height,
        // weight, a count of caries and a note.
        bodyitems::add(local());
        localExec("INSERT INTO checkBodyMainTab (id, dCheckTime, iType, sInfo, iTeacher) VALUES (2, ?, 1, '体检', 0)",
                  {QDate::currentDate().toString("yyyy-MM-dd")});
        for (int item : {bodyitems::height, bodyitems::weight, bodyitems::caries, bodyitems::note})
            localExec("INSERT INTO checkBodyMain_SmallItemTab (iMainID, iSmallItemID) VALUES (2, ?)", {item});
    }

    vision::frmWEB* pageWindow(const QString& key) {
        const int i = st().openSlotOf(key);
        return i ? st().webForms.value(i).data() : nullptr;
    }

    // A modal window opened by a click on its button, walked while it is open.
    static Opener modal(ScriptedResponder& r, QAbstractButton* b) {
        return testsupport::openModal(r, [b] { clickOn(b); });
    }

    static testsupport::WindowWalk windowWalk(const QString& name, Opener open,
                                              std::function<void(QWidget*, const TypingPlace&)> submit,
                                              std::function<void(QWidget*, const TypingPlace&)> prepare = {},
                                              QStringList skip = {}) {
        testsupport::WindowWalk walk;
        walk.window = name;
        walk.open = std::move(open);
        walk.submit = std::move(submit);
        walk.prepare = std::move(prepare);
        walk.skip = std::move(skip);
        return walk;
    }

    // The forms of a page window: every tree node's page (a node that opens
    // a window of its own or a file dialog is left to skip) and the page of
    // the first edit link of each page. show() brings the window back when a
    // store closed it.
    QList<PlaceOutcome> walkPageWindow(ScriptedResponder& r, testsupport::StoredValues& stored, const QString& key,
                                       const QString& caption, bool tree,
                                       const std::function<bool(const QString& node)>& skip,
                                       const std::function<void(platform::Browser&, const QString&)>& prepare) {
        QList<PlaceOutcome> out;
        QSet<QString> walked, pagesWalked;
        const auto open = [&]() -> vision::frmWEB* {
            vision::frmWEB* w = pageWindow(key);
            if (!w) {
                vision::newFrmWeb(key, caption, tree, QString());
                w = pageWindow(key);
                EXPECT_TRUE(w) << key.toStdString();
                if (w)
                    browsertest::waitLoaded(*w->WebEdit);
            }
            return w;
        };
        QStringList nodes{QString()};  // the window's first page
        if (tree) {
            vision::frmWEB* w = open();
            w->webTree->expandAll();
            nodes.clear();
            for (QTreeWidgetItemIterator it(w->webTree); *it; ++it) {
                const QString node = (*it)->data(0, Qt::UserRole).toString();
                if (!node.isEmpty() && !(skip && skip(node)))
                    nodes << node;
            }
        }
        const auto showNode = [&](const QString& node) {
            vision::frmWEB* w = open();
            if (!w)
                return;
            if (node.isEmpty()) {
                // A window without a tree shows its one page afresh when opened.
                w->closeByRegistry();
                QApplication::processEvents();
                open();
                return;
            }
            if (doubleClickNode(w, node))
                browsertest::waitLoaded(*w->WebEdit);
        };
        for (const QString& node : nodes) {
            for (const bool viaEdit : {false, true}) {
                showNode(node);
                vision::frmWEB* w = open();
                if (!w)
                    continue;
                QString edit;
                if (viaEdit) {
                    for (const platform::PageElement& e : w->WebEdit->snapshot().elements)
                        if (e.tagName == QLatin1String("A") && e.id.startsWith(QLatin1String("edit"))) {
                            edit = e.id;
                            break;
                        }
                    if (edit.isEmpty())
                        continue;
                }
                testsupport::PageWalk page;
                page.window = caption;
                page.page = (node.isEmpty() ? QString() : "[" + node + "] ") + w->WebEdit->snapshot().title +
                            (edit.isEmpty() ? QString() : " " + edit);
                page.browser = w->WebEdit;
                page.walked = &walked;
                const auto click = [&, edit](const QString& id) {
                    QPointer<vision::frmWEB> shown = pageWindow(key);
                    const qsizetype said = r.messages.size();
                    browsertest::userClick(*shown->WebEdit, id);
                    browsertest::waitUntil(
                        [&] { return !shown || shown->WebEdit->isLoading() || r.messages.size() > said; }, 5000);
                    QTest::qWait(50);
                    if (shown)
                        browsertest::waitLoaded(*shown->WebEdit);
                    // A store that closed the window (the kindergarten's data):
                    // the page is read again in the window opened anew.
                    if (!shown)
                        page.browser = open()->WebEdit;
                };
                page.show = [&, node, edit] {
                    testsupport::giveUpEntries(local());
                    showNode(node);
                    if (!edit.isEmpty())
                        click(edit);
                    page.browser = open()->WebEdit;
                };
                page.click = click;
                page.prepare = [&](const QString& field) { prepare(*page.browser, field); };
                // The same form of another record (its name in 【】 in the
                // title) reads its fields by the same code: walked once.
                page.show();
                QString kind = page.browser->snapshot().title;
                kind.remove(QRegularExpression("【[^】]*】"));
                if (pagesWalked.contains(kind))
                    continue;
                pagesWalked.insert(kind);
                out += testsupport::walkPageForms(page, stored, r);
            }
        }
        return out;
    }
};

// Fills the fields of a form that a store requires, other than the one walked.
void fillRequired(platform::Browser& b, const QString& walked, const QList<std::pair<QString, QString>>& fields) {
    for (const auto& [name, value] : fields)
        if (walked != name)
            browsertest::runInPage(b, QString("(function(){var e=document.getElementsByName('%1')[0];"
                                              "if(e&&e.value==='')e.value='%2';})()")
                                          .arg(name, value));
}

TEST_F(VistrelNumberWalk, EveryPlaceRefusesASlipForANumberOrKeepsItAsTyped) {
    ScriptedResponder r;
    ASSERT_FALSE(runMain(r)) << r.texts().join('|').toStdString();
    vision::frmSJ* w = vision::frmSJIfAny();
    ASSERT_TRUE(w);
    // The history's buttons on the window, as on a screen of that size.
    w->showNormal();
    w->resize(1600, 1000);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // One screening of today in the history, for its cells to be walked.
    localExec("insert into sj (sNo,sName,dBirthday,iSex,dCheckDate,sSchool,sClass,iSmallId1,iSmallId3) values "
              "('C1','史历',?,1,?,'阳光幼儿园','大一班','4.9','-0.5')",
              {QDate::currentDate().addYears(-5).toString("yyyy-MM-dd"), QDate::currentDate().toString("yyyy-MM-dd")});
    const int historyRow = localScalar("select max(id) from sj").toInt();
    testsupport::StoredValues stored;
    stored.watch(admin(), "vanto");
    stored.watch(local(), "local");
    QList<PlaceOutcome> outcomes;
    const auto walk = [&](const testsupport::WindowWalk& window) {
        outcomes += testsupport::walkWindowListed(window, stored, r);
    };

    // The walk-in window: a child in the block for "仅保存", a row of the
    // history for "更新行", its name box for "查询".
    walk(
        windowWalk(
            "frmSJ 单个儿童视力筛查测评",
            [w](const std::function<void(QWidget*)>& inWindow) { inWindow(w); },
            [w](QWidget*, const TypingPlace& p) {
                const bool search = p.widget == w->txtNameSearch ||
                                    p.widget == static_cast<QWidget*>(w->cmbSchool_s) ||
                                    p.widget == static_cast<QWidget*>(w->cmbClass_s);
                clickOn(p.widget == w->gridH ? static_cast<QWidget*>(w->cmdUpdate)
                        : search             ? static_cast<QWidget*>(w->cmdSearch)
                                             : static_cast<QWidget*>(w->cmdSave));
            },
            [&, w](QWidget*, const TypingPlace& p) {
                // The history's row as it was stored, whatever a walked cell
                // made of it.
                localExec("update sj set sSchool='阳光幼儿园',sClass='大一班',sNo='C1',sName='史历' where id=?",
                          {historyRow});
                w->txtNo->clear();
                w->txtName->setText("王小");
                w->dtBirthday->setDate(QDate::currentDate().addYears(-5));
                // The history lists the screening stored before the walk:
                // when its places are looked for, and before each of them.
                const bool history = !p.widget || p.widget == w->gridH;
                w->txtNameSearch->setText(history ? "史历" : "");
                w->cmbSchool_s->setEditText(QString());
                w->cmbClass_s->setEditText(QString());
                if (history) {
                    w->cmdSearch_Click();
                    w->gridH->setCurrentCell(1, 1);  // the row chosen
                }
            },
            // The sex is chosen from its list (the save reads "男" or anything
            // else); the telephone shows the register's and the walk-in record
            // holds none.
            {"QComboBox 性", "QLineEdit 联系电话"}));

    // The child picker, and the registration it opens for a new child: a
    // card number and a name of its own each time.
    walk(
        windowWalk("frmSelUser (the child picker)", modal(r, w->cmdSearchNo),
                   [](QWidget* d, const TypingPlace&) { clickOn(dynamic_cast<common::frmSelUser*>(d)->cmdSearch); }));
    int registered = 0;
    walk(
        windowWalk(
            "frmUser 儿童建档 (from the picker)",
            [&](const std::function<void(QWidget*)>& inWindow) {
                r.onDialog([&](QDialog* picker) {
                    r.onDialog([&](QDialog* form) { inWindow(form); });
                    clickOn(dynamic_cast<common::frmSelUser*>(picker)->cmdAdd);
                    picker->reject();
                });
                clickOn(w->cmdSearchNo);
            },
            [](QWidget* d, const TypingPlace&) { clickOn(dynamic_cast<common::frmUser*>(d)->cmdOK); },
            [&](QWidget* d, const TypingPlace&) {
                auto* u = dynamic_cast<common::frmUser*>(d);
                ++registered;
                u->txtNo->setText(QString("W%1").arg(registered));
                u->txtName->setText(QString("走查%1").arg(registered));
            },
            // The sex is chosen from its list, as in the walk-in window.
            {"QComboBox 性"}));

    // The notation setting, and the start window with its database dialog.
    walk(windowWalk("frmWEB_C 视力标准设置", modal(r, w->cmdSetup), {}));
    vision::frmMain* m = &vision::showStartWindow();
    ASSERT_TRUE(browsertest::waitUntil([&] { return browsertest::waitLoaded(*m->WebEdit) && !m->boundIds().isEmpty(); }));
    walk(windowWalk("frmMain 开始窗口", [m](const std::function<void(QWidget*)>& inWindow) { inWindow(m); }, {}));
    walk(windowWalk("frmDBSet 数据库备份和恢复", testsupport::openModal(r, [m] { m->openChildMenu("dbSet", "", ""); }),
                    {}));

    // The page windows of the kindergarten, its classes, children and
    // screenings. A node that opens a file dialog (the import, the export)
    // or the class entry window (a class of a session) is left out here.
    const auto none = [](platform::Browser&, const QString&) {};
    outcomes += walkPageWindow(r, stored, "school", "幼儿园基本信息", false, {}, none);
    outcomes += walkPageWindow(r, stored, "class", "班级管理", true, {}, none);
    int added = 0;
    outcomes += walkPageWindow(
        r, stored, "student", "儿童管理", true,
        [](const QString& node) { return node.contains("daoru") || node.contains("daochu"); },
        [&](platform::Browser& b, const QString& field) {
            ++added;
            fillRequired(b, field,
                         {{"sStudentID", QString("Z%1").arg(added)}, {"sName", QString("走查%1").arg(added)},
                          {"dBirthday", "2020-01-15"}});
        });
    outcomes += walkPageWindow(
        r, stored, "health", "全园视力筛查", true,
        [](const QString& node) {
            const common::ParamPairs p = common::parseQueryString(node);
            return !common::getParam(p, "item3", true).trimmed().isEmpty();
        },
        none);

    // The class entry window of a class, for the vision screening (opened
    // from its node in the tree) and for a check-up session that a local
    // file brings (the tree lists vision screenings only; the window opens
    // on it as on any session): a child chosen, each cell saved with "保存".
    vision::frmWEB* health = pageWindow("health");
    ASSERT_TRUE(health);
    const int classIndex = vision::findClassIndex(localScalar("SELECT id FROM classTab WHERE sClassID='X01'").toInt());
    const QString visionNode = "item1=2&item2=" + QString::number(vision::findSessionIndex(1)) + "&item3= " +
                               QString::number(classIndex);
    const std::function<void()> openers[] = {
        [&] { EXPECT_TRUE(doubleClickNode(health, visionNode)) << visionNode.toStdString(); },
        [&] { vision::openClassEntry(vision::findSessionIndex(2), classIndex); },
    };
    for (int k = 0; k < 2; ++k)
        walk(
            windowWalk(
                k == 0 ? "frmTJGrid 儿童体检登记和测评 (视力筛查)" : "frmTJGrid 儿童体检登记和测评 (体检)",
                testsupport::openModal(r, openers[k]),
                [](QWidget* d, const TypingPlace&) { clickOn(qobject_cast<vision::frmTJGrid*>(d)->cmdSave); },
                [](QWidget* d, const TypingPlace&) {
                    auto* g = qobject_cast<vision::frmTJGrid*>(d);
                    if (g->iS_Id <= 0 && g->lstStudent->count() > 0)
                        g->lstStudent->setCurrentRow(0);
                }));

    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const PlaceOutcome& o : outcomes)
            std::cout << o.line().toStdString() << "\n";
    EXPECT_EQ(testsupport::unsound(outcomes), QStringList());
}

}  // namespace
