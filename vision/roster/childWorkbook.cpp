// The child workbook: a class's children written to a workbook, and read
// back from one into a class.
#include "common/errors.h"
#include "common/frmErr.h"
#include "common/html.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/office/workbookreader.h"
#include "platform/ui/ui.h"
#include "vision/core/classcache.h"
#include "vision/core/helpers.h"
#include "vision/core/localchange.h"
#include "vision/core/state.h"
#include "vision/roster/roster.h"
#include "vision/roster/roster_p.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <array>

namespace vision {

using platform::AppError;
using roster_detail::kClassGone;

namespace {

void tell(const QString& text) {
    platform::ui::message(text, platform::ui::Buttons::Ok, QStringLiteral("提示"), platform::ui::Icon::Information);
}

// The column each title of childWorkbookTitles fills, and how many characters
// of its cell are kept (0: the cell is read otherwise).
struct ChildColumn {
    const char* name;
    int length;
};
constexpr std::array<ChildColumn, 17> kColumns = {{{"sStudentID", 50},
                                                   {"sName", 50},
                                                   {"iSex", 0},
                                                   {"dBirthday", 10},
                                                   {"sHomeAddr", 255},
                                                   {"sHomeTel", 20},
                                                   {"sCardNo", 255},
                                                   {"sMZ", 20},
                                                   {"sHJAddr", 255},
                                                   {"sPCS", 255},
                                                   {"sBirthAddr", 255},
                                                   {"sFather", 50},
                                                   {"sFatherPhone", 20},
                                                   {"sFatherCompany", 255},
                                                   {"sMonth", 50},
                                                   {"sMotherPhone", 20},
                                                   {"sMontherCompany", 255}}};
constexpr int kName = 1, kSex = 2, kBirthday = 3;
const QString kNoBirthday = QStringLiteral("2005-01-01");

// The sheet's column of each title, -1 for a title it lacks; of several
// equal titles the rightmost counts.
using ColumnMap = std::array<int, 17>;

ColumnMap mapColumns(const QStringList& titleRow) {
    ColumnMap map;
    map.fill(-1);
    for (int c = 0; c < titleRow.size(); ++c)
        for (int t = 0; t < int(map.size()); ++t)
            if (titleRow[c].trimmed().compare(childWorkbookTitles[t], Qt::CaseInsensitive) == 0)
                map[t] = c;
    return map;
}

// What the result names besides the success: rows left out though they hold
// data, birthdays that could not be read, and rows that wrote a child an
// earlier row of the sheet had written. Row numbers are the sheet's.
struct ImportNotes {
    QStringList nameless, badBirthday, repeated;

    QString text() const {
        QString out;
        if (!nameless.isEmpty())
            out += QStringLiteral("<br>以下各行没有填写姓名，没有导入：") + nameless.join(QStringLiteral("、"));
        if (!badBirthday.isEmpty())
            out += QStringLiteral("<br>以下各行的出生日期无法识别，已记为2005-01-01，请修改：") +
                   badBirthday.join(QStringLiteral("、"));
        if (!repeated.isEmpty())
            out += QStringLiteral("<br>以下各行与前面的行姓名相同，更新了同一个儿童：") +
                   repeated.join(QStringLiteral("、"));
        return out;
    }
};

QString rowLabel(int sheetRow) { return QStringLiteral("第%1行").arg(sheetRow); }
QString rowLabel(int sheetRow, const QString& name) {
    return rowLabel(sheetRow) + QStringLiteral("（") + common::htmlEscape(name) + QStringLiteral("）");
}

// The cells of one sheet row as the columns take them; a title the sheet
// lacks gives an empty text.
struct ChildRow {
    std::array<QVariant, 17> values;
    bool birthdayRead = true;
};

ChildRow takeRow(const QList<QStringList>& rows, int r, const ColumnMap& map) {
    ChildRow out;
    for (int t = 0; t < int(kColumns.size()); ++t) {
        const QString cell = map[t] < 0 ? QString() : platform::office::sheetCell(rows, r, map[t]).trimmed();
        if (t == kSex) {
            out.values[t] = cell.startsWith(QStringLiteral("男")) || cell.startsWith(QLatin1Char('1')) ? 1 : 0;
        } else if (t == kBirthday) {
            QString day = storedDateText(cell.left(kColumns[t].length).replace(QLatin1Char('.'), QLatin1Char('-')));
            out.birthdayRead = !day.isEmpty();
            out.values[t] = out.birthdayRead ? day : kNoBirthday;
        } else {
            out.values[t] = cell.left(kColumns[t].length);
        }
    }
    return out;
}

bool holdsData(const QStringList& row) {
    for (const QString& cell : row)
        if (!cell.trimmed().isEmpty())
            return true;
    return false;
}

// Why the file cannot be read, for the user; "" when rows holds its first sheet.
QString readSheet(const QString& path, QList<QStringList>& rows) {
    QString why;
    if (platform::office::readFirstSheet(path, rows, &why))
        return QString();
    return QStringLiteral("无法读取文件“") + QFileInfo(path).fileName() +
           QStringLiteral("”：它不是完整的Excel工作簿（.xls或.xlsx），没有导入任何儿童。\r\n（") + why +
           QStringLiteral("）");
}

// Stores the sheet's rows into the class in one transaction of the local
// file: a refused statement leaves the class as it was.
void storeRows(const QList<QStringList>& rows, const ColumnMap& map, int classId, common::frmWait& wait,
               ImportNotes& notes) {
    VisionState& st = state();
    QStringList setColumns;
    for (int t = 0; t < int(kColumns.size()); ++t)
        if (map[t] >= 0)
            setColumns << QLatin1String(kColumns[t].name) + QStringLiteral("=?");
    QStringList allColumns;
    for (const ChildColumn& c : kColumns)
        allColumns << QLatin1String(c.name);
    const QString insertSql = QStringLiteral("insert into studentTab (") + allColumns.join(QLatin1Char(',')) +
                              QStringLiteral(",iC_id) values (") + QStringLiteral("?,").repeated(17) +
                              QStringLiteral("?)");
    const QString updateSql =
        QStringLiteral("update studentTab set ") + setColumns.join(QLatin1Char(',')) + QStringLiteral(" where id=?");
    // The first sheet row that wrote each name: a later row of that name
    // finds the same child, since the look-up compares the name exactly.
    QHash<QString, int> written;

    LocalWrite tx;
    // The count is shown at the first row and then a few times a second:
    // taking the window's events once a row would cost more than the row.
    QElapsedTimer sinceShown;
    for (int r = 1; r < rows.size(); ++r) {
        const int sheetRow = r + 1;
        if (r == 1 || sinceShown.elapsed() >= 40) {
            wait.setText(QStringLiteral("载入中...") + QString::number(r));
            sinceShown.start();
        }
        if (platform::office::sheetCell(rows, r, map[kName]).trimmed().isEmpty()) {
            // A nameless row would make one nameless child of every such row.
            if (holdsData(rows[r]))
                notes.nameless << rowLabel(sheetRow);
            continue;
        }
        const ChildRow child = takeRow(rows, r, map);
        st.lastSql = QStringLiteral("select id from studentTab where iC_id=? and sName=?");
        st.dbRecordset.close();
        st.dbRecordset.open(st.lastSql, st.localConnection, {classId, child.values[kName]});
        const int id = st.dbRecordset.eof() ? 0 : common::toInt(st.dbRecordset.field(0));
        st.dbRecordset.close();
        platform::Params p;
        if (id == 0) {
            for (const QVariant& v : child.values)
                p.append(v);
            p.append(classId);
            st.lastSql = insertSql;
            st.localConnection.execute(insertSql, p);
        } else {
            for (int t = 0; t < int(kColumns.size()); ++t)
                if (map[t] >= 0)
                    p.append(child.values[t]);
            p.append(id);
            st.lastSql = updateSql;
            st.localConnection.execute(updateSql, p);
        }
        const QString stored = child.values[kName].toString();
        if (const auto earlier = written.constFind(stored); earlier != written.constEnd())
            notes.repeated << rowLabel(sheetRow, stored) + QStringLiteral("同") + rowLabel(*earlier);
        else
            written.insert(stored, sheetRow);
        if (!child.birthdayRead)
            notes.badBirthday << rowLabel(sheetRow, child.values[kName].toString());
    }
    tx.commit();
}

// The window's page after an import that stored nothing, in place of what
// an earlier import showed there: what the user was told.
QString refusedPage(const QString& told) {
    return common::htmlEscape(told).replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

}  // namespace

QString importStudentsFromExcel(const QString& path, int classIndex) {
    VisionState& st = state();
    // The wait window repaints between rows: no other command may run then.
    platform::ui::BusyScope busy;
    common::frmWait wait;
    wait.show();
    if (path.isEmpty())
        return QString();
    // Index 0 is the placeholder of a class the cache no longer holds.
    if (classIndex <= 0 || classIndex >= st.classCache.size()) {
        wait.close();
        tell(kClassGone);
        return refusedPage(kClassGone);
    }
    QList<QStringList> rows;
    const QString unreadable = readSheet(path, rows);
    if (!unreadable.isEmpty()) {
        wait.close();
        platform::ui::message(unreadable, platform::ui::Buttons::Ok, QStringLiteral("提示"),
                              platform::ui::Icon::Warning);
        return refusedPage(unreadable);
    }
    const int classId = st.classCache(classIndex).id;
    if (rows.isEmpty() || platform::office::sheetColumnCount(rows) < 1) {
        wait.close();
        const QString empty = QStringLiteral("内容为空！");
        platform::ui::message(empty);
        return refusedPage(empty);
    }
    const ColumnMap map = mapColumns(rows[0]);
    if (map[kName] < 0 || map[kSex] < 0 || map[kBirthday] < 0) {
        wait.close();
        const QString titles =
            QStringLiteral("Excel表格的第一行必须为标题，并且至少包括“姓名”、“性别”、“出生日期”三项！");
        platform::ui::message(titles);
        return refusedPage(titles);
    }
    ImportNotes notes;
    try {
        storeRows(rows, map, classId, wait, notes);
    } catch (const AppError& e) {
        st.dbRecordset.close();
        wait.close();
        common::reportError(e, QStringLiteral("importStudentsFromExcel()"), roster_detail::kChildModule);
        return refusedPage(QStringLiteral("导入失败，没有导入任何儿童。"));
    }
    st.classCache[classIndex] = loadStudents(st.classCache(classIndex));
    return QStringLiteral("导入成功！") + notes.text();
}

QString exportStudentsToExcel(int classIndex) {
    VisionState& st = state();
    // Index 0 is the placeholder of a class the cache no longer holds: its
    // children are those of no class, not the ones the user asked for.
    if (classIndex <= 0 || classIndex >= st.classCache.size()) {
        tell(kClassGone);
        return QString();
    }
    st.lastSql = QStringLiteral(
                     "select sStudentID,sName,iSex,dBirthday,sHomeAddr,sHomeTel,sCardNo,sMZ,sHJAddr,sPCS,sBirthAddr,"
                     "sFather,sFatherPhone,sFatherCompany,sMonth,sMotherPhone,sMontherCompany from studenttab where "
                     "iC_ID=") +
                 QString::number(st.classCache(classIndex).id);
    exportQueryToExcel(st.lastSql, childWorkbookTitles.join(QLatin1Char(',')));
    return QString();
}

}  // namespace vision
