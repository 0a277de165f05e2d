#include "platform/office/package_p.h"

#include "platform/office/xmlutil_p.h"

#include <QDir>

namespace platform::office::detail {

namespace {

// Targets are relative to the folder of the part that owns them, or
// absolute within the package when they start with "/".
QString resolveTarget(const QString& ownerPart, const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = ownerPart.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : ownerPart.left(slash + 1);
    return QDir::cleanPath(folder + target);
}

QString relsPath(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

}  // namespace

QHash<QString, Relationship> readRelationships(const ZipReader& zip, const QString& part) {
    QHash<QString, Relationship> rels;
    const auto bytes = zip.read(relsPath(part));
    pugi::xml_document doc;
    if (!bytes || !parse(doc, *bytes))
        return rels;
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        if (!isElement(r, "Relationship") || attributeText(r, "TargetMode") == QLatin1String("External"))
            continue;
        const QString type = attributeText(r, "Type");
        rels.insert(attributeText(r, "Id"), {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                                             resolveTarget(part, attributeText(r, "Target"))});
    }
    return rels;
}

std::optional<QString> relationshipOfType(const QHash<QString, Relationship>& rels, const QString& type) {
    for (const Relationship& r : rels)
        if (r.type == type)
            return r.target;
    return std::nullopt;
}

QString mainPart(const ZipReader& zip, const QString& fallback) {
    return relationshipOfType(readRelationships(zip, QString()), QStringLiteral("officeDocument")).value_or(fallback);
}

}  // namespace platform::office::detail
