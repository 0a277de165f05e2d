#include "clinic/checkuplists/frmTJGZ.h"

#include "clinic/checkuplists/listsupport.h"
#include "clinic/core/state.h"
#include "clinic/register/frmUserEdit.h"
#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace clinic {

namespace {

const QString kModule = QStringLiteral("frmTJGZ");
constexpr int kColDue = 9;

QDateTime midnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

int calendarMonths(const QDate& a, const QDate& b) {
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}

frmTJGZ::frmTJGZ(QWidget* parent, const QDate& today) : QDialog(parent), today_(today) {
    setWindowTitle(QStringLiteral("体检跟踪服务"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(10800 / 15, 6870 / 15);

    Frame1 = new QGroupBox(QStringLiteral("检索以下时间内需体检儿童，以便跟踪和通知"), this);
    opt1 = new QRadioButton(QStringLiteral("最近"), Frame1);
    opt2 = new QRadioButton(QStringLiteral("从              到"), Frame1);
    dtStart = lists::dateEdit(Frame1);
    dtEnd = lists::dateEdit(Frame1);
    for (QDateEdit* d : {dtStart, dtEnd}) {
        d->installEventFilter(this);
        if (d->findChild<QLineEdit*>())
            d->findChild<QLineEdit*>()->installEventFilter(this);
    }
    cmdSearch = lists::button(QStringLiteral("检索"), Frame1, QStringLiteral("检索"));
    {
        auto* h = new QHBoxLayout(Frame1);
        h->setContentsMargins(6, 2, 6, 4);
        h->addWidget(opt1);
        h->addWidget(opt2);
        h->addWidget(dtStart);
        h->addWidget(dtEnd);
        h->addWidget(cmdSearch);
        h->addStretch();
    }
    cmdOK = lists::button(QStringLiteral("查看"), this, QStringLiteral("选定某个儿童--双击某行也可选定"));
    cmdDel = lists::button(QStringLiteral("导出"), this);
    cmdCancel = lists::button(QStringLiteral("关闭"), this);
    gridChild = new platform::Grid(this);
    gridChild->setFixedSize(10575 / 15, 5775 / 15);

    lists::layOutListWindow(this, Frame1, {cmdOK, cmdDel, cmdCancel}, gridChild, QMargins(6, 4, 6, 6));

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(gridChild, &platform::Grid::doubleClicked, this, [this](int, int) { cmdOK_Click(); });

    Form_Load();
    lists::centreOnScreen(this);
}

void frmTJGZ::Form_Load() {
    gridChild->setCols(10);
    gridChild->setRows(1);
    static const char* const headers[10] = {"",     "编(卡)号", "名称",     "性别",     "出生日期",
                                            "家庭电话", "父亲",     "母亲", "上次体检", "需体检月"};
    static const int widths[10] = {10, 80, 60, 25, 60, 60, 110, 110, 60, 60};
    for (int c = 0; c < 10; ++c) {
        gridChild->setCellText(0, c, QString::fromUtf8(headers[c]));
        gridChild->setColumnWidth(c, widths[c]);
        if (c >= 1)
            gridChild->setColumnLocked(c);
    }
    dtStart->setDate(today_.addMonths(-1));
    dtEnd->setDate(today_.addMonths(1));
}

bool frmTJGZ::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        opt2->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void frmTJGZ::cmdSearch_Click() {
    auto& st = state();
    try {
        gridChild->clearRows();
        QDate start = today_.addMonths(-1), end = today_.addMonths(1);
        if (opt2->isChecked()) {
            start = dtStart->date();
            end = dtEnd->date();
        }

        QList<int> ages;
        st.lastSql = QStringLiteral("SELECT iMonth FROM jk_month_tj WHERE iTJ = 1 ORDER BY iMonth");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext())
            ages << common::toInt(st.dbRecordset.field("iMonth"));
        st.dbRecordset.close();

        st.lastSql = QStringLiteral(
            "SELECT sNo, sName, iSex, dBirthday, sTel, sFather, sFMP, sMonth, sMMP FROM childsjtab ORDER BY sName");
        auto& rs = st.dbRecordset;
        rs.open(st.lastSql, st.dbConnection);
        for (; !rs.eof(); rs.moveNext()) {
            // A child without a birthday cannot be placed by age: skipped.
            const QDate born = common::parseDateText(rs.field("dBirthday").toString());
            if (!born.isValid())
                continue;
            const int a = calendarMonths(born, start);
            const int b = calendarMonths(born, end);
            for (int m : ages) {
                if (m < a || m > b)
                    continue;
                st.lastSql = QStringLiteral(
                    "SELECT dCheckTime FROM checkbodysjtab WHERE sNo = ? AND dCheckTime > ? AND dCheckTime < ? LIMIT 1");
                st.dbRecordset2.open(st.lastSql, st.dbConnection,
                                     {rs.field("sNo").toVariant(), midnight(born.addMonths(m - 1)),
                                      midnight(born.addMonths(m + 1))});
                const bool checked = !st.dbRecordset2.eof();
                st.dbRecordset2.close();
                if (!checked)
                    addDueRow(m);
            }
        }
        rs.close();
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdSearch_Click()"), kModule);
    }
}

// One row for the child under dbRecordset, due at the age of `month`.
void frmTJGZ::addDueRow(int month) {
    auto& st = state();
    auto& rs = st.dbRecordset;
    const int r = gridChild->addRow();
    gridChild->setCellText(r, 1, rs.field("sNo").toString());
    gridChild->setCellText(r, 2, rs.field("sName").toString());
    gridChild->setCellText(r, 3, lists::sexTextOf(rs.field("iSex")));
    gridChild->setCellText(r, 4, lists::dateText(rs.field("dBirthday")));
    gridChild->setCellText(r, 5, rs.field("sTel").toString());
    gridChild->setCellText(r, 6, rs.field("sFather").toString() + rs.field("sFMP").toString());
    gridChild->setCellText(r, 7, rs.field("sMonth").toString() + rs.field("sMMP").toString());

    st.lastSql = QStringLiteral("SELECT dCheckTime FROM checkbodysjtab WHERE sNo = ? ORDER BY dCheckTime DESC LIMIT 1");
    st.dbRecordset2.open(st.lastSql, st.dbConnection, {rs.field("sNo").toVariant()});
    if (!st.dbRecordset2.eof())
        gridChild->setCellText(r, 8, lists::dateText(st.dbRecordset2.field("dCheckTime")));
    st.dbRecordset2.close();

    const QDate due = common::parseDateText(rs.field("dBirthday").toString()).addMonths(month);
    gridChild->setCellText(r, kColDue, due.toString(QStringLiteral("yyyy-MM")));
    if (due > today_.addMonths(-1) && due < today_.addMonths(1))
        gridChild->setCellBackColor(r, kColDue, QColor(0, 0, 255));
}

void frmTJGZ::cmdOK_Click() {
    const int r = gridChild->currentRow();
    const QString cardNo = r > 0 ? gridChild->cellText(r, 1) : QString();
    if (cardNo.isEmpty()) {
        platform::ui::message(QStringLiteral("您还没有选择一个儿童!"));
        return;
    }
    try {
        showFrmUserEdit(cardNo);
    } catch (const platform::AppError&) {
        // The list stays as it is whatever the edit window did.
    }
}

void frmTJGZ::cmdDel_Click() { lists::exportList(*gridChild); }

void frmTJGZ::cmdCancel_Click() { reject(); }

void showFrmTJGZ() {
    frmTJGZ w;
    platform::ui::execDialog(w);
}

}  // namespace clinic
