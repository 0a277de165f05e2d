/*
 * Two modal editors maintain lookup data: one edits the value lists in datatab, the other the
 * kindergartens in schooltab. The show functions move the opener's request into a window on the
 * stack, call Form_Load and then run the dialog, so the request fields must be in place before
 * loading. Edits stay in the grid until a save writes them, while deletions go to the database at
 * once. Closing passes through done(), which refreshes the opener's combos or tree. Both windows
 * use the shared recordsets in state(), so each query closes its recordset before the next one
 * opens it, and the error handlers close it too.
 */
#include "clinic/catalogue/listeditors.h"

#include "clinic/catalogue/checkupeditors.h"
#include "clinic/core/dbswitch.h"
#include "clinic/core/frmAllTree.h"
#include "clinic/core/frmWEB.h"
#include "clinic/core/state.h"
#include "common/childregister.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace clinic {

namespace {

// Both editors store their defaults under this application and section. Defaults saved under other
// names are not carried over if these change.
const QString kApp = QStringLiteral("tolvan");
const QString kSection = QStringLiteral("mcv");
const QString kDefaultTip = QStringLiteral("将选中的行设置为儿童资料登记时对应字段的默认值");

// Window sizes of the layouts, in twips.
constexpr int kDataWidth = 7080, kDataHeight = 6720;
// At 96 dpi 15 twips make one pixel, so 6210 by 8310 is 414 by 554 pixels.
constexpr int kSchoolWidth = 6210, kSchoolHeight = 8310;

// The parent owns the button, so nothing here deletes it.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    return b;
}

void fixedDialog(QDialog* d, const QString& title, int widthTwips, int heightTwips) {
    d->setWindowTitle(title);
    checkupeditors_detail::setupEditorWindow(d, widthTwips, heightTwips);
}

// Tells whether the opener is one of the two child forms, ignoring case. Other openers, such as
// "yey" or an empty name, give false and get no combo refresh.
bool isChildWindow(const QString& comeFrom) {
    return comeFrom.compare(QLatin1String("frmUser"), Qt::CaseInsensitive) == 0 ||
           comeFrom.compare(QLatin1String("frmUserEdit"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---------------------------------------------------------------- frmData

frmData::frmData(QWidget* parent) : QDialog(parent) {
    fixedDialog(this, QStringLiteral("常用数据设置"), kDataWidth, kDataHeight);
    lstData = new QListWidget(this);
    lstData->setFixedWidth(130);
    gridData = new platform::Grid(this);
    cmdAdd = button(QStringLiteral("新增行"), this);
    cmdDel = button(QStringLiteral("删除行"), this);
    cmdOK = button(QStringLiteral("保存"), this);
    cmdDefault = button(QStringLiteral("设为默认"), this);
    cmdDefault->setToolTip(kDefaultTip);
    cmdCancel = button(QStringLiteral("关闭"), this);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDel, cmdOK, cmdDefault, cmdCancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* main = new QHBoxLayout(this);
    main->addWidget(lstData);
    main->addWidget(gridData, 1);
    main->addLayout(buttons);

    connect(lstData, &QListWidget::itemClicked, this, [this] { lstData_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Expects sComeFrom and iFromIndex to be set already. It prepares the grid, fills the list of
// lists and then loads the values of one list.
void frmData::Form_Load() {
    gridData->setCols(3);
    gridData->clearRows();
    gridData->setCellText(0, 1, QStringLiteral("值列表"));
    gridData->setColumnWidth(0, 10);
    gridData->setColumnWidth(1, 200);
    // Column 2 holds each row's datatab id. It is hidden and locked because save() and
    // cmdDel_Click() find the stored record through it.
    gridData->setColumnWidth(2, 0);
    gridData->setColumnLocked(2);
    gridData->setColumnMaxLength(1, common::columnLength(QStringLiteral("datatab"), QStringLiteral("sParamVaue")));
    // The opener's number is translated once, here. From this point iFromIndex is compared with
    // and stored as datatab.indexkey, so calling Form_Load() twice would translate it twice.
    iFromIndex = common::valueListOfCombo(iFromIndex);
    lstData->clear();
    try {
        auto& st = state();
        // Lists exist only through their rows in datatab, so a list without values does not
        // appear. An indexkey stored with two different names appears twice.
        st.lastSql = QStringLiteral("SELECT DISTINCT indexkey, sParamName FROM datatab ORDER BY indexkey");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        // Stays -1 when no entry matches iFromIndex. If several match, the last one wins.
        int select = -1;
        for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext()) {
            auto* item = new QListWidgetItem(st.dbRecordset.field("sParamName").toString(), lstData);
            const int list = common::toInt(st.dbRecordset.field("indexkey"));
            item->setData(Qt::UserRole, list);
            if (list == iFromIndex)
                select = lstData->count() - 1;
        }
        st.dbRecordset.close();
        // Falls back to the first entry, so that an opening without a known list still shows
        // something.
        if (select < 0 && lstData->count() > 0)
            select = 0;
        if (select >= 0) {
            lstData->setCurrentRow(select);
            // From a child window the opener's list is edited even when the
            // list of lists has no entry of it yet.
            if (sComeFrom.isEmpty())
                lstData_Click();
        }
        // An opener that names itself is tied to its own list: the selection is disabled and
        // iFromIndex is loaded directly, whatever entry was highlighted above.
        if (!sComeFrom.isEmpty()) {
            lstData->setEnabled(false);
            loadGrid(iFromIndex);
        }
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("Form_Load()"), QStringLiteral("frmData"));
    }
}

// Also called directly from Form_Load(), because setting the current row in code does not emit
// itemClicked.
void frmData::lstData_Click() {
    auto* item = lstData->currentItem();
    if (!item)
        return;
    const int n = common::toInt(item->data(Qt::UserRole));
    // An entry without a positive list number leaves the grid and iFromIndex as they are.
    if (n <= 0)
        return;
    // Saving, setting a default and refreshing the opener all work on iFromIndex, so it has to
    // follow the list shown in the grid.
    iFromIndex = n;
    try {
        loadGrid(n);
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("lstData_Click()"), QStringLiteral("frmData"));
    }
}

// Replaces the grid's rows with the stored values of list n, dropping rows and edits not yet
// saved. Database errors go to the caller, which closes the recordset and reports them.
void frmData::loadGrid(int n) {
    auto& st = state();
    gridData->clearRows();
    st.lastSql = QStringLiteral("SELECT id, sParamVaue FROM datatab WHERE indexkey = ? ORDER BY sParamVaue");
    st.dbRecordset.open(st.lastSql, st.dbConnection, {n});
    // Row 0 is the header, so three values need four rows and the data starts at row 1.
    gridData->setRows(st.dbRecordset.size() + 1);
    for (int r = 1; !st.dbRecordset.eof(); st.dbRecordset.moveNext(), ++r) {
        gridData->setCellText(r, 1, st.dbRecordset.field("sParamVaue").toString());
        gridData->setCellText(r, 2, st.dbRecordset.field("id").toString());
    }
    st.dbRecordset.close();
}

// Adds the row in the grid only. Its id cell stays empty, which later leads save() to insert it
// instead of updating a record.
void frmData::cmdAdd_Click() {
    gridData->commitEditor();
    const int r = gridData->currentRow();
    int at = r;
    // On a data row the new row takes that row's index; with the header or nothing active it goes
    // to the end, and addRow() gives its index.
    if (r >= 1 && r < gridData->rows())
        gridData->insertRow(r);
    else
        at = gridData->addRow();
    // The new row takes what is typed next.
    gridData->focusCell(at, 1);
}

void frmData::cmdDel_Click() {
    gridData->commitEditor();
    const int r = gridData->currentRow();
    // Without an active data row there is nothing to delete.
    if (r < 1 || r >= gridData->rows())
        return;
    if (platform::ui::message(QStringLiteral("确认要删除吗？删除后无法恢复。"), platform::ui::Buttons::YesNo,
                              QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    try {
        const int k = common::toInt(gridData->cellText(r, 2));
        state().dbConnection.execute(QStringLiteral("DELETE FROM datatab WHERE id = ?"), {k});
        // Reached only when the DELETE did not throw, so a failed deletion keeps the row visible.
        gridData->removeRow(r);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdDel_Click()"), QStringLiteral("frmData"));
    }
}

void frmData::cmdOK_Click() {
    if (!platform::ui::commitForSave(this))
        return;
    try {
        save();
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        state().dbRecordset2.close();
        common::reportError(e, QStringLiteral("cmdOK_Click()"), QStringLiteral("frmData"));
    }
}

// Writes each grid row to datatab: a row whose id is still stored is updated, any other row is
// inserted into list iFromIndex. Afterwards the list is read again.
void frmData::save() {
    auto& st = state();
    // Every entry fits its column, or none is stored.
    QList<common::ColumnValue> values;
    for (int i = 1; i < gridData->rows(); ++i)
        values.append({QStringLiteral("值列表"), QStringLiteral("datatab"), QStringLiteral("sParamVaue"),
                       gridData->cellText(i, 1)});
    if (!common::checkLengths(values))
        return;
    QString listName;
    bool haveName = false;
    for (int i = 1; i < gridData->rows(); ++i) {
        const int k = common::toInt(gridData->cellText(i, 2));
        const QString text = gridData->cellText(i, 1);
        // The id is looked up rather than trusted from the cell. A record deleted elsewhere while
        // the window was open is therefore inserted again under a new id instead of being lost in
        // an UPDATE that matches nothing.
        st.lastSql = QStringLiteral("SELECT id FROM datatab WHERE id = ?");
        st.dbRecordset.open(st.lastSql, st.dbConnection, {k});
        const bool found = !st.dbRecordset.eof();
        st.dbRecordset.close();
        if (found) {
            st.dbConnection.execute(QStringLiteral("UPDATE datatab SET sParamVaue = ? WHERE id = ?"), {text, k});
            continue;
        }
        // Each datatab row repeats the name of its list, so a new value copies the name from a row
        // already stored under the same indexkey.
        st.lastSql = QStringLiteral("SELECT sParamName FROM datatab WHERE indexkey = ?");
        st.dbRecordset2.open(st.lastSql, st.dbConnection, {iFromIndex});
        if (!st.dbRecordset2.eof()) {
            listName = st.dbRecordset2.field("sParamName").toString();
            haveName = true;
        } else if (!haveName) {
            // A list without stored rows has no name to copy, so its first value is inserted with
            // an empty one.
            listName.clear();
        }
        st.dbRecordset2.close();
        st.dbConnection.execute(QStringLiteral("INSERT INTO datatab (indexkey, sParamName, sParamVaue) VALUES (?, ?, ?)"),
                                {iFromIndex, listName, text});
    }
    platform::ui::message(QStringLiteral("保存成功！"));
    // Reading the list again gives the inserted rows their ids. Without this a second save would
    // find no id for them and insert them once more.
    loadGrid(iFromIndex);
}

void frmData::cmdDefault_Click() {
    gridData->commitEditor();
    const int r = gridData->currentRow();
    if (r <= 0 || r >= gridData->rows())
        return;
    // The key carries the list number, so each list has its own default: list 5 is saved under
    // "indexkey5". The stored value is the text of the row, not its id.
    platform::settings::save(kApp, kSection, QStringLiteral("indexkey") + QString::number(iFromIndex),
                             gridData->cellText(r, 1));
    platform::ui::message(QStringLiteral("设置成功！"));
}

void frmData::cmdCancel_Click() { reject(); }

// Refills the opener's combos of this list from a child window. An opening from elsewhere, or one
// without a host, has no combos to refill and returns at once.
void frmData::refreshOpener() {
    if (!isChildWindow(sComeFrom) || !host)
        return;
    try {
        common::refillValueListCombos(*host, iFromIndex);
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("refreshOpener()"), QStringLiteral("frmData"));
    }
}

// Every way of closing passes here (the close command, the close box,
// Escape): the opener is refreshed once.
void frmData::done(int r) {
    if (!closing_) {
        // Set before the work below, so a further call arriving while the opener is being
        // refreshed goes straight to QDialog::done().
        closing_ = true;
        gridData->commitEditor();
        refreshOpener();
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------- frmSchool

QString frmSchool::defaultSaveCaption() { return QStringLiteral("保 存"); }

// Returns a reference to one caption shared by all windows of this class. The constructor reads it
// once, so a change shows only in windows built afterwards.
QString& frmSchool::saveCaption() {
    static QString caption = defaultSaveCaption();
    return caption;
}

frmSchool::frmSchool(QWidget* parent) : QDialog(parent) {
    fixedDialog(this, QStringLiteral("幼儿园管理"), kSchoolWidth, kSchoolHeight);
    frameAdd = new QGroupBox(QStringLiteral("新增幼儿园"), this);
    txtName = new QLineEdit(frameAdd);
    txtCode = new QLineEdit(frameAdd);
    common::limitToColumn(txtName, QStringLiteral("schooltab"), QStringLiteral("sName"));
    common::limitToColumn(txtCode, QStringLiteral("schooltab"), QStringLiteral("sCode"));
    cmdOK = button(QStringLiteral("确认添加"), frameAdd);
    {
        auto* g = new QGridLayout(frameAdd);
        g->addWidget(new QLabel(QStringLiteral("幼儿园名称"), frameAdd), 0, 0);
        g->addWidget(txtName, 0, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("幼儿园代号"), frameAdd), 1, 0);
        g->addWidget(txtCode, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("用小写字母，不填系统自动生成"), frameAdd), 1, 2);
        g->addWidget(cmdOK, 2, 2, Qt::AlignRight);
    }
    frameList = new QGroupBox(QStringLiteral("幼儿园列表"), this);
    gridData = new platform::Grid(frameList);
    cmdSave = button(saveCaption(), frameList);
    cmdDel = button(QStringLiteral("删 除"), frameList);
    cmdDefault = button(QStringLiteral("设为默认"), frameList);
    cmdDefault->setToolTip(kDefaultTip);
    cmdCancel = button(QStringLiteral("关 闭"), frameList);
    {
        auto* h = new QHBoxLayout(frameList);
        h->addWidget(gridData, 1);
        auto* v = new QVBoxLayout;
        for (QPushButton* b : {cmdSave, cmdDel, cmdDefault, cmdCancel})
            v->addWidget(b);
        v->addStretch();
        h->addLayout(v);
    }
    auto* main = new QVBoxLayout(this);
    main->addWidget(frameAdd);
    main->addWidget(frameList, 1);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdDefault, &QPushButton::clicked, this, [this] { cmdDefault_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // A name typed longer than its column shows whole once it is in its cell.
    connect(gridData, &platform::Grid::cellChanged, this, [this] { gridData->widenColumnsToTexts(); });
}

// Loading sits in its own method because add() runs it again after an insert. Errors are caught
// here for the opening and in cmdOK_Click() for the insert.
void frmSchool::Form_Load() {
    try {
        loadGrid();
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("Form_Load()"), QStringLiteral("frmSchool"));
    }
}

void frmSchool::loadGrid() {
    gridData->setCols(3);
    gridData->clearRows();
    gridData->setCellText(0, 1, QStringLiteral("幼儿园名称"));
    gridData->setCellText(0, 2, QStringLiteral("幼儿园代码"));
    gridData->setColumnWidth(0, 10);
    gridData->setColumnWidth(1, 100);
    gridData->setColumnWidth(2, 100);
    // The code is locked because cmdSave_Click() and cmdDel_Click() find the record by it. An
    // edited code would no longer match its own row in schooltab.
    gridData->setColumnLocked(2);
    gridData->setColumnMaxLength(1, common::columnLength(QStringLiteral("schooltab"), QStringLiteral("sName")));
    auto& st = state();
    st.lastSql = QStringLiteral("SELECT sName, sCode FROM schooltab ORDER BY sName");
    st.dbRecordset.open(st.lastSql, st.dbConnection);
    gridData->setRows(st.dbRecordset.size() + 1);
    for (int r = 1; !st.dbRecordset.eof(); st.dbRecordset.moveNext(), ++r) {
        gridData->setCellText(r, 1, st.dbRecordset.field("sName").toString());
        gridData->setCellText(r, 2, st.dbRecordset.field("sCode").toString());
    }
    st.dbRecordset.close();
    // The widths above are the least a column has: a longer name widens its
    // column, and the list scrolls sideways when it is wider than the pane.
    gridData->widenColumnsToTexts();
}

void frmSchool::cmdOK_Click() {
    if (!platform::ui::commitForSave(this))
        return;
    try {
        add();
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("cmdOK_Click()"), QStringLiteral("frmSchool"));
    }
}

// Checks the input in steps and inserts one kindergarten. Each refusal shows its message and
// returns before anything is written; database errors go to cmdOK_Click().
void frmSchool::add() {
    auto& st = state();
    // All ordinary spaces go, inner ones included: "ab c" becomes "abc". The text in the field
    // itself is not changed.
    const QString name = txtName->text().remove(QLatin1Char(' '));
    QString code = txtCode->text().remove(QLatin1Char(' '));
    if (name.isEmpty()) {
        platform::ui::message(QStringLiteral("幼儿园名称不可为空！"));
        return;
    }
    if (code.isEmpty()) {
        // A missing code is built from the name and shown in the field. It then passes the same
        // checks as a typed one, and the emptiness check further down covers a name that yields no
        // code.
        txtCode->setText(common::pinyinInitials(name));
        code = txtCode->text().remove(QLatin1Char(' '));
    }
    // Compared after the code has been generated, so a generated code that equals a reserved
    // database name is refused too.
    if (isReservedDatabaseName(code)) {
        platform::ui::message(QStringLiteral("幼儿园代号不能为") + code);
        return;
    }
    if (!common::checkLengths({{QStringLiteral("幼儿园名称"), QStringLiteral("schooltab"), QStringLiteral("sName"), name},
                               {QStringLiteral("幼儿园代号"), QStringLiteral("schooltab"), QStringLiteral("sCode"), code}}))
        return;
    // The code names the kindergarten's own database.
    if (code.isEmpty()) {
        platform::ui::message(QStringLiteral("幼儿园代号不可为空，请填写幼儿园代号！"));
        return;
    }
    // The message quotes the field's text rather than the cleaned code, so the user sees what was
    // entered.
    if (!isSafeDatabaseName(code)) {
        platform::ui::message(QStringLiteral("幼儿园代号只能由字母、数字和下划线组成！“") + txtCode->text().trimmed() +
                              QStringLiteral("”不能作为幼儿园代号，没有添加。"));
        return;
    }
    // One match is enough to refuse: a new name with a used code fails just as a used name with a
    // new code does.
    st.lastSql = QStringLiteral("SELECT id FROM schooltab WHERE sName = ? OR sCode = ?");
    st.dbRecordset.open(st.lastSql, st.dbConnection, {name, code});
    const bool taken = !st.dbRecordset.eof();
    // Closed before the message box, because the box runs its own event loop and the recordset is
    // shared.
    st.dbRecordset.close();
    if (taken) {
        platform::ui::message(QStringLiteral("指定的幼儿园“名称”或“代号”已经存在！"));
        return;
    }
    st.dbConnection.execute(QStringLiteral("INSERT INTO schooltab (sName, sCode) VALUES (?, ?)"), {name, code});
    platform::ui::message(QStringLiteral("添加成功！"));
    // The list is read again rather than appended to, so the new kindergarten lands in its place
    // by name.
    loadGrid();
}

// Saves names only; new kindergartens come in through add(). Every name is checked for length
// before the first UPDATE, so one that is too long stops the whole save.
void frmSchool::cmdSave_Click() {
    if (!platform::ui::commitForSave(this))
        return;
    QList<common::ColumnValue> values;
    for (int i = 1; i < gridData->rows(); ++i)
        values.append({QStringLiteral("幼儿园名称"), QStringLiteral("schooltab"), QStringLiteral("sName"),
                       gridData->cellText(i, 1)});
    if (!common::checkLengths(values))
        return;
    try {
        // Every row is written, changed or not, with the locked code as its key.
        for (int i = 1; i < gridData->rows(); ++i)
            state().dbConnection.execute(QStringLiteral("UPDATE schooltab SET sName = ? WHERE sCode = ?"),
                                         {gridData->cellText(i, 1), gridData->cellText(i, 2)});
        platform::ui::message(QStringLiteral("保存成功！"));
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdSave_Click()"), QStringLiteral("frmSchool"));
    }
}

void frmSchool::cmdDel_Click() {
    gridData->commitEditor();
    const int r = gridData->currentRow();
    if (r < 1 || r >= gridData->rows())
        return;
    if (platform::ui::message(QStringLiteral("会将此幼儿园下的所有相关数据都删除，确认要删除吗？删除后无法恢复。"),
                              platform::ui::Buttons::YesNo, QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    try {
        state().dbConnection.execute(QStringLiteral("DELETE FROM schooltab WHERE sCode = ?"), {gridData->cellText(r, 2)});
        gridData->removeRow(r);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdDel_Click()"), QStringLiteral("frmSchool"));
    }
}

void frmSchool::cmdDefault_Click() {
    gridData->commitEditor();
    const int r = gridData->currentRow();
    if (r <= 0 || r >= gridData->rows())
        return;
    // Fixed list number 2, the same one refreshOpener() refills. The key has the form frmData
    // uses, so "indexkey2" is also what that window would write for list 2.
    platform::settings::save(kApp, kSection, QStringLiteral("indexkey2"), gridData->cellText(r, 1));
    platform::ui::message(QStringLiteral("设置成功！"));
}

void frmSchool::cmdCancel_Click() { reject(); }

// Handles two kinds of opener: "yey" gets its tree rebuilt, a child form gets its kindergarten
// combos refilled. Any other opener is left alone.
void frmSchool::refreshOpener() {
    try {
        if (sComeFrom.compare(QLatin1String("yey"), Qt::CaseInsensitive) == 0) {
            const auto& st = state();
            // The tree is rebuilt only while the current index still has a page window.
            if (!st.webForms.value(st.currentWebIndex).isNull())
                frmAllTree::init_yey_tree();
        } else if (isChildWindow(sComeFrom) && host) {
            common::refillValueListCombos(*host, 2);
        }
    } catch (const platform::AppError& e) {
        state().dbRecordset.close();
        common::reportError(e, QStringLiteral("refreshOpener()"), QStringLiteral("frmSchool"));
    }
}

void frmSchool::done(int r) {
    if (!closing_) {
        closing_ = true;
        // Puts the text of an open cell into the grid only. Closing does not save, so edits made
        // since the last save are dropped.
        gridData->commitEditor();
        refreshOpener();
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------- opening

// Each opening takes what its opener left in the request and clears it, so an
// opening that sets nothing (the tree's) starts with no opener form, list 0,
// and never reaches a child window that may be gone by then. A window that
// is no child form (the camera's opener) leaves a host without a come-from:
// that host is not the editor's opener.
void showFrmData() {
    auto& req = common::childEditorRequest();
    const QString comeFrom = std::exchange(req.dataComeFrom, QString());
    const int fromIndex = std::exchange(req.dataFromIndex, 0);
    common::ValueListComboHost* host = std::exchange(req.host, nullptr);
    if (comeFrom.isEmpty())
        host = nullptr;
    // The host is an interface, so the cast looks for the widget behind it to act as parent. A
    // null host, or one that is no widget, gives a window without a parent.
    frmData w(dynamic_cast<QWidget*>(host));
    w.sComeFrom = comeFrom;
    w.iFromIndex = fromIndex;
    w.host = host;
    // Must follow the assignments above: Form_Load() reads the list number and the opener's name
    // to choose what to show and whether to lock the selection.
    w.Form_Load();
    platform::ui::execDialog(w);
}

// Takes only the kindergarten opener and the host from the request. The fields for the value lists
// stay as they are for showFrmData().
void showFrmSchool() {
    auto& req = common::childEditorRequest();
    const QString comeFrom = std::exchange(req.schoolComeFrom, QString());
    common::ValueListComboHost* host = std::exchange(req.host, nullptr);
    if (comeFrom.isEmpty())
        host = nullptr;
    frmSchool w(dynamic_cast<QWidget*>(host));
    w.sComeFrom = comeFrom;
    w.host = host;
    w.Form_Load();
    platform::ui::execDialog(w);
}

// Makes the windows available by name. The first two rely on what the opener has put into the
// request, while "frmSchool.yey" fills it in itself.
void registerListEditors() {
    auto& windows = state().windows;
    windows.add(QStringLiteral("frmData"), [] { showFrmData(); });
    windows.add(QStringLiteral("frmSchool"), [] { showFrmSchool(); });
    windows.add(QStringLiteral("frmSchool.yey"), [] {
        common::childEditorRequest().schoolComeFrom = QStringLiteral("yey");
        // With a non-empty opener name showFrmSchool() keeps the host, so one left over from an
        // earlier request has to be cleared here or it would become the window's parent.
        common::childEditorRequest().host = nullptr;
        showFrmSchool();
    });
}

}  // namespace clinic
