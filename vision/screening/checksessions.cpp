/*
 * Reads the screening sessions from the local database into the shared program state, building the
 * list aside and moving it in only after the last row, and offers this load as a named procedure.
 */
#include "vision/screening/checksessions.h"

#include "common/values.h"
#include "platform/db/recordset.h"
#include "vision/core/state.h"

namespace vision {

void loadCheckSessions() {
    VisionState& st = state();
    // For a null iTeacher the comparison iTeacher<>1 is null and not true, so those rows need the
    // second condition to be kept.
    st.lastSql = QStringLiteral(
        "select id,dCheckTime,iType,sInfo from checkBodyMainTab where iTeacher<>1 or iTeacher is null "
        "order by dCheckTime desc,id");
    st.dbRecordset.close();
    st.dbRecordset.open(st.lastSql, st.localConnection);
    CheckedList<checkSession> sessions;
    while (!st.dbRecordset.eof()) {
        checkSession& s = sessions.emplace_back();
        s.id = common::toInt(st.dbRecordset.field(QStringLiteral("id")));
        s.dCheckTime = common::parseDateText(st.dbRecordset.field(QStringLiteral("dCheckTime")).toString());
        s.iType = common::toInt(st.dbRecordset.field(QStringLiteral("iType")));
        s.sInfo = st.dbRecordset.field(QStringLiteral("sInfo")).toString();
        st.dbRecordset.moveNext();
    }
    st.dbRecordset.close();
    st.hasCheckSessions = !sessions.isEmpty();
    st.checkSessions = std::move(sessions);
}

void registerCheckSessions() {
    state().procedures.add(QStringLiteral("loadCheckSessions"), [](const QVariantList&) {
        loadCheckSessions();
        // The text returned is empty; the result of the call is the changed state.
        return QString();
    });
}

}  // namespace vision
