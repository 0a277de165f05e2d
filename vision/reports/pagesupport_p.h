#pragma once
#include "platform/base/apperror.h"
#include "platform/db/recordset.h"

#include <QString>

// What the session pages share: how a child's presence on the session's date is asked for.
namespace vision::detail {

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
