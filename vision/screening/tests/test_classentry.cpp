#include "bodyitems.h"
#include "screeningtest.h"
#include "typedvalues.h"
#include "windowinput.h"

#include "common/frmErr.h"
#include "common/typednumber.h"
#include "platform/grid/grid.h"
#include "platform/office/desktopopen.h"
#include "platform/settings/appfolder.h"
#include "testsupport/datekeys.h"
#include "testsupport/gridkeys.h"
#include "testsupport/errorwindow.h"
#include "testsupport/responder.h"
#include "testsupport/seentable.h"
#include "vision/core/frmWEB_C.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using testsupport::ScriptedResponder;
using vision::frmTJGrid;

namespace {

// Rows of the grid: 1 right acuity (12), 2 left acuity (11), 3 right sphere
// (131), 4 left sphere (129), 5 right cylinder (132), 6 left cylinder (130),
// 7 right eye position (148), 8 left eye position (147).
class ClassEntry : public ScreeningTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ScreeningTest::SetUp());
        addClass(1, "2023-09-01", "2026-07-15", 1, 1);
        localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus, dInsertDate, "
                  "dLeaveDate) VALUES "
                  "(10, '01', '王 小明', '2019-03-01', 1, 1, 1, NULL, NULL),"
                  "(11, '02', 'Sage', '2020-01-15', 0, 1, 1, '2023-09-01', NULL),"
                  "(12, '03', '后来', '2020-01-15', 0, 1, 1, '2024-05-11', NULL),"
                  "(13, '04', '前一天走', '2020-01-15', 0, 1, 4, NULL, '2024-05-09'),"
                  "(14, '05', '当天走', '2020-01-15', 0, 1, 4, '2024-05-10', '2024-05-10'),"
                  "(15, '06', '无离园日', '2020-01-15', 1, 1, 3, NULL, NULL),"
                  "(16, '07', '只有建议', '2020-01-15', 1, 1, 1, NULL, NULL)");
        addSession(7, "2024-05-10", 4, "春季");
        addResult(7, 10, 12, "4.9");
        addResult(7, 10, 129, "0.50", 0);  // myopia suspect, not corrected
        addResult(7, 10, 131, "+1.00", 0);
        addResult(7, 10, 50, "别的项目");   // an item the catalogue lacks
        addResult(7, 16, 9999, QVariant(), -1, "多喝水");
        vision::loadClasses();
        vision::loadHealthItems();
        vision::loadCheckSessions();
        previousHook_ = platform::office::setOpenHook([this](const QString& path) {
            opened << path;
            return desktopOpens;
        });
    }
    void TearDown() override {
        platform::office::setOpenHook(previousHook_);
        ScreeningTest::TearDown();
    }

    // The window on the session (7 unless said) and class 1, shown without
    // its modal loop.
    std::unique_ptr<frmTJGrid> openDirect(int session = 7) {
        auto g = std::make_unique<frmTJGrid>();
        g->checkBodyIndex = vision::findSessionIndex(session);
        g->iClassIndex = vision::findClassIndex(1);
        g->setClassStudent(g->iClassIndex);
        g->show();
        return g;
    }
    static int entryOf(frmTJGrid& g, const QString& text) {
        for (int i = 0; i < g.lstStudent->count(); ++i)
            if (g.lstStudent->item(i)->text() == text)
                return i;
        return -1;
    }
    static QStringList entries(frmTJGrid& g) {
        QStringList t;
        for (int i = 0; i < g.lstStudent->count(); ++i)
            t << g.lstStudent->item(i)->text();
        return t;
    }
    // Types into the cell as a user would, leaving the editor open.
    static void typeCell(frmTJGrid& g, int r, int c, const QString& text) {
        ASSERT_TRUE(g.FGrid->editCell(r, c)) << r << "," << c;
        auto* le = qobject_cast<QLineEdit*>(g.FGrid->editor());
        if (!le)
            if (auto* cb = qobject_cast<QComboBox*>(g.FGrid->editor()))
                le = cb->lineEdit();
        ASSERT_TRUE(le);
        le->selectAll();
        le->del();
        // Characters of an input method arrive as key events with their text.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(le, &press);
            QApplication::sendEvent(le, &release);
        }
        // Full-width digits, points and signs show as ASCII as they are typed.
        ASSERT_EQ(le->text(), common::asciiNumberChars(text));
    }
    // Types and leaves the cell with Enter, which moves to the next one.
    static void enter(frmTJGrid& g, int r, int c, const QString& text) {
        typeCell(g, r, c, text);
        QTest::keyClick(g.FGrid->editor(), Qt::Key_Return);
    }
    // Chooses an entry of a list cell.
    static void choose(frmTJGrid& g, int r, int c, const QString& entry) {
        ASSERT_TRUE(g.FGrid->editCell(r, c)) << r << "," << c;
        auto* cb = qobject_cast<QComboBox*>(g.FGrid->editor());
        ASSERT_TRUE(cb);
        cb->showPopup();
        cb->hidePopup();
        const int i = cb->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        cb->setCurrentIndex(i);
        g.FGrid->commitEditor();
        g.FGrid->setCurrentCell(r, 1);  // leaves it
    }
    // A value typed through the window into the value cell of a row of
    // 王 小明 (chosen), then a click on 保存; what it showed, said and stored.
    // Taken (told empty): the save says so, the cell shows `shown` graded
    // `grade`, the stored value is `stored`. Refused: the message is told
    // once, nothing is said saved, and the cell, its grade and the stored
    // value are what they were. The row goes into the table seen.
    void typeAndSave(frmTJGrid& g, ScriptedResponder& r, int row, const QString& typed,
                     const std::function<QString()>& storedValue, const QString& shown, const QString& grade, const QString& stored, const QString& told,
                     testsupport::SeenTable& seen, const QStringList& first) {
        const QString was = g.FGrid->cellText(row, 2);
        const QString wasGrade = g.FGrid->cellText(row, 3);
        const QString wasStored = storedValue();
        r.messages.clear();
        g.saveInfo->clear();
        windowinput::clickCell(*g.FGrid, row, 1);
        windowinput::clickCell(*g.FGrid, row, 2);
        windowinput::typeKeys(typed);
        ASSERT_NE(g.FGrid->editor(), nullptr);
        windowinput::clickAt(g.cmdSave);
        QTest::qWait(50);
        if (told.isEmpty()) {
            EXPECT_TRUE(r.texts().isEmpty());
            EXPECT_EQ(g.saveInfo->text(), QString("保存王 小明体检数据成功！"));
            EXPECT_EQ(g.FGrid->cellText(row, 2), shown);
            EXPECT_EQ(g.FGrid->cellText(row, 3), grade);
            EXPECT_EQ(storedValue(), stored);
        } else {
            EXPECT_EQ(r.texts(), QStringList{told});
            EXPECT_EQ(g.saveInfo->text(), QString());
            EXPECT_EQ(g.FGrid->cellText(row, 2), was);
            EXPECT_EQ(g.FGrid->cellText(row, 3), wasGrade);
            EXPECT_EQ(storedValue(), wasStored);
        }
        seen.add(first + QStringList{typed, g.FGrid->cellText(row, 2), g.FGrid->cellText(row, 3),
                                     g.FGrid->cellText(row, 5), r.texts().join(u'|'), g.saveInfo->text(),
                                     storedValue()});
    }
    QString phrases() {
        return localScalar("SELECT group_concat(iSmallId || ':' || sInfo, ' ') FROM (SELECT * FROM "
                           "checkbodysmalliteminfotab ORDER BY id)");
    }

    QStringList opened;
    // False: the desktop has no word processor.
    bool desktopOpens = true;

private:
    platform::office::OpenHook previousHook_;
};

TEST_F(ClassEntry, ValuesTypedAreGradedAndSavedWhenAnotherChildIsChosen) {
    vision::frmWEB* w = openHealth();
    ASSERT_TRUE(w);
    ScriptedResponder r;
    bool ran = false;
    r.onDialog([&](QDialog* d) {
        auto* g = qobject_cast<frmTJGrid*>(d);
        ASSERT_TRUE(g);
        ran = true;
        EXPECT_EQ(g->windowTitle(), QString("儿童体检登记和测评"));
        EXPECT_EQ(g->labClass->text(), vision::classAtDate(st().classCache[vision::findClassIndex(1)],
                                                           QDate(2024, 5, 10), vision::todayDate)
                                           .displayName);
        // Joined after the day and left before it are not listed; left on
        // the day, no leave date and only an overall advice are.
        EXPECT_EQ(entries(*g), (QStringList{"王小明", "Sage(未测)", "当天走(未测)", "无离园日(未测)", "只有建议"}));
        EXPECT_EQ(g->FGrid->rows(), 1);
        g->cmdSave->click();
        EXPECT_EQ(r.texts().value(0), QString("还没有选择某个学生，不用保存！"));

        g->lstStudent->setCurrentRow(1);
        EXPECT_EQ(g->iS_Id, 11);
        EXPECT_EQ(g->labStudent->text(), QString("当前小孩：Sage，性别：女，生日：2020-1-15，体检时年龄：4岁3个月"));
        ASSERT_EQ(g->FGrid->rows(), 9);
        QStringList ids, names;
        for (int row = 1; row < 9; ++row) {
            ids << g->FGrid->cellText(row, 7);
            names << g->FGrid->cellText(row, 1);
        }
        EXPECT_EQ(ids, (QStringList{"12", "11", "131", "129", "132", "130", "148", "147"}));
        EXPECT_EQ(names.value(0), QString("视力->右眼视力"));
        // No stored eye position is an empty cell, not the option at 0.
        EXPECT_EQ(g->FGrid->cellText(7, 2), QString());
        g->cmdSave->click();
        EXPECT_EQ(g->saveInfo->text(), QString("未修改Sage数据，无需保存！"));

        enter(*g, 1, 2, "４．８");
        EXPECT_EQ(g->FGrid->cellText(1, 3), QString("视力低常"));
        EXPECT_TRUE(g->dataChange);
        // The correction cell opens for a result that needs it.
        g->FGrid->setCurrentCell(1, 5);
        EXPECT_TRUE(g->FGrid->isCellEditable(1, 5));
        choose(*g, 1, 5, "已矫治");
        enter(*g, 1, 2, "4.7");  // still needs correction: the choice stays
        EXPECT_EQ(g->FGrid->cellText(1, 3), QString("视力异常"));
        EXPECT_EQ(g->FGrid->cellText(1, 5), QString("已矫治"));
        enter(*g, 2, 2, "5.0");
        EXPECT_EQ(g->FGrid->cellText(2, 3), QString("视力正常"));
        EXPECT_EQ(g->FGrid->cellText(2, 5), QString());
        g->FGrid->setCurrentCell(2, 5);  // no correction needed: locked, said so
        EXPECT_EQ(g->FGrid->cellText(2, 5), QString("无需矫治"));
        EXPECT_FALSE(g->FGrid->isCellEditable(2, 5));
        enter(*g, 4, 2, "－１．２５Ｄ");
        EXPECT_EQ(g->FGrid->cellText(4, 3), QString("近视异常"));
        enter(*g, 5, 2, " ０.２５ ");
        EXPECT_EQ(g->FGrid->cellText(5, 3), QString("正常"));
        choose(*g, 7, 2, "斜视");
        enter(*g, 1, 6, "多 户外");
        g->combJKJY->setEditText("注意 用眼");

        g->lstStudent->setCurrentRow(0);
        EXPECT_EQ(g->saveInfo->text(), QString("自动保存Sage体检数据成功！"));
        EXPECT_EQ(entries(*g).value(1), QString("Sage"));
        EXPECT_EQ(g->iS_Id, 10);
        EXPECT_FALSE(g->dataChange);
        // The other child's stored values, a band start shown as stored.
        EXPECT_EQ(g->FGrid->cellText(1, 2), QString("4.9"));
        EXPECT_EQ(g->FGrid->cellText(4, 3), QString("近视可疑"));
        EXPECT_EQ(g->FGrid->cellText(4, 5), QString("未矫治"));
        EXPECT_EQ(g->FGrid->cellText(3, 5), QString());  // normal below a row that needs correction
        g->FGrid->setCurrentCell(4, 5);
        EXPECT_TRUE(g->FGrid->isCellEditable(4, 5));

        // Saved twice in a row: both say so, no phrase is learned twice.
        enter(*g, 3, 6, "多户外");
        g->cmdSave->click();
        EXPECT_EQ(g->saveInfo->text(), QString("保存王 小明体检数据成功！"));
        g->saveInfo->clear();
        g->cmdSave->click();
        EXPECT_EQ(g->saveInfo->text(), QString("保存王 小明体检数据成功！"));
        d->reject();
    });
    doubleClick(w, "item1=2&item2=" + QString::number(vision::findSessionIndex(7)) + "&item3= " +
                       QString::number(vision::findClassIndex(1)),
                false);
    EXPECT_TRUE(ran);
    EXPECT_EQ(resultsOf(7, 11), QString("11=5.0/-1/ 12=4.7/1/多户外 129=-1.25d/-1/ 130=/-1/ 131=/-1/ 132=0.25/-1/ "
                                        "147=/-1/ 148=1/-1/ 9999=/-1/注意 用眼"));
    EXPECT_EQ(phrases(), QString("12:多户外 9999:注意 用眼 131:多户外"));
    // The item the catalogue lacks kept its result through both saves.
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=50"), QString("别的项目"));
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyAllTab WHERE iS_id=10"), QString("10"));
}

TEST_F(ClassEntry, AnEditNotYetLeftAndAnOverallAdviceCountAsChanges) {
    ScriptedResponder r;
    auto g = openDirect();
    g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));
    // Typed and not left, then the button.
    typeCell(*g, 1, 2, "5.1");
    g->cmdSave->click();
    EXPECT_EQ(g->saveInfo->text(), QString("保存王 小明体检数据成功！"));
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=12"), QString("5.1"));

    // Only the overall advice changed.
    g->lstStudent->setCurrentRow(entryOf(*g, "Sage(未测)"));
    g->combJKJY->setEditText("早睡");
    g->cmdSave->click();
    EXPECT_EQ(g->saveInfo->text(), QString("保存Sage体检数据成功！"));
    EXPECT_EQ(localScalar("SELECT sJianKangJianYi FROM checkBodyAllTab WHERE iS_id=11 AND iSmallItemID=9999"),
              QString("早睡"));

    // Typed and not left, then another child.
    typeCell(*g, 2, 2, "4.6");
    g->lstStudent->setCurrentRow(entryOf(*g, "只有建议"));
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=11 AND iSmallItemID=11"), QString("4.6"));
    EXPECT_EQ(g->combJKJY->currentText(), QString("多喝水"));

    // Typed and not left, then the window closed.
    typeCell(*g, 1, 2, "4.5");
    g->close();
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=16 AND iSmallItemID=12"), QString("4.5"));
    EXPECT_EQ(localScalar("SELECT sJianKangJianYi FROM checkBodyAllTab WHERE iS_id=16 AND iSmallItemID=9999"),
              QString("多喝水"));
}

TEST_F(ClassEntry, LeavingTheGridSavesAndAButtonPressedFromItSavesOnce) {
    ScriptedResponder r;
    auto g = openDirect();
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));
    g->FGrid->table()->setFocus();
    enter(*g, 1, 2, "5.3");
    EXPECT_TRUE(g->FGrid->hasFocusWithin());
    g->combJKJY->setFocus();
    EXPECT_EQ(g->saveInfo->text(), QString("自动保存王 小明体检数据成功！"));
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=12"), QString("5.3"));

    // Typed into the grid, then the button: the press leaves the saving to
    // the button's click, which saves once.
    g->FGrid->table()->setFocus();
    typeCell(*g, 1, 2, "5.0");
    g->saveInfo->clear();
    QStringList infos;
    QObject::connect(g->cmdSave, &QPushButton::pressed, g.get(), [&] { infos << g->saveInfo->text(); });
    QTest::mouseClick(g->cmdSave, Qt::LeftButton);
    EXPECT_EQ(infos, QStringList{""});
    EXPECT_EQ(g->saveInfo->text(), QString("保存王 小明体检数据成功！"));
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=12"), QString("5.0"));
    EXPECT_TRUE(r.texts().isEmpty());
}

// A vision value typed key by key into its cell, and "保存" clicked where it
// is drawn (its press takes the focus from the grid, which saves first):
// stored in its one spelling and graded as its grader reads it, or refused
// whole with a message naming it, told once, the cell and its grade as they
// were, nothing stored and no success said.
TEST_F(ClassEntry, AVisionValueIsTakenAsItsGraderReadsItOrRefusedWhole) {
    using namespace typedvalues;
    ScriptedResponder r;
    auto g = openDirect();
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));  // 5 years 2 months on the day
    const auto storedValue = [&](int item) {
        return localScalar("SELECT sValue FROM checkBodyAllTab WHERE iMainID=7 AND iS_id=10 AND iSmallItemID=?",
                           {item});
    };
    testsupport::SeenTable seen("儿童体检登记和测评, 王 小明 of 5 years 2 months, then a click on 保存",
                                {"notation", "item", "typed", "cell after", "自动评价", "矫治情况", "told",
                                 "saveInfo", "stored in checkBodyAllTab"});
    for (const TypedValue& c : ofAFiveYearOld()) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(::testing::Message() << (c.row == rightAcuity ? "acuity " : "sphere ") << c.typed
                                          << " notation " << c.slModel);
        st().slModel = c.slModel;
        const int item = c.row == rightAcuity ? 12 : 131;
        typeAndSave(*g, r, c.row, typed, [&] { return storedValue(item); }, c.stored, c.grade, c.stored, c.told, seen,
                    {c.slModel == 0 ? "对数值" : "非对数值", c.row == rightAcuity ? "右眼视力" : "右眼球镜"});
    }
    st().slModel = 0;
}

// A child's acuities stored in the five-point notation (4.9, 4.3), the class
// grid opened after the switch to the decimal one: no grade, no correction,
// the mark of why in 自动评价; opened again in the five-point notation, the
// grades of before. (Before, 4.9 and 4.3 read 视力正常 under decimal.)
TEST_F(ClassEntry, StoredAcuitiesOfTheOtherNotationAreGradedInNeitherAndSayWhy) {
    addResult(7, 10, 11, "4.3", 0);
    const QString mark = "（超出当前视力标准的范围）";
    const struct {
        int notation;
        QStringList right, left;  // 测量数据, 自动评价, 矫治情况
    } cases[] = {
        {0, {"4.9", "视力低常", "未知"}, {"4.3", "视力异常", "未矫治"}},
        {1, {"4.9", mark, ""}, {"4.3", mark, ""}},
        {0, {"4.9", "视力低常", "未知"}, {"4.3", "视力异常", "未矫治"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notation);
        st().slModel = c.notation;
        ScriptedResponder r;
        auto g = openDirect();
        g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));  // 5 years 2 months on the day
        ASSERT_EQ(g->iS_Id, 10);
        for (const auto& [row, cells] : {std::pair{1, c.right}, std::pair{2, c.left}})
            EXPECT_EQ((QStringList{g->FGrid->cellText(row, 2), g->FGrid->cellText(row, 3),
                                   g->FGrid->cellText(row, 5)}),
                      cells)
                << row;
        // Read whole: the column is as wide as what it shows.
        EXPECT_GE(g->FGrid->columnWidth(3), g->FGrid->widthForText(c.left[1]));
        EXPECT_TRUE(r.texts().isEmpty());
    }
    st().slModel = 0;
}

// Acuities typed by keys into the class grid and saved under the decimal
// notation (王 小明, 5 years: 1.2 and 0.8; 只有建议: 1.0+) and under the
// five-point one (Sage, 4 years: 4.3 and 4.9+; 1.2 for 后来 is no child of
// the day, so Sage's left eye takes it in a second session), then the
// window opened again after each switch: every grade as when taken, each
// value of the notation not in force marked with its own; the class and
// kindergarten summaries and the refraction statistics the same either way.
TEST_F(ClassEntry, AcuitiesAreRatedInTheNotationTheyWereTakenIn) {
    ScriptedResponder r;
    const auto typeIn = [&](frmTJGrid& g, int row, const QString& value) {
        windowinput::clickCell(*g.FGrid, row, 1);
        windowinput::clickCell(*g.FGrid, row, 2);
        windowinput::typeKeys(value);
        windowinput::pressKey(Qt::Key_Return);
    };
    struct Value {
        const char* child;
        int row;
        const char* typed;
        int notation;
        const char* grade;
    };
    const Value values[] = {
        {"王小明", 1, "1.2", 1, "视力正常"}, {"王小明", 2, "0.8", 1, "视力低常"},
        {"只有建议", 1, "1.0+", 1, "视力正常"}, {"Sage(未测)", 1, "4.3", 0, "视力异常"},
        {"Sage", 2, "4.9+", 0, "视力正常"},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.typed);
        storeNotation(v.notation);
        auto g = openDirect();
        g->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
        g->lstStudent->setCurrentRow(entryOf(*g, v.child));
        ASSERT_GT(g->iS_Id, 0);
        typeIn(*g, v.row, v.typed);
        EXPECT_EQ(g->FGrid->cellText(v.row, 3), v.grade);
        windowinput::clickAt(g->cmdSave);
        EXPECT_TRUE(g->saveInfo->text().startsWith("保存")) << g->saveInfo->text().toStdString();
    }
    EXPECT_EQ(localScalar("SELECT group_concat(iS_id || ':' || iSmallItemID || '=' || sValue || '/' || iSLModel, ' ') "
                          "FROM (SELECT * FROM checkBodyAllTab WHERE iMainID=7 AND iSmallItemID IN (11, 12) "
                          "ORDER BY iS_id, iSmallItemID)"),
              "10:11=0.8/1 10:12=1.2/1 11:11=4.9+/0 11:12=4.3/0 16:11=/1 16:12=1.0+/1");
    const int session = vision::findSessionIndex(7);
    const int klass = vision::findClassIndex(1);
    testsupport::SeenTable seen("儿童体检登记和测评 opened in each notation, and the summaries",
                                {"in force", "child", "测量数据", "自动评价", "class summary: 视力 右|左 and 备注"});
    QString statistics;
    for (const int inForce : {0, 1, 0}) {
        SCOPED_TRACE(inForce);
        storeNotation(inForce);
        auto g = openDirect();
        const QString summary = vision::editClassCheckBodyHTML_sl(session, klass);
        for (const Value& v : values) {
            g->lstStudent->setCurrentRow(entryOf(*g, QString(v.child).remove("(未测)")));
            const QString mark = v.notation == inForce ? "" : v.notation == 0 ? "（对数值）" : "（非对数值）";
            EXPECT_EQ(g->FGrid->cellText(v.row, 2), v.typed + mark) << v.typed;
            EXPECT_EQ(g->FGrid->cellText(v.row, 3), v.grade) << v.typed;
            seen.add({inForce == 0 ? "对数值" : "非对数值", v.child, g->FGrid->cellText(v.row, 2),
                      g->FGrid->cellText(v.row, 3), ""});
        }
        const QString m1 = inForce == 1 ? "" : "（非对数值）";
        const QString m0 = inForce == 0 ? "" : "（对数值）";
        EXPECT_TRUE(summary.contains("<td>1.2" + m1 + "</td>     <td>0.8" + m1 + "</td>")) << summary.toStdString();
        EXPECT_TRUE(summary.contains("<td>4.3" + m0 + "</td>     <td>4.9+" + m0 + "</td>")) << summary.toStdString();
        EXPECT_TRUE(summary.contains("左眼视力低常")) << summary.toStdString();
        EXPECT_TRUE(summary.contains("右眼视力异常")) << summary.toStdString();
        EXPECT_FALSE(summary.contains("超出当前视力标准的范围")) << summary.toStdString();
        const QString kindergarten = vision::sl_stat_html(session);
        EXPECT_TRUE(kindergarten.contains("<td>1.2" + m1 + "</td>     <td>0.8" + m1 + "</td>"));
        EXPECT_TRUE(kindergarten.contains("左眼视力低常"));
        // The statistics show no value: they are the same page whatever the
        // notation in force.
        const QString counted = vision::sl_qg_stat(session);
        EXPECT_FALSE(counted.contains("未计入")) << counted.toStdString();
        if (statistics.isEmpty())
            statistics = counted;
        EXPECT_EQ(counted, statistics);
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// "0" typed for an acuity is no normal eye: no grade and no correction, as an
// empty value, in either notation; it is stored as typed.
TEST_F(ClassEntry, AnAcuityOfZeroGetsNoGrade) {
    ScriptedResponder r;
    for (const int notation : {0, 1}) {
        SCOPED_TRACE(notation);
        storeNotation(notation);
        auto g = openDirect();
        g->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
        g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));
        windowinput::clickCell(*g->FGrid, 1, 1);
        windowinput::clickCell(*g->FGrid, 1, 2);
        windowinput::typeKeys("0");
        windowinput::pressKey(Qt::Key_Return);
        EXPECT_EQ(g->FGrid->cellText(1, 2), "0");
        EXPECT_EQ(g->FGrid->cellText(1, 3), "");
        EXPECT_EQ(g->FGrid->cellText(1, 5), "");
        windowinput::clickAt(g->cmdSave);
        EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iMainID=7 AND iS_id=10 AND iSmallItemID=12"),
                  "0");
        const QString summary = vision::editClassCheckBodyHTML_sl(vision::findSessionIndex(7), vision::findClassIndex(1));
        EXPECT_FALSE(summary.contains("右眼视力")) << summary.toStdString();
    }
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join("|").toStdString();
}

// The window takes the notation stored on the file as it opens, whatever
// this program read before (another vistrel on the file switched it).
TEST_F(ClassEntry, TheWindowTakesTheNotationInForceAsItOpens) {
    storeNotation(1);
    st().slModel = 0;
    ScriptedResponder r;
    int opened = 0;
    r.onDialog([&](QDialog* d) {
        auto* g = qobject_cast<frmTJGrid*>(d);
        ASSERT_TRUE(g);
        ++opened;
        EXPECT_EQ(st().slModel, 1);
        g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));
        // 王 小明's 4.9 names no notation: read in the one in force, which
        // cannot hold it.
        EXPECT_EQ(g->FGrid->cellText(1, 3), "（超出当前视力标准的范围）");
        d->reject();
    });
    vision::openClassEntry(vision::findSessionIndex(7), vision::findClassIndex(1));
    EXPECT_EQ(opened, 1);
}

// A child's rows changed elsewhere after the window read them: one click
// (on another child of the list, or on 保存 straight from the grid) asks
// the question once, and its answer holds. (Before, the click on another
// child asked it twice.)
TEST_F(ClassEntry, AClickLeavingTheGridAsksOnceOfRowsChangedElsewhere) {
    ScriptedResponder r;
    auto g = openDirect();
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    const auto entryAt = [&](const QString& text) {
        return g->lstStudent->visualItemRect(g->lstStudent->item(entryOf(*g, text))).center();
    };
    const QString question = "王 小明的体检数据在本窗口读出或保存以后，已在别处修改过，是否覆盖？";
    const QString stored = "SELECT sValue FROM checkBodyAllTab WHERE iMainID=7 AND iS_id=10 AND iSmallItemID=12";
    const struct {
        const char* click;
        platform::ui::Answer answer;
    } cases[] = {
        {"another child", platform::ui::Answer::No},
        {"another child", platform::ui::Answer::Yes},
        {"保存", platform::ui::Answer::No},
        {"保存", platform::ui::Answer::Yes},
    };
    testsupport::SeenTable seen("王 小明's 右眼视力 typed, changed elsewhere, then one click",
                                {"click", "answer", "asked", "stored"});
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.click << " " << int(c.answer));
        // 王 小明 read afresh (what the case before left is saved on the way).
        windowinput::clickAt(g->lstStudent->viewport(), entryAt("只有建议"));
        windowinput::clickAt(g->lstStudent->viewport(), entryAt("王小明"));
        ASSERT_EQ(g->iS_Id, 10);
        windowinput::clickCell(*g->FGrid, 1, 1);
        windowinput::clickCell(*g->FGrid, 1, 2);
        const QString typed = localScalar(stored) == "4.6" ? "4.7" : "4.6";
        windowinput::typeKeys(typed);
        const QString elsewhere = localScalar(stored) == "5.2" ? "5.1" : "5.2";
        localExec("UPDATE checkBodyAllTab SET sValue=? WHERE iMainID=7 AND iS_id=10 AND iSmallItemID=12", {elsewhere});
        r.messages.clear();
        r.answer(c.answer);
        if (QString(c.click) == "保存")
            windowinput::clickAt(g->cmdSave);
        else
            windowinput::clickAt(g->lstStudent->viewport(), entryAt(entries(*g).contains("Sage") ? "Sage" : "Sage(未测)"));
        QTest::qWait(50);
        EXPECT_EQ(r.texts(), QStringList{question});
        EXPECT_EQ(localScalar(stored), c.answer == platform::ui::Answer::Yes ? typed : elsewhere);
        seen.add({c.click, c.answer == platform::ui::Answer::Yes ? "是" : "否", r.texts().join(u'|'),
                  localScalar(stored)});
    }
}

// A check-up session of another kind with height and weight: what the cells
// read as numbers is read by the one rule of typed numbers, and graded by
// the items' bands as stored. "92,5" is no 925, "1e2" no 100, "92.5cm" no 0.
TEST_F(ClassEntry, HeightAndWeightAreTakenAsTheNumbersTypedOrRefusedWhole) {
    using namespace typedvalues;
    bodyitems::add(local());
    addSession(8, "2024-05-10", 1, "体检");
    localExec("INSERT INTO checkBodyMain_SmallItemTab (iMainID, iSmallItemID) VALUES (8, 1), (8, 2)");
    addResult(8, 10, bodyitems::height, "100");
    addResult(8, 10, bodyitems::weight, "20");
    vision::loadHealthItems();
    vision::loadCheckSessions();
    ScriptedResponder r;
    auto g = openDirect(8);
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    windowinput::clickAt(g->lstStudent->viewport(),
                         g->lstStudent->visualItemRect(g->lstStudent->item(entryOf(*g, "王小明"))).center());
    ASSERT_EQ(g->iS_Id, 10);
    ASSERT_EQ(g->FGrid->cellText(1, 7), QString("1"));
    ASSERT_EQ(g->FGrid->cellText(2, 7), QString("2"));
    const auto storedValue = [&](int item) {
        return localScalar("SELECT sValue FROM checkBodyAllTab WHERE iMainID=8 AND iS_id=10 AND iSmallItemID=?",
                           {item});
    };
    struct Case {
        const char* typed;
        const char* stored;  // and shown; nullptr: refused
        QString told;
    };
    // Between the values taken, others that the bands grade otherwise, so
    // that each save is seen to store.
    const Case typed[] = {
        {"92,5", nullptr, notANumber("92,5")},   {"92，5", nullptr, notANumber("92,5")},
        {"９２．５", "92.5", {}},                 {"1e2", nullptr, notANumber("1e2")},
        {"92.5cm", nullptr, notANumber("92.5cm")}, {"-3", nullptr, negativeNumber("-3")},
        {"950", "950", {}},                       {"92.5", "92.5", {}},
        {"9.5", "9.5", {}},                       {" 92.5", "92.5", {}},
    };
    const auto grade = [](int item, const QString& stored) {
        const double v = stored.toDouble();
        return item == bodyitems::height ? (v < 95 ? "偏矮" : "正常") : (v < 15 ? "偏轻" : "正常");
    };
    testsupport::SeenTable seen("儿童体检登记和测评, a session of 身高 and 体重, 王 小明, then a click on 保存",
                                {"item", "typed", "cell after", "自动评价", "矫治情况", "told", "saveInfo",
                                 "stored in checkBodyAllTab"});
    for (const int row : {1, 2}) {
        const int item = row == 1 ? bodyitems::height : bodyitems::weight;
        for (const Case& c : typed) {
            SCOPED_TRACE(::testing::Message() << row << " " << c.typed);
            const QString stored = QString::fromUtf8(c.stored);
            typeAndSave(*g, r, row, QString::fromUtf8(c.typed), [&] { return storedValue(item); }, stored,
                        c.stored ? grade(item, stored) : "", stored, c.told, seen, {row == 1 ? "身高" : "体重"});
        }
    }
}

// The window's own saves on a refused entry store nothing and say no success:
// the grid losing the focus, another child chosen (the child stays chosen),
// the child's report (none is made), the window closed (it stays open). Each says why once; after that the
// next save goes ahead with what the grid holds.
TEST_F(ClassEntry, NoSaveOfTheWindowStoresARefusedEntryOrSaysItSaved) {
    using typedvalues::notAnAcuity;
    ScriptedResponder r;
    auto g = openDirect();
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    const int child = entryOf(*g, "王小明");
    const int other = entryOf(*g, "Sage(未测)");
    const auto entryAt = [&](int entry) {
        return g->lstStudent->visualItemRect(g->lstStudent->item(entry)).center();
    };
    windowinput::clickAt(g->lstStudent->viewport(), entryAt(child));
    ASSERT_EQ(g->iS_Id, 10);
    const QString stored = "SELECT coalesce(group_concat(iSmallItemID || '=' || sValue, ' '), '') FROM (SELECT * FROM "
                           "checkBodyAllTab WHERE iMainID=7 AND iS_id=10 AND iSmallItemID IN (11, 12) "
                           "ORDER BY iSmallItemID)";
    ASSERT_EQ(localScalar(stored), QString("12=4.9"));
    const auto refuseInto = [&](int row) {
        r.messages.clear();
        g->saveInfo->clear();
        windowinput::clickCell(*g->FGrid, row, 1);
        windowinput::clickCell(*g->FGrid, row, 2);
        windowinput::typeKeys("4,3");
        ASSERT_NE(g->FGrid->editor(), nullptr);
    };

    // The focus taken by the overall advice.
    refuseInto(1);
    windowinput::clickAt(g->combJKJY);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{notAnAcuity("4,3", 0)});
    EXPECT_EQ(g->saveInfo->text(), QString());
    EXPECT_EQ(localScalar(stored), QString("12=4.9"));

    // Another child chosen: a value taken, then one refused.
    windowinput::clickCell(*g->FGrid, 2, 2);
    windowinput::typeKeys("5.1");
    windowinput::pressKey(Qt::Key_Return);
    refuseInto(1);
    windowinput::clickAt(g->lstStudent->viewport(), entryAt(other));
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{notAnAcuity("4,3", 0)});
    EXPECT_EQ(g->iS_Id, 10);
    EXPECT_EQ(g->lstStudent->currentRow(), child);
    EXPECT_EQ(g->FGrid->cellText(2, 2), QString("5.1"));
    EXPECT_EQ(g->saveInfo->text(), QString());
    EXPECT_EQ(localScalar(stored), QString("12=4.9"));
    // Told: the next choice saves what the grid holds and goes on.
    windowinput::clickAt(g->lstStudent->viewport(), entryAt(other));
    QTest::qWait(50);
    EXPECT_EQ(g->iS_Id, 11);
    EXPECT_EQ(localScalar(stored), QString("11=5.1 12=4.9"));
    EXPECT_EQ(r.texts().size(), 1);

    // The child's report asked for straight from it: none.
    refuseInto(1);
    windowinput::clickAt(g->cmdPrint_s);
    QTest::qWait(50);
    EXPECT_EQ(r.texts(), QStringList{notAnAcuity("4,3", 0)});
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(g->saveInfo->text(), QString());

    // The window closed.
    refuseInto(1);
    g->close();
    QTest::qWait(50);
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(r.texts(), QStringList{notAnAcuity("4,3", 0)});
    EXPECT_EQ(localScalar("SELECT count(*) FROM checkBodyAllTab WHERE iMainID=7 AND iS_id=11"), QString("0"));
    g->close();
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(r.texts().size(), 1);
}

// Values typed faster than a busy machine reads them, each ended with Enter
// and handled in one go: every grade is the grade of the whole value.
TEST_F(ClassEntry, AValueTypedAheadIsGradedWhole) {
    localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus) VALUES "
              "(17, '08', '两岁', '2021-06-01', 1, 1, 1)");  // 2 years 11 months on the day
    vision::loadClasses();
    ScriptedResponder r;
    auto g = openDirect();
    struct Case {
        const char* child;
        int row;
        const char *value, *grade;
    } cases[] = {
        {"两岁(未测)", 3, "+2.50", "远视可疑"}, {"两岁(未测)", 3, "+3.00", "远视可疑"},
        {"两岁(未测)", 3, "+3.50", "远视异常"}, {"两岁(未测)", 3, "-0.75", "近视异常"},
        {"两岁(未测)", 5, "-1.50", "可疑"},     {"王小明", 1, "4.8", "视力异常"},  // 5 years 2 months
        {"王小明", 1, "4.9", "视力低常"},       {"王小明", 1, "5.0", "视力正常"},
        {"王小明", 6, "-1.00", "可疑"},         {"王小明", 6, "-0.75", "正常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const int entry = entryOf(*g, c.child);
        ASSERT_GE(entry, 0) << c.child;
        g->lstStudent->setCurrentRow(entry);
        g->FGrid->setCurrentCell(c.row, 2);
        testsupport::typeBurstWithEnter(g->FGrid->table(), c.value);
        EXPECT_EQ(g->FGrid->cellText(c.row, 2), c.value);
        EXPECT_EQ(g->FGrid->cellText(c.row, 3), c.grade);
        EXPECT_EQ(g->FGrid->editor(), nullptr);
    }
}

// A click on the value cell that is current, then the value typed at once:
// every key reaches the cell, and the value typed is the one graded and
// saved, however soon after the click the keys come.
TEST_F(ClassEntry, AValueTypedRightAfterAClickOnTheCurrentCellIsGradedAndSavedWhole) {
    ScriptedResponder r;
    auto g = openDirect();
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));  // 5 years 2 months, right acuity 4.9 stored
    struct Case {
        int wait;  // ms after the click
        const char *value, *grade;
    } cases[] = {
        {0, "4.8", "视力异常"},   {30, "5.0", "视力正常"},  {80, "4.8", "视力异常"},
        {150, "5.0", "视力正常"}, {250, "4.8", "视力异常"}, {350, "5.0", "视力正常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        g->FGrid->setCurrentCell(1, 2);
        g->FGrid->table()->setFocus();
        testsupport::clickCell(*g->FGrid, 1, 2);
        QTest::qWait(c.wait);
        testsupport::typeKeys(c.value);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(g->FGrid->cellText(1, 2), c.value);
        EXPECT_EQ(g->FGrid->cellText(1, 3), c.grade);
        QTest::mouseClick(g->cmdSave, Qt::LeftButton);
        EXPECT_EQ(g->saveInfo->text(), QString("保存王 小明体检数据成功！"));
        EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=12"),
                  QString(c.value));
        // Nor does an editor open on its own once the interval is over.
        QTest::qWait(QApplication::doubleClickInterval());
        EXPECT_EQ(g->FGrid->editor(), nullptr);
        g->FGrid->commitEditor();
        QTest::qWait(10);  // a press right after an editor closed counts as the one that closed it
    }
    EXPECT_TRUE(r.texts().isEmpty());
}

// The list cells of the class entry take their item from the keyboard,
// through the window system as staff type: an eye position (a choice of the
// catalogue, listed as its cell opens), the correction of a result that
// needs one, and the advice with its learned phrases, typed freely too. The
// item chosen is what the cell shows and what "保存" stores; Escape leaves
// the cell as it was; Up and Down on a closed list move between rows.
TEST_F(ClassEntry, ListCellsTakeTheirItemFromTheKeyboard) {
    testsupport::QtWarnings warnings;
    localExec("INSERT INTO checkbodysmalliteminfotab (iSmallId, sInfo) VALUES (12, '多户外活动'), (12, '少看屏幕')");
    ScriptedResponder r;
    auto g = openDirect();
    g->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(g.get()));
    QListWidgetItem* child = g->lstStudent->item(entryOf(*g, "王小明"));
    windowinput::clickAt(g->lstStudent->viewport(), g->lstStudent->visualItemRect(child).center());
    ASSERT_EQ(g->iS_Id, 10);
    // Row 4, the left sphere 0.50, is myopia suspect and not corrected.
    ASSERT_EQ(g->FGrid->cellText(4, 5), "未矫治");
    struct Case {
        int row, col;
        const char* keys;
        const char* after;
    };
    const Case cases[] = {
        {7, 2, "斜 Enter", "斜视"},
        {8, 2, "ime:正位 Enter", "正位"},
        {8, 2, "F4 Down Enter", "斜视"},
        {8, 2, "F2 Down Enter", "其他"},
        {8, 2, "Alt+Down Up Enter", "斜视"},
        {8, 2, "Alt+Down Up Escape", "斜视"},
        {8, 2, "正 Escape", "斜视"},
        {4, 5, "已 Enter", "已矫治"},
        {4, 5, "F4 Up Escape", "已矫治"},
        {4, 5, "ime:未矫 Enter", "未矫治"},
        {1, 6, "多 F4 Enter", "多户外活动"},
        {1, 6, "少 Enter", "少"},
        {1, 6, "Alt+Down Down Down Enter", "少看屏幕"},
        {1, 6, "多 Escape", "少看屏幕"},
    };
    testsupport::SeenTable seen("儿童体检登记和测评, list cells of 王 小明: a click on the item's name, one on the cell, "
                                "then keys",
                                {"item", "cell", "keys", "cell after"});
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "row " << k.row << " column " << k.col << ": " << k.keys);
        testsupport::clickCellInWindow(*g->FGrid, k.row, 1);
        testsupport::clickCellInWindow(*g->FGrid, k.row, k.col);
        ASSERT_EQ(std::make_pair(g->FGrid->currentRow(), g->FGrid->currentCol()), std::make_pair(k.row, k.col));
        testsupport::pressKeys(g.get(), QString::fromUtf8(k.keys));
        EXPECT_EQ(g->FGrid->editor(), nullptr);
        EXPECT_EQ(g->FGrid->cellText(k.row, k.col), QString::fromUtf8(k.after));
        seen.add({g->FGrid->cellText(k.row, 1), g->FGrid->cellText(0, k.col), QString::fromUtf8(k.keys),
                  g->FGrid->cellText(k.row, k.col)});
    }
    // Up and Down with no list open move between rows, as from a text cell.
    testsupport::clickCellInWindow(*g->FGrid, 7, 2);
    testsupport::pressKeys(g.get(), "Down");
    EXPECT_EQ(std::make_pair(g->FGrid->currentRow(), g->FGrid->currentCol()), std::make_pair(8, 2));
    testsupport::pressKeys(g.get(), "Up Up");
    EXPECT_EQ(std::make_pair(g->FGrid->currentRow(), g->FGrid->currentCol()), std::make_pair(6, 2));
    EXPECT_EQ(g->FGrid->editor(), nullptr);

    windowinput::clickAt(g->cmdSave);
    EXPECT_EQ(g->saveInfo->text(), QString("保存王 小明体检数据成功！"));
    // A choice is stored as its option's start number.
    EXPECT_EQ(resultsOf(7, 10), QString("11=/-1/ 12=4.9/-1/少看屏幕 50=别的项目/-1/ 129=0.50/0/ 130=/-1/ 131=+1.00/-1/ "
                                        "132=/-1/ 147=1/-1/ 148=1/-1/ 9999=/-1/"));
    EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
    EXPECT_EQ(warnings.texts(), QStringList());
}

TEST_F(ClassEntry, HiddenItemsKeepTheirResultsAndAFailedSaveKeepsTheStoredRows) {
    localExec("UPDATE checkBodySmallItemTab SET iHidden=1 WHERE id=11");
    addResult(7, 10, 11, "4.4");
    vision::loadHealthItems();
    ScriptedResponder r;
    auto g = openDirect();
    g->lstStudent->setCurrentRow(entryOf(*g, "王小明"));
    ASSERT_EQ(g->FGrid->rows(), 8);  // the hidden row left out, the rows below moved up
    EXPECT_EQ(g->FGrid->cellText(2, 7), QString("131"));
    const QString before = resultsOf(7, 10);

    // A statement failing half-way: nothing of the save stays, the change is still pending.
    localExec("CREATE TRIGGER refuse BEFORE INSERT ON checkBodyAllTab WHEN new.iSmallItemID=129 "
              "BEGIN SELECT raise(abort, 'refused'); END");
    enter(*g, 1, 2, "5.2");
    QStringList errors;
    r.onDialog([&](QDialog* d) {
        errors << d->windowTitle();
        d->reject();
    });
    r.onDialog([&](QDialog* d) {
        errors << d->windowTitle();
        d->reject();
    });
    g->cmdSave->click();
    EXPECT_EQ(errors, QStringList{"错误报告"});
    EXPECT_EQ(resultsOf(7, 10), before);
    EXPECT_TRUE(g->dataChange);
    EXPECT_EQ(g->saveInfo->text(), QString());
    // The child's report is made only after its save succeeded.
    g->cmdPrint_s->click();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(opened.isEmpty());

    localExec("DROP TRIGGER refuse");
    g->cmdSave->click();
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=12"), QString("5.2"));
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=11"), QString("4.4"));
    EXPECT_EQ(localScalar("SELECT sValue FROM checkBodyAllTab WHERE iS_id=10 AND iSmallItemID=50"), QString("别的项目"));
}

TEST_F(ClassEntry, ASessionOfAnotherKindWithoutItemsSaysSo) {
    addSession(11, "2024-05-10", 0, "其他");
    vision::loadCheckSessions();
    ScriptedResponder r;
    frmTJGrid g;
    g.checkBodyIndex = vision::findSessionIndex(11);
    g.setClassStudent(vision::findClassIndex(1));
    g.show();
    g.lstStudent->setCurrentRow(0);
    EXPECT_EQ(r.texts(), QStringList{"此次体检还没有设置体检项目，点击此次体检日期->修改此次体检项目和类型 进行设置"});
    EXPECT_EQ(r.icons().value(0), platform::ui::Icon::Information);
    EXPECT_EQ(g.FGrid->rows(), 2);
    g.combJKJY->setEditText("整体");
    g.cmdSave->click();
    // The empty row is not written; the overall advice is.
    EXPECT_EQ(resultsOf(11, 10), QString("9999=/-1/整体"));
}

TEST_F(ClassEntry, ThePrints) {
    addResult(7, 11, 12, "4.8");
    ScriptedResponder r;
    auto g = openDirect();
    // Every child with results into a copy of its own, in the order of their ids.
    g->cmdPrint_c->click();
    const QString temp = platform::appFolder() + "/appWeb/temp/";
    EXPECT_EQ(opened, (QStringList{temp + "10baobiao1.docx", temp + "11baobiao1.docx", temp + "16baobiao1.docx"}));
    opened.clear();

    g->cmdPrint_s->click();
    EXPECT_EQ(r.texts(), QStringList{"请先选择一个儿童！"});
    g->lstStudent->setCurrentRow(entryOf(*g, "Sage"));
    g->cmdPrint_s->click();
    EXPECT_EQ(opened, QStringList{temp + "baobiao1.docx"});
    EXPECT_EQ(g->saveInfo->text(), QString("未修改Sage数据，无需保存！"));

    // The class summary in the report window, with its print preview.
    bool previewed = false;
    QString title;
    r.onDialog([&](QDialog* d) {
        auto* report = qobject_cast<vision::frmWEB_C*>(d);
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->cmdExcel->isVisibleTo(report));
        ASSERT_TRUE(waitLoaded(report->WebEdit));
        title = report->WebEdit->snapshot().title;
        report->cmdPrint->click();
        d->reject();
    });
    r.onDialog([&](QDialog* d) {
        previewed = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        d->reject();
    });
    g->cmdPrint_c1->click();
    EXPECT_EQ(st().pageHtml, vision::editClassCheckBodyHTML_sl(vision::findSessionIndex(7), vision::findClassIndex(1)));
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(previewed);
}

// Reports of an earlier class print still open in the word processor (a
// lock file beside each, the copy left read-only): the print again names
// them all in one error window, without the database advice, and writes
// none of the class's copies; once they are closed it prints.
// Word's owner file beside the copies of a class print holds up the one
// copy it belongs to by Word's rule, and an owner file of no copy of the
// class holds up none: children 7, 27 and 157, whose copies' owner files
// are ~$aobiao1.docx, ~$baobiao1.docx and ~$7baobiao1.docx.
TEST_F(ClassEntry, AClassPrintIsRefusedOnlyForACopyReallyOpen) {
    addClass(2, "2023-09-01", "2026-07-15", 2, 1);
    localExec("INSERT INTO studentTab (id, sStudentID, sName, dBirthday, iSex, iC_id, iStatus) VALUES "
              "(7, '11', '甲', '2019-03-01', 1, 2, 1), (27, '12', '乙', '2019-03-01', 0, 2, 1),"
              "(157, '13', '丙', '2019-03-01', 1, 2, 1)");
    for (const int child : {7, 27, 157})
        addResult(7, child, 12, "4.9");
    vision::loadClasses();
    ScriptedResponder r;
    auto g = std::make_unique<frmTJGrid>();
    g->checkBodyIndex = vision::findSessionIndex(7);
    g->iClassIndex = vision::findClassIndex(2);
    g->setClassStudent(g->iClassIndex);
    g->show();
    const QString temp = platform::appFolder() + "/appWeb/temp/";
    const QStringList all = {temp + "7baobiao1.docx", temp + "27baobiao1.docx", temp + "157baobiao1.docx"};
    g->cmdPrint_c->click();
    ASSERT_EQ(opened, all);
    const struct {
        const char* lock;
        const char* named;  // the copy the error window names; nullptr: the print goes through
    } cases[] = {
        {"~$7baobiao1.docx", "157baobiao1.docx"},
        {"~$baobiao1.docx", "27baobiao1.docx"},
        {"~$aobiao1.docx", "7baobiao1.docx"},
        {"~$157baobiao1.docx", nullptr},  // the owner file of 10157baobiao1.docx
        {"~$27baobiao1.docx", nullptr},
        {"~$obiao1.docx", nullptr},  // the shared copy's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        QFile lock(temp + c.lock);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.close();
        opened.clear();
        testsupport::ErrorWindowSeen seen;
        if (c.named)
            testsupport::onErrorWindow(r, seen);
        const qsizetype windows = r.dialogTitles.size();
        g->cmdPrint_c->click();
        if (c.named) {
            EXPECT_EQ(seen.report.section("\r\n", 1, 1),
                      "[错误描述]文件“" + temp + c.named + "”（它旁边有锁定文件“" + QString::fromUtf8(c.lock) +
                          "”）已经在别的程序中打开，不能写入新的内容。");
            EXPECT_TRUE(opened.isEmpty());
        } else {
            EXPECT_EQ(r.dialogTitles.size(), windows);
            EXPECT_EQ(opened, all);
        }
        ASSERT_TRUE(lock.remove());
    }
}

TEST_F(ClassEntry, ReportsOfAnEarlierPrintStillOpenAreNamedInOneWindowAndNoneWritten) {
    addResult(7, 11, 12, "4.8");
    ScriptedResponder r;
    auto g = openDirect();
    g->cmdPrint_c->click();
    const QString temp = platform::appFolder() + "/appWeb/temp/";
    ASSERT_EQ(opened.size(), 3);
    opened.clear();
    const QStringList locks = {temp + ".~lock.10baobiao1.docx#", temp + ".~lock.16baobiao1.docx#"};
    for (const QString& lock : locks) {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const char* copy : {"10baobiao1.docx", "16baobiao1.docx"})
        ASSERT_TRUE(QFile::setPermissions(temp + copy, QFileDevice::ReadOwner));
    // The copy that is not open, marked to show it is not written either.
    const auto writeMark = [&] {
        QFile f(temp + "11baobiao1.docx");
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("mark") == 4;
    };
    ASSERT_TRUE(writeMark());

    testsupport::ErrorWindowSeen seen;
    testsupport::onErrorWindow(r, seen);
    g->cmdPrint_c->click();
    EXPECT_EQ(seen.report, "在mod_jk_tj 的 printClassReports()中发生如下错误：\r\n"
                      "[错误描述]下面的文件已经在别的程序中打开，不能写入新的内容：\r\n"
                      "“" + temp + "10baobiao1.docx”（它旁边有锁定文件“.~lock.10baobiao1.docx#”）\r\n"
                      "“" + temp + "16baobiao1.docx”（它旁边有锁定文件“.~lock.16baobiao1.docx#”）\r\n"
                      "\r\n"
                      "[排除方法] 请先在打开它的文字处理或表格软件中关闭上面的文件，然后再试一次。"
                      "如果已经关闭了还出现这个提示，请删除上面说的锁定文件后再试。\r\n");
    EXPECT_FALSE(seen.repairOffered);
    EXPECT_FALSE(seen.note.contains("修复"));
    EXPECT_EQ(r.dialogTitles, QStringList{"错误报告"});
    EXPECT_TRUE(opened.isEmpty());
    QFile mark(temp + "11baobiao1.docx");
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    EXPECT_EQ(mark.readAll(), QByteArray("mark"));
    mark.close();

    // Closed in the word processor: the next print writes and opens all three.
    for (const QString& lock : locks)
        QFile::remove(lock);
    for (const char* copy : {"10baobiao1.docx", "16baobiao1.docx"})
        QFile::setPermissions(temp + copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    g->cmdPrint_c->click();
    EXPECT_EQ(opened, (QStringList{temp + "10baobiao1.docx", temp + "11baobiao1.docx", temp + "16baobiao1.docx"}));
    EXPECT_EQ(r.dialogTitles.size(), 1);
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mark.readAll().startsWith("PK"));  // a document again
}

// With no word processor the class print writes the three children's
// copies and says once where they lie; the child's report says it for its
// copy. Neither is an error.
TEST_F(ClassEntry, WithNoWordProcessorThePrintsSayWhereTheReportsLie) {
    addResult(7, 11, 12, "4.8");
    desktopOpens = false;
    ScriptedResponder r;
    auto g = openDirect();
    const QString temp = platform::appFolder() + "/appWeb/temp";
    g->cmdPrint_c->click();
    EXPECT_EQ(r.texts(), QStringList{"没有找到可以打开文档的程序，报告保存在：" + temp + "（共3个文件）"});
    for (const char* copy : {"/10baobiao1.docx", "/11baobiao1.docx", "/16baobiao1.docx"})
        EXPECT_TRUE(QFileInfo(temp + copy).isFile()) << copy;
    EXPECT_EQ(opened.size(), 3);

    g->lstStudent->setCurrentRow(entryOf(*g, "Sage"));
    g->cmdPrint_s->click();
    EXPECT_EQ(r.texts().mid(1), QStringList{"没有找到可以打开文档的程序，报告保存在：" + temp + "/baobiao1.docx"});
    EXPECT_TRUE(r.dialogTitles.isEmpty());
}

}  // namespace
