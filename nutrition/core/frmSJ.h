#pragma once
#include <QWidget>

class QGroupBox;

namespace platform {
class Browser;
}

namespace nutrition {

// The main window of nutrane: one child at a time, its report pane WebEdit
// showing every report the program makes. Closing it ends the program.
class frmSJ : public QWidget {
    Q_OBJECT
public:
    explicit frmSJ(QWidget* parent = nullptr);

    QGroupBox* frameP;
    platform::Browser* WebEdit;

    // Prepares the window before it is first shown: the help text in the
    // report pane. Failures throw (the start-up reports them).
    void Form_Load();
    // The window is asked to close: the program ends at once.
    void Form_QueryUnload();

protected:
    void closeEvent(QCloseEvent* e) override;
};

// The text the report pane shows until the first report.
QString helpText();

}  // namespace nutrition
