#pragma once
#include <QString>

class QDateTimeEdit;
class QPoint;

namespace testsupport {

// Clicks the mouse on part (0 the year, 1 the month, 2 the day of a
// yyyy-MM-dd text) of a date edit's text, in the middle of the part, the
// way staff point at it.
void clickDatePart(QDateTimeEdit* edit, int part);

// That point, in the coordinates of the edit's line edit (which takes the
// clicks); a null point when the text has no such part.
QPoint datePartPoint(QDateTimeEdit* edit, int part);

// Types text key by key to the widget that has the keyboard focus, as the
// keyboard does; a character beyond ASCII comes as the text of a key, the
// way an input method sends it.
void typeKeys(const QString& text);

// Tab on the widget that has the keyboard focus.
void pressTab();

// What a date picker says of a typed date it refused.
QString notAnExistingDate(const QString& typed);
QString notAWholeDate(const QString& typed);

}  // namespace testsupport
