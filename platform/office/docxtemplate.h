#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

namespace pugi {
class xml_document;
}

namespace platform::office {

// A .docx document used as a template: its main text is searched and
// replaced, and the result saved as a new file; the template is unchanged.
// Word may split a placeholder over several runs (spelling marks, an edit
// in the middle, a change of format), so a paragraph is searched as one
// text across its runs; the replacement takes the format of the run where
// the match begins. Tabs, line breaks and embedded objects stay between
// texts: a match never joins the texts on their two sides.
class DocxTemplate {
public:
    DocxTemplate();
    ~DocxTemplate();
    DocxTemplate(const DocxTemplate&) = delete;
    DocxTemplate& operator=(const DocxTemplate&) = delete;

    // False when the file is missing, no zip, or has no readable document.
    bool open(const QString& path);
    bool isOpen() const;

    // Replaces every occurrence of find, left to right, never searching the
    // inserted text again; returns how many were replaced (0 when not open
    // or find is empty). Characters that XML cannot hold are dropped from
    // the replacement; everything else is stored as written (escaped).
    int replace(const QString& find, const QString& replacement, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // The document's paragraphs, one line each, tabs and line breaks kept.
    QString text() const;

    // Writes the changed document to path (replacing a file there once the
    // new one is complete); false on failure or when not open.
    bool saveAs(const QString& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace platform::office
