/*
 * Small services for the vision windows: cutting text, stamping the time, exporting to Excel and
 * preparing the report document. The query export works through the shared recordset and local
 * connection in state(), while the report functions build their paths from the install folder and
 * check them before a report is written.
 */
#include "vision/core/helpers.h"

#include "common/exportgrid.h"
#include "common/openfile.h"
#include "platform/base/apperror.h"
#include "platform/office/docxtemplate.h"
#include "platform/settings/appfolder.h"
#include "vision/core/state.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace vision {

// The test for 0 or less matters because QString::left returns the whole text for a negative
// length.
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
    // Reached after success and failure alike, so the shared recordset is not left open. When the
    // open or the export threw, path is still empty, which is how the caller learns of it.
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

void refuseUnwritableReport(const QString& copyName, const QString& source, platform::office::DocxTemplate* opened) {
    constexpr long errTypeMismatch = 13;
    constexpr long errPathNotFound = 76;
    const QString templatePath = reportTemplatePath();
    // isFile also turns down a folder that bears the template's name.
    if (!QFileInfo(templatePath).isFile())
        throw platform::AppError(platform::errFileNotFound, source, QStringLiteral("文件未找到：") + templatePath);
    const QString copy = reportCopyPath(copyName);
    common::refuseFileInUse(copy, source);
    const QString temp = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(temp))
        throw platform::AppError(errPathNotFound, source, QStringLiteral("路径未找到：") + temp);
    if (!QFileInfo(temp).isWritable())
        throw platform::AppError(platform::errFileAccess, source, QStringLiteral("路径/文件访问错误：") + temp);
    // own stands in when the caller passes no document, so the template is opened, and thereby
    // tested, in both cases.
    platform::office::DocxTemplate own;
    platform::office::DocxTemplate& doc = opened ? *opened : own;
    if (!doc.open(templatePath))
        throw platform::AppError(errTypeMismatch, source, QStringLiteral("报告模板不是有效的文档：") + templatePath);
}

}  // namespace vision
