#include "vision/core/localtables.h"

#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "vision/core/state.h"

#include <limits>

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
    };
    VisionState& st = state();
    for (const char* sql : statements) {
        try {
            st.localConnection.execute(QString::fromLatin1(sql));
        } catch (const platform::AppError&) {
        }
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
