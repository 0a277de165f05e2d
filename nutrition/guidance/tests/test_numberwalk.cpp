// Every place of nutrane where staff type, found by walking its windows, the
// cells of their grids and the forms of its report window, started from Main
// with a child picked: "12,7" typed into each through the window, and the
// report, update, store or search asked for straight from it. A place that
// takes a number refuses it with the message that names it and stores
// nothing; a text place stores it as typed (in a report: printed in the page
// it stores); a search box keeps it. Never 127, 12.7, 12 or 0.
#include "nutrition/core/frmH.h"
#include "nutrition/core/frmSJ.h"
#include "common/frmSelUser.h"
#include "nutrition/core/reportwindow.h"
#include "nutrition/diet/frmSelOnlyFood.h"
#include "nutrition/diet/mod_yy_sw.h"
#include "nutrition/diet/swgrid.h"
#include "nutrition/guidance/guidance.h"
#include "nutrition/testing/nutranetest.h"
#include "common/connect.h"
#include "common/growthrating.h"
#include "platform/browser/browser.h"
#include "platform/db/connection.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "testsupport/browserwaiters.h"
#include "testsupport/numberwalk.h"
#include "testsupport/responder.h"
#include "testsupport/windowkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

using namespace nutrition;
using common::frmSelUser;
using testsupport::clickOn;
using testsupport::PlaceOutcome;
using testsupport::ScriptedResponder;
using testsupport::TypingPlace;

namespace {

class NutraneNumberWalk : public nutrition::testing::NutraneTest {
protected:
    void SetUp() override {
        NutraneTest::SetUp();
        browsertest::prepareEngineEnvironment();
        registerFoodLibrary();
        registerDietSurvey();
        registerGuidance();
        exec("INSERT INTO childsjtab (sNo, sName, iSex, dBirthday, sCMB2) VALUES ('0801', '刘喆', 1, '2019-06-01', "
             "'城东幼儿园')");
    }

    // The main window on one of its two tabs, chosen as staff choose it.
    static void showTab(frmSJ* w, int tab) {
        if (w->tabStrip1->currentIndex() == tab)
            return;
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->tabStrip1->mapTo(top, w->tabStrip1->tabRect(tab).center()));
        ASSERT_EQ(w->tabStrip1->currentIndex(), tab);
    }

    // A modal window opened by a click on its button, walked while it is open.
    static std::function<void(const std::function<void(QWidget*)>&)> modal(ScriptedResponder& r, QAbstractButton* b) {
        return testsupport::openModal(r, [b] { clickOn(b); });
    }

    // The forms of the report window that the button opens, walked while the
    // window is open; show() builds the window's page afresh.
    QList<PlaceOutcome> walkReportWindow(ScriptedResponder& r, testsupport::StoredValues& stored, QAbstractButton* b,
                                         const QString& name, const std::function<QString()>& page,
                                         const std::function<void(platform::Browser&, const QString&)>& prepare) {
        QList<PlaceOutcome> out;
        bool opened = false;
        r.onDialog([&](QDialog* d) {
            opened = true;
            auto* window = qobject_cast<nutrition::frmWEB_C*>(d);
            ASSERT_TRUE(window) << name.toStdString();
            platform::Browser& browser = *window->WebEdit;
            EXPECT_TRUE(browsertest::waitLoaded(browser));
            testsupport::PageWalk walk{
                name, browser.snapshot().title, &browser,
                [&] {
                    window->showPageHere(page());
                    browsertest::waitLoaded(browser);
                },
                [&](const QString& id) {
                    const qsizetype said = r.messages.size();
                    browsertest::userClick(browser, id);
                    browsertest::waitUntil([&] { return browser.isLoading() || r.messages.size() > said; }, 5000);
                    browsertest::waitLoaded(browser);
                },
                [&](const QString& field) { prepare(browser, field); }, nullptr};
            out += testsupport::walkPageForms(walk, stored, r);
            d->reject();
        });
        clickOn(b);
        EXPECT_TRUE(opened) << name.toStdString();
        if (!opened)
            r.dropDialogHandlers();
        return out;
    }
};

bool isBox(const TypingPlace& p, std::initializer_list<QLineEdit*> boxes) {
    return std::find(boxes.begin(), boxes.end(), p.widget) != boxes.end();
}

TEST_F(NutraneNumberWalk, EveryPlaceRefusesASlipForANumberOrKeepsItAsTyped) {
    ScriptedResponder r;
    frmSJ* w = startWithChild(r, "喆");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->txtName->text(), "刘喆");
    // The offscreen screen is narrower than the window's design: at its
    // width the pane's print settings lie beyond the frame's edge.
    w->showNormal();
    w->resize(1200, 800);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    platform::Connection local;
    common::openLocalDatabase(local, localFile());
    testsupport::StoredValues stored;
    stored.watch(admin(), "vanto");
    stored.watch(local, "local");
    stored.watchFile(platform::settings::storePath("tolvan"));
    QList<PlaceOutcome> outcomes;
    const auto walk = [&](const testsupport::WindowWalk& window) {
        outcomes += testsupport::walkWindowListed(window, stored, r);
    };
    // The child block as the picker filled it, before each place: what an
    // earlier place left in another box (a name of 300 digits) would be
    // printed for this one.
    const QString name = w->txtName->text(), sex = w->cmbSex->currentText(), tel = w->txtTel->text(),
                  school = w->comSchool->currentText(), address = w->txtAddr->text();
    const auto childAsPicked = [=] {
        w->txtName->setText(name);
        w->cmbSex->setEditText(sex);
        w->txtTel->setText(tel);
        w->comSchool->setEditText(school);
        w->txtAddr->setText(address);
    };
    // The telephone is shown and kept by no report; the diet analysis prints
    // neither the kindergarten nor the address (the guidance report does).
    const QStringList telephone{"txtTel "}, dietShows{"txtTel ", "comSchool ", "txtAddr "};

    // The main window, each tab with the places it shows. A report needs a
    // child, a food with its grams, a height and a weight; the margins are
    // stored by 设置.
    const auto margins = [w](const TypingPlace& p) { return isBox(p, {w->txtLeft, w->txtRight, w->txtTop}); };
    testsupport::WindowWalk diet;
    diet.window = "frmSJ 1、膳食调查";
    diet.rowsAlike = true;  // every meal row is one of a kind
    diet.everyTab = false;  // each tab is walked with the save it has
    diet.open = [&](const std::function<void(QWidget*)>& inWindow) {
        showTab(w, 0);
        inWindow(w);
    };
    diet.shownOnly = dietShows;
    diet.prepare = [&](QWidget*, const TypingPlace&) {
        childAsPicked();
        w->SWGrid->setCellText(1, 1, "早餐");
        w->SWGrid->setCellText(1, 2, "米饭");
        w->SWGrid->setCellTag(1, 2, scalar("SELECT id FROM foodtab_new WHERE sFoodName='米饭'"));
        w->SWGrid->setCellText(1, 3, "100");
    };
    diet.submit = [&](QWidget*, const TypingPlace& p) { clickOn(margins(p) ? w->cmdSetup : w->cmdSPFX); };
    walk(diet);

    testsupport::WindowWalk guidance;
    guidance.window = "frmSJ 2、营养指导";
    guidance.everyTab = false;
    guidance.open = [&](const std::function<void(QWidget*)>& inWindow) {
        showTab(w, 1);
        inWindow(w);
    };
    guidance.shownOnly = telephone;
    guidance.prepare = [&](QWidget*, const TypingPlace&) {
        childAsPicked();
        w->txtHeight->setText("106");
        w->txtWeight->setText("20.5");
        const char* shares[] = {"30", "45", "25"};
        for (int i = 0; i < 3; ++i)
            w->txtPrecBreak[i]->setText(shares[i]);
    };
    guidance.submit = [&](QWidget*, const TypingPlace& p) { clickOn(margins(p) ? w->cmdSetup : w->cmdSP); };
    walk(guidance);

    // The child picker and the two histories search as they are asked.
    testsupport::WindowWalk picker;
    picker.window = "frmSelUser (the child picker)";
    picker.open = modal(r, w->cmdSearchNo);
    picker.submit = [](QWidget* d, const TypingPlace&) { clickOn(qobject_cast<frmSelUser*>(d)->cmdSearch); };
    walk(picker);
    for (const auto& [tab, b] : {std::pair{1, w->cmdH}, {0, w->cmdH1}}) {
        showTab(w, tab);
        testsupport::WindowWalk history;
        history.window = "frmH " + b->text();
        history.open = modal(r, b);
        history.submit = [](QWidget*, const TypingPlace&) {};  // it searches as the name is typed
        walk(history);
    }

    // The food library: one food listed, its cells updated by "更新"; the
    // search box searches as it is typed.
    exec("UPDATE foodtab_new SET sFoodName='牛奶(全脂)', sPinYin='nnqz' WHERE id=1035");
    testsupport::WindowWalk library;
    library.window = "frmSelOnlyFood 常用食物管理";
    library.rowsAlike = true;
    library.open = [&](const std::function<void(QWidget*)>& inWindow) {
        showTab(w, 1);
        clickOn(w->cmdCYFood);
        ASSERT_TRUE(st().foodLibraryWindow);
        inWindow(st().foodLibraryWindow);
    };
    library.prepare = [&](QWidget* d, const TypingPlace&) {
        // A food renamed by a walked cell gets its name back, to be listed again.
        exec("UPDATE foodtab_new SET sFoodName='牛奶(全脂)', sPinYin='nnqz' WHERE id=1035");
        auto* f = qobject_cast<frmSelOnlyFood*>(d);
        f->txtSearchFood->clear();
        f->txtSearchFood->setText("nnqz");
    };
    library.submit = [](QWidget* d, const TypingPlace& p) {
        auto* f = qobject_cast<frmSelOnlyFood*>(d);
        if (p.widget != f->txtSearchFood)
            clickOn(f->cmdEdit);
    };
    walk(library);

    // The food editor, from the library's "新增": a new food needs a name and
    // its pinyin initials, each its own.
    auto* open = qobject_cast<frmSelOnlyFood*>(st().foodLibraryWindow.data());
    ASSERT_TRUE(open);
    int added = 0;
    outcomes += walkReportWindow(
        r, stored, open->cmdAdd, "frmWEB_C 新增食物", [] { return addNewFood(); },
        [&](platform::Browser& b, const QString& field) {
            ++added;
            for (const char* name : {"sFoodName", "sPinYin"})
                if (field != QLatin1String(name))
                    browsertest::runInPage(b, QString("document.getElementsByName('%1')[0].value='走查%2'")
                                                  .arg(name)
                                                  .arg(added));
        });
    open->close();
    QApplication::processEvents();

    // The infant feeding guide, from "0岁进餐设置".
    showTab(w, 1);
    outcomes += walkReportWindow(r, stored, w->cmdSZ, "frmWEB_C 0岁进餐标准", [] { return age0GuidePage(); },
                                 [](platform::Browser&, const QString&) {});

    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const PlaceOutcome& o : outcomes)
            std::cout << o.line().toStdString() << "\n";
    EXPECT_EQ(testsupport::unsound(outcomes), QStringList());
}

// A child of two years under each growth standard the window offers: 身高
// 950 (typed for 95.0) and 体重 125 (for 12.5), typed by keys with the other
// measurement one a child has, and the report asked for: where the standard
// has the child's row no band is given, the report asks first, "否" makes and
// stores no report, "是" makes it with "数值不可信" in place of the band and
// stores the rating of no band. 身高 92.5 is rated as its cut points rate it,
// and nothing is asked. So is a weight that no child of the height has,
// though each is one a child of two has.
TEST_F(NutraneNumberWalk, AMeasurementNoChildCanHaveIsAskedAboutAndGetsNoBand) {
    ScriptedResponder r;
    frmSJ* w = startWithChild(r, "喆");
    ASSERT_TRUE(w);
    showTab(w, 1);
    w->dtBirthday->setDate(w->dtCheckDate->date().addYears(-2));
    const char* shares[] = {"30", "45", "25"};
    for (int i = 0; i < 3; ++i)
        w->txtPrecBreak[i]->setText(shares[i]);
    const auto reports = [&] { return localScalar("SELECT count(*) FROM checkTab WHERE iType = 0").toInt(); };
    const auto typeBox = [](QLineEdit* box, const QString& text) {
        box->clear();
        testsupport::typeInto(box, text);
    };
    const QString noBand = common::getRateName(common::kImplausibleRating);
    QStringList lines;
    for (int i = 0; i < w->cmbModel->count(); ++i) {
        w->cmbModel->setCurrentIndex(i);
        const int standard = w->cmbModel->itemData(i).toInt();
        SCOPED_TRACE(standard);
        const QString table = common::byAgeReferenceTable(standard);
        const auto cuts = [&](char column) {
            QList<double> c;
            for (int k = 1; k <= 5; ++k) {
                const QString v = localScalar(QString("SELECT f%1%2 FROM %3 WHERE iSex = 1 AND dAge = '1902-01-01'")
                                                  .arg(QLatin1Char(column))
                                                  .arg(k)
                                                  .arg(table));
                if (!v.isEmpty())
                    c << v.toDouble();
            }
            return c;
        };
        const QString whTable = standard == 3 ? "hwdegreewh2006tab"
                                : standard >= 4 && standard <= 6 ? "hwdegreewh2009tab"
                                                                 : "HWDegreeWHTab";
        const auto beyondForHeight = [&](int tenths, double weight) {
            QList<double> fr;
            for (int k = 1; k <= 5; ++k) {
                const QString v = localScalar(
                    QString("SELECT fr%1 FROM %2 WHERE iSex = 1 AND iHeight = %3").arg(k).arg(whTable).arg(tenths));
                if (!v.isEmpty())
                    fr << v.toDouble();
            }
            return fr.size() == 5 && (weight < fr[0] - 3 * (fr[1] - fr[0]) || weight > fr[4] + 3 * (fr[4] - fr[3]));
        };
        const QString word = common::implausibleWeightForHeightVerdict();
        // 生成 pressed with the two measurements typed, the question (when
        // one is expected) answered.
        struct Generated {
            int before;
            QStringList said;
            QString page;
        };
        const auto generate = [&](const char* height, const char* weight, std::optional<platform::ui::Answer> answer) {
            typeBox(w->txtHeight, height);
            typeBox(w->txtWeight, weight);
            if (answer)
                r.answer(*answer);
            Generated g{reports(), {}, {}};
            r.messages.clear();
            st().pageHtml.clear();
            clickOn(w->cmdSP);
            g.said = r.texts();
            g.page = st().pageHtml;
            return g;
        };
        struct Case {
            const char* name;
            const char* height;
            const char* weight;
            char column;
        } cases[] = {{"身高", "950", "12.5", 'h'},
                     {"身高", "9.25", "12.5", 'h'},
                     {"体重", "87.5", "125", 'w'},
                     {"体重", "87.5", "135", 'w'}};
        for (const Case& c : cases) {
            // Without the by-age row of the standard the limits are those of
            // the WHO 2006 row, and the question says so.
            const bool referenced = cuts(c.column).size() == 5;
            const QString typed = c.column == 'h' ? c.height : c.weight;
            for (const auto answer : {platform::ui::Answer::No, platform::ui::Answer::Yes}) {
                const auto [before, said, page] = generate(c.height, c.weight, answer);
                lines << QString("standard %1 | %2 %3 | %4 | %5 | reports %6 -> %7 | %8")
                             .arg(standard)
                             .arg(c.name, typed,
                                  answer == platform::ui::Answer::Yes ? "是" : "否", said.join(" / "))
                             .arg(before)
                             .arg(reports())
                             .arg(page.isEmpty() ? "(no report)" : page.contains(QString(c.name) + "等级" + noBand)
                                                                      ? QString(c.name) + "等级" + noBand
                                                                      : "report");
                EXPECT_EQ(said, QStringList{QString(c.name) + typed + "超出了该年龄儿童可能的范围" +
                                            (referenced ? "" : "（所用的生长标准没有该年龄的参考值，按WHO标准(新2006年)判断）") +
                                            "，是否仍然保存？"});
                if (answer == platform::ui::Answer::No) {
                    EXPECT_TRUE(page.isEmpty());
                    EXPECT_EQ(reports(), before);
                } else {
                    EXPECT_TRUE(page.contains(QString(c.name) + "等级" + noBand)) << page.toStdString();
                    EXPECT_EQ(reports(), before + 1);
                    const char* rating = c.column == 'h' ? "iHRate" : "iWRate";
                    EXPECT_EQ(localScalar(QString("SELECT %1 FROM checkTab ORDER BY id DESC LIMIT 1").arg(rating)),
                              QString::number(common::kImplausibleRating));
                    // No growth status is made of it either (the history shows none).
                    EXPECT_EQ(localScalar("SELECT iShengZhangFaYu IS NULL FROM checkTab ORDER BY id DESC LIMIT 1"),
                              "1");
                }
            }
        }
        // A height a child has: the band of its cut points, nothing asked.
        const QList<double> h = cuts('h');
        int band = 0;
        if (h.size() == 5) {
            const double v = 92.5;
            band = v <= h[0] ? 6 : v <= h[1] ? 5 : v < h[2] ? 4 : v < h[3] ? 3 : v < h[4] ? 2 : 1;
        }
        const Generated usual = generate("92.5", "13.5", std::nullopt);
        EXPECT_TRUE(usual.said.isEmpty()) << usual.said.join('|').toStdString();
        EXPECT_TRUE(usual.page.contains("身高等级" + common::getRateName(band) + "，")) << band;
        EXPECT_EQ(localScalar("SELECT iHRate FROM checkTab ORDER BY id DESC LIMIT 1"), QString::number(band));
        lines << QString("standard %1 | 身高 92.5 | band %2 %3").arg(standard).arg(band).arg(common::getRateName(band));

        // A height and a weight each within what a child of two has, but not
        // for each other (8.5 kg at 100 cm, 18 kg at 80 cm): judged against
        // the weight-for-height table of the standard, -5 SD three lower
        // steps below fr1, +5 SD three upper steps above fr5. Beyond, the
        // report asks, "否" makes and stores nothing, "是" makes it with
        // "体重/身高数值不可信" in place of a status and stores none; within
        // (10 kg at 100 cm, 15 kg at 80 cm) nothing is asked, as before.
        struct ForHeight {
            const char* height;
            const char* weight;
            int tenths;
        } forHeight[] = {{"100", "8.5", 1000}, {"80", "18", 800}, {"100", "10", 1000}, {"80", "15", 800}};
        for (const ForHeight& c : forHeight) {
            const bool beyond = beyondForHeight(c.tenths, QString(c.weight).toDouble());
            if (standard == 1 || standard == 3)
                EXPECT_EQ(beyond, QString(c.weight) == "8.5" || QString(c.weight) == "18") << c.weight;
            for (const auto answer : {platform::ui::Answer::No, platform::ui::Answer::Yes}) {
                const auto [before, said, page] =
                    generate(c.height, c.weight, beyond ? std::optional(answer) : std::nullopt);
                lines << QString("standard %1 | 身高 %2 体重 %3 | %4 | %5 | reports %6 -> %7 | %8")
                             .arg(standard)
                             .arg(c.height, c.weight,
                                  !beyond ? "-" : answer == platform::ui::Answer::Yes ? "是" : "否", said.join(" / "))
                             .arg(before)
                             .arg(reports())
                             .arg(page.isEmpty()           ? "(no report)"
                                  : page.contains(word)    ? word
                                                           : "report");
                if (!beyond) {
                    EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
                    EXPECT_FALSE(page.contains(word));
                    EXPECT_EQ(reports(), before + 1);
                    break;
                }
                EXPECT_EQ(said, QStringList{QString("体重%1超出了身高%2的儿童可能的范围，是否仍然保存？")
                                                .arg(c.weight, c.height)});
                if (answer == platform::ui::Answer::No) {
                    EXPECT_TRUE(page.isEmpty());
                    EXPECT_EQ(reports(), before);
                } else {
                    EXPECT_TRUE(page.contains("，" + word)) << page.toStdString();
                    EXPECT_EQ(reports(), before + 1);
                    EXPECT_EQ(localScalar("SELECT iShengZhangFaYu IS NULL FROM checkTab ORDER BY id DESC LIMIT 1"),
                              "1");
                    for (const char* rating : {"iHRate", "iWRate"}) {
                        const int stored =
                            localScalar(QString("SELECT %1 FROM checkTab ORDER BY id DESC LIMIT 1").arg(rating)).toInt();
                        EXPECT_NE(stored, common::kImplausibleRating) << rating;
                    }
                }
            }
        }
    }
    if (qEnvironmentVariableIsSet("VANTO_WALK_REPORT"))
        for (const QString& line : lines)
            std::cout << line.toStdString() << "\n";
}

}  // namespace
