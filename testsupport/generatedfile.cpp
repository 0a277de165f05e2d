/*
 * Loads a committed file from the source root and, unless it equals the fresh text, walks both in
 * step to the first differing line.
 */
#include "testsupport/generatedfile.h"

#include "testsupport/testdatabase.h"

#include <QFile>
#include <sstream>

namespace testsupport {

std::string differenceFromCommitted(const QString& relPath, const std::string& fresh) {
    QFile f(sourceRoot() + QLatin1Char('/') + relPath);
    if (!f.open(QIODevice::ReadOnly))
        return relPath.toStdString() + " cannot be read";
    const std::string committed = f.readAll().toStdString();
    if (committed == fresh)
        return {};
    std::istringstream a(committed), b(fresh);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        if (ea || eb || la != lb)
            return relPath.toStdString() + " is stale; line " + std::to_string(line) +
                   "\n committed: " + (ea ? "<end>" : la) + "\n generated: " + (eb ? "<end>" : lb);
    }
}

}  // namespace testsupport
