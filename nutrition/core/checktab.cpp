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

StoredReport readRow(platform::Recordset& rs) {
    StoredReport r;
    r.id = toInt(rs.field(QStringLiteral("id")));
    r.checkDate = common::parseDateText(rs.field(QStringLiteral("dCheckTime")).toString());
    r.childId = toInt(rs.field(QStringLiteral("iS_Id")));
    r.kind = toInt(rs.field(QStringLiteral("iType")));
    r.nutrientTotals = rs.field(QStringLiteral("sTMP1")).toString();
    r.height = toDouble(rs.field(QStringLiteral("lHeight")));
    r.weight = toDouble(rs.field(QStringLiteral("lWeight")));
    r.heightRating = toInt(rs.field(QStringLiteral("iHRate")));
    r.weightRating = toInt(rs.field(QStringLiteral("iWRate")));
    const platform::Value status = rs.field(QStringLiteral("iShengZhangFaYu"));
    if (!status.isNull())
        r.growthStatus = toInt(status);
    r.growthStandard = toInt(rs.field(QStringLiteral("iWHModel")));
    r.malnutritionMethod = toInt(rs.field(QStringLiteral("iYingYangModel")));
    return r;
}

}  // namespace

QList<StoredReport> reports(int kind, std::optional<int> childId) {
    AppState& st = state();
    // The page itself is read only when a report is shown.
    QString sql = QStringLiteral(
                      "select id,dCheckTime,iS_Id,iType,sTMP1,lHeight,lWeight,iHRate,iWRate,iShengZhangFaYu,"
                      "iWHModel,iYingYangModel from checkTab where ") +
                  kindCondition(kind);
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
    for (; !rs.eof(); rs.moveNext())
        out << readRow(rs);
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
