#include "common/growthrating.h"

namespace common {

int rateAgainstCutPoints(double v, const CutPoints& c) {
    bool any = false;
    for (const auto& x : c)
        any = any || x.has_value();
    if (!any)
        return 0;
    if (c[0] && v <= *c[0]) return 6;
    if (c[1] && v <= *c[1]) return 5;
    if (c[2] && v < *c[2]) return 4;
    if (c[3] && v < *c[3]) return 3;
    if (c[4] && v < *c[4]) return 2;
    return 1;
}

QString byAgeReferenceTable(int whModel) {
    switch (whModel) {
    case 2: return QStringLiteral("HWDegreeChinaTab");
    case 3: return QStringLiteral("hwdegree2006tab");
    case 4: return QStringLiteral("hwdegreechina2005tab");
    case 5: return QStringLiteral("hwdegreechina2005tab_jq");
    case 6: return QStringLiteral("hwdegreechina2009tab");
    default: return QStringLiteral("HWDegreeTab");
    }
}

QString getRateName(int rating) {
    switch (rating) {
    case 0: return QStringLiteral("未测量");
    case 1: return QStringLiteral("上");
    case 2: return QStringLiteral("中上");
    case 3: return QStringLiteral("中+");
    case 4: return QStringLiteral("中-");
    case 5: return QStringLiteral("中下");
    case 6: return QStringLiteral("下");
    default: return QStringLiteral("未知");
    }
}

}  // namespace common
