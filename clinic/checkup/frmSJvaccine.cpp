#include "clinic/checkup/frmSJ.h"
#include "clinic/core/state.h"
#include "common/storednumbers.h"
#include "common/values.h"
#include "platform/grid/grid.h"

#include <QLineEdit>

#include <algorithm>

namespace clinic {

namespace {

const QColor kGiven(0, 0, 255);
const QColor kNotGiven(255, 255, 255);

// A vaccine cell given or not: its background, and a text that can be read
// on it (black is lost on the blue).
void markGiven(platform::Grid* g, int r, int c, bool given) {
    g->setCellBackColor(r, c, given ? kGiven : kNotGiven);
    g->setCellForeColor(r, c, given ? QColor(Qt::white) : QColor(Qt::black));
}

// The least width of a vaccine column; a column is wider where its name
// and stage, or a due month, need more on a line.
constexpr int kVaccineColumnWidth = 60;
// The widest due month a cell can show.
const QString kWidestDueMonth = QStringLiteral("(00年12月)");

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
        rule.months = start;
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
    const int dueWidth = gridYFJZ->widthForText(kWidestDueMonth);
    for (int c = 1; c <= columns.size(); ++c) {
        const QList<VaccineRule>& rules = columns[c - 1];
        // The name with its stage on one line and the due month on the
        // next, each whole.
        gridYFJZ->setColumnBreakBefore(c, QLatin1Char('('));
        int width = std::max({kVaccineColumnWidth, dueWidth, gridYFJZ->widthForText(rules.first().monthName, true)});
        gridYFJZ->setColumnLocked(c);
        gridYFJZ->setCellText(0, c, rules.first().monthName);
        for (int r = 1; r <= rules.size(); ++r) {
            const QString text = rules[r - 1].name + rules[r - 1].stage;
            gridYFJZ->setCellText(r, c, text);
            gridYFJZ->setCellTag(r, c, QString::number(rules[r - 1].id));
            width = std::max(width, gridYFJZ->widthForText(text));
        }
        gridYFJZ->setColumnWidth(c, width);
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
            // A month that is no child's age has no due month: it is named
            // once the grid is shown.
            if (born.isValid())
                if (const auto months = common::usableMonthOfAge(rule.months, QStringLiteral("jk_yfjz_sort"),
                                                                 QStringLiteral("id为") + QString::number(rule.id),
                                                                 QStringLiteral("iStartMonth")))
                    text += QStringLiteral("(") + dueMonth(born, *months) + QStringLiteral(")");
            markGiven(gridYFJZ, r, c, false);
            gridYFJZ->setCellText(r, c, text);
            gridYFJZ->setCellTag(r, c, QString::number(rule.id));
        }
    }
    // A name or stage with a bracket of its own takes a further line.
    gridYFJZ->heightenRowsToTexts();
    if (txtNo->text().isEmpty())
        return;
    auto& st = state();
    // Read before the row: a save elsewhere in between makes the next save
    // ask rather than replace what the window did not show.
    seenChild(txtNo->text());
    seen_.readVaccinations();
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
                    markGiven(gridYFJZ, r, c, true);
                    found = true;
                }
    }
}

void frmSJ::gridYFJZ_DblClick() {
    const int r = gridYFJZ->currentRow(), c = gridYFJZ->currentCol();
    if (r < 1 || c < 1 || gridYFJZ->cellText(r, c).isEmpty())
        return;
    markGiven(gridYFJZ, r, c, gridYFJZ->cellBackColor(r, c) != kGiven);
}

}  // namespace clinic
