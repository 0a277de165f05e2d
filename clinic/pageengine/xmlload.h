#pragma once
#include <QString>
#include <pugixml.hpp>

namespace clinic::pageengine {

// Parses a definition file's decoded text, comments kept as nodes (a
// comment among the definitions is a fault of the file). False when the
// text is no XML document.
bool parseDefinitionText(const QString& text, pugi::xml_document& doc);

}  // namespace clinic::pageengine
