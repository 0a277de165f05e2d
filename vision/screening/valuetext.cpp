#include "vision/screening/valuetext.h"

#include "common/values.h"
#include "vision/screening/modHealthItem.h"

namespace vision {

QString normaliseValueText(const QString& text, int itemId) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ')
            continue;
        if (u == u'－')
            out += u'-';
        else if (u == u'＋')
            out += u'+';
        else if (u == u'ｄ' || u == u'Ｄ' || u == u'd' || u == u'D')
            out += u'd';
        else if (u >= u'０' && u <= u'９')
            out += QChar(u'0' + (u - u'０'));
        else if (u == u'。' || u == u'、' || u == u'．')
            out += u'.';
        else if (u == u',' && (itemId == 1 || itemId == 2))
            continue;
        else
            out += c;
    }
    return out;
}

QString storedItemValue(const QString& text, int itemId) {
    const QString value = normaliseValueText(text, itemId);
    const healthSmallItem* item = smallItemById(itemId);
    if (!item || item->iGradeType != 2)
        return value;
    for (const common::healthItemGrade& g : item->grades)
        if (value.compare(g.sEveryGradeName, Qt::CaseInsensitive) == 0)
            return common::numberText(g.fEveryGradeStartNum);
    return value;
}

}  // namespace vision
