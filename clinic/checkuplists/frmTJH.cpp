#include "clinic/checkuplists/frmTJH.h"

#include "clinic/checkup/checkupentry.h"
#include "common/childrecords/childchange.h"
#include "clinic/checkuplists/listsupport.h"
#include "common/listsupport.h"
#include "clinic/core/state.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/pictures.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/textkey.h"
#include "platform/grid/grid.h"
#include "platform/ui/gapoption.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QDateTime>
#include <QByteArray>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace clinic {

namespace {

const QString kModule = QStringLiteral("frmTJH");
const QString kNoneChosen = QStringLiteral("您还没有选择一次体检!");
constexpr int kColNo = 1, kColName = 2, kColSex = 3, kColBirthday = 4, kColCheck = 5, kColAge = 6;

// The check time a line stands for: the stored time kept in the date cell's
// tag, else the date shown at 00:00:00 (the time a save gives every row),
// else none (NULL); as the server writes a time, "yyyy-MM-dd hh:mm:ss".
QVariant checkTimeOfRow(const platform::Grid& grid, int r) {
    const QString stored = grid.cellTag(r, kColCheck);
    if (!stored.isEmpty())
        return stored;
    const QDate d = common::parseDateText(grid.cellText(r, kColCheck));
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))) : QVariant();
}

// The child a line stands for: the register rows that the list took for one
// child, by their ids, kept in the card cell's tag ("3,17"). Its check-up is
// the check-up rows that the list's join matched to these rows at the line's
// check time, as long as they still carry the line's card number.
QList<qint64> registerRowsOf(const platform::Grid& grid, int r) {
    QList<qint64> ids;
    for (const QString& id : grid.cellTag(r, kColNo).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << id.toLongLong();
    return ids;
}

QString childRowsCondition(const platform::Grid& grid, int r, platform::Params& params) {
    QStringList marks;
    for (qint64 id : registerRowsOf(grid, r)) {
        marks << QStringLiteral("?");
        params << id;
    }
    if (marks.isEmpty())
        return {};
    params << grid.cellText(r, kColNo) << checkTimeOfRow(grid, r);
    return QStringLiteral(" FROM checkbodysjtab c INNER JOIN childsjtab h ON c.sNo = h.sNo WHERE h.id IN (") +
           marks.join(QLatin1Char(',')) + QStringLiteral(") AND h.sNo = ? AND c.dCheckTime <=> ?");
}

// The line's check-up is still stored.
bool lineHasCheckup(const platform::Grid& grid, int r) {
    auto& st = state();
    platform::Params params;
    const QString rows = childRowsCondition(grid, r, params);
    if (rows.isEmpty())
        return false;
    st.lastSql = QStringLiteral("SELECT COUNT(*) AS n") + rows;
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection, params);
    return !rs.eof() && common::toInt(rs.field(0)) > 0;
}

}  // namespace

frmTJH::frmTJH(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("体检历史"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(10485 / 15, 6675 / 15);

    Frame1 = new QGroupBox(QStringLiteral("检索"), this);
    txtNo = new QLineEdit(Frame1);
    txtNo->setFixedWidth(100);
    cmdSKOldNo = new QToolButton(Frame1);
    cmdSKOldNo->setToolTip(QStringLiteral("刷卡"));
    common::showPicture(cmdSKOldNo, common::Picture::SwipeCard);
    txtName = new QLineEdit(Frame1);
    txtName->setFixedWidth(80);
    cmdSearch = lists::button(QStringLiteral("检索"), Frame1, QStringLiteral("检索"));
    common::showPicture(cmdSearch, common::Picture::Search);
    opt1 = new QRadioButton(QStringLiteral("全部"), Frame1);
    auto* range = new platform::ui::GapOption(QStringLiteral("从              到"), Frame1);
    opt2 = range;
    dtStart = lists::dateEdit(Frame1);
    dtEnd = lists::dateEdit(Frame1);
    // The start sits in the gap of the caption, the end after "到".
    range->setGapWidget(dtStart);
    for (QDateEdit* d : {dtStart, dtEnd}) {
        // The date stored with the window's layout; opening does not set them.
        d->setDate(QDate(2009, 4, 1));
    }
    {
        auto* g = new QGridLayout(Frame1);
        g->setContentsMargins(6, 2, 6, 4);
        auto* line1 = new QHBoxLayout;
        line1->addWidget(new QLabel(QStringLiteral("编(卡)号"), Frame1));
        line1->addWidget(txtNo);
        line1->addWidget(cmdSKOldNo);
        auto* label1 = new QLabel(QStringLiteral("姓名"), Frame1);
        label1->setObjectName(QStringLiteral("Label1"));
        line1->addWidget(label1);
        line1->addWidget(txtName);
        line1->addWidget(cmdSearch);
        line1->addStretch();
        auto* line2 = new QHBoxLayout;
        line2->addWidget(new QLabel(QStringLiteral("体检日期"), Frame1));
        line2->addWidget(opt1);
        line2->addWidget(opt2);
        line2->addWidget(dtEnd);
        line2->addStretch();
        g->addLayout(line1, 0, 0);
        g->addLayout(line2, 1, 0);
    }
    cmdOK = lists::button(QStringLiteral("查看"), this, QStringLiteral("选定某个儿童--双击某行也可选定"));
    cmdDel = lists::button(QStringLiteral("删除"), this);
    cmdPrint = lists::button(QStringLiteral("打印"), this);
    cmdExcel = lists::button(QStringLiteral("导出"), this);
    cmdCancel = lists::button(QStringLiteral("关闭"), this);
    gridChild = new platform::Grid(this);
    gridChild->setFixedSize(10215 / 15, 5295 / 15);

    lists::layOutListWindow(this, Frame1, {cmdOK, cmdDel, cmdPrint, cmdExcel, cmdCancel}, gridChild,
                            QMargins(8, 4, 8, 8));

    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(gridChild, &platform::Grid::doubleClicked, this, [this](int, int) { cmdOK_Click(); });

    Form_Load();
    platform::ui::fixDesignedSize(this, 10485 / 15, 6675 / 15);
    lists::centreOnScreen(this);
}

void frmTJH::Form_Load() {
    gridChild->setCols(7);
    gridChild->setRows(1);
    static const char* const headers[7] = {"", "编(卡)号", "名称", "性别", "出生日期", "体检日期", "体检年龄"};
    static const int widths[7] = {10, 100, 60, 30, 80, 80, 80};
    for (int c = 0; c < 7; ++c) {
        gridChild->setCellText(0, c, QString::fromUtf8(headers[c]));
        gridChild->setColumnWidth(c, widths[c]);
        gridChild->setColumnLocked(c);
    }
    // The widths above cut a header, a date or a card number at the
    // window's font: a column grows to hold its texts.
    gridChild->widenColumnsToTexts();
}

namespace {

// A child as the history shows it, and the ids of its register rows.
struct ListedChild {
    QString sNo, sName, sex, birthday;
    QDate born;
    QString rowIds;
};

// The check times the lines show, each kept once as the server writes it
// ("yyyy-MM-dd hh:mm:ss"; empty for none), with its place in the times'
// order. Many check-ups share a time: a list of 100,000 check-ups holds a few
// thousand texts, not one each.
class CheckTimes {
public:
    // The place of the time written `text` (none for NULL).
    int of(std::optional<QByteArrayView> text) {
        const QByteArray bytes = text ? QByteArray::fromRawData(text->data(), text->size()) : QByteArray();
        const QByteArray key = text ? bytes : QByteArrayLiteral("-");
        if (const auto known = index_.constFind(key); known != index_.constEnd())
            return *known;
        const int place = static_cast<int>(texts_.size());
        const QString written = text ? QString::fromUtf8(bytes) : QString();
        texts_.push_back(written);
        orders_.push_back(orderOf(written));
        // The table keeps a copy of its own: the text read lies in a result
        // that is closed once read.
        index_.insert(QByteArray(key.constData(), key.size()), place);
        return place;
    }
    const QString& text(int place) const { return texts_[static_cast<size_t>(place)]; }
    qint64 order(int place) const { return orders_[static_cast<size_t>(place)]; }
    int size() const { return static_cast<int>(texts_.size()); }

private:
    // The server's text of a time as a number whose order is the times'
    // order; one without a time comes first, as the server sorts NULL.
    static qint64 orderOf(const QString& checkTime) {
        qint64 time = checkTime.isEmpty() ? -1 : 0;
        for (const QChar ch : checkTime)
            if (ch.isDigit())
                time = time * 10 + ch.digitValue();
        return time;
    }

    std::vector<QString> texts_;
    std::vector<qint64> orders_;
    QHash<QByteArray, int> index_;
};

// One line of the list: a child's place in the children read, the place of
// its check time, and that time's place in the times' order.
struct Line {
    int child;
    int time;
    qint64 order = 0;
};

// What the search asks of the check-up rows (`c`) and of the children (`h`),
// with their parameters in order.
struct Conditions {
    QString onCheckups, onChildren;
    platform::Params checkupParams, childParams;
};

ListedChild listedChild(const platform::Recordset& rs, const QString& rowIds) {
    return {rs.field("sNo").toString(),
            rs.field("sName").toString(),
            lists::sexTextOf(rs.field("iSex")),
            common::dateText(rs.field("dBirthday")),
            common::parseDateText(rs.field("dBirthday").toString()),
            rowIds};
}

// The lines as the statement that joins the check-ups to their children on
// the server, groups them by check time and child and sorts them gives them.
// It is the list's definition, run where no key of the program's can tell
// the texts apart as the server does.
std::vector<Line> linesFromServer(const Conditions& cond, std::vector<ListedChild>& children, CheckTimes& times) {
    auto& st = state();
    auto& rs = st.dbRecordset;
    st.lastSql = QStringLiteral("SELECT c.dCheckTime, h.sNo, h.sName, h.iSex, h.dBirthday, GROUP_CONCAT(DISTINCT h.id "
                                "ORDER BY h.id) AS sIds FROM checkbodysjtab c INNER JOIN childsjtab h ON c.sNo = h.sNo "
                                "WHERE 1 = 1") +
                 cond.onCheckups + cond.onChildren +
                 QStringLiteral(" GROUP BY c.dCheckTime, h.sNo, h.sName, h.iSex, h.dBirthday ORDER BY c.dCheckTime, "
                                "h.sName");
    platform::Params params = cond.checkupParams;
    params << cond.childParams;
    rs.open(st.lastSql, st.dbConnection, params);
    std::vector<Line> lines;
    lines.reserve(common::recordCount(rs));
    const int cTime = rs.fieldIndex(QStringLiteral("dCheckTime"));
    for (; !rs.eof(); rs.moveNext()) {
        lines.push_back({static_cast<int>(children.size()), times.of(rs.fieldBytes(cTime))});
        children.push_back(listedChild(rs, rs.field("sIds").toString()));
    }
    rs.close();
    return lines;
}

// The same lines, the children and the check-ups read apart and joined here
// on the server's own keys of their texts. The server sorts the children
// alone; joined and sorted on the server, the rows would pass through a
// temporary table and a merge that grow faster than the rows.
std::vector<Line> linesJoinedHere(const Conditions& cond, const platform::TextKey& cardKey,
                                  const platform::TextKey& nameKey, std::vector<ListedChild>& children,
                                  CheckTimes& times) {
    auto& st = state();
    auto& rs = st.dbRecordset;
    // The list is ordered by check time, then by the child's name, card
    // number, sex and birthday.
    st.lastSql = QStringLiteral("SELECT h.id, h.sNo, h.sName, h.iSex, h.dBirthday, ") +
                 cardKey.sql(QStringLiteral("h.sNo")) +
                 QStringLiteral(" AS kNo, ") + nameKey.sql(QStringLiteral("h.sName")) +
                 QStringLiteral(" AS kName FROM childsjtab h WHERE 1 = 1") + cond.onChildren;
    platform::Params params = cond.childParams;
    if (!cond.onCheckups.isEmpty()) {
        st.lastSql += QStringLiteral(" AND h.sNo IN (SELECT c.sNo FROM checkbodysjtab c WHERE 1 = 1") +
                      cond.onCheckups + QStringLiteral(")");
        params << cond.checkupParams;
    }
    st.lastSql += QStringLiteral(" ORDER BY h.sName, h.sNo, h.iSex, h.dBirthday");
    rs.open(st.lastSql, st.dbConnection, params);
    // Register rows that the server takes for one child (equal in every
    // column shown) come next to each other and share one place, so their
    // check-ups show once. The places of the card numbers of one key are a
    // group, found by the key and by each card number as a register row
    // writes it (the same text has the same key).
    std::vector<QList<int>> groups;
    using Groups = QHash<QByteArray, int>;
    Groups groupOfKey, groupOfWritten;
    groupOfKey.reserve(common::recordCount(rs));
    groupOfWritten.reserve(common::recordCount(rs));
    // Looked up where the text lies; copied only when kept.
    const auto groupOf = [&](QByteArrayView key) {
        auto g = groupOfKey.constFind(QByteArray::fromRawData(key.data(), key.size()));
        if (g == groupOfKey.constEnd()) {
            g = groupOfKey.insert(key.toByteArray(), static_cast<int>(groups.size()));
            groups.emplace_back();
        }
        return *g;
    };
    const int cNo = rs.fieldIndex(QStringLiteral("kNo")), cName = rs.fieldIndex(QStringLiteral("kName"));
    const int cSex = rs.fieldIndex(QStringLiteral("iSex")), cBorn = rs.fieldIndex(QStringLiteral("dBirthday"));
    const int cId = rs.fieldIndex(QStringLiteral("id")), cWritten = rs.fieldIndex(QStringLiteral("sNo"));
    // The texts of the previous row's columns, as they lie in the result
    // (NULL apart from every text).
    using Columns = std::array<std::optional<QByteArrayView>, 4>;
    Columns last;
    for (; !rs.eof(); rs.moveNext()) {
        const Columns columns{rs.fieldBytes(cNo), rs.fieldBytes(cName), rs.fieldBytes(cSex), rs.fieldBytes(cBorn)};
        const QString id = rs.field(cId).toString();
        // A child without a card number has no check-ups: the join never
        // matches NULL.
        const std::optional<QByteArrayView>& card = columns[0];
        if (children.empty() || columns != last) {
            children.push_back(listedChild(rs, id));
            last = columns;
            if (card)
                groups[static_cast<size_t>(groupOf(*card))].append(static_cast<int>(children.size()) - 1);
        } else {
            children.back().rowIds += QLatin1Char(',') + id;
        }
        if (const auto written = rs.fieldBytes(cWritten);
            written && card && !groupOfWritten.contains(QByteArray::fromRawData(written->data(), written->size())))
            groupOfWritten.insert(written->toByteArray(), groupOf(*card));
    }
    rs.close();

    // The check-ups are told apart on the check-up rows' own key (card
    // number, check time), which the server reads in order without a
    // temporary table. The count keeps it reading the key in order: without
    // it, it jumps from group to group, which costs more than it saves once
    // there are many check-ups.
    std::vector<Line> checkups;
    // Read with their card numbers as written, each found among the
    // register's; or with their keys, made by the server. Written ones that
    // are not a listed child's card number as the register writes it (one
    // that only the server can tell equal to one, or a check-up of no child
    // listed) are read again with keys. False when that is needed.
    const auto readCheckups = [&](bool keyed) {
        checkups.clear();
        st.lastSql = QStringLiteral("SELECT ") +
                     (keyed ? cardKey.sql(QStringLiteral("c.sNo")) : QStringLiteral("c.sNo")) +
                     QStringLiteral(" AS kNo, c.dCheckTime, COUNT(*) AS n FROM checkbodysjtab c WHERE 1 = 1") +
                     cond.onCheckups + QStringLiteral(" GROUP BY c.sNo, c.dCheckTime");
        rs.open(st.lastSql, st.dbConnection, cond.checkupParams);
        checkups.reserve(common::recordCount(rs));
        const Groups& places = keyed ? groupOfKey : groupOfWritten;
        const int cKey = rs.fieldIndex(QStringLiteral("kNo")), cTime = rs.fieldIndex(QStringLiteral("dCheckTime"));
        for (; !rs.eof(); rs.moveNext()) {
            // A check-up without a card number is no child's.
            const std::optional<QByteArrayView> no = rs.fieldBytes(cKey);
            const auto found =
                no ? places.constFind(QByteArray::fromRawData(no->data(), no->size())) : places.constEnd();
            if (found == places.constEnd()) {
                if (no && !keyed) {
                    rs.close();
                    return false;
                }
                // A check-up of no child listed (none registered, or one
                // registered since the children were read) is not listed.
                continue;
            }
            const int time = times.of(rs.fieldBytes(cTime));
            for (int place : groups[static_cast<size_t>(*found)])
                checkups.push_back({place, time, times.order(time)});
        }
        rs.close();
        return true;
    };
    // Children picked by name leave the check-ups of the others unlisted:
    // those are read with keys at once.
    if (!cond.onChildren.isEmpty() || !readCheckups(false))
        readCheckups(true);
    std::sort(checkups.begin(), checkups.end(), [](const Line& a, const Line& b) {
        return a.order != b.order ? a.order < b.order : a.child < b.child;
    });
    return checkups;
}

}  // namespace

void frmTJH::cmdSearch_Click() {
    // A search on a date that was refused would list another range than the
    // one typed: the refusal is told and nothing is searched.
    if (!platform::ui::commitForSave(this))
        return;
    auto& st = state();
    try {
        gridChild->clearRows();
        Conditions cond;
        // A check-up whose save was cut short is put back first; one whose
        // save runs elsewhere this moment may be half written and is left
        // out.
        const common::OpenChanges open = common::settleChildChanges();
        // Every check-up row listed has an id up to this one: a row above it
        // is of a save since, which the delete of its line asks about.
        listedUpTo_ = common::ReadRecords::lastCheckupRowId();
        cond.onCheckups = common::leaveOutOpenChanges(open, QStringLiteral("c.sNo"), QStringLiteral("c.dCheckTime"),
                                                      cond.checkupParams);
        if (!txtNo->text().isEmpty()) {
            cond.onCheckups += QStringLiteral(" AND c.sNo LIKE CONCAT(?, '%') ESCAPE '|'");
            cond.checkupParams << common::likeLiteral(txtNo->text());
        }
        if (opt2->isChecked()) {
            cond.onCheckups += QStringLiteral(" AND c.dCheckTime >= ? AND c.dCheckTime <= ?");
            cond.checkupParams << QDateTime(dtStart->date(), QTime(0, 0))
                               << QDateTime(dtEnd->date(), QTime(23, 59, 59));
        }
        if (!txtName->text().isEmpty()) {
            cond.onChildren = QStringLiteral(" AND h.sName LIKE CONCAT('%', ?, '%') ESCAPE '|'");
            cond.childParams << common::likeLiteral(txtName->text());
        }
        // The card numbers are joined and the children grouped here only on
        // keys that the server's own comparison gives them.
        const platform::TextKey cardKey = lists::cardKey(st.dbConnection);
        const platform::TextKey nameKey = platform::TextKey::forColumns(
            st.dbConnection, {{QStringLiteral("childsjtab"), QStringLiteral("sName")}});
        std::vector<ListedChild> children;
        CheckTimes times;
        const std::vector<Line> lines = cardKey && nameKey ? linesJoinedHere(cond, cardKey, nameKey, children, times)
                                                           : linesFromServer(cond, children, times);

        gridChild->setRows(static_cast<int>(lines.size()) + 1);
        // Many check-ups share a day and an age: each text is made once and
        // shared by the lines that show it.
        struct Day {
            QString text;
            QDate date;
            // A save stores every row at 00:00:00, the time the date cell
            // stands for without a tag, and an empty cell without one stands
            // for no time (NULL); only another time needs one.
            bool tagged;
        };
        std::vector<Day> days;
        days.reserve(static_cast<size_t>(times.size()));
        for (int t = 0; t < times.size(); ++t) {
            const QString& checkTime = times.text(t);
            Day day{common::dateText(platform::Value(checkTime)), common::parseDateText(checkTime), false};
            day.tagged = !checkTime.isEmpty() && checkTime != day.text + QLatin1String(" 00:00:00");
            days.push_back(std::move(day));
        }
        QHash<int, QString> ageTexts;
        // One call fills a line: its texts go into one string, read from
        // where they lie.
        QList<QStringView> texts(7);
        int r = 0;
        const Line* previous = nullptr;
        for (const Line& line : lines) {
            // A check-up that two card numbers of one child reach shows once.
            if (previous && previous->child == line.child && previous->time == line.time)
                continue;
            previous = &line;
            ++r;
            const ListedChild& child = children[static_cast<size_t>(line.child)];
            const Day& day = days[static_cast<size_t>(line.time)];
            // Without a birthday or a check date there is no age to show.
            QString age;
            if (child.born.isValid() && day.date.isValid()) {
                const common::AgeArray a = common::ageYearsMonths(child.born, day.date);
                const int key = a[0] * 12 + a[1];
                auto known = ageTexts.constFind(key);
                if (known == ageTexts.constEnd())
                    known = ageTexts.insert(key, common::formatAge(a));
                age = *known;
            }
            texts[1] = child.sNo;
            texts[2] = child.sName;
            texts[3] = child.sex;
            texts[4] = child.birthday;
            texts[5] = day.text;
            texts[6] = age;
            gridChild->setRowViews(r, texts);
            gridChild->setCellTag(r, kColNo, child.rowIds);
            if (day.tagged)
                gridChild->setCellTag(r, kColCheck, times.text(line.time));
        }
        gridChild->setRows(r + 1);
        gridChild->widenColumnsToTexts();
        if (const QString note = common::openChangesNote(open); !note.isEmpty())
            platform::ui::message(note);
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdSearch_Click()"), kModule);
    }
}

void frmTJH::cmdOK_Click() {
    const int r = gridChild->currentRow();
    if (r <= 0) {
        platform::ui::message(kNoneChosen);
        return;
    }
    const QString cardNo = gridChild->cellText(r, kColNo);
    const QDate checkDate = common::parseDateText(gridChild->cellText(r, kColCheck));
    if (cardNo.isEmpty()) {
        platform::ui::message(kNoneChosen);
        return;
    }
    // The child block comes from the line chosen: two register rows under
    // one card number each open with their own name, sex and birthday.
    // The child the line stands for, still under its card number, and the
    // check-up still there: else the window would open empty.
    try {
        const common::ChildWhereabouts where = common::childWhereabouts(cardNo, registerRowsOf(*gridChild, r));
        if (where.gone()) {
            platform::ui::message(where.reason() + QStringLiteral("这次没有打开。"));
            return;
        }
        if (!lineHasCheckup(*gridChild, r)) {
            platform::ui::message(QStringLiteral("此次体检数据已在别处删除，这次没有打开。"));
            return;
        }
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdOK_Click()"), kModule);
        return;
    }
    CheckupChild child;
    child.name = gridChild->cellText(r, kColName);
    child.sex = gridChild->cellText(r, kColSex) == QStringLiteral("男") ? 1 : 0;
    child.birthday = common::parseDateText(gridChild->cellText(r, kColBirthday));
    try {
        openCheckupEntry(cardNo, checkDate, child);
    } catch (const platform::AppError&) {
        // A failing step is skipped: the history closes all the same.
    }
    accept();
}

void frmTJH::cmdDel_Click() {
    const int r = gridChild->currentRow();
    if (r <= 0) {
        platform::ui::message(kNoneChosen);
        return;
    }
    if (platform::ui::message(QStringLiteral("确认要删除此次体检数据吗？删除后无法恢复。"), platform::ui::Buttons::YesNo,
                              QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
        return;
    auto& st = state();
    long long deleted = 0;
    std::optional<common::ChildChange> change;
    // Told once the lock is let go.
    QString refused;
    try {
        // The child's lock is held from here to the delete: no save of the
        // child runs in between. One that runs elsewhere (or hangs, or whose
        // machine went down and whose connection the server has not let go)
        // would put the check-up back once it ends, so a delete now would be
        // undone after it was told as done. A save cut short before is put
        // back first.
        const QString cardNo = gridChild->cellText(r, kColNo);
        change.emplace(cardNo, QString(), common::ChildAction::CheckupDelete);
        if (!change->held()) {
            platform::ui::message(change->busyText(QStringLiteral("这次没有删除。")));
            return;
        }
        // The change checks that the child the line stands for is still
        // under its card number (moved to another, its check-ups with it, or
        // deleted, the line is no longer what it shows), and asks before it
        // deletes a check-up changed since the list was read.
        common::ChangeWords words;
        words.notDone = QStringLiteral("这次没有删除。");
        words.ask = QStringLiteral("是否仍要删除？");
        const common::ReadRecords read =
            common::ReadRecords::listed(cardNo, registerRowsOf(*gridChild, r), checkTimeOfRow(*gridChild, r), listedUpTo_);
        // The rows that the list's own join matched for this line, whatever
        // the collations of the two card-number columns: a check-up row of
        // a card number that only the check-up column takes for equal
        // belongs to another line. A check-up without a check time is listed
        // too: NULL matches NULL here, as it does in the search's grouping.
        platform::Params params;
        const QString rows = childRowsCondition(*gridChild, r, params);
        if (!rows.isEmpty()) {
            if (const std::optional<QString> no =
                    change->begin(common::ChangeScope{common::ChangeScope::Kind::Checkup, cardNo, {},
                                                      checkTimeOfRow(*gridChild, r), {}, {}},
                                  read, words)) {
                change.reset();
                if (!no->isEmpty())
                    platform::ui::message(*no);
                return;
            }
            st.lastSql = QStringLiteral("DELETE c") + rows;
            deleted = common::runChangeStatement(st.lastSql, params);
        }
        change->commit();
        change.reset();
    } catch (const platform::AppError& e) {
        // The error window says what became of the check-up: put back, or
        // put back once the server is back.
        const QString said = change ? common::abandonedText(change->abandon()) : QString();
        change.reset();
        common::reportError(e.withDescription(e.description() + said),
                            QStringLiteral("cmdDel_Click()"), kModule);
        return;
    }
    if (!refused.isEmpty()) {
        platform::ui::message(refused);
        return;
    }
    // Nothing matched (the check-up was deleted meanwhile): saying
    // "删除成功！" would be untrue.
    if (deleted == 0) {
        platform::ui::message(QStringLiteral("删除失败！没有找到此次体检数据。"));
        return;
    }
    // A check-up listed under several children (register rows the join
    // matches alike) is gone from each of their lines: those lines go too.
    const QVariant time = checkTimeOfRow(*gridChild, r);
    QList<int> gone{r};
    try {
        for (int other = 1; other < gridChild->rows(); ++other)
            if (other != r && checkTimeOfRow(*gridChild, other) == time && !lineHasCheckup(*gridChild, other))
                gone << other;
    } catch (const platform::AppError& e) {
        gridChild->removeRow(r);
        common::reportError(e, QStringLiteral("cmdDel_Click()"), kModule);
        return;
    }
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    for (int line : gone)
        gridChild->removeRow(line);
    platform::ui::message(QStringLiteral("删除成功！"));
}

void frmTJH::cmdPrint_Click() { common::printList(*gridChild, QStringLiteral("儿童体检历史列表"), QPageLayout::Landscape); }

void frmTJH::cmdExcel_Click() { common::exportList(*gridChild); }

void frmTJH::cmdCancel_Click() { reject(); }

void showFrmTJH() {
    frmTJH w;
    platform::ui::execDialog(w);
}

}  // namespace clinic
