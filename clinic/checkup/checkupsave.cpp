#include "clinic/checkup/checkupsave.h"

#include "clinic/catalogue/catalogue.h"
#include "clinic/core/state.h"
#include "clinic/growth/growth.h"
#include "common/errors.h"
#include "common/fieldlimits.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"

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

// The birthday of a card number without a register row (or of a row without
// one), which rates and judges nothing: the zero date, as the check-up report
// takes it, so that the stored flag and the printed verdict agree.
const QDate kZeroDate(1899, 12, 30);

// Runs one statement of the save, kept in lastSql so that the error window
// names the one that failed.
void run(const QString& sql, const Params& params) {
    AppState& st = state();
    st.lastSql = sql;
    st.dbConnection.execute(sql, params);
}

struct Child {
    int sex = 0;
    QDate birthday = kZeroDate;
};

Child readChild(const QString& cardNo) {
    AppState& st = state();
    Child child;
    st.lastSql = QStringLiteral("select iSex,dBirthday from childsjtab where sNo=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {cardNo});
    if (!st.dbRecordset.eof()) {
        child.sex = common::toInt(st.dbRecordset.field(QStringLiteral("iSex")));
        const QDate born = common::parseDateText(st.dbRecordset.field(QStringLiteral("dBirthday")).toString());
        if (born.isValid())
            child.birthday = born;
    }
    st.dbRecordset.close();
    return child;
}

bool hasRows(const QDate& checkDate, const QString& cardNo) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select count(*) as iCount from checkbodysjtab where dCheckTime=? and sNo=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {checkDate, cardNo});
    const int n = st.dbRecordset.eof() ? 0 : common::toInt(st.dbRecordset.field(QStringLiteral("iCount")));
    st.dbRecordset.close();
    return n > 0;
}

// The check-up in the window is the one stored under this card number and
// date: the window holds it for editing (or has saved it before).
bool isEditedCheckup(const CheckupEntry& e) {
    return !e.oldNo.isEmpty() && e.oldNo == e.cardNo && e.oldCheckDate == e.checkDate;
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
    st.lastSql = QStringLiteral("select id from checkbodysmalliteminfotab where iSmallId=? and sInfo=binary ?");
    st.dbRecordset2.close();
    st.dbRecordset2.open(st.lastSql, st.dbConnection, {id, advice});
    const bool known = !st.dbRecordset2.eof();
    st.dbRecordset2.close();
    if (!known)
        run(QStringLiteral("insert into checkbodysmalliteminfotab (iSmallId,sInfo) values (?,?)"), {id, advice});
}

struct Measures {
    double height = 0, weight = 0, head = 0, chest = 0;
};

void storeItemRows(const CheckupEntry& e, Measures& m) {
    const CheckupRules& rules = checkupRules();
    for (const CheckupItemRow& row : e.rows) {
        QString value = withoutBlanks(row.value);
        if (value.isEmpty())
            continue;
        if (row.id == kHeightItem)
            m.height = common::toDouble(value);
        else if (row.id == kWeightItem)
            m.weight = common::toDouble(value);
        else if (row.id == rules.headItem)
            m.head = common::toDouble(value);
        else if (row.id == rules.chestItem)
            m.chest = common::toDouble(value);
        value = storedValue(row.id, value);
        const QString advice = withoutBlanks(row.advice);
        if (!advice.isEmpty())
            learnAdvice(row.id, advice);
        run(QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,sValue,iCure,iCheck,"
                           "sJianKangJianYi) values (?,?,?,?,?,1,?)"),
            {e.checkDate, e.cardNo, row.id, value, cureState(row.cureText), advice});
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

void storeVaccinations(const CheckupEntry& e) {
    AppState& st = state();
    QStringList ids;
    for (const QString& tag : e.givenVaccinations) {
        const QString id = withoutBlanks(tag);
        if (!id.isEmpty())
            ids << id;
    }
    const QString list = ids.join(QLatin1Char(','));
    st.lastSql = QStringLiteral("select id from jk_yfjz_tab where sNo=?");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.dbConnection, {e.cardNo});
    const bool exists = !st.dbRecordset.eof();
    st.dbRecordset.close();
    if (exists)
        run(QStringLiteral("update jk_yfjz_tab set sValue=? where sNo=?"), {list, e.cardNo});
    else
        run(QStringLiteral("insert into jk_yfjz_tab (sNo,sValue) values (?,?)"), {e.cardNo, list});
}

// The rows of the check-ups a save replaces, kept before it deletes them:
// MyISAM undoes nothing, so a save that fails half-way puts them back itself
// rather than leave the child without the check-up that was stored.
class KeptCheckups {
public:
    void keep(const QDate& checkDate, const QString& cardNo) {
        AppState& st = state();
        st.lastSql = QStringLiteral("select * from checkbodysjtab where dCheckTime=? and sNo=? order by id");
        platform::Recordset rs;
        rs.open(st.lastSql, st.dbConnection, {checkDate, cardNo});
        if (columns_.isEmpty())
            for (int i = 0; i < rs.fieldCount(); ++i)
                columns_ << rs.fieldName(i);
        for (; !rs.eof(); rs.moveNext()) {
            Params row;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const platform::Value v = rs.field(i);
                row << (v.isNull() ? QVariant() : QVariant(v.toString()));
            }
            rows_ << row;
        }
        rs.close();
        checkups_ << Checkup{checkDate, cardNo};
    }

    // Rows were kept: the save replaces a stored check-up.
    bool any() const { return !rows_.isEmpty(); }

    // Removes what the save wrote under the kept dates and writes the kept
    // rows again, ids included, so the check-ups read as before. False when
    // that failed too.
    bool restore() noexcept {
        try {
            for (const Checkup& c : checkups_)
                run(QStringLiteral("delete from checkbodysjtab where dCheckTime=? and sNo=?"), {c.date, c.cardNo});
            if (rows_.isEmpty())
                return true;
            // The column names are the table's own, as the server listed them.
            QStringList marks;
            for (int i = 0; i < columns_.size(); ++i)
                marks << QStringLiteral("?");
            const QString insert = QStringLiteral("insert into checkbodysjtab (") + columns_.join(QLatin1Char(',')) +
                                   QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            for (const Params& row : rows_)
                run(insert, row);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    struct Checkup {
        QDate date;
        QString cardNo;
    };
    QList<Checkup> checkups_;
    QStringList columns_;
    QList<Params> rows_;
};

}  // namespace

bool saveCheckUp(const CheckupEntry& entry, bool showMsg, bool* rowsChanged) {
    if (rowsChanged)
        *rowsChanged = false;
    // The ratings and the verdict report their own failures and go on with
    // rating 0; a save that stored such a rating has not fully succeeded.
    const int errorsBefore = common::reportedErrorCount();
    // Rows under an empty card number belong to no child and no list shows them.
    if (entry.cardNo.trimmed().isEmpty()) {
        platform::ui::message(QStringLiteral("您还没有选择一个儿童!"));
        return false;
    }
    // Rows stored under a cut card number would belong to no child.
    if (!common::checkLengths({{QStringLiteral("编(卡)号"), QStringLiteral("checkbodysjtab"), QStringLiteral("sNo"),
                                entry.cardNo}}))
        return false;
    KeptCheckups kept;
    bool deleting = false;
    bool rowsStored = false;  // every row of the check-up is written
    // Puts the replaced check-ups back and reports the failure of the
    // statement that failed, not of the restoring ones. When they cannot be
    // put back (the server is gone), the report says what is stored now.
    auto fail = [&](const platform::AppError& e) {
        AppState& st = state();
        const QString failedSql = st.lastSql;
        QString text = e.description();
        if (deleting) {
            if (kept.restore()) {
                if (rowsChanged)
                    *rowsChanged = false;
            } else if (rowsStored) {
                text += QStringLiteral("\r\n体检数据已保存，预防接种情况没有保存。");
            } else {
                text += kept.any() ? QStringLiteral("\r\n这次体检只保存了一部分，原来保存的体检记录没能恢复，请重新保存。")
                                   : QStringLiteral("\r\n这次体检只保存了一部分，请重新保存。");
            }
        }
        st.lastSql = failedSql;
        // The failure's number and SQLSTATE go along: a lost connection has
        // an error window of its own.
        common::reportError(platform::AppError(e.number(), e.source(), text, e.sqlState()),
                            QStringLiteral("cmdSaveAll_Click()"), QStringLiteral("frmSJ"));
        return false;
    };
    try {
        const Child child = readChild(entry.cardNo);
        // Another check-up of the child on the target date would be replaced
        // without a word: ask first.
        if (!isEditedCheckup(entry) && hasRows(entry.checkDate, entry.cardNo) &&
            platform::ui::message(QStringLiteral("该儿童在此日期已有体检记录，是否覆盖？"),
                                  platform::ui::Buttons::YesNo,
                                  QStringLiteral("重要提示")) != platform::ui::Answer::Yes)
            return false;

        // A stored check-up whose date was changed moves: its rows under the
        // date it had are removed too. Only its own child's rows, though: a
        // card number other than the stored one is another check-up.
        const bool moving = !entry.oldNo.isEmpty() && entry.oldNo == entry.cardNo && entry.oldCheckDate.isValid() &&
                            entry.oldCheckDate != entry.checkDate;
        kept.keep(entry.checkDate, entry.cardNo);
        if (moving)
            kept.keep(entry.oldCheckDate, entry.cardNo);

        deleting = true;
        // From here on the check-up stands under the entry's date unless a
        // failure puts the kept rows back.
        if (rowsChanged)
            *rowsChanged = true;
        run(QStringLiteral("delete from checkbodysjtab where dCheckTime=? and sNo=?"), {entry.checkDate, entry.cardNo});
        if (moving)
            run(QStringLiteral("delete from checkbodysjtab where dCheckTime=? and sNo=?"),
                {entry.oldCheckDate, entry.cardNo});

        Measures measures;
        storeItemRows(entry, measures);
        run(QStringLiteral("insert into checkbodysjtab (dCheckTime,sNo,iSmallItemID,iCheck,sJianKangJianYi) "
                           "values (?,?,?,1,?)"),
            {entry.checkDate, entry.cardNo, kOverallAdviceItem, entry.overallAdvice});
        storeComputedRows(entry, child, measures);
        rowsStored = true;
        storeVaccinations(entry);
    } catch (const platform::AppError& e) {
        return fail(e);
    } catch (const std::exception& e) {
        return fail(platform::AppError(0, QString(), QString::fromLocal8Bit(e.what())));
    }
    if (common::reportedErrorCount() != errorsBefore)
        return false;
    if (showMsg)
        platform::ui::message(QStringLiteral("保存成功！"));
    return true;
}

}  // namespace clinic
