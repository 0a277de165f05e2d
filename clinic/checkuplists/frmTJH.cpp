#include "clinic/checkuplists/frmTJH.h"

#include "clinic/checkup/checkupentry.h"
#include "clinic/checkuplists/listsupport.h"
#include "common/listsupport.h"
#include "clinic/core/state.h"
#include "common/dbstate.h"
#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/grid/grid.h"
#include "platform/ui/ui.h"

#include <QDateEdit>
#include <QDateTime>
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
#include <optional>
#include <vector>

namespace clinic {

namespace {

const QString kModule = QStringLiteral("frmTJH");
const QString kNoneChosen = QStringLiteral("您还没有选择一次体检!");
constexpr int kColNo = 1, kColName = 2, kColSex = 3, kColBirthday = 4, kColCheck = 5, kColAge = 6;

// The check time a line stands for: the stored time kept in the date cell's
// tag, else the date shown at 00:00:00 (the time a save gives every row).
QDateTime checkTimeOfRow(const platform::Grid& grid, int r) {
    const QDateTime stored = QDateTime::fromString(grid.cellTag(r, kColCheck), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (stored.isValid())
        return stored;
    const QDate d = common::parseDateText(grid.cellText(r, kColCheck));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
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
    txtName = new QLineEdit(Frame1);
    txtName->setFixedWidth(80);
    cmdSearch = lists::button(QStringLiteral("检索"), Frame1, QStringLiteral("检索"));
    opt1 = new QRadioButton(QStringLiteral("全部"), Frame1);
    opt2 = new QRadioButton(QStringLiteral("从              到"), Frame1);
    dtStart = lists::dateEdit(Frame1);
    dtEnd = lists::dateEdit(Frame1);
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
        line2->addWidget(dtStart);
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

// A child as the history shows it, and its place in the list's order.
struct ListedChild {
    QString sNo, sName, sex, birthday;
    QString sexCode, birthdayText;  // as stored, to tell two register rows apart
    QDate born;
    int place = 0;
};

// A card number of ASCII characters without trailing spaces, in capitals:
// two such numbers have one key exactly when the server's collation takes
// them for one number (it ignores the case of ASCII letters and trailing
// spaces). None for any other number, which only the server compares.
std::optional<QString> cardKey(const QString& no) {
    if (no.endsWith(QLatin1Char(' ')))
        return std::nullopt;
    QString key = no;
    for (QChar& ch : key) {
        const char16_t u = ch.unicode();
        if (u > 0x7f)
            return std::nullopt;
        if (u >= u'a' && u <= u'z')
            ch = QChar(u - u'a' + u'A');
    }
    return key;
}

}  // namespace

void frmTJH::cmdSearch_Click() {
    auto& st = state();
    try {
        gridChild->clearRows();
        // What the search asks of the check-up rows and of the children.
        QString onCheckups;
        platform::Params checkupParams;
        if (!txtNo->text().isEmpty()) {
            onCheckups += QStringLiteral(" AND sNo LIKE CONCAT(?, '%') ESCAPE '|'");
            checkupParams << common::likeLiteral(txtNo->text());
        }
        if (opt2->isChecked()) {
            onCheckups += QStringLiteral(" AND dCheckTime >= ? AND dCheckTime <= ?");
            checkupParams << QDateTime(dtStart->date(), QTime(0, 0)) << QDateTime(dtEnd->date(), QTime(23, 59, 59));
        }
        QString onChildren;
        platform::Params childParams;
        if (!txtName->text().isEmpty()) {
            onChildren = QStringLiteral(" AND h.sName LIKE CONCAT('%', ?, '%') ESCAPE '|'");
            childParams << common::likeLiteral(txtName->text());
        }
        auto& rs = st.dbRecordset;

        // The list is ordered by check time, then by the child's name, card
        // number, sex and birthday. The server sorts the children alone, in
        // its own collation; the check-ups, joined to their children, are put
        // in that order here. Sorted on the server, the joined rows would
        // pass through a temporary table and a merge that grow faster than
        // the rows.
        QString children =
            QStringLiteral("SELECT h.id, h.sNo, h.sName, h.iSex, h.dBirthday FROM childsjtab h WHERE 1 = 1") +
            onChildren;
        platform::Params params = childParams;
        if (!onCheckups.isEmpty()) {
            children += QStringLiteral(" AND h.sNo IN (SELECT sNo FROM checkbodysjtab WHERE 1 = 1") + onCheckups +
                        QStringLiteral(")");
            params << checkupParams;
        }
        children += QStringLiteral(" ORDER BY h.sName, h.sNo, h.iSex, h.dBirthday");
        st.lastSql = children;
        rs.open(children, st.dbConnection, params);
        // Register rows alike in every column shown (two under one card
        // number) come next to each other and share one place, so their
        // check-ups show once.
        std::vector<ListedChild> listed;
        QHash<qint64, int> placeOfId;
        // The places of each card number, by its key (see cardKey).
        QHash<QString, QList<int>> placesOfCard;
        bool plainCards = true;
        placeOfId.reserve(common::recordCount(rs));
        for (; !rs.eof(); rs.moveNext()) {
            const qint64 id = rs.field("id").toString().toLongLong();
            const platform::Value no = rs.field("sNo");
            const QString sNo = no.toString(), sName = rs.field("sName").toString();
            const QString sex = rs.field("iSex").toString(), birthday = rs.field("dBirthday").toString();
            int place = static_cast<int>(listed.size());
            if (!listed.empty()) {
                const ListedChild& last = listed.back();
                if (last.sNo == sNo && last.sName == sName && last.sexCode == sex && last.birthdayText == birthday)
                    place = last.place;
            }
            if (place == static_cast<int>(listed.size()))
                listed.push_back({sNo, sName, lists::sexTextOf(rs.field("iSex")),
                                  common::dateText(rs.field("dBirthday")), sex, birthday,
                                  common::parseDateText(birthday), place});
            placeOfId.insert(id, place);
            if (no.isNull() || !plainCards)
                continue;
            const std::optional<QString> key = cardKey(sNo);
            if (!key) {
                plainCards = false;
                continue;
            }
            QList<int>& places = placesOfCard[*key];
            if (places.isEmpty() || places.back() != place)
                places.append(place);
        }
        rs.close();

        struct Checkup {
            qint64 time;  // yyyyMMddhhmmss, -1 without a time
            int place;
            QString checkTime;
        };
        std::vector<Checkup> checkups;
        const auto add = [&](int place, QString checkTime) {
            // The server writes a time yyyy-MM-dd hh:mm:ss: its digits in
            // order are a number that sorts as the times do. One without a
            // time comes first, as the server sorts NULL.
            qint64 time = checkTime.isEmpty() ? -1 : 0;
            for (const QChar ch : checkTime)
                if (ch.isDigit())
                    time = time * 10 + ch.digitValue();
            checkups.push_back({time, place, std::move(checkTime)});
        };
        // The check-ups are told apart on the check-up rows' own key (card
        // number, check time), which the server reads in order without a
        // temporary table. The count keeps it reading the key in order:
        // without it, it jumps from group to group, which costs more than it
        // saves once there are many check-ups.
        const QString grouped = QStringLiteral("SELECT sNo, dCheckTime, COUNT(*) AS n FROM checkbodysjtab WHERE 1 = 1") +
                                onCheckups + QStringLiteral(" GROUP BY sNo, dCheckTime");
        bool joined = plainCards;
        if (joined) {
            // Card numbers that the key tells apart as the server does are
            // joined to their children here: joined on the server, the
            // check-ups pass through a keyed temporary table that grows
            // faster than they do.
            st.lastSql = grouped;
            rs.open(grouped, st.dbConnection, checkupParams);
            checkups.reserve(common::recordCount(rs));
            for (; !rs.eof(); rs.moveNext()) {
                const platform::Value no = rs.field("sNo");
                if (no.isNull())
                    continue;
                const std::optional<QString> key = cardKey(no.toString());
                if (!key) {
                    joined = false;
                    break;
                }
                // A check-up of no child listed (none registered, or one
                // registered since the children were read) is not listed.
                const auto places = placesOfCard.constFind(*key);
                if (places == placesOfCard.constEnd())
                    continue;
                const QString checkTime = rs.field("dCheckTime").toString();
                for (int place : *places)
                    add(place, checkTime);
            }
            rs.close();
        }
        if (!joined) {
            // Otherwise the server joins them, in its own collation. The join
            // takes the card number as an expression: joined on the grouped
            // column itself, the server weighs grouping each child's
            // check-ups apart through the key, and planning for that it groups
            // all of them in a temporary table. CONCAT of the one column keeps
            // its text and collation.
            checkups.clear();
            const QString sql =
                QStringLiteral("SELECT c.dCheckTime, h.id FROM (SELECT CONCAT(sNo) AS cardNo, dCheckTime, COUNT(*) AS n "
                               "FROM checkbodysjtab WHERE 1 = 1") +
                onCheckups +
                QStringLiteral(" GROUP BY sNo, dCheckTime) c INNER JOIN childsjtab h ON h.sNo = c.cardNo") +
                (onChildren.isEmpty() ? QString() : QStringLiteral(" WHERE 1 = 1") + onChildren);
            st.lastSql = sql;
            params = checkupParams;
            params << childParams;
            rs.open(sql, st.dbConnection, params);
            checkups.reserve(common::recordCount(rs));
            for (; !rs.eof(); rs.moveNext()) {
                // A child registered between the two statements has no place.
                const auto place = placeOfId.constFind(rs.field("id").toString().toLongLong());
                if (place != placeOfId.constEnd())
                    add(*place, rs.field("dCheckTime").toString());
            }
        }
        rs.close();
        std::sort(checkups.begin(), checkups.end(), [](const Checkup& a, const Checkup& b) {
            return a.time != b.time ? a.time < b.time : a.place < b.place;
        });

        gridChild->setRows(static_cast<int>(checkups.size()) + 1);
        // Many check-ups share a day and an age: each text is made once and
        // shared by the lines that show it.
        struct Day {
            QString text;
            QDate date;
        };
        QHash<QString, Day> days;
        QHash<int, QString> ageTexts;
        int r = 0;
        const Checkup* previous = nullptr;
        for (const Checkup& checkup : checkups) {
            if (previous && previous->place == checkup.place && previous->time == checkup.time)
                continue;
            previous = &checkup;
            ++r;
            const ListedChild& child = listed[checkup.place];
            auto day = days.constFind(checkup.checkTime);
            if (day == days.constEnd())
                day = days.insert(checkup.checkTime, {common::dateText(platform::Value(checkup.checkTime)),
                                                      common::parseDateText(checkup.checkTime)});
            const QDate& checkDate = day->date;
            // Without a birthday or a check date there is no age to show.
            QString age;
            if (child.born.isValid() && checkDate.isValid()) {
                const common::AgeArray a = common::ageYearsMonths(child.born, checkDate);
                const int key = a[0] * 12 + a[1];
                auto known = ageTexts.constFind(key);
                if (known == ageTexts.constEnd())
                    known = ageTexts.insert(key, common::formatAge(a));
                age = *known;
            }
            // One call fills the line: its texts go into one string.
            gridChild->setRowTexts(r, {QString(), child.sNo, child.sName, child.sex, child.birthday, day->text, age});
            // A save stores every row at 00:00:00, the time the date cell
            // stands for without a tag; only another time needs one.
            if (!checkup.checkTime.endsWith(QLatin1String(" 00:00:00")))
                gridChild->setCellTag(r, kColCheck, checkup.checkTime);
        }
        gridChild->setRows(r + 1);
        gridChild->widenColumnsToTexts();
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
    const QString cardNo = gridChild->cellText(r, kColNo);
    const QDateTime checkTime = checkTimeOfRow(*gridChild, r);
    long long deleted = 0;
    try {
        st.lastSql = QStringLiteral("DELETE FROM checkbodysjtab WHERE sNo = ? AND dCheckTime = ?");
        deleted = st.dbConnection.execute(st.lastSql, {cardNo, checkTime.isValid() ? QVariant(checkTime) : QVariant()});
    } catch (const platform::AppError& e) {
        common::reportError(e, QStringLiteral("cmdDel_Click()"), kModule);
        return;
    }
    // Nothing matched (the check-up was deleted meanwhile, or its date is
    // unreadable): saying "删除成功！" would be untrue.
    if (deleted == 0) {
        platform::ui::message(QStringLiteral("删除失败！没有找到此次体检数据。"));
        return;
    }
    gridChild->removeRow(r);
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
