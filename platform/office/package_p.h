#pragma once
#include "platform/office/ziparchive_p.h"

#include <QHash>
#include <QString>

#include <optional>

// The parts of an Office package and the relationships between them.
namespace platform::office::detail {

struct Relationship {
    QString type;    // the last word of its type URI: "officeDocument", "worksheet", "styles"
    QString target;  // the part's name inside the package
};

// The internal relationships of a part by id; QString() is the package itself.
QHash<QString, Relationship> readRelationships(const ZipReader& zip, const QString& part);
std::optional<QString> relationshipOfType(const QHash<QString, Relationship>& rels, const QString& type);
// The package's main part (workbook or document), or fallback when the
// package does not name one.
QString mainPart(const ZipReader& zip, const QString& fallback);

}  // namespace platform::office::detail
