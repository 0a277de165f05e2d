#pragma once
#include <QDateEdit>

namespace platform::ui {

// The date picker of every window: a date edit shown as yyyy-MM-dd with a
// calendar, on which typing a date gives the date typed. A click on the
// year, month or day selects that whole part, so what is typed replaces it;
// "-", "/" and "." move on to the next part. When a part is full the edit
// moves on by itself, and the separator typed right after is taken as the
// one that move already made, never as a further step. A picker showing its
// blank (the special value text at the minimum date) starts a typed date
// from today, year first.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool showsBlank() const;
    void selectCurrentPart();
    void nextPart();

    // The last key filled a part and the edit moved on to the next one.
    bool movedOnByItself_ = false;
};

}  // namespace platform::ui
