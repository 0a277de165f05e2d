#pragma once
#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <cstring>

// Small helpers for the Office XML parts, which may spell their elements
// with or without a namespace prefix.
namespace platform::office::detail {

// The name without its prefix ("w:t" -> "t").
inline const char* localName(const pugi::xml_node& n) {
    const char* name = n.name();
    for (const char* p = name; *p; ++p)
        if (*p == ':')
            name = p + 1;
    return name;
}

inline bool isElement(const pugi::xml_node& n, const char* local) {
    return n.type() == pugi::node_element && std::strcmp(localName(n), local) == 0;
}

inline pugi::xml_node firstChild(const pugi::xml_node& parent, const char* local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (isElement(c, local))
            return c;
    return {};
}

// The attribute by its name without prefix; the first one wins.
inline pugi::xml_attribute attribute(const pugi::xml_node& n, const char* local) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        for (const char* p = name; *p; ++p)
            if (*p == ':')
                name = p + 1;
        if (std::strcmp(name, local) == 0)
            return a;
    }
    return {};
}

inline QString attributeText(const pugi::xml_node& n, const char* local) {
    return QString::fromUtf8(attribute(n, local).value());
}

// All character data directly inside the element.
inline QString elementText(const pugi::xml_node& n) {
    QByteArray bytes;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            bytes += c.value();
    return QString::fromUtf8(bytes);
}

// Parses a part; whitespace that is an element's only content (a text of
// one blank) is kept.
inline bool parse(pugi::xml_document& doc, const QByteArray& bytes, unsigned extraFlags = 0) {
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata_single | extraFlags;
    return doc.load_buffer(bytes.constData(), size_t(bytes.size()), flags, pugi::encoding_auto).status ==
           pugi::status_ok;
}

}  // namespace platform::office::detail
