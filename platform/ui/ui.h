#pragma once
#include <QString>
#include <exception>

class QDialog;
class QPrintPreviewDialog;
class QFont;
class QIcon;
class QSize;
class QGroupBox;
class QWidget;

// Message boxes, input boxes, file dialogs, modal windows and "end the
// program", all through one seam: a Responder that tests install to record
// every text shown and to give scripted answers.

namespace platform::ui {

enum class Buttons { Ok, YesNo, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };
// The picture beside a message's text; a plain box has none.
enum class Icon { None, Question, Information, Warning, Critical };

struct Message {
    QString text;
    QString title;
    Buttons buttons;
    Icon icon = Icon::None;
};

// What a file dialog asks for.
enum class FileKind {
    Existing,  // a file that is there, to open
    AnyName,   // any name, a file that does not exist yet too
    Save,      // a file to write; replacing one that is there is asked first
};

struct FileRequest {
    FileKind kind;
    QString caption;
    QString filter;
    QString initial;
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual Answer message(const Message& m) = 0;
    virtual QString input(const QString& prompt, const QString& title, const QString& value) = 0;
    virtual QString fileName(const FileRequest& request) = 0;
    // A modal window is about to run its loop: drive it, and close it.
    virtual void dialogShown(QDialog* dialog) = 0;
    // The program asked to end. Must not return (tests throw ProgramEnded).
    virtual void endProgram() = 0;
};

// Thrown by a test responder to unwind out of a routine that ended the program.
struct ProgramEnded : std::exception {
    const char* what() const noexcept override { return "program ended"; }
};

// Application (application.h) calls it once its QApplication is made: Qt's
// own buttons and dialogs (确定, 取消, the file, print and preview dialogs)
// speak Chinese whatever the desktop's language, Qt's file dialogs are used
// in place of the desktop's and open wide enough for their columns, the
// forms get the 9-point CJK font their sizes were made for, Escape keeps to
// the rule of escapekey.h and Enter and Tab to that of formkeys.h.
void prepareApplication();
// The program's title, its main window's caption: a message box or input box
// without a title of its own carries it. Every other window's title is its
// own caption alone.
void setProgramTitle(const QString& title);
// The font prepareApplication gives every window.
QFont formFont();
// Fixes a laid-out window at its designed size, made larger where its
// layout needs more at the forms' font, so no text is cut.
void fixDesignedSize(QWidget* window, int width, int height);
// Makes the line edits, combo boxes and date edits placed inside window (not
// by a layout) as high as a line of their font needs inside their frames,
// where they are lower; their tops stay.
void fitEntryHeights(QWidget* window);
// Moves the controls of a group box down, all by the same distance, so that
// none lies under its title at the box's font; returns the distance in
// pixels (0 when they are clear of it).
int clearGroupBoxTitle(QGroupBox* box);

void setResponder(Responder* responder);
Responder* responder();

Answer message(const QString& text, Buttons buttons = Buttons::Ok, const QString& title = QString(),
               Icon icon = Icon::None);
QString inputBox(const QString& prompt, const QString& title = QString(), const QString& value = QString());
// filter: Qt's form ("Pictures (*.png *.jpg);;All (*)"); selectedFilter the
// index of the one preselected; initial the file name the dialog starts with,
// placed by startingPath. An empty text when the user cancels.
QString fileName(QWidget* parent, FileKind kind, const QString& caption, const QString& filter,
                 const QString& initial = QString(), int selectedFilter = 0);
// fileName of the kinds Existing and Save.
QString openFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& initial = QString(), int selectedFilter = 0);
QString saveFileName(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& initial = QString(), int selectedFilter = 0);
// Where every file dialog starts, ours and the print dialog's "打印到文件":
// in the folder an absolute path names, else in the user's home folder with
// the name given; never in the folder the program was started from.
QString startingPath(const QString& initial);
// A filter of description and pattern pairs separated by "|" in Qt's form.
QString filterFromPairs(const QString& pairs);
// Shows the dialog modally and returns its result code.
int execDialog(QDialog& dialog);
// Shows a print preview modally at a size that shows a whole page: most of
// the screen, centred, the page fitted to the width.
int execPrintPreview(QPrintPreviewDialog& dialog);
// True while a message box or modal window opened through this seam is open,
// or while a BusyScope lives.
bool insideModal();
// A stretch of work that lets the window system repaint (a long import with
// its wait window) but must take no other command meanwhile: the windows'
// click handlers see insideModal() and drop what arrives.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};
// Whether the icon, drawn at size, leaves any pixel that is not wholly
// transparent: a picture a button can show.
bool drawsSomething(const QIcon& icon, const QSize& size);
// Ends the program at once: nothing after the call runs.
[[noreturn]] void endProgram();

}  // namespace platform::ui
