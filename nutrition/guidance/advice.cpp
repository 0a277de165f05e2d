#include "nutrition/guidance/advice.h"

#include "common/html.h"
#include "nutrition/core/frmSJ.h"
#include "nutrition/core/modPub.h"
#include "nutrition/core/state.h"
#include "platform/db/recordset.h"
#include "platform/grid/grid.h"
#include "platform/settings/settings.h"

#include <QComboBox>

namespace nutrition {

namespace {

const char* const cellStyle =
    "style='border-left-width: 1px; border-right-width: 1px; border-top-width: 1px; border-bottom-style: solid; "
    "border-bottom-width: 1px'";

struct AdviceGroup {
    const char* heading;
    const char* prefix;
};

// The groups 2 to 12 of the food library; no cereals.
const AdviceGroup adviceFoodGroups[11] = {
    {"薯", "2"},    {"干豆类", "3"}, {"蔬菜类", "4"}, {"菌藻类", "5"}, {"水果类", "6"},      {"坚果类", "7"},
    {"畜肉类", "8"}, {"禽肉类", "9"}, {"乳类", "10"},  {"蛋类", "11"},  {"鱼虾蟹贝类", "12"},
};

QString td() { return QStringLiteral("<td ") + QLatin1String(cellStyle) + QLatin1Char('>'); }

// The seven foods of a group richest in the element (column, one of wlysArr),
// their names cleaned and joined by "<br>".
QString groupCell(const AdviceGroup& g, const QString& column, bool commonOnly) {
    AppState& st = state();
    // A group's foods are its sub-category codes: three digits for groups 1
    // to 9, four for 10 and up, so that 101 (cereals) is not taken as milk
    // and 2001 (condiments) not as tubers.
    const QString prefix = QString::fromLatin1(g.prefix);
    const int length = prefix.size() + 2;
    QString where = QStringLiteral("iFoodClass like ? and length(iFoodClass)=?");
    if (commonOnly)
        where += QStringLiteral(" and (iFS=1 or iCY1=1 or iCY1=2 or iCY3=1)");
    const QString sql =
        QStringLiteral("select sFoodName from foodtab_new where %1 order by %2 desc limit 7").arg(where, column);
    st.lastSql = QString(sql).replace(QStringLiteral("like ?"), QStringLiteral("like '") + prefix + QStringLiteral("%'"))
                     .replace(QStringLiteral("=?"), QStringLiteral("=") + QString::number(length));
    st.dbRecordset.close();
    st.dbRecordset.open(sql, st.dbConnection, {prefix + QLatin1Char('%'), length});
    QStringList names;
    for (; !st.dbRecordset.eof(); st.dbRecordset.moveNext())
        names << common::htmlEscape(cleanFoodName(st.dbRecordset.field("sFoodName").toString()));
    st.dbRecordset.close();
    return QStringLiteral("<td valign='top' ") + QLatin1String(cellStyle) + QLatin1Char('>') +
           names.join(QStringLiteral("<br>")) + QStringLiteral("</td>");
}

}  // namespace

QString oneWLYS(frmSJ& w) {
    platform::settings::save(QStringLiteral("tolvan"), QStringLiteral("mcv"), QStringLiteral("cmbCY"),
                             QString::number(w.cmbCY->currentIndex()));
    QString html = QStringLiteral(
        "<table style='border-collapse: collapse; font-size: 11pt' id='table1' border='0' "
        "borderColorLight='#000000' width='100%' cellspacing='0' cellpadding='0' bordercolordark='#000000'>");
    html += QStringLiteral("<tr><td  ") + QLatin1String(cellStyle) + QStringLiteral(">&nbsp;</td>");
    for (const AdviceGroup& g : adviceFoodGroups)
        html += td() + QStringLiteral("<b>") + QString::fromUtf8(g.heading) + QStringLiteral("</b></td>");
    html += QStringLiteral("</tr>");
    for (int r = 1; r <= 6; ++r) {
        if (w.GridTJ->cellText(r, 6).compare(QStringLiteral("↓"), Qt::CaseInsensitive) != 0)
            continue;
        html += QStringLiteral("<tr>") + td() + QStringLiteral("<b>") + w.wlysHZArr.value(r - 1).left(1) +
                QStringLiteral("</b></td>");
        for (const AdviceGroup& g : adviceFoodGroups) {
            // The choice in effect is the one selected as the table is built.
            const bool commonOnly = toInt(w.cmbCY->currentData()) == 1;
            html += groupCell(g, w.wlysArr.value(r - 1), commonOnly);
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

}  // namespace nutrition
