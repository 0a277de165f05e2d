#include "vision/core/helpers.h"

#include "common/exportgrid.h"
#include "common/openfile.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"
#include "vision/core/state.h"

#include <QDateTime>
#include <QFileInfo>

namespace vision {

QString leftText(const QString& text, int length) { return length <= 0 ? QString() : text.left(length); }

QString nowText() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-M-d H:m:s"));
}

QString exportQueryToExcel(const QString& sql, const QString& titles) {
    VisionState& st = state();
    QString path;
    try {
        st.lastSql = sql;
        st.dbRecordset.close();
        st.dbRecordset.open(sql, st.localConnection);
        path = common::exportRecordsToExcel(st.dbRecordset, titles.split(QLatin1Char(',')));
    } catch (const platform::AppError&) {
    }
    st.dbRecordset.close();
    return path;
}

QString exportGridToExcel(const common::GridSource& grid) {
    return common::exportGridToExcel(grid, common::GridColumn0::KeepWhenTitled);
}

QString reportCopyPath(const QString& copyName) {
    return platform::appFolder() + QStringLiteral("/appWeb/temp/") + copyName;
}

QString reportTemplatePath() { return platform::appFolder() + QStringLiteral("/appWeb/baobiao1.docx"); }

void refuseUnwritableReport(const QString& copyName, const QString& source) {
    const QString templatePath = reportTemplatePath();
    if (!QFileInfo(templatePath).isFile())
        throw platform::AppError(platform::errFileNotFound, source, QStringLiteral("文件未找到：") + templatePath);
    common::refuseFileInUse(reportCopyPath(copyName), source);
}

}  // namespace vision
