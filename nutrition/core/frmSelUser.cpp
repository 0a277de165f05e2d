/*
 * Lets the user look up a child in childsjtab and copies the chosen row into the main window's
 * child block. A search fills the grid, one child per row under a title row, and confirming reads
 * the cells of the current row back without another query, so the column numbers used in filling
 * and in confirming must agree. Clearing empties part of the child block, and cancelling leaves it
 * untouched. The grid must exist and have its nine columns before a search or a choice runs, which
 * the constructor sees to.
 */
#include "nutrition/core/frmSelUser.h"

#include "common/pictures.h"
#include "common/values.h"
#include "nutrition/core/errors.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace nutrition {

namespace {

// One write into the main window; a failing one is passed over.
void step(const std::function<void()>& f) {
    // Each write has its own try, so when one field throws the following steps still run and the
    // child block may end up partly filled.
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

frmSelUser::frmSelUser(frmSJ* target, QWidget* parent) : QDialog(parent), target_(target) {
    setWindowTitle(QStringLiteral("选择儿童--双击某个儿童也可选中"));
    // setWindowFlags replaces the whole set of flags, so Qt::Dialog has to be named again here.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(620, 360);
    frameSearch = new QGroupBox(QStringLiteral("检索"), this);
    txtNo = new QLineEdit(frameSearch);
    cmdSKOldNo = new QToolButton(frameSearch);
    cmdSKOldNo->setToolTip(QStringLiteral("刷卡"));
    common::showPicture(cmdSKOldNo, common::Picture::SwipeCard);
    txtName = new QLineEdit(frameSearch);
    cmdSearch = new QPushButton(QStringLiteral("检索"), frameSearch);
    cmdSearch->setToolTip(QStringLiteral("检索"));
    common::showPicture(cmdSearch, common::Picture::Search);
    auto* h = new QHBoxLayout(frameSearch);
    // The labels are created without a parent; adding them to the layout installed on frameSearch
    // hands them to that box, which then owns them.
    h->addWidget(new QLabel(QStringLiteral("编(卡)号")));
    h->addWidget(txtNo);
    h->addWidget(cmdSKOldNo);
    h->addWidget(new QLabel(QStringLiteral("姓名")));
    h->addWidget(txtName);
    h->addWidget(cmdSearch);
    cmdOK = new QPushButton(QStringLiteral("选定"), this);
    cmdOK->setToolTip(QStringLiteral("选定某个儿童--双击某行也可选定"));
    cmdClear = new QPushButton(QStringLiteral("清空"), this);
    cmdCancel = new QPushButton(QStringLiteral("关闭"), this);
    gridChild = new platform::Grid(this);
    auto* top = new QHBoxLayout;
    top->addWidget(frameSearch);
    top->addWidget(cmdOK);
    top->addWidget(cmdClear);
    top->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(gridChild);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The clicked cell's coordinates are ignored, because cmdOk_Click works from the grid's
    // current row.
    connect(gridChild, &platform::Grid::doubleClicked, this, [this](int, int) { cmdOk_Click(); });
    // Must come after gridChild is created, since it sets up the columns through that pointer.
    Form_Load();
}

void frmSelUser::Form_Load() {
    gridChild->setCols(9);
    gridChild->setRows(1);
    const char* titles[9] = {"", "编(卡)号", "名称", "性别", "出生日期", "电话", "学校", "地址", "id"};
    // Column 8 carries the child's id for cmdOk_Click and is given width 0. The position of each
    // entry matches the cell numbers written by the search.
    const int widths[9] = {10, 80, 60, 30, 65, 100, 100, 100, 0};
    for (int c = 0; c < 9; ++c) {
        gridChild->setCellText(0, c, QString::fromUtf8(titles[c]));
        gridChild->setColumnWidth(c, widths[c]);
        gridChild->setColumnLocked(c);
    }
    // The titles at the forms' font ("性别" is wider than 30).
    gridChild->widenColumnsToTexts();
}

void frmSelUser::cmdSearch_Click() {
    AppState& st = state();
    try {
        gridChild->clearRows();
        // The condition on id lets each filter be appended with "and". With both boxes empty, no
        // filter is added and every row whose id is not 0 is listed.
        QString sql = QStringLiteral("select * from childsjtab where id<>0");
        platform::Params params;
        if (!txtNo->text().isEmpty()) {
            // The number matches from its start: 12 finds 123 but not 312. The name below matches
            // anywhere in the text. Each value is appended to params together with its
            // placeholder, so the two orders stay the same.
            sql += QStringLiteral(" and sNo like concat(?,'%') escape '|'");
            params << likeLiteral(txtNo->text());
        }
        if (!txtName->text().isEmpty()) {
            sql += QStringLiteral(" and sName like concat('%',?,'%') escape '|'");
            params << likeLiteral(txtName->text());
        }
        sql += QStringLiteral(" order by sName,dBirthday");
        // The stored text keeps the question marks; the typed values travel only in params.
        st.lastSql = sql;
        auto& rs = st.dbRecordset;
        rs.open(sql, st.dbConnection, params);
        for (; !rs.eof(); rs.moveNext()) {
            const int r = gridChild->addRow();
            gridChild->setCellText(r, 1, rs.field(QStringLiteral("sNo")).toString());
            gridChild->setCellText(r, 2, rs.field(QStringLiteral("sName")).toString());
            gridChild->setCellText(r, 3, common::sexText(QString::number(toInt(rs.field(QStringLiteral("iSex"))))));
            const QDate born = common::parseDateText(rs.field(QStringLiteral("dBirthday")).toString());
            // A birthday that cannot be parsed leaves the cell empty, and cmdOk_Click then leaves
            // the main window's date alone.
            gridChild->setCellText(r, 4, born.isValid() ? born.toString(QStringLiteral("yyyy-MM-dd")) : QString());
            gridChild->setCellText(r, 5, rs.field(QStringLiteral("sTel")).toString());
            gridChild->setCellText(r, 6, rs.field(QStringLiteral("sCMB2")).toString());
            gridChild->setCellText(r, 7, rs.field(QStringLiteral("sAddr")).toString());
            gridChild->setCellText(r, 8, rs.field(QStringLiteral("id")).toString());
        }
        rs.close();
    } catch (const platform::AppError& e) {
        reportError(e, QStringLiteral("cmdSearch_Click"), QStringLiteral("frmSelUser"));
    }
    // Birthdays, schools and addresses as wide as the forms' font needs.
    gridChild->widenColumnsToTexts();
}

void frmSelUser::cmdOk_Click() {
    const int r = gridChild->currentRow();
    int id = 0;
    // Row 0 holds the titles, so only rows from 1 up can be a child. An id that fails to convert
    // leaves id at 0 and is turned down below like a missing choice, with the picker still open.
    if (r >= 1) {
        try {
            id = toInt(gridChild->cellText(r, 8));
        } catch (const platform::AppError&) {
        }
    }
    if (r < 1 || id < 1) {
        platform::ui::message(QStringLiteral("您还没有选择一个儿童!"));
        return;
    }
    frmSJ* w = target_;
    // Without a target the writes are skipped and the dialog just closes.
    if (w) {
        auto cell = [&](int c) { return gridChild->cellText(r, c); };
        // The id goes into the tag, apart from the visible number that is written to the same box
        // further down.
        step([&] { w->txtNo->setProperty("tag", cell(8)); });
        step([&] { w->txtName->setText(cell(2)); });
        step([&] { w->cmbSex->setEditText(cell(3)); });
        step([&] {
            // No birthday: the picker keeps its date.
            const QDate born = common::parseDateText(cell(4));
            if (born.isValid())
                w->dtBirthday->setDate(born);
        });
        step([&] { w->txtNo->setText(cell(1)); });
        step([&] { w->txtTel->setText(cell(5)); });
        step([&] { w->comSchool->setEditText(cell(6)); });
        step([&] { w->txtAddr->setText(cell(7)); });
        // Comes last, after the new birthday and the other fields are in place.
        step([&] { w->setAge(); });
    }
    sComeFrom.clear();
    accept();
}

void frmSelUser::cmdClear_Click() {
    // The kindergarten and the address stay, as does sComeFrom; a date
    // picker cannot be empty and keeps its date.
    if (frmSJ* w = target_) {
        step([&] { w->txtName->clear(); });
        step([&] { w->cmbSex->setEditText(QString()); });
        step([&] { w->txtNo->clear(); });
        // The tag is emptied along with the number, so the id of the previous child does not stay
        // behind an empty box.
        step([&] { w->txtNo->setProperty("tag", QString()); });
        step([&] { w->txtTel->clear(); });
        step([&] { w->setAge(); });
    }
    accept();
}

void frmSelUser::cmdCancel_Click() {
    // Nothing is written to the main window on this path, so the child shown there stays.
    sComeFrom.clear();
    reject();
}

void showChildPicker(const QString& comeFrom, frmSJ* target) {
    // The main window is both the receiver of the choice and the dialog's parent. The dialog lives
    // on the stack, so each call starts with empty search boxes and an empty list, and sComeFrom
    // has to be set before the modal run begins.
    frmSelUser w(target, target);
    w.sComeFrom = comeFrom;
    platform::ui::execDialog(w);
}

}  // namespace nutrition
