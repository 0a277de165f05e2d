// The windows of the clinic programs on the demo database, as a nurse meets
// them on a fresh install: the children and age bands are there, and every
// text shows whole at the forms' 9-point font. With VANTO_SCREENSHOTS set to
// a folder, each window is also saved there as a picture to look at.
#include "clinic/catalogue/catalogue.h"
#include "clinic/catalogue/checkupeditors.h"
#include "clinic/catalogue/listeditors.h"
#include "clinic/checkup/frmSJ.h"
#include "clinic/checkuplists/frmETList.h"
#include "clinic/checkuplists/frmTJGZ.h"
#include "clinic/checkuplists/frmTJH.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/frmWEB_C.h"
#include "clinic/core/mdiFrmMain.h"
#include "clinic/register/frmHK.h"
#include "clinic/register/register.h"
#include "clinic/register/frmUserEdit.h"
#include "clinic/testing/connectedtest.h"
#include "common/frmCam.h"
#include "common/frmErr.h"
#include "common/frmSelUser.h"
#include "common/frmUser.h"
#include "platform/grid/grid.h"
#include "testsupport/responder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>

#include <functional>
#include <memory>

namespace {

using testsupport::ScriptedResponder;

class DemoWindows : public clinic::testing::ConnectedTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ConnectedTest::SetUp());
        // As the run command makes its database: schema, every reference
        // file, the demo data.
        const QDir reference(testsupport::sourceRoot() + "/db/vanto/reference");
        for (const QString& f : reference.entryList({"*.sql"}, QDir::Files, QDir::Name))
            if (f != "food.sql" && f != "growth.sql")  // food is there already; growth is not looked at here
                testsupport::runSqlScript(admin(), reference.filePath(f));
        testsupport::runSqlScript(admin(), testsupport::sourceRoot() + "/db/vanto/demo.sql");
        clinic::loadHealthItems();
    }
};

QString nameOf(QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The cells of a grid whose texts their cells cut, as the view draws them:
// three pixels of margin at each side, a pixel of grid line, texts wrapped
// at their breaks within the cell's height.
QStringList cutCells(platform::Grid* grid) {
    QStringList cut;
    QTableWidget* t = grid->table();
    const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 1;
    for (int r = 0; r < grid->rows(); ++r) {
        if (grid->isRowHidden(r))
            continue;
        for (int c = 0; c < grid->cols(); ++c) {
            if (grid->columnWidth(c) == 0 || t->rowSpan(r, c) == 0 || t->columnSpan(r, c) == 0)
                continue;
            if (r > 0 && c > 0 && grid->cellKind(r, c) == platform::Grid::CellKind::Check)
                continue;
            const QString text = grid->displayText(r, c);
            if (text.isEmpty())
                continue;
            int w = 0, h = 0;
            for (int i = 0; i < t->columnSpan(r, c); ++i)
                w += grid->columnWidth(c + i);
            for (int i = 0; i < t->rowSpan(r, c); ++i)
                h += grid->rowHeight(r + i);
            QFont f = t->item(r, c) ? t->item(r, c)->font() : t->font();
            if (r == 0)
                f.setBold(true);
            const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, std::max(1, w - margin), 100000),
                                                             Qt::AlignLeft | Qt::TextWordWrap, text);
            if (need.width() > w - margin || need.height() > h - 1)
                cut << QStringLiteral("%1(%2,%3): %4").arg(nameOf(grid)).arg(r).arg(c).arg(text);
        }
    }
    return cut;
}

// The texts of a window that its boxes cut at the window's font, each as
// "objectName or class: text", a grid's cells as "grid(row,col): text".
QStringList cutTexts(QWidget* top) {
    QStringList cut;
    const auto name = nameOf;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top))
            continue;
        if (auto* g = qobject_cast<platform::Grid*>(w)) {
            cut << cutCells(g);
            continue;
        }
        // Cells of a grid are the grid's own; an editor inside one is not a form control.
        bool inGrid = false;
        for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
            if (qobject_cast<platform::Grid*>(p))
                inGrid = true;
        if (inGrid)
            continue;
        const QFontMetrics fm(w->font());
        QString text;
        QSize need;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            if (text.isEmpty() || !l->pixmap().isNull())
                continue;
            const QRect box = l->contentsRect();
            if (l->wordWrap())
                need = QSize(0, l->heightForWidth(l->width()));
            else
                need = QSize(fm.horizontalAdvance(text) + 2 * l->margin(), fm.height());
            if (need.width() > box.width() || need.height() > l->height())
                cut << name(w) + ": " + text;
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            if (text.isEmpty())
                continue;
            int reserved = 8;
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
                reserved = b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) + 6;
            need = QSize(fm.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + reserved, fm.height() + 2);
            if (need.width() > b->width() || need.height() > b->height())
                cut << name(w) + ": " + text;
            continue;
        }
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (fm.horizontalAdvance(g->title()) + 16 > g->width())
                cut << name(w) + ": " + g->title();
            continue;
        }
        int reserved = 0;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                continue;
            text = e->text();
            reserved = 8;
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            text = c->currentText();
            reserved = 8 + 16;
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            text = d->text();
            reserved = 8 + 16;
        } else {
            continue;
        }
        if (fm.height() + 4 > w->height() || (!text.isEmpty() && fm.horizontalAdvance(text) + reserved > w->width()))
            cut << name(w) + ": " + text;
    }
    return cut;
}

void screenshot(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("VANTO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->grab().save(folder + "/" + name + ".png");
}

// Shows the window, lets it lay itself out, checks and pictures it.
void check(QWidget* w, const QString& name) {
    w->show();
    QApplication::processEvents();
    screenshot(w, name);
    EXPECT_EQ(cutTexts(w), QStringList()) << name.toStdString();
}

TEST_F(DemoWindows, TheDemoDatabaseHasChildrenAndTheGuidanceAgeBands) {
    ScriptedResponder r;
    common::frmSelUser picker;
    picker.cmdSearch_Click();
    QStringList names;
    for (int row = 1; row < picker.gridChild->rows(); ++row)
        for (int c = 0; c < picker.gridChild->cols(); ++c)
            names << picker.gridChild->cellText(row, c);
    for (const char* child : {"王小明", "李欣怡", "张子轩", "陈玥", "刘浩然"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(child))) << child;
    EXPECT_EQ(count("SELECT COUNT(DISTINCT iSex) FROM childsjtab"), 2);
    EXPECT_LT(count("SELECT MIN(TIMESTAMPDIFF(MONTH, dBirthday, CURDATE())) FROM childsjtab"), 12);
    EXPECT_GE(count("SELECT MAX(TIMESTAMPDIFF(YEAR, dBirthday, CURDATE())) FROM childsjtab"), 6);
    check(&picker, "frmSelUser");

    clinic::frmTJJY guidance;
    QStringList bands;
    for (int row = 1; row < guidance.gridTJNL->rows(); ++row)
        bands << guidance.gridTJNL->cellText(row, 0) + "=" + guidance.gridTJNL->cellText(row, 1);
    EXPECT_EQ(bands, (QStringList{"1=满月", "3=3个月", "6=6个月", "8=8个月", "12=1岁", "18=1岁半", "24=2岁",
                                  "30=2岁半", "36=3岁", "48=4岁", "60=5岁", "72=6岁"}));
    // A band chosen, a text written and saved: no "未选中某个年龄！".
    guidance.gridTJNL->setCurrentCell(5, 1);
    guidance.gridTJNL_Click();
    guidance.txtInfo[0]->setPlainText("会独站");
    guidance.cmdOK_Click();
    EXPECT_EQ(r.texts(), QStringList{"更新成功！"});
    EXPECT_EQ(scalar("SELECT sCXDZJYX FROM jk_month WHERE iMonth = 12"), "会独站");
    check(&guidance, "frmTJJY");
}

TEST_F(DemoWindows, EveryWindowShowsItsTextsWhole) {
    ScriptedResponder r;
    const QString boy = scalar("SELECT sNo FROM childsjtab WHERE sName = '张子轩'");

    auto entry = std::make_unique<clinic::frmSJ>();
    entry->Form_Load();
    entry->txtName->setText("张子轩");
    entry->cmbSex->setEditText("男");
    entry->dtBirthday->setDate(QDate::fromString(scalar("SELECT dBirthday FROM childsjtab WHERE sNo = ?", {boy}),
                                                 "yyyy-MM-dd"));
    entry->txtNo->setText(boy);
    check(entry.get(), "frmSJ");
    entry->TabStrip1->setCurrentIndex(1);
    check(entry.get(), "frmSJ-immunisation");
    entry.reset();

    clinic::frmTJH history;
    history.cmdSearch_Click();
    check(&history, "frmTJH");
    clinic::frmTJGZ followUp;
    check(&followUp, "frmTJGZ");
    clinic::frmETList children;
    children.cmdSearch_Click();
    check(&children, "frmETList");

    common::frmUser registration(clinic::childFormVariant());
    check(&registration, "frmUser");
    clinic::frmUserEdit edit;
    edit.txtNo->setText(boy);
    check(&edit, "frmUserEdit");
    clinic::frmHK card;
    check(&card, "frmHK");
    common::frmCam camera;
    check(&camera, "frmCam");
    common::frmErr error;
    check(&error, "frmErr");
    common::frmWait wait;
    check(&wait, "frmWait");

    clinic::frmTJNL ages;
    check(&ages, "frmTJNL");
    clinic::frmTJJZ vaccines;
    check(&vaccines, "frmTJJZ");
    clinic::frmData lists;
    check(&lists, "frmData");
    clinic::frmSchool schools;
    check(&schools, "frmSchool");

    // The frames around the pages: the main window with its menu and
    // toolbar, a page window and the report window.
    clinic::mdiFrmMain main;
    check(&main, "mdiFrmMain");
    clinic::frmWEB page;
    check(&page, "frmWEB");
    clinic::frmWEB_C report;
    check(&report, "frmWEB_C");
}

}  // namespace
