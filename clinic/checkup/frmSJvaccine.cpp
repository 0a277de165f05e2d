#include "clinic/checkup/frmSJ.h"
#include "clinic/core/state.h"
#include "common/values.h"
#include "platform/grid/grid.h"

#include <QLineEdit>

namespace clinic {

namespace {

const QColor kGiven(0, 0, 255);
const QColor kNotGiven(255, 255, 255);
// Name, stage and due month wrap onto lines of a 60-wide cell.
constexpr int kVaccineColumnWidth = 60;

// "yy年M月" of the month that lies months calendar months after the
// birthday's month.
QString dueMonth(const QDate& birthday, int months) {
    const QDate first(birthday.year(), birthday.month(), 1);
    return first.addMonths(months).toString(QStringLiteral("yy年M月"));
}

}  // namespace

QList<QList<frmSJ::VaccineRule>> frmSJ::readVaccineRules() {
    auto& st = state();
    st.lastSql = QStringLiteral(
        "SELECT id, iStartMonth, sMonthName, sName, sJieDuanName FROM jk_yfjz_sort ORDER BY iStartMonth, sName, id");
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection);
    QList<QList<VaccineRule>> columns;
    for (; !rs.eof(); rs.moveNext()) {
        const platform::Value start = rs.field("iStartMonth");
        VaccineRule rule;
        rule.id = common::toInt(rs.field("id"));
        rule.startMonth = start.isNull() ? QStringLiteral("NULL") : start.toString();
        rule.months = common::toInt(start);
        rule.monthName = rs.field("sMonthName").toString();
        rule.name = rs.field("sName").toString();
        rule.stage = rs.field("sJieDuanName").toString();
        if (columns.isEmpty() || columns.last().first().startMonth != rule.startMonth)
            columns.append(QList<VaccineRule>{});
        columns.last() << rule;
    }
    rs.close();
    return columns;
}

void frmSJ::initYFJZ() {
    const QList<QList<VaccineRule>> columns = readVaccineRules();
    qsizetype m = 0;
    for (const auto& col : columns)
        m = std::max(m, col.size());
    gridYFJZ->setRows(1);
    gridYFJZ->setCols(1);
    gridYFJZ->setRows(int(m) + 1);
    for (int r = 1; r <= m; ++r)
        gridYFJZ->setRowHeight(r, 60);
    gridYFJZ->setCols(int(columns.size()) + 1);
    gridYFJZ->setColumnWidth(0, 5);
    for (int c = 1; c <= columns.size(); ++c) {
        const QList<VaccineRule>& rules = columns[c - 1];
        gridYFJZ->setColumnWidth(c, kVaccineColumnWidth);
        gridYFJZ->setColumnLocked(c);
        gridYFJZ->setCellText(0, c, rules.first().monthName);
        for (int r = 1; r <= rules.size(); ++r) {
            gridYFJZ->setCellText(r, c, rules[r - 1].name + rules[r - 1].stage);
            gridYFJZ->setCellTag(r, c, QString::number(rules[r - 1].id));
        }
    }
}

void frmSJ::showYFJZ() {
    const QList<QList<VaccineRule>> columns = readVaccineRules();
    const QDate born = birthday();
    // The layout was made when the window loaded; rules added since then
    // find no cell.
    for (int c = 1; c <= columns.size() && c < gridYFJZ->cols(); ++c) {
        const QList<VaccineRule>& rules = columns[c - 1];
        for (int r = 1; r <= rules.size() && r < gridYFJZ->rows(); ++r) {
            const VaccineRule& rule = rules[r - 1];
            QString text = rule.name + rule.stage;
            if (born.isValid())
                text += QStringLiteral("(") + dueMonth(born, rule.months) + QStringLiteral(")");
            gridYFJZ->setCellBackColor(r, c, kNotGiven);
            gridYFJZ->setCellText(r, c, text);
            gridYFJZ->setCellTag(r, c, QString::number(rule.id));
        }
    }
    // A name with its stage and due month needs four lines in places; the
    // columns keep their width and the rows grow.
    gridYFJZ->heightenRowsToTexts();
    if (txtNo->text().isEmpty())
        return;
    auto& st = state();
    st.lastSql = QStringLiteral("SELECT sValue FROM jk_yfjz_tab WHERE sNo = ? ORDER BY id");
    platform::Recordset rs;
    rs.open(st.lastSql, st.dbConnection, {txtNo->text()});
    const QString given = rs.eof() ? QString() : rs.field("sValue").toString();
    rs.close();
    if (given.isEmpty())
        return;
    for (const QString& element : given.split(QLatin1Char(','))) {
        if (element.isEmpty())
            continue;
        bool found = false;
        for (int c = 1; c < gridYFJZ->cols() && !found; ++c)
            for (int r = 1; r < gridYFJZ->rows() && !found; ++r)
                if (gridYFJZ->cellTag(r, c).compare(element, Qt::CaseInsensitive) == 0) {
                    gridYFJZ->setCellBackColor(r, c, kGiven);
                    found = true;
                }
    }
}

void frmSJ::gridYFJZ_DblClick() {
    const int r = gridYFJZ->currentRow(), c = gridYFJZ->currentCol();
    if (r < 1 || c < 1 || gridYFJZ->cellText(r, c).isEmpty())
        return;
    gridYFJZ->setCellBackColor(r, c, gridYFJZ->cellBackColor(r, c) == kGiven ? kNotGiven : kGiven);
}

}  // namespace clinic
