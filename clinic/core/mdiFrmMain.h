#pragma once
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStyle>

class QMdiArea;
class QToolBar;
class QAction;

namespace clinic {

// One entry of the main window's toolbar: a button (its key, caption, tool
// tip, description and picture, numbered from 1 in the toolbar's image list)
// or, with an empty key, a separator.
struct ToolbarButton {
    QString key;
    QString caption;
    QString toolTip;
    QString description;
    int image = 0;
};
struct ToolbarLayout {
    QList<QStyle::StandardPixmap> images;  // imlToolbarIcons
    QList<ToolbarButton> buttons;
};
// pelmora's ten entries; the toolbar of the running program, which the main
// window is built with (pelmora's unless the program installs its own).
ToolbarLayout pelmoraToolbar();
ToolbarLayout& toolbarLayout();
// The tool tip of 导出打印, the same in every program.
QString exportPrintToolTip();

// The product name, a program setting: the main window's caption and the
// program's title.
QString productName();

// The frame of the program: the page windows open inside it, under its
// toolbar. It refuses to close; the program ends through 退出.
class mdiFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit mdiFrmMain(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return area_; }
    QToolBar* ToolbarHealth;
    // The toolbar's button of a key (tj_sjet, xx_yey, xx_zjm, xx_dy, ...).
    QAction* toolbarButton(const QString& key) const;

    void webAction(int index);
    void help_Click();
    void exit_Click();
    void about_Click();
    // The file dialog of the child windows' photo choice: a typed name of a
    // file that is not there is returned as it is. Parented to the main
    // window when there is one.
    static QString selectFile(const QString& sFileName, const QString& filterStr);
    void ToolbarHealth_ButtonClick(const QString& key);

    // Lets the program close the window itself (tests, a fresh start).
    void allowClose() { allowClose_ = true; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QMdiArea* area_;
    bool allowClose_ = false;
};

}  // namespace clinic
