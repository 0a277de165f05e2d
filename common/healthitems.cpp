/*
 * Evaluates one check-item value against the item's grades and returns its evaluation and
 * correction texts. getSmallItemResult chooses the way by result type, using gradeOfNumber for
 * numbers and cureText for the correction state.
 */
#include "common/healthitems.h"

#include "common/errors.h"
#include "common/values.h"
#include "platform/base/apperror.h"

#include <exception>

namespace common {

namespace {
const QString kModule = QStringLiteral("mod_jk_tj");
const QString kProc = QStringLiteral("getSmallItemResult()");
}  // namespace

QString cureText(int iCure) {
    switch (iCure) {
    case 0: return QStringLiteral("未矫治");
    case 1: return QStringLiteral("已矫治");
    default: return QStringLiteral("未知");
    }
}

// The pointer refers into grades and is good only while that list lives unchanged. With bands 0 to
// 5 and 5 to 10, the value 5 falls in the second.
const healthItemGrade* gradeOfNumber(const QList<healthItemGrade>& grades, double v) {
    for (const healthItemGrade& g : grades)
        if (g.fEveryGradeStartNum <= v && v < g.fEveryGradeEndNum)
            return &g;
    return nullptr;
}

std::pair<QString, QString> getSmallItemResult(const QString& value, int iCure, int gradeType,
                                               const QList<healthItemGrade>& grades, QString* cleanedValue) {
    QString evaluation;
    QString cure;
    // Preset to the raw value, so the types that do no cleaning hand it back unchanged.
    QString cleaned = value;
    try {
        switch (gradeType) {
        case 1: {
            cleaned = cleanNumberText(value);
            if (const healthItemGrade* g = gradeOfNumber(grades, toDouble(cleaned))) {
                evaluation = g->sEveryGradeName;
                if (g->iNeedCure == 1)
                    cure = cureText(iCure);
            }
            break;
        }
        case 2:
            for (const healthItemGrade& g : grades) {
                // The evaluation stays empty for a choice, and the first entry of that name
                // settles whether a cure text is given.
                if (g.sEveryGradeName.compare(value, Qt::CaseInsensitive) == 0) {
                    if (g.iNeedCure == 1)
                        cure = cureText(iCure);
                    break;
                }
            }
            break;
        case 3:
            // Checked here because cureText would turn any other state into "未知", where free text
            // is to show nothing.
            if (iCure == 0 || iCure == 1)
                cure = cureText(iCure);
            break;
        default:
            break;
        }
    } catch (const platform::AppError& e) {
        reportError(e, kProc, kModule);
        // Leaves before cleanedValue is written, so after a failure the caller's string keeps what
        // it held.
        return {};
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()), QString(), kProc, kModule);
        return {};
    }
    if (cleanedValue)
        *cleanedValue = cleaned;
    return {evaluation, cure};
}

}  // namespace common
