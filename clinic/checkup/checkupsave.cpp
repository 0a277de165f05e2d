#include "clinic/checkup/checkupsave.h"

#include "clinic/catalogue/catalogue.h"
#include "clinic/checkup/frmSJrules.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "common/acuity.h"
#include "common/childrecords/childchange.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"

#include <optional>

namespace clinic {

namespace {

using platform::Params;

// Item ids whose rows the save writes itself.
constexpr int kHeightItem = 1;
constexpr int kWeightItem = 2;
constexpr int kHeightRateItem = 3;
constexpr int kWeightRateItem = 4;
constexpr int kNutritionFlagItem = 5;
constexpr int kOverallAdviceItem = 9999;

// The birthday of a register row without one, which rates and judges
// nothing: the zero date, as the check-up report takes it, so that the
// stored flag and the printed verdict agree.
const QDate kZeroDate(1899, 12, 30);

// One statement of the save, named in the error window when it fails.
void run(const QString& sql, const Params& params) { common::runChangeStatement(sql, params); }

void query(platform::Recordset& rs, const QString& sql, const Params& params) {
    common::openChangeQuery(rs, sql, params);
}

// What the error window adds when the server went away in the middle of a
// save: the journal row is left, and the check-up is put back as it was once
// the server is back (no list shows it meanwhile).
const QString kReplacedNotSaved =
    QStringLiteral("\r\n这次体检没有保存；数据库服务器恢复后，原来保存的体检记录会恢复原样。请重新保存。");
const QString kNewNotSaved =
    QStringLiteral("\r\n这次体检没有保存；数据库服务器恢复后，已写入的部分会被撤销。请重新保存。");
// The connection was lost in the middle of the save (the server drops a
// program that hangs holding the child's lock) and the check-up is back as
// it was before it, put back by this program or by another.
const QString kPutBackNotSaved = QStringLiteral(
    "\r\n这次体检没有保存：与数据库服务器的连接在保存中途断开了（程序停顿太久时，服务器会断开它的连接），"
    "已写入的部分已经撤销，体检记录是保存前的样子。请重新保存。");
// The journal row was gone already: only the copies were left to drop.
const QString kSavedWhole = QStringLiteral("\r\n体检数据和预防接种情况都已保存。");
// The connection was lost after the save's last statement was sent: stored
// whole, the new check-up or the one before.
const QString kMaybeSaved =
    QStringLiteral("\r\n连接断开时这次体检可能已经保存，也可能没有；请在体检历史中查看后再决定是否重新保存。");
// After why the child is no longer under the card number.
const QString kChildGoneNotSaved = QStringLiteral("这次体检没有保存。");

struct Child {
    int sex = 0;
    QDate birthday = kZeroDate;
};

Child readChild(const QString& cardNo) {
    AppState& st = state();
    Child child;
    query(st.dbRecordset, QStringLiteral("select iSex,dBirthday from childsjtab where sNo=?"), {cardNo});
    if (!st.dbRecordset.eof()) {
        child.sex = common::toInt(st.dbRecordset.field(QStringLiteral("iSex")));
        const QDate born = common::parseDateText(st.dbRecordset.field(QStringLiteral("dBirthday")).toString());
        if (born.isValid())
            child.birthday = born;
    }
    st.dbRecordset.close();
    return child;
}

// Blanks are dropped as the grids' cells are read; a Chinese input method
// types the full-width blank.
QString withoutBlanks(QString text) {
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    return text;
}

int cureState(const QString& text) {
    if (text == QStringLiteral("未矫治"))
        return 0;
    if (text == QStringLiteral("已矫治"))
        return 1;
    return -1;
}

const healthSmallItem* catalogueItem(int id) {
    const auto [big, small] = findSmallItem(id);
    const auto& items = state().healthItems;
    if (big < 0 || big >= items.size() || small < 0 || small >= items[big].smallItems.size())
        return nullptr;
    const healthSmallItem& item = items[big].smallItems[small];
    // findSmallItem answers {0, 0} also for an id it does not know.
    return item.id == id ? &item : nullptr;
}

// A choice item stores the start number of the option named by the value.
QString storedValue(int id, const QString& value) {
    const healthSmallItem* item = catalogueItem(id);
    if (!item || item->iGradeType != 2)
        return value;
    for (const healthItemGrade& g : item->grades)
        if (g.sEveryGradeName.compare(value, Qt::CaseInsensitive) == 0)
            return common::numberText(g.fEveryGradeStartNum);
    return value;
}

// Adds the phrase to the item's advice phrases unless it is there already.
// The comparison is binary: the server's collation would take a phrase that
// differs only in letter case or width for a known one.
void learnAdvice(int id, const QString& advice) {
    AppState& st = state();
    query(st.dbRecordset2,
                     QStringLiteral("select id from checkbodysmalliteminfotab where iSmallId=? and sInfo=binary ?"),
                     {id, advice});
    const bool known = !st.dbRecordset2.eof();
    st.dbRecordset2.close();
    if (!known)
        run(QStringLiteral("insert into checkbodysmalliteminfotab (iSmallId,sInfo) values (?,?)"), {id, advice});
}

struct Measures {
    double height = 0, weight = 0, head = 0, chest = 0;
};

// A value as it is stored: a number in its stored spelling, any other value
// without blanks; empty for a row left empty.
QString valueToStore(const CheckupItemRow& row) {
    if (itemValueKind(row.id) == ItemValueKind::Text)
        return withoutBlanks(row.value);
    return readItemValue(row.id, row.value, row.acuityModel).text;
}

// The notation stored with an acuity; NULL on every other row.
QVariant notationToStore(const CheckupItemRow& row) {
    if (itemValueKind(row.id) != ItemValueKind::Acuity)
        return {};
    return common::storedNotationOf(row.acuityModel.value_or(state().slModel));
}

// The first value that its item cannot read as the number it takes (one
// that the cell holds from an earlier store: the cells take no other),
// named with its item; empty when every value reads.
QString unreadValue(const CheckupEntry& e) {
    for (const CheckupItemRow& row : e.rows) {
        // An acuity of a check-up taken in the other notation is read in
        // its own: it is saved and printed as it was taken.
        const common::TypedNumber n = readItemValue(row.id, row.value, row.acuityModel);
        if (n.taken())
            continue;
        const healthSmallItem* item = catalogueItem(row.id);
        return (item ? item->sName + QStringLiteral("：") : QString()) + *n.refusal +
               QStringLiteral("请改正后再保存。");
    }
    return {};
}

void storeItemRows(const CheckupEntry& e, Measures& m) {
    const CheckupRules& rules = checkupRules();
    for (const CheckupItemRow& row : e.rows) {
        QString value = valueToStore(row);
        if (value.isEmpty())
            continue;
        if (row.id == kHeightItem)
            m.height = typedNumber(value);
        else if (row.id == kWeightItem)
            m.weight = typedNumber(value);
        else if (row.id == rules.headItem)
            m.head = typedNumber(value);
        else if (row.id == rules.chestItem)
            m.chest = typedNumber(value);
        value = storedValue(row.id, value);
        const QString advice = withoutBlanks(row.advice);
        if (!advice.isEmpty())
            learnAdvice(row.id, advice);
        run(QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCure,iCheck,"
                           "sJianKangJianYi,iSLModel) values (?,?,?,?,?,1,?,?)"),
            {e.checkDate, e.cardNo, row.id, value, cureState(row.cureText), advice, notationToStore(row)});
    }
}

void storeRating(const CheckupEntry& e, int item, int rating) {
    run(QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCheck) values (?,?,?,?,1)"),
        {e.checkDate, e.cardNo, item, QString::number(rating)});
}

// The computed rows: ratings of the stored measurements and the nutrition
// flag, from the child's register row rather than the window's boxes.
void storeComputedRows(const CheckupEntry& e, const Child& child, const Measures& m) {
    const CheckupRules& rules = checkupRules();
    const common::AgeArray age =
        common::ageYearsMonths(child.birthday.toString(QStringLiteral("yyyy-MM-dd")), e.checkDate);
    const QString sex = QString::number(child.sex);
    int heightRate = 0, weightRate = 0;
    if (m.head > 0)
        storeRating(e, rules.headRateItem, getTRate(age[0], age[1], sex, m.head));
    if (m.chest > 0)
        storeRating(e, rules.chestRateItem, getXRate(age[0], age[1], sex, m.chest));
    if (m.height > 0) {
        heightRate = getHeightRate(age[0], age[1], sex, m.height);
        storeRating(e, kHeightRateItem, heightRate);
    }
    if (m.weight > 0) {
        weightRate = getWeightRate(age[0], age[1], sex, m.weight);
        storeRating(e, kWeightRateItem, weightRate);
    }
    if (m.height <= 0 && m.weight <= 0)
        return;
    int kind = 0;
    getWHInfo_SJ(m.weight, m.height, weightRate, heightRate, e.cardNo, child.sex, child.birthday, e.checkDate,
                 kind, true);
    // A growth problem (kinds 1, 2 and 4) carries the overall correction
    // state; the flag row is written once with its final values.
    if (kind == 1 || kind == 2 || kind == 4) {
        const int cure = e.allCureVisible ? cureState(e.allCureText) : -1;
        run(QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCure,iCheck) "
                           "values (?,?,?,'1',?,1)"),
            {e.checkDate, e.cardNo, kNutritionFlagItem, cure});
    } else {
        run(QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCheck) "
                           "values (?,?,?,'0',1)"),
            {e.checkDate, e.cardNo, kNutritionFlagItem});
    }
}

// The save's question about the measurements of the entry that no child of
// the register row's age and sex can have, each its item's name and the
// value as stored ("身高950"), and about a weight that no child of the
// entry's height has (when both are within their limits for the age); empty
// when there is none.
QString implausibleMeasuresQuestion(const CheckupEntry& e) {
    Child child;
    {
        AppState& st = state();
        st.lastSql = QStringLiteral("select iSex,dBirthday from childsjtab where sNo=?");
        platform::Recordset rs;
        rs.open(st.lastSql, st.dbConnection, {e.cardNo});
        if (!rs.eof()) {
            child.sex = common::toInt(rs.field(QStringLiteral("iSex")));
            const QDate born = common::parseDateText(rs.field(QStringLiteral("dBirthday")).toString());
            if (born.isValid())
                child.birthday = born;
        }
    }
    const CheckupRules& rules = checkupRules();
    const common::AgeArray age =
        common::ageYearsMonths(child.birthday.toString(QStringLiteral("yyyy-MM-dd")), e.checkDate);
    const QString sex = QString::number(child.sex);
    auto named = [](const CheckupItemRow& row, const QString& value) {
        const healthSmallItem* item = catalogueItem(row.id);
        return (item ? item->sName : QString()) + value;
    };
    QStringList found, foundOnFallback;
    QString heightNamed, weightNamed;
    double height = 0, weight = 0;
    bool heightOrWeightBeyond = false;
    for (const CheckupItemRow& row : e.rows) {
        std::optional<Measurement> m;
        if (row.id == kHeightItem)
            m = Measurement::Height;
        else if (row.id == kWeightItem)
            m = Measurement::Weight;
        else if (row.id == rules.headItem)
            m = Measurement::Head;
        else if (row.id == rules.chestItem)
            m = Measurement::Chest;
        if (!m)
            continue;
        const QString value = valueToStore(row);
        const double number = typedNumber(value);
        if (!(number > 0))
            continue;
        const Implausibility judged = implausibility(*m, age[0], age[1], sex, number);
        const bool beyond = judged != Implausibility::None;
        if (judged == Implausibility::Beyond)
            found << named(row, value);
        else if (judged == Implausibility::BeyondOnFallback)
            foundOnFallback << named(row, value);
        if (*m == Measurement::Height) {
            height = number;
            heightNamed = named(row, value);
            heightOrWeightBeyond = heightOrWeightBeyond || beyond;
        } else if (*m == Measurement::Weight) {
            weight = number;
            weightNamed = named(row, value);
            heightOrWeightBeyond = heightOrWeightBeyond || beyond;
        }
    }
    std::optional<common::ImplausibleWeightForHeight> forHeight;
    if (!heightOrWeightBeyond && isImplausibleWeightForHeight(child.sex, height, weight))
        forHeight = common::ImplausibleWeightForHeight{weightNamed, heightNamed};
    return common::implausibleMeasuresQuestion(found, forHeight, foundOnFallback);
}

void storeVaccinations(const CheckupEntry& e) {
    AppState& st = state();
    QStringList ids;
    for (const QString& tag : e.givenVaccinations) {
        const QString id = withoutBlanks(tag);
        if (!id.isEmpty())
            ids << id;
    }
    const QString list = ids.join(QLatin1Char(','));
    query(st.dbRecordset, QStringLiteral("select id from jk_yfjz_tab where sNo=?"), {e.cardNo});
    const bool exists = !st.dbRecordset.eof();
    st.dbRecordset.close();
    if (exists)
        run(QStringLiteral("update jk_yfjz_tab set sValue=? where sNo=?"), {list, e.cardNo});
    else
        run(QStringLiteral("insert into jk_yfjz_tab (sNo,sValue) values (?,?)"), {e.cardNo, list});
}

}  // namespace

namespace {

// What a save refuses before it reads anything of the child: an empty or
// cut card number (rows that would belong to no child), a value read
// otherwise than it was meant. False when refused, which has been told.
bool storable(const CheckupEntry& entry) {
    // Rows under an empty card number belong to no child and no list shows them.
    if (entry.cardNo.trimmed().isEmpty()) {
        platform::ui::message(QStringLiteral("您还没有选择一个儿童!"));
        return false;
    }
    // Rows stored under a cut card number would belong to no child.
    if (!common::checkLengths({{QStringLiteral("编(卡)号"), QStringLiteral("checkbodysjtab"), QStringLiteral("sNo"),
                                entry.cardNo}}))
        return false;
    // A value read otherwise than it was meant would be stored and rated so.
    if (const QString unread = unreadValue(entry); !unread.isEmpty()) {
        platform::ui::message(unread);
        return false;
    }
    return true;
}

// A measurement no child can have is most likely a slip (950 for 95.0):
// stored only when the user says so, and then with no band. Asked before
// the child's lock is taken. Its read of the child fails as the save's
// statements do.
bool plausibleOrConfirmed(const CheckupEntry& entry) {
    const QString question = implausibleMeasuresQuestion(entry);
    return question.isEmpty() || platform::ui::message(question, platform::ui::Buttons::YesNo,
                                                       QStringLiteral("重要提示")) == platform::ui::Answer::Yes;
}

// A stored check-up whose date was changed moves: its rows under the date
// it had are removed too. Only its own child's rows, though: a card number
// other than the stored one is another check-up.
bool movesCheckup(const CheckupEntry& entry) {
    return !entry.oldNo.isEmpty() && entry.oldNo == entry.cardNo && entry.oldCheckDate.isValid() &&
           entry.oldCheckDate != entry.checkDate;
}

// The rows of the check-up and the child's vaccinations, written under the
// change's lock with its journal row: what the window has stored, read
// before the lock goes, comes back (a later save replaces it without a
// question).
SeenRecords storeCheckup(const CheckupEntry& entry, const SeenRecords& seen, bool moving) {
    // Read once the lock is held for good: a birthday changed while a
    // question was open is the one rated.
    const Child child = readChild(entry.cardNo);
    run(QStringLiteral("delete from checkbodysjtab where dCheckTime=? and sNo=?"), {entry.checkDate, entry.cardNo});
    if (moving)
        run(QStringLiteral("delete from checkbodysjtab where dCheckTime=? and sNo=?"), {entry.oldCheckDate, entry.cardNo});
    Measures measures;
    storeItemRows(entry, measures);
    run(QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,iCheck,sJianKangJianYi) "
                       "values (?,?,?,1,?)"),
        {entry.checkDate, entry.cardNo, kOverallAdviceItem, entry.overallAdvice});
    storeComputedRows(entry, child, measures);
    storeVaccinations(entry);
    SeenRecords stored = seen.cardNo() == entry.cardNo ? seen : SeenRecords::ofChild(entry.cardNo);
    if (stored.registerIds().isEmpty())
        stored.readRegisterRows();
    stored.readCheckup(entry.checkDate);
    if (moving)
        stored.noCheckup(entry.oldCheckDate);
    stored.readVaccinations();
    return stored;
}

}  // namespace

bool saveCheckUp(const CheckupEntry& entry, SeenRecords& seen, bool showMsg, bool* rowsChanged) {
    if (rowsChanged)
        *rowsChanged = false;
    // The ratings and the verdict report their own failures and go on with
    // rating 0; a save that stored such a rating has not fully succeeded.
    const int errorsBefore = common::reportedErrorCount();
    if (!storable(entry))
        return false;
    // The error windows of ratings that fail, which the save reports and goes
    // on from, wait until the child's lock is let go: declared before the
    // change, which lets it go first.
    common::HeldErrorReports heldReports;
    std::optional<common::ChildChange> change;
    std::optional<SeenRecords> stored;
    // Reports the failure of the statement that failed, not of the putting
    // back after it, and says what is stored when the check-up could not be
    // put back at once (the server is gone).
    auto fail = [&](const platform::AppError& e) {
        AppState& st = state();
        const QString failedSql = st.lastSql;
        QString text = e.description();
        if (change) {
            switch (change->abandon()) {
            case common::ChildChange::Outcome::Untouched:
                break;
            case common::ChildChange::Outcome::PutBackLater:
                text += change->replacesCheckups() ? kReplacedNotSaved : kNewNotSaved;
                break;
            case common::ChildChange::Outcome::PutBack:
                text += kPutBackNotSaved;
                break;
            case common::ChildChange::Outcome::Unknown:
                text += kMaybeSaved;
                break;
            case common::ChildChange::Outcome::Done:
                text += kSavedWhole;
                if (stored)
                    seen = *stored;
                if (rowsChanged)
                    *rowsChanged = true;
                break;
            }
        }
        st.lastSql = failedSql;
        heldReports.show();
        // The failure's number and SQLSTATE go along: a lost connection has
        // an error window of its own.
        common::reportError(e.withDescription(text),
                            QStringLiteral("cmdSaveAll_Click()"), QStringLiteral("frmSJ"));
        return false;
    };
    try {
        // 1. The plausibility question, without the lock.
        if (!plausibleOrConfirmed(entry))
            return false;
        // 2. The lock, held from here to the last statement: no other
        // program's change of the child runs between the checks and the
        // end. One that runs now (or hangs, or whose machine went down and
        // whose connection the server has not let go) is waited for a few
        // seconds; a change cut short before is put back first. The change
        // checks that the child is still the one the window read, under its
        // card number, and that what the save replaces is what the window
        // read or stored last; anything else is asked about first, without
        // the lock (the user may take his time), and checked again once it
        // is taken back.
        change.emplace(entry.cardNo, QString(), common::ChildAction::CheckupSave);
        if (!change->held()) {
            const QString busy = change->busyText(QStringLiteral("这次没有保存。"));
            change.reset();
            platform::ui::message(busy);
            return false;
        }
        const bool moving = movesCheckup(entry);
        common::ChangeWords words;
        words.notDone = kChildGoneNotSaved;
        if (const std::optional<QString> refused = change->begin(
                common::ChangeScope{common::ChangeScope::Kind::Checkup, entry.cardNo, {}, entry.checkDate,
                                    moving ? QVariant(entry.oldCheckDate) : QVariant(), {}},
                seen, words)) {
            change.reset();
            if (!refused->isEmpty())
                platform::ui::message(*refused);
            return false;
        }
        // 3. The store.
        stored = storeCheckup(entry, seen, moving);
        // 4. The commit.
        change->commit();
        seen = *stored;
        // The check-up stands under the entry's card number and date.
        if (rowsChanged)
            *rowsChanged = true;
    } catch (const platform::AppError& e) {
        return fail(e);
    } catch (const std::exception& e) {
        return fail(platform::AppError(0, QString(), QString::fromLocal8Bit(e.what())));
    }
    change.reset();
    heldReports.show();
    if (common::reportedErrorCount() != errorsBefore)
        return false;
    if (showMsg)
        platform::ui::message(QStringLiteral("保存成功！"));
    return true;
}

bool saveCheckUp(const CheckupEntry& entry, bool showMsg, bool* rowsChanged) {
    SeenRecords seen = SeenRecords::nothing();
    return saveCheckUp(entry, seen, showMsg, rowsChanged);
}

}  // namespace clinic
