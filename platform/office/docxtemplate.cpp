#include "platform/office/docxtemplate.h"

#include "platform/office/officelimits.h"
#include "platform/office/package_p.h"
#include "platform/office/reasons_p.h"
#include "platform/office/xmlutil_p.h"
#include "platform/office/ziparchive_p.h"

#include <QFile>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <vector>

namespace platform::office {

using namespace detail;

namespace {

const char* const wordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Stands for an object between texts (a picture, a field mark, a symbol):
// no search text contains it, so no match reaches across it.
constexpr char16_t objectMark = u'\uFFFC';

// The element names of the main namespace with the prefix the document
// binds it to ("w:" in Word's files).
struct Names {
    QByteArray prefix;
    QByteArray name(const char* local) const { return prefix + local; }
    bool is(const pugi::xml_node& n, const char* local) const {
        return n.type() == pugi::node_element && name(local) == n.name();
    }
};

Names namesOf(const pugi::xml_node& root) {
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.value(), wordNamespace) != 0)
            continue;
        const QByteArray n = a.name();
        if (n == "xmlns")
            return {QByteArray()};
        if (n.startsWith("xmlns:"))
            return {n.mid(6) + ':'};
    }
    return {QByteArrayLiteral("w:")};
}

// One segment of a paragraph's text: the text of a <w:t>, which a replacement
// may change, or a tab, break or object, which it may only remove.
struct Segment {
    pugi::xml_node node;
    bool editable = false;
    QString text;
};

void collectRun(const Names& w, const pugi::xml_node& run, std::vector<Segment>& out) {
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (w.is(c, "t")) {
            out.push_back({c, true, elementText(c)});
        } else if (w.is(c, "tab") || w.is(c, "ptab")) {
            out.push_back({c, false, QStringLiteral("\t")});
        } else if (w.is(c, "br") || w.is(c, "cr")) {
            out.push_back({c, false, QStringLiteral("\n")});
        } else if (w.is(c, "rPr") || w.is(c, "lastRenderedPageBreak") || w.is(c, "softHyphen") ||
                   w.is(c, "delText") || w.is(c, "instrText")) {
            // Not part of the text that is shown.
        } else {
            out.push_back({c, false, QString(QChar(objectMark))});
        }
    }
}

// The runs of a paragraph, also inside hyperlinks, fields, content controls
// and tracked insertions; a paragraph nested in it (a text box) is a
// paragraph of its own. Walked without recursion: a hostile document may nest
// elements deeper than the stack reaches.
void collectContainer(const Names& w, const pugi::xml_node& parent, std::vector<Segment>& out) {
    std::vector<pugi::xml_node> resume;  // where each open level goes on
    pugi::xml_node c = parent.first_child();
    for (;;) {
        if (!c) {
            if (resume.empty())
                return;
            c = resume.back();
            resume.pop_back();
            continue;
        }
        const pugi::xml_node next = c.next_sibling();
        if (c.type() != pugi::node_element || w.is(c, "p") || w.is(c, "pPr") || w.is(c, "rPr") || w.is(c, "del")) {
            c = next;
        } else if (w.is(c, "r")) {
            collectRun(w, c, out);
            c = next;
        } else {
            resume.push_back(next);
            c = c.first_child();
        }
    }
}

std::vector<pugi::xml_node> paragraphs(const Names& w, pugi::xml_document& doc) {
    std::vector<pugi::xml_node> ps;
    struct Walker : pugi::xml_tree_walker {
        const Names& w;
        std::vector<pugi::xml_node>& ps;
        Walker(const Names& w, std::vector<pugi::xml_node>& ps) : w(w), ps(ps) {}
        bool for_each(pugi::xml_node& n) override {
            if (w.is(n, "p"))
                ps.push_back(n);
            return true;
        }
    } walker(w, ps);
    doc.traverse(walker);
    return ps;
}

void setElementText(pugi::xml_node t, const QString& text) {
    while (pugi::xml_node c = t.first_child())
        t.remove_child(c);
    t.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    pugi::xml_attribute space = t.attribute("xml:space");
    if (!space)
        space = t.append_attribute("xml:space");
    space.set_value("preserve");
}

// XML 1.0 has no place for most control characters, lone surrogates and
// the non-characters U+FFFE and U+FFFF.
QString xmlSafe(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
        } else if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != '\t' && u != '\n' && u != '\r')) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}

// The earliest match of any of the texts at or after a place; of matches
// that begin at the same place the longest, then the first listed, wins.
// Each text's next place is kept until the search passes it, so a paragraph
// is read once for each text, however many matches it holds.
class Finder {
public:
    Finder(const QString& full, const QList<DocxTemplate::Replacement>& list, Qt::CaseSensitivity cs)
        : full_(full), list_(list), cs_(cs), next_(size_t(list.size()), -2) {}

    struct Match {
        qsizetype at = -1;
        qsizetype length = 0;
        qsizetype index = -1;
    };

    Match earliest(qsizetype pos) {
        Match best;
        for (qsizetype i = 0; i < list_.size(); ++i) {
            const QString& find = list_[i].first;
            qsizetype& next = next_[size_t(i)];
            if (find.isEmpty() || next == -1)
                continue;  // nothing more of it
            if (next < pos)
                next = full_.indexOf(find, pos, cs_);
            if (next >= 0 && (best.at < 0 || next < best.at || (next == best.at && find.size() > best.length)))
                best = {next, find.size(), i};
        }
        return best;
    }

private:
    const QString& full_;
    const QList<DocxTemplate::Replacement>& list_;
    Qt::CaseSensitivity cs_;
    std::vector<qsizetype> next_;  // -2 not yet looked for, -1 none left
};

// Replaces within one paragraph; returns the number of replacements. The
// search never reads inserted text, so every match is found in the
// paragraph's text as it was, and each segment is then written once: a
// paragraph of many matches costs no more than reading it.
int replaceInParagraph(const Names& w, const pugi::xml_node& p, const QList<DocxTemplate::Replacement>& list,
                       Qt::CaseSensitivity cs) {
    std::vector<Segment> segs;
    collectContainer(w, p, segs);
    QString full;
    std::vector<qsizetype> starts;
    for (const Segment& s : segs) {
        starts.push_back(full.size());
        full += s.text;
    }
    // A cut out of a segment's text, and the replacement that goes there.
    struct Cut {
        qsizetype from, to;
        const QString* insert;
    };
    std::vector<std::vector<Cut>> cuts(segs.size());
    std::vector<bool> removed(segs.size(), false);
    Finder finder(full, list, cs);
    int count = 0;
    size_t first = 0;
    qsizetype pos = 0;
    for (;;) {
        const Finder::Match m = finder.earliest(pos);
        if (m.at < 0)
            break;
        const qsizetype at = m.at;
        const qsizetype end = at + m.length;
        while (first + 1 < segs.size() && starts[first + 1] <= at)
            ++first;
        size_t last = first;
        while (last + 1 < segs.size() && starts[last + 1] < end)
            ++last;
        size_t target = first;
        while (target <= last && !segs[target].editable)
            ++target;
        if (target > last) {
            pos = at + 1;  // a match of tabs or breaks alone has no text to take the replacement
            continue;
        }
        for (size_t i = first; i <= last; ++i) {
            if (!segs[i].editable) {
                removed[i] = true;
                continue;
            }
            const qsizetype len = segs[i].text.size();
            cuts[i].push_back({std::clamp<qsizetype>(at - starts[i], 0, len),
                               std::clamp<qsizetype>(end - starts[i], 0, len),
                               i == target ? &list[m.index].second : nullptr});
        }
        ++count;
        pos = end;
    }
    for (size_t i = 0; i < segs.size(); ++i) {
        if (removed[i]) {
            segs[i].node.parent().remove_child(segs[i].node);
            continue;
        }
        if (cuts[i].empty())
            continue;
        const QString& text = segs[i].text;
        QString out;
        qsizetype kept = 0;
        for (const Cut& cut : cuts[i]) {
            out += QStringView(text).mid(kept, cut.from - kept);
            if (cut.insert)
                out += *cut.insert;
            kept = cut.to;
        }
        out += QStringView(text).mid(kept);
        setElementText(segs[i].node, out);
    }
    return count;
}

struct XmlBytes : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), qsizetype(size)); }
};

}  // namespace

struct DocxTemplate::Impl {
    QByteArray package;
    QString documentPart;
    pugi::xml_document doc;
    Names names;
    bool open = false;
};

DocxTemplate::DocxTemplate() : d(std::make_unique<Impl>()) {}
DocxTemplate::~DocxTemplate() = default;

bool DocxTemplate::open(const QString& path, QString* error) {
    d = std::make_unique<Impl>();
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        d = std::make_unique<Impl>();
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(unreadableFile(path));
    const qint64 size = f.size();
    if (size > maxDocumentFileSize)
        return fail(fileTooLarge(path, maxDocumentFileSize));
    // As many bytes as were judged: a file that grows meanwhile reads as cut.
    d->package = f.read(size);
    const ZipReader zip(d->package, notADocument());
    if (!zip.isOpen())
        return fail(zip.error());
    // A package without a document (a workbook, any other zip) is no Word document.
    d->documentPart = mainPart(zip, QStringLiteral("word/document.xml"));
    if (!zip.contains(d->documentPart))
        return fail(notADocument());
    const auto bytes = zip.read(d->documentPart);
    if (!bytes)
        return fail(zip.error());
    if (!parse(d->doc, *bytes, pugi::parse_declaration | pugi::parse_ws_pcdata))
        return fail(QStringLiteral("文件中的%1不是可读的文档").arg(d->documentPart));
    if (!isElement(d->doc.document_element(), "document"))
        return fail(notADocument());
    d->names = namesOf(d->doc.document_element());
    d->open = true;
    return true;
}

bool DocxTemplate::isOpen() const { return d->open; }

int DocxTemplate::replace(const QString& find, const QString& replacement, Qt::CaseSensitivity cs) {
    if (find.isEmpty())
        return 0;
    return replaceAll({{find, replacement}}, cs);
}

int DocxTemplate::replaceAll(const QList<Replacement>& replacements, Qt::CaseSensitivity cs) {
    if (!d->open)
        return 0;
    QList<Replacement> safe;
    safe.reserve(replacements.size());
    for (const Replacement& r : replacements)
        safe.append({r.first, xmlSafe(r.second)});
    int count = 0;
    for (const pugi::xml_node& p : paragraphs(d->names, d->doc))
        count += replaceInParagraph(d->names, p, safe, cs);
    return count;
}

QString DocxTemplate::text() const {
    if (!d->open)
        return QString();
    QStringList lines;
    for (const pugi::xml_node& p : paragraphs(d->names, d->doc)) {
        std::vector<Segment> segs;
        collectContainer(d->names, p, segs);
        QString line;
        for (const Segment& s : segs)
            if (s.text != QChar(objectMark))
                line += s.text;
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

bool DocxTemplate::saveAs(const QString& path) const {
    if (!d->open || path.isEmpty())
        return false;
    XmlBytes xml;
    d->doc.save(xml, "", pugi::format_raw, pugi::encoding_utf8);
    const ZipReader src(d->package, notADocument());
    if (!src.isOpen())
        return false;
    int error = 0;
    zip_t* dst = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!dst)
        return false;
    const QByteArray docName = d->documentPart.toUtf8();
    const zip_int64_t n = zip_get_num_entries(src.handle(), 0);
    bool ok = n > 0;
    for (zip_int64_t i = 0; ok && i < n; ++i) {
        const char* name = zip_get_name(src.handle(), zip_uint64_t(i), 0);
        if (!name) {
            ok = false;
            break;
        }
        const QByteArray entry(name);
        if (entry.endsWith('/')) {
            ok = zip_dir_add(dst, name, ZIP_FL_ENC_GUESS) >= 0;
            continue;
        }
        zip_source_t* s = entry == docName ? zip_source_buffer(dst, xml.bytes.constData(), zip_uint64_t(xml.bytes.size()), 0)
                                           : zip_source_zip(dst, src.handle(), zip_uint64_t(i), 0, 0, -1);
        if (!s) {
            ok = false;
        } else if (zip_file_add(dst, name, s, ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(s);
            ok = false;
        }
    }
    // The archive is written, to a temporary file renamed over path, only here.
    if (!ok || zip_close(dst) != 0) {
        zip_discard(dst);
        return false;
    }
    return true;
}

}  // namespace platform::office
