#include "clinic/checkuplists/frmTJGZ.h"

#include "common/childrecords/journal.h"
#include "clinic/checkuplists/listsupport.h"
#include "common/listsupport.h"
#include "clinic/core/state.h"
#include "clinic/register/frmUserEdit.h"
#include "common/errors.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/textkey.h"
#include "platform/grid/grid.h"
#include "platform/ui/gapoption.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QHash>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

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
    auto* range = new platform::ui::GapOption(QStringLiteral("从              到"), Frame1);
    opt2 = range;
    dtStart = lists::dateEdit(Frame1);
    dtEnd = lists::dateEdit(Frame1);
    // The start sits in the gap of the caption, the end after "到".
    range->setGapWidget(dtStart);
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
    platform::ui::fixDesignedSize(this, 10800 / 15, 6870 / 15);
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
    // The widths above cut a header, a date or a card number at the
    // window's font: a column grows to hold its texts.
    gridChild->widenColumnsToTexts();
    dtStart->setDate(today_.addMonths(-1));
    dtEnd->setDate(today_.addMonths(1));
}

bool frmTJGZ::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        opt2->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

void frmTJGZ::cmdSearch_Click() {
    // A search on a date that was refused would list another range than the
    // one typed: the refusal is told and nothing is searched.
    if (!platform::ui::commitForSave(this))
        return;
    auto& st = state();
    try {
        gridChild->clearRows();
        QDate start = today_.addMonths(-1), end = today_.addMonths(1);
        if (opt2->isChecked()) {
            start = dtStart->date();
            end = dtEnd->date();
        }

        QList<int> ages;
        st.lastSql = QStringLiteral("SELECT id, iMonth FROM jk_month_tj WHERE iTJ = 1 ORDER BY iMonth");
        st.dbRecordset.open(st.lastSql, st.dbConnection);
        // An age that is no child's age is named and left out.
        for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext())
            if (const auto m = common::usableMonthOfAge(st.dbRecordset.field("iMonth"), QStringLiteral("jk_month_tj"),
                                                        QStringLiteral("id为") + st.dbRecordset.field("id").toString(),
                                                        QStringLiteral("iMonth")))
                ages << *m;
        st.dbRecordset.close();
        common::reportUnusableValues(QStringLiteral("cmdSearch_Click()"), kModule);

        // Three statements in place of one look-up per child and age, the
        // check-up rows read from their keys alone: every check time that can
        // lie around a due age of the period (the window of an age m reaches
        // from the birthday plus m - 1 months to plus m + 1, and m lies in
        // the months of the period), each card number's latest check time,
        // and the children. Check-ups go to their child by the server's own
        // key of its card number; where there is none, each child's are
        // looked up on the server.
        // A check-up whose save was cut short is put back first; the rows of
        // one whose save runs elsewhere this moment may be half written and
        // count for no check-up.
        platform::Params leftOut;
        const common::OpenChanges open = common::settleChildChanges();
        const QString leaveOut =
            common::leaveOutOpenChanges(open, QStringLiteral("sNo"), QStringLiteral("dCheckTime"), leftOut);
        const auto withLeftOut = [&leftOut](platform::Params params) {
            params << leftOut;
            return params;
        };
        using platform::TextKey;
        const TextKey cardKey = lists::cardKey(st.dbConnection);
        const QString card = cardKey.sql(QStringLiteral("sNo"));
        const QDate from = QDate(start.year(), start.month(), 1).addMonths(-1);
        const QDate to = QDate(end.year(), end.month(), 1).addMonths(2);
        QHash<QString, QStringList> checkTimes;  // card key -> check times, as "yyyy-MM-dd hh:mm:ss"
        QHash<QString, platform::Value> lastCheck;
        if (cardKey) {
            st.lastSql = QStringLiteral("SELECT DISTINCT ") + card +
                         QStringLiteral(", dCheckTime FROM checkbodysjtab WHERE dCheckTime >= ? AND dCheckTime < ?") +
                         leaveOut;
            st.dbRecordset2.open(st.lastSql, st.dbConnection, withLeftOut({midnight(from), midnight(to)}));
            for (; !st.dbRecordset2.eof(); st.dbRecordset2.moveNext())
                if (const auto no = TextKey::match(st.dbRecordset2.field(0)))
                    checkTimes[*no] << st.dbRecordset2.field(1).toString();
            st.dbRecordset2.close();
            // Card numbers equal to the server are one group. The count keeps
            // the server reading the key in order: without it, it jumps from
            // card number to card number, which on a packed key costs about twice
            // the reading of every check-up row.
            st.lastSql = QStringLiteral("SELECT ") + card +
                         QStringLiteral(", MAX(dCheckTime), COUNT(*) FROM checkbodysjtab WHERE 1 = 1") + leaveOut +
                         QStringLiteral(" GROUP BY sNo");
            st.dbRecordset2.open(st.lastSql, st.dbConnection, leftOut);
            for (; !st.dbRecordset2.eof(); st.dbRecordset2.moveNext())
                if (const auto no = TextKey::match(st.dbRecordset2.field(0)))
                    lastCheck.insert(*no, st.dbRecordset2.field(1));
            st.dbRecordset2.close();
        }
        // The check times of the period and the latest of all of one child.
        const auto lookUp = [&](const platform::Value& no) {
            st.lastSql = QStringLiteral("SELECT dCheckTime FROM checkbodysjtab WHERE sNo = ? AND dCheckTime >= ? AND "
                                        "dCheckTime < ?") +
                         leaveOut + QStringLiteral(" GROUP BY dCheckTime");
            st.dbRecordset2.open(st.lastSql, st.dbConnection,
                                 withLeftOut({no.toVariant(), midnight(from), midnight(to)}));
            QStringList times;
            for (; !st.dbRecordset2.eof(); st.dbRecordset2.moveNext())
                times << st.dbRecordset2.field(0).toString();
            st.dbRecordset2.close();
            st.lastSql = QStringLiteral("SELECT MAX(dCheckTime) FROM checkbodysjtab WHERE sNo = ?") + leaveOut;
            st.dbRecordset2.open(st.lastSql, st.dbConnection, withLeftOut({no.toVariant()}));
            const platform::Value last = st.dbRecordset2.eof() ? platform::Value() : st.dbRecordset2.field(0);
            st.dbRecordset2.close();
            return std::make_pair(times, last);
        };

        st.lastSql = QStringLiteral("SELECT sNo, sName, iSex, dBirthday, sTel, sFather, sFMP, sMonth, sMMP, ") + card +
                     QStringLiteral(" AS kNo FROM childsjtab ORDER BY sName");
        auto& rs = st.dbRecordset;
        rs.open(st.lastSql, st.dbConnection);
        std::vector<DueRow> due;
        // The columns by position: a register of 100,000 children is read
        // here.
        const Columns cols{rs};
        for (; !rs.eof(); rs.moveNext()) {
            // A child without a birthday cannot be placed by age: skipped.
            const QDate born = common::parseDateText(rs.field(cols.birthday).toString());
            if (!born.isValid())
                continue;
            const int a = calendarMonths(born, start);
            const int b = calendarMonths(born, end);
            if (std::none_of(ages.begin(), ages.end(), [&](int m) { return m >= a && m <= b; }))
                continue;
            // A child without a card number has no check-ups: NULL equals
            // no card number, not even an empty one.
            QStringList times;
            platform::Value last;
            if (!cardKey) {
                std::tie(times, last) = lookUp(rs.field(cols.no));
            } else if (const auto key = TextKey::match(rs.field(cols.key))) {
                times = checkTimes.value(*key);
                last = lastCheck.value(*key);
            }
            for (int m : ages) {
                if (m < a || m > b)
                    continue;
                // Strictly after the one bound and before the other, both at
                // midnight; the texts sort as the times do.
                const QString lo = born.addMonths(m - 1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
                const QString hi = born.addMonths(m + 1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
                const bool checked = std::any_of(times.begin(), times.end(),
                                                 [&](const QString& t) { return t > lo && t < hi; });
                if (!checked)
                    due.push_back(dueRow(cols, born, m, last));
            }
        }
        rs.close();
        // The grid grows once, not row by row.
        gridChild->setRows(static_cast<int>(due.size()) + 1);
        for (int r = 1; r <= static_cast<int>(due.size()); ++r) {
            const DueRow& d = due[static_cast<size_t>(r - 1)];
            gridChild->setRowTexts(r, d.cells);
            if (d.nearToday)
                gridChild->setCellBackColor(r, kColDue, QColor(0, 0, 255));
        }
        gridChild->widenColumnsToTexts();
        if (const QString note = common::openChangesNote(open); !note.isEmpty())
            platform::ui::message(note);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdSearch_Click()"), kModule);
    }
}

frmTJGZ::Columns::Columns(const platform::Recordset& rs)
    : no(rs.fieldIndex(QStringLiteral("sNo"))),
      name(rs.fieldIndex(QStringLiteral("sName"))),
      sex(rs.fieldIndex(QStringLiteral("iSex"))),
      birthday(rs.fieldIndex(QStringLiteral("dBirthday"))),
      tel(rs.fieldIndex(QStringLiteral("sTel"))),
      father(rs.fieldIndex(QStringLiteral("sFather"))),
      fatherPhone(rs.fieldIndex(QStringLiteral("sFMP"))),
      mother(rs.fieldIndex(QStringLiteral("sMonth"))),
      motherPhone(rs.fieldIndex(QStringLiteral("sMMP"))),
      key(rs.fieldIndex(QStringLiteral("kNo"))) {}

// The list row of the child under dbRecordset, due at the age of `month`.
frmTJGZ::DueRow frmTJGZ::dueRow(const Columns& cols, const QDate& born, int month,
                                const platform::Value& lastCheck) const {
    const auto& rs = state().dbRecordset;
    const QDate due = born.addMonths(month);
    // The first column is the grid's blank one.
    return {{QString(), rs.field(cols.no).toString(), rs.field(cols.name).toString(),
             lists::sexTextOf(rs.field(cols.sex)), common::dateText(rs.field(cols.birthday)),
             rs.field(cols.tel).toString(), rs.field(cols.father).toString() + rs.field(cols.fatherPhone).toString(),
             rs.field(cols.mother).toString() + rs.field(cols.motherPhone).toString(), common::dateText(lastCheck),
             due.toString(QStringLiteral("yyyy-MM"))},
            due > today_.addMonths(-1) && due < today_.addMonths(1)};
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

void frmTJGZ::cmdDel_Click() { common::exportList(*gridChild); }

void frmTJGZ::cmdCancel_Click() { reject(); }

void showFrmTJGZ() {
    frmTJGZ w;
    platform::ui::execDialog(w);
}

}  // namespace clinic
