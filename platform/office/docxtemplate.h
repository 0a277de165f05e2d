#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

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

    // False, with the reason in error, when the file is missing, no zip, has
    // no readable document, or is beyond the limits of officelimits.h.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const;

    // Replaces every occurrence of find, left to right, never searching the
    // inserted text again; returns how many were replaced (0 when not open
    // or find is empty). Characters that XML cannot hold are dropped from
    // the replacement; everything else is stored as written (escaped).
    int replace(const QString& find, const QString& replacement, Qt::CaseSensitivity cs = Qt::CaseSensitive);

    // A text to find and the text that takes its place.
    using Replacement = std::pair<QString, QString>;
    // Replaces every occurrence of each find in one pass, left to right: at
    // each place the earliest match of any of them is replaced (of matches
    // that begin at the same place the longest, then the first listed), and
    // no inserted text is searched again, so text put in for one find never
    // takes part in a match of another. Empty finds are skipped. Returns how
    // many were replaced.
    int replaceAll(const QList<Replacement>& replacements, Qt::CaseSensitivity cs = Qt::CaseSensitive);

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
