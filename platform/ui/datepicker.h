#pragma once
#include "platform/ui/entryrule.h"

#include <QDate>
#include <QDateEdit>
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

namespace platform::ui {

class DeferredMessages;

// The date picker of every window: a date edit shown as yyyy-MM-dd with a
// calendar, on which typing a date gives the date typed, or the user is told.
// A click on the year, month or day selects that whole part, so what is typed
// replaces it; "-", "/" and "." move on to the next part. When a part is full
// the edit moves on by itself, and the separator typed right after is taken
// as the one that move already made, never as a further step. A picker
// showing its blank (the special value text at the minimum date) starts a
// typed date with an empty year.
//
// Every key of an entry is kept and shown as typed. While the keys make a
// whole date that exists (a year of four digits, a month and a day of that
// month, within the picker's range) the picker holds it; otherwise it holds
// the date it had before the entry began. The entry ends when the picker is
// left (Tab, Enter, a click elsewhere, the focus going to another window, a
// save's commitForSave): an entry that is no such date is refused whole, the
// picker keeps the date it had before (a blank stays blank), and one message
// quotes what was typed and says why it was not taken, once no mouse button
// is down. Escape drops the entry without a word and goes no further (the
// window does not take it as its own); with no entry it goes on to the
// window. A read-only picker is drawn as a read-only text box is.
class DatePicker : public QDateEdit, public SaveCommit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // Ends an entry being typed, as leaving the picker does. False when it
    // was refused.
    bool finishEntry();
    // Drops an entry being typed, as Escape does.
    void dropEntry();
    // Who tells of a refused entry in place of the picker (the grid, for its
    // date cells, tells it with its own messages).
    void setRefusalHandler(std::function<void(const QString&)> handler);

protected:
    // What a save runs before it reads the picker (commitForSave of its
    // window): ends an entry being typed and says at once what the picker
    // still has to tell; false when that was a refused entry, whose date is
    // not in the picker.
    bool commitForSave() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // What has been typed since the entry began, part by part.
    struct Entry {
        QDate before;   // the date held when the entry began
        bool blank = false;  // it was the blank
        std::array<QString, 3> parts;  // year, month and day, as typed or as shown
        int part = 0;           // the part the next key goes to
        int reached = 0;        // the last part an entry on the blank has come to
        bool fresh = true;      // the next digit replaces the part
        bool movedOn = false;   // the last digit filled its part and moved on
    };

    // How the picker looks while it is read-only, and again once it is not.
    void showLocked(bool locked);
    bool showsBlank() const;
    void selectCurrentPart();
    // The entry being typed, begun from what the picker shows if none is.
    Entry& entry();
    // Takes a key into the entry; false for a key the entry leaves alone.
    bool typeKey(const QKeyEvent* event);
    void typeText(const QString& text);
    void erase(bool backwards);
    void toPart(int part);
    // The entry as a date text, quoted in its message.
    QString entryText() const;
    // The date the entry makes; none, and why into why, when it makes none.
    std::optional<QDate> entryDate(QString* why) const;
    // Holds the entry's date, or the date from before while the keys make
    // none, and shows the keys as typed.
    void follow();
    void hold(const QDate& date);
    void showEntry();
    // Shows the date held, as the edit shows it, and forgets the entry.
    void endEntry();
    void refuse(const QString& message);

    std::optional<Entry> entry_;
    bool holding_ = false;
    std::function<void(const QString&)> refusalHandler_;
    DeferredMessages* messages_ = nullptr;
};

}  // namespace platform::ui
