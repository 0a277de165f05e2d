#include "nutrition/core/checktab.h"

#include "common/values.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/db/recordset.h"

namespace nutrition::checktab {

namespace {

QString kindCondition(int kind) {
    return kind == dietSurvey ? QStringLiteral("iType=1") : QStringLiteral("(iType is null or iType<>1)");
}

// The columns a list of that kind shows, in this order.
const char* const dietColumns = "id,dCheckTime,iS_Id,iType,sTMP1";
const char* const guidanceColumns = "id,dCheckTime,iS_Id,iType,lHeight,lWeight,iShengZhangFaYu";

StoredReport readRow(platform::Recordset& rs, bool diet) {
    // By position: the list reads thousands of rows.
    StoredReport r;
    r.id = toInt(rs.field(0));
    r.checkDate = common::parseDateText(rs.field(1).toString());
    r.childId = toInt(rs.field(2));
    r.kind = toInt(rs.field(3));
    if (diet) {
        r.nutrientTotals = rs.field(4).toString();
        return r;
    }
    r.height = toDouble(rs.field(4));
    r.weight = toDouble(rs.field(5));
    const platform::Value status = rs.field(6);
    if (!status.isNull())
        r.growthStatus = toInt(status);
    return r;
}

}  // namespace

QList<StoredReport> reports(int kind, std::optional<int> childId) {
    AppState& st = state();
    // The page itself is read only when a report is shown.
    const bool diet = kind == dietSurvey;
    QString sql = QStringLiteral("select ") + QLatin1String(diet ? dietColumns : guidanceColumns) +
                  QStringLiteral(" from checkTab where ") + kindCondition(kind);
    platform::Params params;
    if (childId) {
        sql += QStringLiteral(" and iS_Id=?");
        params << *childId;
    }
    sql += QStringLiteral(" order by dCheckTime desc,id desc");
    st.lastSql = sql;
    platform::Recordset rs;
    rs.open(sql, st.localConnection, params);
    QList<StoredReport> out;
    out.reserve(rs.size());
    for (; !rs.eof(); rs.moveNext())
        out << readRow(rs, diet);
    return out;
}

std::optional<QString> reportPage(int id) {
    AppState& st = state();
    st.lastSql = QStringLiteral("select sWeb from checkTab where id=") + QString::number(id);
    platform::Recordset rs;
    rs.open(QStringLiteral("select sWeb from checkTab where id=?"), st.localConnection, {id});
    if (rs.eof())
        return std::nullopt;
    return rs.field(0).toString();
}

void deleteReport(int id) {
    AppState& st = state();
    st.lastSql = QStringLiteral("delete from checkTab where id=") + QString::number(id);
    st.localConnection.execute(QStringLiteral("delete from checkTab where id=?"), {id});
}

int appendReport(const StoredReport& r) {
    AppState& st = state();
    const QString date = r.checkDate.toString(QStringLiteral("yyyy-MM-dd"));
    if (r.kind == dietSurvey) {
        st.lastSql = QStringLiteral("insert into checkTab (dCheckTime,iS_Id,sWeb,sTMP1,iType) values (?,?,?,?,1)");
        st.localConnection.execute(st.lastSql, {date, r.childId, r.web, r.nutrientTotals});
    } else {
        st.lastSql = QStringLiteral(
            "insert into checkTab (dCheckTime,iS_Id,lHeight,lWeight,iHRate,iWRate,iShengZhangFaYu,iWHModel,"
            "iYingYangModel,sWeb,iType) values (?,?,?,?,?,?,?,?,?,?,0)");
        st.localConnection.execute(st.lastSql,
                                   {date, r.childId, r.height, r.weight, r.heightRating, r.weightRating,
                                    r.growthStatus ? QVariant(*r.growthStatus) : QVariant(), r.growthStandard,
                                    r.malnutritionMethod, r.web});
    }
    platform::Recordset rs;
    rs.open(QStringLiteral("select last_insert_rowid()"), st.localConnection);
    return toInt(rs.field(0));
}

QString growthStatusText(int code) {
    static const char* const texts[] = {"正常", "营养不良", "发育迟缓", "肥胖倾向",
                                        "轻度肥胖", "中度肥胖", "重度肥胖", "消瘦"};
    return code >= 0 && code <= 7 ? QString::fromUtf8(texts[code]) : QString();
}

}  // namespace nutrition::checktab
