/*
 * Edits six guidance texts for each age band stored in jk_month. Form_Load lists the bands in the
 * grid, with the month as a hidden key; choosing a row makes gridTJNL_Click read that band's texts
 * into the boxes, and cmdOK_Click writes the boxes back under the month of the active row.
 * loadedRow_ links the boxes to a row, and a save is refused until one has been chosen. Bands are
 * neither added nor removed here.
 */
#include "clinic/catalogue/checkupeditors.h"

#include "clinic/core/state.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace clinic {

namespace {
const QString kModule = QStringLiteral("frmTJJY");
// One order serves throughout: kColumns[i], kFrames[i] and txtInfo[i] belong together, and the
// UPDATE in cmdOK_Click lists its columns in the same order. A change of order has to be made in
// all of them, or texts land in the wrong column.
const char* const kColumns[6] = {"sCXDZJYX", "sXWNLJXW", "sZQJY", "sYYSS", "sJBFZ", "sHL"};
const char* const kFrames[6] = {"粗细动作及语言", "行为能力及行为", "早期教育", "营养与膳食", "疾病防治", "护理"};

// The boxes edit line breaks as "\n"; the texts keep the CR LF line breaks
// that the table holds.
QString toBox(const QString& stored) {
    QString t = stored;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Expects breaks of "\n" alone, as the box returns them. Each break adds a character: "a\nb" has
// three characters and is stored with four.
QString fromBox(const QString& typed) {
    QString t = typed;
    return t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}
}  // namespace

// Builds the bands' grid at the left and the six boxes at the right, connects the signals, and
// loads the bands last, when the widgets that the handlers use exist.
frmTJJY::frmTJJY(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("儿童各年龄段发育情况、保健与营养常用指导"));
    checkupeditors_detail::setupEditorWindow(this, 9570, 8670);

    gridTJNL = new platform::Grid(this);
    gridTJNL->setFixedWidth(140);
    labInfo = new QLabel(this);
    cmdOK = new QPushButton(QStringLiteral("保存"), this);
    cmdOK->setToolTip(QStringLiteral("保存本年龄段的数据"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("各年龄段："), this));
    left->addWidget(gridTJNL, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(labInfo, 1);
    top->addWidget(cmdOK);
    top->addWidget(cmdCancel);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    for (int i = 0; i < 6; ++i) {
        auto* frame = new QGroupBox(QString::fromUtf8(kFrames[i]), this);
        auto* box = new QPlainTextEdit(frame);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* l = new QVBoxLayout(frame);
        l->setContentsMargins(4, 2, 4, 4);
        l->addWidget(box);
        right->addWidget(frame, 1);
        // Appended in the order of kFrames, so that the index also finds the box's column in
        // kColumns.
        txtInfo.append(box);
    }

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(6, 4, 6, 6);
    main->addLayout(left);
    main->addLayout(right, 1);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(gridTJNL, &platform::Grid::rowClicked, this, [this](int, int) { gridTJNL_Click(); });
    // Moving the active row with the keyboard loads that band too, so the
    // texts shown always belong to the row that a save writes to.
    connect(gridTJNL, &platform::Grid::currentCellChanged, this, [this](int r, int) {
        // A move within the loaded row reads nothing, so what has been typed in the boxes stays.
        if (r != loadedRow_)
            gridTJNL_Click();
    });

    Form_Load();
}

// Fills only the list of bands; the long texts are read one band at a time by gridTJNL_Click.
void frmTJJY::Form_Load() {
    auto& st = state();
    gridTJNL->setCols(2);
    gridTJNL->setRows(1);
    gridTJNL->setCellText(0, 0, QStringLiteral("月数"));
    gridTJNL->setCellText(0, 1, QStringLiteral("月份"));
    // Width 0 hides the month, which is still read from the cell as the key for loading and
    // saving.
    gridTJNL->setColumnWidth(0, 0);
    gridTJNL->setColumnWidth(1, 100);
    gridTJNL->setColumnLocked(1);
    try {
        st.lastSql = QStringLiteral("SELECT iMonth, sName FROM jk_month ORDER BY iMonth");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        // One row more than the records, for the heading: six bands give seven rows, with the data
        // in rows 1 to 6.
        gridTJNL->setRows(common::recordCount(st.dbRecordset) + 1);
        for (int r = 1; !st.dbRecordset.eof(); ++r, st.dbRecordset.moveNext()) {
            gridTJNL->setCellText(r, 0, st.dbRecordset.field("iMonth").toString());
            gridTJNL->setCellText(r, 1, st.dbRecordset.field("sName").toString());
        }
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("Form_Load()"), kModule);
    }
}

// Replaces the contents of the boxes with the stored texts of the active band. Text typed for the
// previous band is not written on the way, so it has to be saved before another row is chosen.
void frmTJJY::gridTJNL_Click() {
    auto& st = state();
    const int r = gridTJNL->currentRow();
    // The heading, or no active data row, leaves the boxes and loadedRow_ as they are.
    if (r < 1 || r >= gridTJNL->rows())
        return;
    loadedRow_ = r;
    labInfo->setText(gridTJNL->cellText(r, 1));
    try {
        const int month = common::toInt(gridTJNL->cellText(r, 0));
        st.lastSql = QStringLiteral("SELECT sCXDZJYX, sXWNLJXW, sZQJY, sYYSS, sJBFZ, sHL FROM jk_month WHERE iMonth = ?");
        st.dbRecordset.open(st.lastSql, st.dbConnection, {month});
        if (!st.dbRecordset.eof()) {
            for (int i = 0; i < 6; ++i)
                txtInfo[i]->setPlainText(toBox(st.dbRecordset.field(QString::fromLatin1(kColumns[i])).toString()));
        }
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("gridTJNL_Click()"), kModule);
    }
}

// Writes the active band only and leaves the window open, so several bands can be edited and saved
// one after another.
void frmTJJY::cmdOK_Click() {
    auto& st = state();
    if (!platform::ui::commitForSave(this))
        return;
    const int r = gridTJNL->currentRow();
    // Before a band was loaded the boxes are empty and belong to no band.
    if (r < 1 || r >= gridTJNL->rows() || loadedRow_ < 1) {
        platform::ui::message(QStringLiteral("未选中某个年龄！"));
        return;
    }
    try {
        const int month = common::toInt(gridTJNL->cellText(r, 0));
        platform::Params p;
        // The values are bound by position: the six texts in the order of the SET list, then the
        // month for the WHERE clause.
        for (auto* box : txtInfo)
            p << fromBox(box->toPlainText());
        p << month;
        st.dbConnection.execute(QStringLiteral("UPDATE jk_month SET sCXDZJYX = ?, sXWNLJXW = ?, sZQJY = ?, "
                                               "sYYSS = ?, sJBFZ = ?, sHL = ? WHERE iMonth = ?"),
                                p);
        platform::ui::message(QStringLiteral("更新成功！"));
    } catch (const platform::AppError& e) {
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("cmdOK_Click()"), kModule);
    }
}

void frmTJJY::cmdCancel_Click() {
    reject();
}

}  // namespace clinic
