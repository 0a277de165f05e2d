#pragma once
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrl>

class QJsonObject;

namespace platform {

// Name/value pairs in document order, as a form's fields are read.
using FieldPairs = QList<QPair<QString, QString>>;

// One element of the document as the page showed it when the snapshot was
// taken.
struct PageElement {
    QString tagName;  // upper case: "INPUT", "A", "SELECT"
    QString id;
    QString name;     // the name attribute
    // For form controls their effective type in lower case ("text" for an
    // input without one, "select-one", "textarea"); otherwise the attribute.
    QString type;
    // For form controls the live value (typed text, the selected option's
    // value); otherwise the value attribute (a link's query text).
    QString value;
    bool checked = false;  // a checked box or radio, a selected option
    bool inBody = false;   // a descendant of the body
    int formIndex = -1;    // index in PageSnapshot::forms of the control's form
    FieldPairs attributes; // every attribute, lower-case names, in markup order

    // Attribute by name ignoring case; empty when absent.
    QString attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
};

struct PageForm {
    QString name;
    QString id;
};

// The document read at one moment: after each load, with each click, and on
// refresh. The page lives in another process; this copy is what the host
// reads synchronously.
struct PageSnapshot {
    bool loaded = false;  // false before the first document and after a failed load
    int serial = 0;       // the bridge's number of this snapshot within its document
    QUrl url;
    QString title;
    QString charset;      // the document's encoding as the engine names it ("GBK")
    bool hasBody = false;
    // The body's inner HTML as the engine serialises it: tags in lower case,
    // and the white space after </html> (a page file's final CR LF, as "\n")
    // is part of the body.
    QString bodyHtml;
    QString bodyText;     // the body's rendered text
    QList<PageForm> forms;
    QList<PageElement> elements;  // every element of the document, in document order

    // The document's element lookup: indices of the elements whose id or name
    // equals key (case-sensitive). Empty for an empty key.
    QList<int> lookup(const QString& key) const;
    // The one element that lookup finds, or nullptr when it finds none or several.
    const PageElement* find(const QString& key) const;
    // Indices of the elements of form formIndex, in document order.
    QList<int> formElements(int formIndex) const;

    // Reads the bridge's JSON form; an unreadable one gives loaded = false.
    static PageSnapshot fromJson(const QJsonObject& object);
};

// Why a click's fields could not be read; the host's click reader raises its
// error from this.
enum class ClickFault {
    None,
    NotFound,   // no element has the id (any more)
    Ambiguous,  // several elements have it as id or name
    NoForm,     // a clicked input that belongs to no form
};

// One click on a bound element, collected in the page at click time.
struct PageClick {
    QString id;         // the id the element was bound by
    QString tagName;    // upper case; empty when the fault is NotFound or Ambiguous
    QString linkValue;  // for a link: its value attribute, unparsed
    FieldPairs fields;  // for an input: its form's fields
    ClickFault fault = ClickFault::None;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::PageClick)
