#include "vision/core/localtables.h"

#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"
#include "vision/core/notation.h"
#include "vision/core/state.h"

#include <limits>
#include <optional>

namespace vision {

void createSjTable() {
    // SQLite's spelling of the counter column; the other types are taken as
    // written.
    static const char* const statements[] = {
        "Create TABLE sj(id INTEGER PRIMARY KEY AUTOINCREMENT , sName varchar(50),dBirthday DateTime,iSex Int,"
        "dCheckDate DateTime,iSmallId1 varchar(50),iSmallId2 varchar(50),iSmallId3 varchar(50),"
        "iSmallId4 varchar(50),iSmallId5 varchar(50),iSmallId6 varchar(50),iSmallId7 varchar(50),"
        "iSmallId8 varchar(50),sValue varchar(50))",
        "alter table sj  add sNo varchar(20) ",
        "alter table sj  add sSchool varchar(100) ",
        "alter table sj  add sClass varchar(50) ",
        // The notation each eye's acuity was taken in (iSmallId1, iSmallId2).
        "alter table sj add iSLModel1 integer",
        "alter table sj add iSLModel2 integer",
        // The notation a session's result was taken in.
        "alter table checkBodyAllTab add iSLModel integer",
    };
    VisionState& st = state();
    for (const char* sql : statements) {
        try {
            st.localConnection.execute(QString::fromLatin1(sql));
        } catch (const platform::AppError&) {
        }
    }
}

namespace {

// The notation appParamTab names now; nothing when it names none or one
// that cannot be read.
std::optional<int> storedSLModel() {
    VisionState& st = state();
    platform::Recordset rs;
    rs.open(QStringLiteral("select sParamValue from appParamTab where lower(sParam)='islmodel'"), st.localConnection);
    std::optional<int> model;
    // The later of two rows wins, as at start-up.
    for (; !rs.eof(); rs.moveNext()) {
        bool ok = false;
        const int v = rs.field(QStringLiteral("sParamValue")).toString().trimmed().toInt(&ok);
        if (ok)
            model = v;
    }
    return model;
}

}  // namespace

void recordAcuityNotations() {
    // Rows stored before the notation was kept with them were taken in the
    // notation of the time: the one in force now is the best that is known,
    // and it is written once, so that a later switch never re-rates them.
    VisionState& st = state();
    const platform::Params model{acuityNotation(st.slModel)};
    for (const char* sql : {"update sj set iSLModel1=? where iSLModel1 is null",
                            "update sj set iSLModel2=? where iSLModel2 is null",
                            "update checkBodyAllTab set iSLModel=? where iSLModel is null"}) {
        st.lastSql = QString::fromLatin1(sql);
        st.localConnection.execute(st.lastSql, model);
    }
}

void followStoredSLModel() {
    try {
        if (const std::optional<int> model = storedSLModel())
            state().slModel = *model;
    } catch (const platform::AppError&) {
        // The file unreadable for a moment: the notation read last stands.
    }
}

void getAppParam() {
    VisionState& st = state();
    st.lastSql = QStringLiteral("select sParam,sParamValue from appParamTab");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.localConnection);
    while (!st.dbRecordset.eof()) {
        const QString key = st.dbRecordset.field(QStringLiteral("sParam")).toString().toLower();
        const platform::Value value = st.dbRecordset.field(QStringLiteral("sParamValue"));
        if (key == QLatin1String("schoolname"))
            st.schoolName = value.toString().trimmed();
        else if (key == QLatin1String("islmodel"))
            st.slModel = common::usableWholeNumber(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max(), QStringLiteral("appParamTab"),
                                                   QStringLiteral("sParam为iSLModel"), QStringLiteral("sParamValue"))
                             .value_or(0);
        else if (key == QLatin1String("ssheng"))
            st.provinceName = value.toString();
        else if (key == QLatin1String("sshi"))
            st.cityName = value.toString();
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    if (st.schoolName.isEmpty())
        st.schoolName = QStringLiteral("幼儿园");
    if (st.provinceName.isEmpty())
        st.provinceName = QStringLiteral("澜江省");
    if (st.cityName.isEmpty())
        st.cityName = QStringLiteral("沐城市");
    common::reportUnusableValues(QStringLiteral("getAppParam()"), QStringLiteral("modMain"));
}

}  // namespace vision
