#pragma once
#include <QMap>
#include <QStringList>

#include <functional>

class QWidget;

namespace testsupport {

// Runs look on the first modal window the call opens (Qt's own, no test
// responder installed), then closes it. A window opened over another modal
// one (opener) is looked for above it. False when no window came.
bool whileModal(const std::function<void()>& call, const std::function<void(QWidget*)>& look,
                QWidget* opener = nullptr);

// The rows of a Qt file dialog's list once at least rows of them have been
// read (the folder is read in the background): each row's four column texts
// (name, size, type, date) by name. Nothing when they do not come.
QMap<QString, QStringList> fileDialogRows(QWidget* dialog, int rows);

}  // namespace testsupport
