#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace platform::ui {

class DeferredMessages;

// What a rule makes of an entry, the whole text a person typed into a grid
// cell or a box: taken, in the spelling it is kept in, or refused whole with
// the message that names it. A rule that only checks returns the refusal or
// nothing (std::optional<QString> converts), and the entry is kept as typed.
struct EntryReading {
    // Why the entry is not taken, in the words staff read.
    std::optional<QString> refusal;
    // The text kept in place of the entry as typed (a number's stored
    // spelling: blanks trimmed, full-width digits as ASCII).
    std::optional<QString> kept;
    // What the editor shows while the entry is typed, in place of the keys,
    // character for character so that the cursor keeps its place (full-width
    // digits shown as ASCII as a Chinese input method types them).
    std::optional<QString> shown;

    EntryReading() = default;
    EntryReading(std::optional<QString> why) : refusal(std::move(why)) {}  // NOLINT: a checking rule's answer
    EntryReading(std::nullopt_t) {}                                          // NOLINT
};

// The rule of a place where a person types: what an entry reads as.
using EntryRule = std::function<EntryReading(const QString& entry)>;

// Characters as the server counts them: a character beyond the basic plane
// is one, not two.
int characterCount(const QString& text);

// "“X”太长，没有填入。这里最多填N个字符。": the refusal of an entry longer
// than its place, a cell's or a box's.
QString tooLongRefusal(const QString& entry, int maxLength);

// "“X”不是一个日期，没有填入。请按年-月-日填写，如2024-01-10。": the
// refusal of an entry that is no date, a date picker's and a form's; nothing
// for a blank entry (the place's own message tells that one is needed). A
// form's message of its own goes before it.
QString notADateRefusal(const QString& entry);
// The same for an entry of the date's form that names no day of the calendar
// ("2024-02-30"): "“X”不是一个存在的日期，没有填入。".
QString noSuchDateRefusal(const QString& entry);

// The rule of a place that keeps at most maxLength characters: a longer
// entry is refused whole, with tooLongRefusal, never cut; no rule for 0.
EntryRule lengthRule(int maxLength);

// A place where a person types that a save commits before it reads the
// window: a grid, a date picker, a box under a rule.
class SaveCommit {
public:
    // Ends the entry being typed there and says at once what the place still
    // has to tell. False when that was a refused entry the user had not been
    // told of: what was typed is not taken, and the save must stop without
    // storing or reporting success. An entry refused earlier, whose message
    // the user has seen, does not stop a save.
    virtual bool commitForSave() = 0;

protected:
    ~SaveCommit() = default;
};

// What every save and report runs before it reads its window: commits every
// place of the window of w where a person types (every open cell editor of
// its grids, its date pickers, its boxes under a rule), each one told. False
// when any of them refused an entry: the save stops there.
bool commitForSave(QWidget* w);

// The text of an editor under a rule, the box's and a grid cell's. No key is
// ever refused: a refused "," or "e" would be dropped and the digits around it
// would join (12,7 into 127, 1e3 into 13). Whatever the rule refuses, or is
// longer than the place takes, stays in sight but is held back (Intermediate).
class EntryValidator : public QValidator {
public:
    EntryValidator(EntryRule rule, int maxLength, QObject* parent);
    State validate(QString& input, int& pos) const override;
    // The rule's reading of the text, and the length held to.
    EntryReading read(const QString& text) const;
    // Why the text is held back, in the words staff read; nothing when taken.
    std::optional<QString> refusal(const QString& text) const { return read(text).refusal; }
    // The text as it is kept once taken.
    QString kept(const QString& text) const;

private:
    EntryRule rule_;
    int maxLength_;
};

// A box (a line edit) that takes its entries by a rule, as a grid cell under
// one does: every key stays in sight; when the box is left (Tab, Enter, a
// click elsewhere, the focus going to another window) or a save commits it,
// an entry the rule takes is shown in the spelling it is kept in, and one it
// refuses is refused whole: the box shows what it held before the entry
// began, the user is told the message once no mouse button is down, and the
// save asked for straight from it stops. A text the program put there that
// the rule refuses (read from the database) stays as it is and stops every
// save until it is mended, each time told. An empty rule takes the box back
// to plain typing. The guard is a child of the box.
void setEntryRule(QLineEdit* box, EntryRule rule);
// The rule of a box; empty when it has none.
EntryRule entryRule(const QLineEdit* box);

}  // namespace platform::ui
