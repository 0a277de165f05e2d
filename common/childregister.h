#pragma once
#include "common/values.h"
#include <QDate>
#include <QString>

class QComboBox;

namespace common {

// The card number the generator proposes for the current month: year, month
// and a running number from 0001, one above the greatest card number of the
// month already registered. Not reserved: saving looks it up like a typed one.
QString nextCardNo();
// The same for a given month (the generator's rule without the clock).
QString nextCardNo(const QDate& today);

// Where the child photos are stored: appFolder/server/vanto-data/data/vanto/files/
// (ends with "/").
QString photoFolder();

// A name for storing a copy of the picture file at sourcePath in photoFolder:
// the date and time to the millisecond, every field padded, a random number,
// and the source file name's extension when it is letters and digits only.
// A name of a file that is already in the folder is never returned.
QString newPhotoFileName(const QString& sourcePath);
QString newPhotoFileName(const QString& sourcePath, const QDateTime& now);

// The extension of a file name (not of the folders in its path) when it is
// made of ASCII letters and digits only; empty otherwise.
QString safeExtension(const QString& sourcePath);

// The settings value that holds the remembered default of combo n (1..16):
// "indexkey" + list number, cmb(5) and cmb(6) sharing lists 3 and 4 and
// cmb(14)..cmb(16) list 13.
QString valueListDefaultKey(int n);
// The remembered default of combo n; empty when none is stored.
QString valueListDefault(int n);
// The list (datatab indexkey) that combo n shows; 2 stands for the kindergartens.
int valueListOfCombo(int n);

// The windows that show the value-list combos cmb(1)..cmb(16): the editors
// refill them through this when they close.
class ValueListComboHost {
public:
    virtual ~ValueListComboHost() = default;
    virtual QComboBox* cmb(int n) const = 0;
    // The camera window hands over the file of its captured frame.
    virtual void setCapturedPhoto(const QString& path) { (void)path; }
};

// Fills every combo of the host from datatab (lists by id) and schooltab (by
// name), each entry with its row's id as item data; the combos are cleared
// first. Runs on dbRecordset with lastSql; throws on a database failure.
void fillValueListCombos(ValueListComboHost& host);
// Refills the combos that show a list (2: the kindergartens), keeping the text
// each combo showed.
void refillValueListCombos(ValueListComboHost& host, int list);

// The public members of the editor windows that a child window sets before it
// opens one (the value-list editors and the camera window read them here).
struct ChildEditorRequest {
    QString dataComeFrom;        // frmData's sComeFrom
    int dataFromIndex = 0;       // frmData's iFromIndex
    QString schoolComeFrom;      // frmSchool's sComeFrom
    QString camComeFrom;         // frmCam's sComeFrom
    ValueListComboHost* host = nullptr;  // the child window that opened the editor
};
ChildEditorRequest& childEditorRequest();

// The camera window for the child window in childEditorRequest(): the saved
// frame goes back to it when the request's come-from is "frmUser" or
// "frmUserEdit" exactly (with case) and names that window; under any other
// name the snapshot is only saved to its file. Takes and clears the request.
void showCamForChildWindow();

}  // namespace common
