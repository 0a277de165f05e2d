/*
 * Turns the bridge's JSON into a PageSnapshot and answers queries on that copy without going back
 * to the page. fromJson fills the element list in array order, and lookup, find and formElements
 * scan it linearly, so their indices hold only for the snapshot they came from. Missing or
 * mistyped JSON values fall back to defaults instead of failing the read.
 */
#include "platform/browser/pagesnapshot.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform {

namespace {

// Each item is a [name, value] array; a short or non-array item yields empty strings, since
// QJsonArray::at gives Undefined out of range.
FieldPairs pairsFromJson(const QJsonArray& array) {
    FieldPairs pairs;
    pairs.reserve(array.size());
    for (const QJsonValue& item : array) {
        const QJsonArray pair = item.toArray();
        pairs.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return pairs;
}

}  // namespace

// The first match wins. An absent attribute and an empty one look alike here; hasAttribute tells
// them apart.
QString PageElement::attribute(const QString& name) const {
    for (const auto& [key, value] : attributes)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool PageElement::hasAttribute(const QString& name) const {
    for (const auto& attr : attributes)
        if (attr.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<int> PageSnapshot::lookup(const QString& key) const {
    QList<int> found;
    if (key.isEmpty())
        return found;
    // One test per element, so an element with key as both id and name counts once. An id match at
    // 2 and a name match at 5 give {2, 5}, which find turns into nullptr.
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i].id == key || elements[i].name == key)
            found.append(i);
    return found;
}

// The pointer refers into elements and dangles once that list is changed or replaced.
const PageElement* PageSnapshot::find(const QString& key) const {
    const QList<int> found = lookup(key);
    return found.size() == 1 ? &elements[found.first()] : nullptr;
}

QList<int> PageSnapshot::formElements(int formIndex) const {
    QList<int> found;
    // Elements without a form carry -1, so without this check formElements(-1) would return them
    // as a form.
    if (formIndex < 0)
        return found;
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i].formIndex == formIndex)
            found.append(i);
    return found;
}

PageSnapshot PageSnapshot::fromJson(const QJsonObject& object) {
    PageSnapshot s;
    // The key's presence decides: an empty elements array still counts as loaded.
    if (!object.contains(QLatin1String("elements")))
        return s;
    s.loaded = true;
    s.serial = object.value(QLatin1String("serial")).toInt();
    s.url = QUrl(object.value(QLatin1String("url")).toString());
    s.title = object.value(QLatin1String("title")).toString();
    s.charset = object.value(QLatin1String("charset")).toString();
    s.hasBody = object.value(QLatin1String("hasBody")).toBool();
    s.bodyHtml = object.value(QLatin1String("bodyHtml")).toString();
    s.bodyText = object.value(QLatin1String("bodyText")).toString();
    for (const QJsonValue& f : object.value(QLatin1String("forms")).toArray()) {
        const QJsonArray form = f.toArray();
        s.forms.append({form.at(0).toString(), form.at(1).toString()});
    }
    const QJsonArray elements = object.value(QLatin1String("elements")).toArray();
    s.elements.reserve(elements.size());
    for (const QJsonValue& v : elements) {
        const QJsonObject e = v.toObject();
        PageElement el;
        el.tagName = e.value(QLatin1String("t")).toString();
        el.id = e.value(QLatin1String("id")).toString();
        el.name = e.value(QLatin1String("n")).toString();
        el.type = e.value(QLatin1String("ty")).toString();
        el.value = e.value(QLatin1String("v")).toString();
        el.checked = e.value(QLatin1String("c")).toBool();
        el.inBody = e.value(QLatin1String("b")).toBool();
        // The -1 default matters: a plain toInt() would give 0 and put the element in the first
        // form.
        el.formIndex = e.value(QLatin1String("f")).toInt(-1);
        el.attributes = pairsFromJson(e.value(QLatin1String("a")).toArray());
        s.elements.append(std::move(el));
    }
    return s;
}

}  // namespace platform
