/*
 * Lets the user search the child register by card number and name and hands the chosen row to the
 * window that opened the picker. The constructor settles the column layout with the opener, builds
 * the controls and calls Form_Load for the title row; cmdSearch_Click then fills the grid through
 * the shared database state. Data travels as text: cellOf formats a register row into cells, and
 * cmdOK_Click reads the cells back into a PickedChild. Rows therefore depend on fixed column
 * positions, with the titles in row 0 and the id in the last column. A child registered from here
 * comes back as a name that is searched for.
 */
#include "common/frmSelUser.h"

#include "common/dbstate.h"
#include "common/errors.h"
#include "common/frmUser.h"
#include "common/listsupport.h"
#include "common/pictures.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <span>

namespace common {

namespace {

// A column of the list: its title, its width, the register's column it shows.
struct ListColumn {
    // UTF-8 text, so it has to be read with fromUtf8; empty for the narrow first column.
    const char* title;
    // Starting width, which widenColumnsToTexts may enlarge; 0 for the id column.
    int width;
    // Null in the first column, so loops that use it must start at column 1.
    const char* field;
};

// The list as every opener has it, and as one that lists the kindergarten
// and the address has it: narrower columns to make room for those two.
const ListColumn kColumns[] = {
    {"", 10, nullptr},        {"编(卡)号", 100, "sNo"}, {"名称", 100, "sName"}, {"性别", 100, "iSex"},
    {"出生日期", 100, "dBirthday"}, {"电话", 100, "sTel"}, {"id", 0, "id"},
};
// Columns 1 to 5 keep the same fields in both lists, because cmdOK_Click reads them by number. The
// blank column must stay first and the id last: cmdSearch_Click and idColumn count on both.
const ListColumn kColumnsWithSchool[] = {
    {"", 10, nullptr},          {"编(卡)号", 80, "sNo"}, {"名称", 60, "sName"}, {"性别", 30, "iSex"},
    {"出生日期", 65, "dBirthday"}, {"电话", 100, "sTel"}, {"学校", 100, "sCMB2"}, {"地址", 100, "sAddr"},
    {"id", 0, "id"},
};

// The span refers to one of the two constant arrays, so it stays valid after the call.
std::span<const ListColumn> listColumns(bool schoolAndAddress) {
    if (schoolAndAddress)
        return kColumnsWithSchool;
    return kColumns;
}

// The cell of a register row as the list shows it.
QString cellOf(const platform::Recordset& rs, const ListColumn& column) {
    // Column names are plain ASCII, which is why Latin-1 is enough here and not for the titles.
    const QString field = QLatin1String(column.field);
    if (field == QLatin1String("iSex"))
        return sexText(QString::number(toInt(rs.field(field))));
    if (field == QLatin1String("dBirthday")) {
        // The cell gets one fixed date form, which cmdOK_Click parses again. A birthday that does
        // not parse leaves the cell empty instead of showing the raw text.
        const QDate born = parseDateText(rs.field(field).toString());
        return born.isValid() ? born.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    return rs.field(field).toString();
}

// Shared by the opener's default reportSearchError and by a picker that has no opener, so both
// report a failed search under the same place.
void reportInTheSharedWindow(const platform::AppError& e) {
    reportError(e, QStringLiteral("cmdSearch_Click"), QStringLiteral("frmSelUser"));
}

}  // namespace

void ChildPickerOpener::reportSearchError(const platform::AppError& e) { reportInTheSharedWindow(e); }

// The opener may be null. Its wish for kindergarten and address is asked once and kept, so the
// window size, the titles, the queried fields and the id's position agree for as long as the
// window lives.
frmSelUser::frmSelUser(ChildPickerOpener* opener, QWidget* parent)
    : QDialog(parent), opener_(opener), schoolAndAddress_(opener && opener->listsSchoolAndAddress()) {
    const QSize designed = schoolAndAddress_ ? QSize(620, 360) : QSize(581, 327);
    setWindowTitle(QStringLiteral("选择儿童--双击某个儿童也可选中"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(designed);

    frameSearch = new QGroupBox(QStringLiteral("检索"), this);
    txtNo = new QLineEdit(frameSearch);
    txtNo->setFixedWidth(110);
    // Routes the box's key presses through eventFilter before the line edit and the dialog see
    // them.
    txtNo->installEventFilter(this);
    cmdSKOldNo = new QToolButton(frameSearch);
    cmdSKOldNo->setToolTip(QStringLiteral("刷卡"));
    showPicture(cmdSKOldNo, Picture::SwipeCard);
    txtName = new QLineEdit(frameSearch);
    txtName->setFixedWidth(90);
    cmdSearch = new QPushButton(QStringLiteral("检索"), frameSearch);
    cmdSearch->setToolTip(QStringLiteral("检索"));
    showPicture(cmdSearch, Picture::Search);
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
    cmdAdd = new QPushButton(QStringLiteral("创建儿童"), this);
    const bool registers = opener_ && opener_->offersRegistration();
    // Without registration the button is also left out of the row below. It must be hidden then,
    // since a child widget in no layout would still appear at the dialog's corner.
    cmdAdd->setVisible(registers);
    cmdSKOldNo->setVisible(!opener_ || opener_->offersCardReader());
    // The margin taken off leaves 561 x 265 of the 581 x 327 window, or 600 x 298 of the 620 x 360
    // one.
    gridChild = new platform::Grid(this);
    // As wide as the row above it, which the forms' font may widen.
    gridChild->setMinimumSize(designed - QSize(20, 62));

    auto* top = new QHBoxLayout;
    top->addWidget(frameSearch);
    top->addWidget(cmdOK);
    top->addWidget(cmdClear);
    top->addWidget(cmdCancel);
    if (registers)
        top->addWidget(cmdAdd);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 4, 6, 6);
    main->addLayout(top);
    main->addWidget(gridChild);

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    // The clicked cell's position is ignored: cmdOK_Click takes the grid's current row.
    connect(gridChild, &platform::Grid::doubleClicked, this, [this](int, int) { cmdOK_Click(); });

    platform::ui::fixDesignedSize(this, designed.width(), designed.height());
    // Last, because it needs the grid made above.
    Form_Load();
}

bool frmSelUser::eventFilter(QObject* watched, QEvent* e) {
    // Enter after a card number searches; it presses no button of the window.
    if (watched == txtNo && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Enter on the number pad carries KeypadModifier, so that bit is masked out. With Ctrl,
        // Shift or Alt held the key goes on to the dialog as usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            cmdSearch_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Seven columns put the id at 6, nine put it at 8.
int frmSelUser::idColumn() const { return static_cast<int>(listColumns(schoolAndAddress_).size()) - 1; }

void frmSelUser::Form_Load() {
    const std::span<const ListColumn> columns = listColumns(schoolAndAddress_);
    gridChild->setCols(static_cast<int>(columns.size()));
    // One row for the titles; a search adds the children from row 1 on.
    gridChild->setRows(1);
    for (int c = 0; c < gridChild->cols(); ++c) {
        gridChild->setCellText(0, c, QString::fromUtf8(columns[size_t(c)].title));
        gridChild->setColumnWidth(c, columns[size_t(c)].width);
        gridChild->setColumnLocked(c);
    }
    // The titles at the forms' font ("性别" is wider than 30).
    gridChild->widenColumnsToTexts();
}

void frmSelUser::cmdSearch_Click() {
    auto& st = dbState();
    const std::span<const ListColumn> columns = listColumns(schoolAndAddress_);
    try {
        gridChild->clearRows();
        QStringList fields{QStringLiteral("id")};
        // Leaves out the blank first column and the id, which already heads the field list: of
        // seven columns, numbers 1 to 5 are added.
        for (const ListColumn& c : columns.subspan(1, columns.size() - 2))
            fields << QLatin1String(c.field);
        QString sql = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
                      QStringLiteral(" FROM childsjtab WHERE id <> 0");
        platform::Params p;
        // An empty box adds no condition, so two empty boxes list the whole register apart from id
        // 0. The number matches from its start, the name anywhere. Each condition appends its
        // parameter at once, which keeps the values in the order of the question marks.
        if (!txtNo->text().isEmpty()) {
            sql += QStringLiteral(" AND sNo LIKE CONCAT(?, '%') ESCAPE '|'");
            p << likeLiteral(txtNo->text());
        }
        if (!txtName->text().isEmpty()) {
            sql += QStringLiteral(" AND sName LIKE CONCAT('%', ?, '%') ESCAPE '|'");
            p << likeLiteral(txtName->text());
        }
        sql += QStringLiteral(" ORDER BY sName, dBirthday");
        // Recorded before the statement runs, so it names this statement if open throws.
        st.lastSql = sql;
        st.dbRecordset.open(sql, st.dbConnection, p);
        const int count = recordCount(st.dbRecordset);
        // One more than the records, for the title row; no match leaves the titles alone.
        gridChild->setRows(count + 1);
        for (int r = 1; !st.dbRecordset.eof(); ++r, st.dbRecordset.moveNext())
            for (int c = 1; c < gridChild->cols(); ++c)
                gridChild->setCellText(r, c, cellOf(st.dbRecordset, columns[size_t(c)]));
        st.dbRecordset.close();
    } catch (const platform::AppError& e) {
        // The recordset is shared with the rest of the program, so a failed search closes it too,
        // before the error is shown.
        st.dbRecordset.close();
        if (opener_)
            opener_->reportSearchError(e);
        else
            reportInTheSharedWindow(e);
    }
    // Names, birthdays, kindergartens and addresses as wide as the forms'
    // font needs.
    gridChild->widenColumnsToTexts();
}

void frmSelUser::cmdOK_Click() {
    const int r = gridChild->currentRow();
    int id = 0;
    // Row 0 holds the titles and is no child. An id that cannot be read counts as 0 and ends in
    // the same message as no selection.
    if (r >= 1) {
        try {
            id = toInt(gridChild->cellText(r, idColumn()));
        } catch (const platform::AppError&) {
            id = 0;
        }
    }
    if (r < 1 || id < 1) {
        platform::ui::message(QStringLiteral("您还没有选择一个儿童!"));
        return;
    }
    PickedChild child;
    child.sNo = gridChild->cellText(r, 1);
    child.sName = gridChild->cellText(r, 2);
    child.sex = gridChild->cellText(r, 3);
    child.birthday = parseDateText(gridChild->cellText(r, 4));
    child.sTel = gridChild->cellText(r, 5);
    // In the narrow list column 6 is the id and column 7 does not exist, so these two may be read
    // only from the wide one.
    if (schoolAndAddress_) {
        child.school = gridChild->cellText(r, 6);
        child.address = gridChild->cellText(r, 7);
    }
    child.id = gridChild->cellText(r, idColumn());
    // The opener receives the child while the picker is still open and the tag still set.
    if (opener_)
        opener_->takeChild(child);
    sComeFrom.clear();
    accept();
}

void frmSelUser::cmdCancel_Click() {
    sComeFrom.clear();
    reject();
}

void frmSelUser::cmdClear_Click() {
    if (opener_)
        opener_->clearChild();
    reject();
}

void frmSelUser::cmdAdd_Click() {
    // The form tells the picker its new child's name and has it search, so
    // the list shows the child once the form is closed.
    ChildFormVariant variant = ChildFormVariant::forPicker();
    // The callback runs inside the modal form below, so the picker it captures is still alive.
    variant.saved = [this](const QString& name) {
        txtName->setText(name);
        searchET();
    };
    frmUser w(variant, this);
    platform::ui::execDialog(w);
}

void showChildPicker(const QString& comeFrom, ChildPickerOpener& opener, QWidget* parent) {
    // The tag is static, one for the program, not one per picker. The opener is kept as a pointer
    // and has to live until the dialog closes.
    frmSelUser::sComeFrom = comeFrom;
    frmSelUser w(&opener, parent);
    platform::ui::execDialog(w);
}

}  // namespace common
