/*
 * Reads the XML query definitions of the data folder into the engine's list and looks them up by
 * name or dotted path. loadQueryConfig gives each file one entry; readQuery fills it and hands
 * actions to readAction, which hands fields to readField. Each of these first copies the record
 * its sameas names, then lets its own attributes and child elements override the copy. The copies
 * come from the list being built, so a file can use only files sorted before it and what it has
 * itself defined so far. A fault ends the load and leaves the remaining entries blank.
 */
#include "clinic/pageengine/definitions.h"

#include "clinic/pageengine/engine.h"
#include "clinic/pageengine/xmlload.h"
#include "common/values.h"
#include "platform/base/apperror.h"
#include "platform/settings/appfolder.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <pugixml.hpp>

namespace clinic::pageengine {

using platform::AppError;

QList<queryDef>& queryDefs() { return engine().queryDefs; }

namespace {

// A fault that ends a load without a message.
struct LoadStopped {};

QString nameOf(const pugi::xml_node& n) { return QString::fromUtf8(n.name()); }
QString nameOf(const pugi::xml_attribute& a) { return QString::fromUtf8(a.name()); }
QString valueOf(const pugi::xml_attribute& a) { return QString::fromUtf8(a.value()); }

// The text of an element and of everything inside it, walked without
// recursion so that deep nesting costs no stack.
QString textOf(const pugi::xml_node& element) {
    // Goes down while there is a child, else climbs to the nearest ancestor with a next sibling.
    // Text a, a nested element holding c, then text d give acd; comments add nothing.
    std::string out;
    pugi::xml_node n = element.first_child();
    while (n && n != element) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            out += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbing stops at the element itself, which ends the outer loop; otherwise the walk
        // would run on into its siblings.
        while (n != element && !n.next_sibling())
            n = n.parent();
        if (n != element)
            n = n.next_sibling();
    }
    return QString::fromStdString(out);
}

// The child nodes of a definition element: every one must be an element.
template <typename F>
void forEachChildElement(const pugi::xml_node& parent, F f) {
    // parseDefinitionText keeps comments as nodes, so a comment between the child elements ends
    // the load as loose text does.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            throw LoadStopped{};
        f(c);
    }
}

QString attribute(const pugi::xml_node& n, const char* name) {
    QString v;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        if (same(nameOf(a), name))
            v = valueOf(a);
    return v;
}

QStringList pathParts(const QString& path, int needed) {
    const QStringList parts = path.split(QLatin1Char('.'));
    if (parts.size() < needed)
        throw LoadStopped{};
    return parts;
}

// A sameas that names a query without any action is a fault of the file.
void requireActionsOf(const QString& queryName) {
    // An unknown name passes: the lookup that follows gives an empty record and the load goes on.
    // Queries of later files count as unknown here.
    const int q = findQuery(queryName);
    if (q >= 0 && queryDefs()[q].actions.isEmpty())
        throw LoadStopped{};
}

void readField(const pugi::xml_node& e, fieldDef& f) {
    // The copy replaces the whole record, so it has to come before the name attribute and the
    // child elements, which then override single members.
    const QString sameas = attribute(e, "sameas");
    if (!sameas.isEmpty()) {
        const QStringList p = pathParts(sameas, 3);
        requireActionsOf(p[0]);
        f = getFieldByPath(sameas);
    }
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
        if (same(nameOf(a), "name"))
            f.name = valueOf(a);
    struct TextMember {
        const char* name;
        QString fieldDef::*member;
    };
    static const TextMember texts[] = {
        {"nameHZ", &fieldDef::nameHZ},
        {"default", &fieldDef::default_},
        {"info", &fieldDef::info},
        {"showRelationTable", &fieldDef::showRelationTable},
        {"showRelationField", &fieldDef::showRelationField},
        {"showRelationShowField", &fieldDef::showRelationShowField},
        {"showRelationTypeField", &fieldDef::showRelationTypeField},
        {"showRelationTypeValue", &fieldDef::showRelationTypeValue},
        {"onChange", &fieldDef::onChange},
        {"onClick", &fieldDef::onClick},
        {"compare", &fieldDef::compare},
    };
    struct IntMember {
        const char* name;
        int fieldDef::*member;
    };
    static const IntMember ints[] = {
        {"type", &fieldDef::type},         {"unique", &fieldDef::unique}, {"null", &fieldDef::null},
        {"maxlength", &fieldDef::maxlength}, {"showtype", &fieldDef::showtype}, {"size", &fieldDef::size},
        {"height", &fieldDef::height},     {"width", &fieldDef::width},   {"search", &fieldDef::search},
        {"order", &fieldDef::order},
    };
    // An element that is present sets its member even when empty, so a file can blank a text taken
    // over by sameas. The last of repeated elements wins.
    forEachChildElement(e, [&](const pugi::xml_node& c) {
        const QString n = nameOf(c);
        for (const auto& t : texts)
            if (same(n, t.name))
                f.*t.member = textOf(c);
        for (const auto& i : ints)
            if (same(n, i.name))
                f.*i.member = common::toInt(textOf(c));
    });
}

// Reads an action element into query `qi`. Everything is read in place, as
// a sameas may name what this very file has defined so far; entries are
// addressed by index because the lists grow meanwhile.
void readAction(const pugi::xml_node& e, qsizetype qi) {
    auto actions = [&]() -> QList<actionDef>& { return queryDefs()[qi].actions; };
    const pugi::xml_attribute first = e.first_attribute();
    // Without attributes an action is accepted only as the first of its query; it then gets an
    // empty do_.
    if (!first && !actions().isEmpty())
        throw LoadStopped{};
    // The element's first attribute, which the files write as "do", decides
    // which action the element adds to.
    const QString key = first ? valueOf(first) : QString();
    qsizetype ai = -1;
    // A sameas on the query may have brought actions along. An element whose key is, say, list
    // then changes the copied list action instead of adding a second one, which findAction would
    // not reach because it returns the first match.
    for (qsizetype i = 0; i < actions().size() && ai < 0; ++i)
        if (same(actions()[i].do_, key))
            ai = i;
    if (ai < 0) {
        actions().append(actionDef{});
        ai = actions().size() - 1;
    }
    const QString sameas = attribute(e, "sameas");
    if (!sameas.isEmpty()) {
        const QStringList p = pathParts(sameas, 2);
        requireActionsOf(p[0]);
        // Overwrites the whole entry, do_ included, so the do attribute has to be applied
        // afterwards: with do add and sameas a.list the entry becomes a copy of a's list action
        // named add.
        actionDef copy = getActionByPath(sameas);
        actions()[ai] = std::move(copy);
    }
    for (pugi::xml_attribute at = e.first_attribute(); at; at = at.next_attribute())
        if (same(nameOf(at), "do"))
            actions()[ai].do_ = valueOf(at);
    struct TextMember {
        const char* name;
        QString actionDef::*member;
    };
    static const TextMember texts[] = {
        {"query", &actionDef::query},
        {"querycount", &actionDef::querycount},
        {"table", &actionDef::table},
        {"primarykey", &actionDef::primarykey},
        {"info", &actionDef::info},
        {"before", &actionDef::before},
        {"after", &actionDef::after},
        {"update_before", &actionDef::update_before},
        {"update_after", &actionDef::update_after},
    };
    forEachChildElement(e, [&](const pugi::xml_node& c) {
        const QString n = nameOf(c);
        if (same(n, "type"))
            actions()[ai].type = common::toInt(textOf(c));
        for (const auto& t : texts)
            if (same(n, t.name))
                actions()[ai].*t.member = textOf(c);
        if (same(n, "field")) {
            // Fields go behind those a sameas brought in and replace none of them, so for a
            // repeated name getFieldByPath returns the earlier one.
            actions()[ai].fields.append(fieldDef{});
            const qsizetype fi = actions()[ai].fields.size() - 1;
            fieldDef f;
            readField(c, f);
            actions()[ai].fields[fi] = std::move(f);
        }
    });
}

// Reads one element inside the root into the file's query (entry `qi`).
void readQuery(const pugi::xml_node& e, qsizetype qi) {
    const QString sameas = attribute(e, "sameas");
    if (!sameas.isEmpty()) {
        // The copy carries the other query's name, so the attributes are applied after it. It also
        // discards what earlier elements of the same file put into this entry.
        queryDef copy = getQueryByName(sameas);
        queryDefs()[qi] = std::move(copy);
    }
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        queryDef& q = queryDefs()[qi];
        const QString n = nameOf(a);
        if (same(n, "name"))
            q.name = valueOf(a);
        else if (same(n, "queryname_c"))
            q.queryname_c = valueOf(a);
        else if (same(n, "fatherfield"))
            q.fatherfield = valueOf(a);
        else if (same(n, "childField"))
            q.childField = valueOf(a);
    }
    // The name is set by now, so a sameas below can refer to this query and its actions read so
    // far.
    forEachChildElement(e, [&](const pugi::xml_node& c) {
        const QString n = nameOf(c);
        if (same(n, "nameHZ"))
            queryDefs()[qi].nameHZ = textOf(c);
        else if (same(n, "pageCount"))
            queryDefs()[qi].pageCount = textOf(c);
        else if (same(n, "info"))
            queryDefs()[qi].info = textOf(c);
        else if (same(n, "action"))
            readAction(c, qi);
    });
}

bool takesPart(const QString& fileName) {
    // DELETE.XML belongs to loadDeleteConfig; its root is not allquerys, so taking it in would end
    // the load.
    const QString n = fileName.trimmed();
    return n.endsWith(QLatin1String(".XML"), Qt::CaseInsensitive) && !same(n, "DELETE.XML") &&
           !same(n, "TREE.XML");
}

}  // namespace

bool parseDefinitionText(const QString& text, pugi::xml_document& doc) {
    // load_buffer copies the bytes and drops what doc held, so utf8 may go and one document can
    // serve many files. A text without an element fails, so after true there is a root.
    const QByteArray utf8 = text.toUtf8();
    // The text is decoded already: whatever encoding the file declares, it
    // is read as what it now is.
    const pugi::xml_parse_result r = doc.load_buffer(utf8.constData(), size_t(utf8.size()),
                                                     pugi::parse_default | pugi::parse_comments,
                                                     pugi::encoding_utf8);
    return bool(r);
}

void loadQueryConfig() {
    const QDir data(platform::appFolder() + QStringLiteral("/data"));
    QStringList files;
    for (const QFileInfo& fi : data.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (takesPart(fi.fileName()))
            files << fi.absoluteFilePath();
    // One entry per file is made up front and the number stays fixed, so index i and this
    // reference hold for the whole load. With three files and a fault in the second, entry 0 is
    // filled and entries 1 and 2 stay blank.
    QList<queryDef>& defs = queryDefs();
    defs = QList<queryDef>(files.size());
    pugi::xml_document doc;
    for (qsizetype i = 0; i < files.size(); ++i) {
        QString text;
        try {
            text = common::readTextFile(files[i]);
        } catch (const AppError&) {
            return;
        }
        if (!parseDefinitionText(text, doc)) {
            tell(QStringLiteral("加载数据库检索配置文件错误！"));
            return;
        }
        const pugi::xml_node root = doc.document_element();
        // Unlike the names below it, the root's name must match in case.
        if (std::strcmp(root.name(), "allquerys") != 0)
            return;
        try {
            for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    throw LoadStopped{};
                readQuery(c, i);
            }
        } catch (const LoadStopped&) {
            // Emptied so that no lookup finds a half-read query; the files before it stay loaded.
            defs[i] = queryDef{};
            return;
        } catch (const AppError&) {
            defs[i] = queryDef{};
            return;
        }
    }
}

int findQuery(const QString& name) {
    const QList<queryDef>& defs = queryDefs();
    for (qsizetype i = 0; i < defs.size(); ++i)
        if (same(defs[i].name, name))
            return int(i);
    return -1;
}

int findAction(int queryIndex, const QString& doName) {
    const QList<queryDef>& defs = queryDefs();
    // Lets a caller pass on the -1 of a failed findQuery unchecked.
    if (queryIndex < 0 || queryIndex >= defs.size())
        return -1;
    const QList<actionDef>& actions = defs[queryIndex].actions;
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (same(actions[i].do_, doName))
            return int(i);
    return -1;
}

queryDef getQueryByName(const QString& name) {
    const int q = findQuery(name);
    return q < 0 ? queryDef{} : queryDefs()[q];
}

actionDef getActionByPath(const QString& path) {
    const QStringList p = path.split(QLatin1Char('.'));
    if (p.size() < 2)
        return {};
    const int q = findQuery(p[0]);
    const int a = findAction(q, p[1]);
    // a is 0 or more only when q was valid, so one test covers both indexes.
    return a < 0 ? actionDef{} : queryDefs()[q].actions[a];
}

fieldDef getFieldByPath(const QString& path) {
    const QStringList p = path.split(QLatin1Char('.'));
    if (p.size() < 3)
        return {};
    const int q = findQuery(p[0]);
    const int a = findAction(q, p[1]);
    if (a < 0)
        return {};
    for (const fieldDef& f : queryDefs()[q].actions[a].fields)
        if (same(f.name, p[2]))
            return f;
    return {};
}

}  // namespace clinic::pageengine
