#pragma once
#include <QMainWindow>

class QMdiArea;
class QToolBar;
class QAction;

namespace clinic {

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
    void loadPageConfig();

    // Lets the program close the window itself (tests, a fresh start).
    void allowClose() { allowClose_ = true; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QMdiArea* area_;
    bool allowClose_ = false;
};

}  // namespace clinic
