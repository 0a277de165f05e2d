#pragma once
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <QString>

// What the session pages share: how a result set's columns are found and
// how a child's presence on the session's date is asked for.
namespace vision::detail {

// The position of a column, looked up once per result set: by name for
// every field of every row would cost more than the rest of a page.
inline int columnOf(const platform::Recordset& rs, const char* name) {
    for (int c = 0; c < rs.fieldCount(); ++c)
        if (rs.fieldName(c).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return c;
    throw platform::AppError(3265, QStringLiteral("vistrel"),
                             QStringLiteral("在对应所需名称或序数的集合中，未找到项目。"));
}

// In the kindergarten (1), or left (4) after the date, and joined on or
// before it; two date parameters.
inline const QString presentOnDate = QStringLiteral(
    "(studentTab.iStatus=1 or (studentTab.iStatus=4 and studentTab.dLeaveDate>?)) and "
    "(studentTab.dInsertDate is null or studentTab.dInsertDate='' or studentTab.dInsertDate<=?)");

// A real class existing on the date; two date parameters.
inline const QString classOnDate =
    QStringLiteral("classTab.iXN=0 and classTab.dCreateTime<=? and classTab.dLeaveTime>=?");

// A sphere as the report and the statistics read it: lower-cased, the
// dioptre letter removed, the sign kept. A cylinder loses its "+" as well.
inline QString cleanSphereText(const QString& s) { return s.toLower().remove(u'd'); }
inline QString cleanCylinderText(const QString& s) { return QString(s).remove(u'+').toLower().remove(u'd'); }

inline const QString resultTable = QStringLiteral(
    "<table border='1' width='100%' id='table1' bordercolorlight='#000000' bordercolordark='#000000' "
    "style='border-collapse: collapse'>");

}  // namespace vision::detail
