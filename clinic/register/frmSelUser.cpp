/*
 * Lets staff search the child register by card number and name, and writes the chosen child into
 * controls that belong to the window that opened the picker. showChildPicker stores the opener's
 * name and its controls in static members and then runs the dialog modally. A search fills the
 * grid, and cmdOK_Click reads the choice back from the grid's cells, not from the database. The
 * opener's name decides which controls are written and in what order. No result is returned, so an
 * opener learns of the choice from its own controls.
 */
#include "clinic/register/frmSelUser.h"

#include "clinic/core/state.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace clinic {

namespace {

// The text matched literally by LIKE ... ESCAPE '|'.
QString likeLiteral(const QString& text) {
    // The escape character is escaped as well, so a typed | stays an ordinary character: a_1|b
    // becomes a|_1||b.
    QString out;
    for (QChar c : text) {
        if (c == '|' || c == '%' || c == '_')
            out += '|';
        out += c;
    }
    return out;
}

}  // namespace

frmSelUser::frmSelUser(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择儿童--双击某个儿童也可选中"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(581, 327);

    frameSearch = new QGroupBox(QStringLiteral("检索"), this);
    txtNo = new QLineEdit(frameSearch);
    txtNo->setFixedWidth(110);
    cmdSKOldNo = new QToolButton(frameSearch);
    cmdSKOldNo->setToolTip(QStringLiteral("刷卡"));
    txtName = new QLineEdit(frameSearch);
    txtName->setFixedWidth(90);
    cmdSearch = new QPushButton(QStringLiteral("检索"), frameSearch);
    cmdSearch->setToolTip(QStringLiteral("检索"));
    {
        auto* h = new QHBoxLayout(frameSearch);
        h->addWidget(new QLabel(QStringLiteral("编(卡)号")));
        h->addWidget(txtNo);
        h->addWidget(cmdSKOldNo);
        h->addWidget(new QLabel(QStringLiteral("姓名")));
        h->addWidget(txtName);
        h->addWidget(cmdSearch);
    }
    cmdOK = new QPushButton(QStringLiteral("选定"), this);
    cmdOK->setToolTip(QStringLiteral("选定某个儿童--双击某行也可选定"));
    cmdClear = new QPushButton(QStringLiteral("清空"), this);
    cmdCancel = new QPushButton(QStringLiteral("关闭"), this);
    // In a dialog, Enter in a text box presses an auto-default button; with this off, Enter in the
    // search boxes does not set off one of these four.
    for (auto* b : {cmdSearch, cmdOK, cmdClear, cmdCancel})
        b->setAutoDefault(false);
    gridChild = new platform::Grid(this);
    gridChild->setFixedSize(561, 265);

    auto* top = new QHBoxLayout;
    top->addWidget(frameSearch);
    top->addWidget(cmdOK);
    top->addWidget(cmdClear);
    top->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 4, 6, 6);
    main->addLayout(top);
    main->addWidget(gridChild);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The cell passed by the signal is ignored: cmdOK_Click takes the grid's current row, so both
    // ways of choosing share the same checks.
    connect(gridChild, &platform::Grid::doubleClicked, this, [this](int, int) { cmdOK_Click(); });

    Form_Load();
}

void frmSelUser::Form_Load() {
    // Row 0 holds the headings and children start at row 1. cmdSearch_Click and cmdOK_Click
    // address the columns by these fixed positions, so a change of order must be made in all
    // three.
    gridChild->setCols(7);
    gridChild->setRows(1);
    const char* headers[7] = {"", "编(卡)号", "名称", "性别", "出生日期", "电话", "id"};
    for (int c = 0; c < 7; ++c)
        gridChild->setCellText(0, c, QString::fromUtf8(headers[c]));
    gridChild->setColumnWidth(0, 10);
    for (int c = 1; c <= 5; ++c) {
        gridChild->setColumnWidth(c, 100);
        gridChild->setColumnLocked(c);
    }
    // Zero width keeps the record id out of sight, while cmdOK_Click still reads it to tell a
    // child's row from a blank one.
    gridChild->setColumnWidth(6, 0);
    gridChild->setColumnLocked(6);
}

void frmSelUser::cmdSearch_Click() {
    auto& st = state();
    try {
        gridChild->clearRows();
        // The condition on id lets each filter be added with AND. With both boxes empty it is the
        // only condition left, and the whole register is listed.
        QString sql = QStringLiteral("SELECT id, sNo, sName, iSex, dBirthday, sTel FROM childsjtab WHERE id <> 0");
        platform::Params p;
        if (!txtNo->text().isEmpty()) {
            // The number matches from its start, the name below anywhere: C01 finds C010 but not
            // AC01. Values are appended to p in the same order as their question marks.
            sql += QStringLiteral(" AND sNo LIKE CONCAT(?, '%') ESCAPE '|'");
            p << likeLiteral(txtNo->text());
        }
        if (!txtName->text().isEmpty()) {
            sql += QStringLiteral(" AND sName LIKE CONCAT('%', ?, '%') ESCAPE '|'");
            p << likeLiteral(txtName->text());
        }
        sql += QStringLiteral(" ORDER BY sName, dBirthday");
        st.lastSql = sql;
        st.dbRecordset.open(sql, st.dbConnection, p);
        const int count = common::recordCount(st.dbRecordset);
        // One row more than the records, for the headings; a search without hits leaves just that
        // row.
        gridChild->setRows(count + 1);
        for (int r = 1; !st.dbRecordset.eof(); ++r, st.dbRecordset.moveNext()) {
            auto& rs = st.dbRecordset;
            gridChild->setCellText(r, 1, rs.field("sNo").toString());
            gridChild->setCellText(r, 2, rs.field("sName").toString());
            gridChild->setCellText(r, 3, common::sexText(QString::number(common::toInt(rs.field("iSex")))));
            const QDate born = common::parseDateText(rs.field("dBirthday").toString());
            // A birthday that can't be read leaves the cell blank, and cmdOK_Click then leaves the
            // opener's date as it was.
            gridChild->setCellText(r, 4, born.isValid() ? born.toString(QStringLiteral("yyyy-MM-dd")) : QString());
            gridChild->setCellText(r, 5, rs.field("sTel").toString());
            gridChild->setCellText(r, 6, rs.field("id").toString());
        }
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        // The recordset is shared through state(), so it is closed on the failure path too, before
        // the error is reported.
        st.dbRecordset.close();
        common::reportError(e, QStringLiteral("cmdSearch_Click"), QStringLiteral("frmSelUser"));
    }
}

void frmSelUser::cmdOK_Click() {
    const int r = gridChild->currentRow();
    int id = 0;
    if (r >= 1) {
        try {
            id = common::toInt(gridChild->cellText(r, 6));
        } catch (const platform::AppError&) {
            // An id cell that is no number counts as no choice and ends in the same message as a
            // blank row.
            id = 0;
        }
    }
    // The window stays open after the message, so another row can be picked. The id serves for
    // this check alone and is not handed to the opener.
    if (r < 1 || id < 1) {
        platform::ui::message(QStringLiteral("您还没有选择一个儿童!"));
        return;
    }
    const QString no = gridChild->cellText(r, 1);
    const QString name = gridChild->cellText(r, 2);
    const QString sex = gridChild->cellText(r, 3);
    const QDate born = common::parseDateText(gridChild->cellText(r, 4));
    // Setting a control can run the opener's own handlers; the local copy keeps these pointers the
    // same through all the writes.
    const ChildPickerTarget t = target;
    // Each write is a step of its own: a missing control or a row without a
    // birthday skips that step only.
    if (sComeFrom.compare(QStringLiteral("frmhk_seloldno"), Qt::CaseInsensitive) == 0) {
        if (t.txtNo)
            t.txtNo->setText(no);
        if (t.txtName)
            t.txtName->setText(name);
        if (t.cmbSex)
            t.cmbSex->setEditText(sex);
        if (t.dtBirthday && born.isValid())
            t.dtBirthday->setDate(born);
    } else if (sComeFrom.compare(QStringLiteral("frmUserEdit"), Qt::CaseInsensitive) == 0) {
        // This opener gets the number alone, even if its target names other controls.
        if (t.txtNo)
            t.txtNo->setText(no);
    } else if (sComeFrom.compare(QStringLiteral("frmSJ"), Qt::CaseInsensitive) == 0) {
        if (t.txtName)
            t.txtName->setText(name);
        if (t.cmbSex)
            t.cmbSex->setEditText(sex);
        if (t.dtBirthday && born.isValid())
            t.dtBirthday->setDate(born);
        // Last: the opener loads what depends on the child when it changes.
        if (t.txtNo)
            t.txtNo->setText(no);
    }
    sComeFrom.clear();
    accept();
}

void frmSelUser::cmdCancel_Click() {
    sComeFrom.clear();
    reject();
}

void frmSelUser::cmdClear_Click() { reject(); }

// Both statics must be set before the dialog runs, because cmdOK_Click reads them. The target's
// pointers are borrowed, so those controls must outlive the dialog.
void showChildPicker(const QString& comeFrom, const ChildPickerTarget& t, QWidget* parent) {
    frmSelUser::sComeFrom = comeFrom;
    frmSelUser::target = t;
    frmSelUser w(parent);
    platform::ui::execDialog(w);
}

}  // namespace clinic
