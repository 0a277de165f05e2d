/*
 * Answers whether a user may do something in a module by turning the module's code into a position
 * and reading the digit there in the rights text.
 */
#include "common/rights.h"

#include "common/values.h"

#include <array>

namespace common {

bool fullRightsUser(const QString& userName) {
    return userName.compare(u"adm", Qt::CaseInsensitive) == 0 ||
           userName.compare(u"qvd", Qt::CaseInsensitive) == 0;
}

int modulePosition(const QString& moduleCode) {
    // The order is part of the stored rights texts: moving an entry would read another module's
    // digit.
    static const std::array<QStringView, 11> modules = {
        u"jk_sz", u"xx_ls", u"sj_et",  u"sj_tj", u"sj_sl", u"sj_yy",
        u"school", u"jt_yy", u"jt_tj", u"jt_jkz", u"other",
    };
    for (std::size_t i = 0; i < modules.size(); ++i)
        if (moduleCode.compare(modules[i], Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

int getRight(const QString& moduleCode, int kind, const QString& rights, const QString& userRights) {
    if (kind < 0 || kind > 2)
        return 0;
    const QString& text = rights.isEmpty() ? userRights : rights;
    const int position = modulePosition(moduleCode);
    if (position == 0)
        return 0;
    // One character through toInt: a missing one, a blank or a letter is 0.
    const int digit = toInt(text.mid(position - 1, 1));
    if (digit < 0 || digit > 7)
        return 0;
    // A digit 2 (binary 010) gives {false, true, true}: kind 0 is refused, kinds 1 and 2 are
    // granted.
    const bool flags[3] = {(digit & 4) != 0, (digit & 2) != 0, digit != 0};
    return flags[kind] ? 1 : 0;
}

}  // namespace common
