// The IDE's main window (class TAppBuilder, as the IDE's main form is
// called): the main menu, whose items carry the IDE's component names. Every
// menu item is a QAction owned by this window (a component of the main
// form); sub-menus hang off their parent items. Items of features this IDE
// does not have (compiling, debugging, the object inspector) are present for
// their names and disabled.
#pragma once

#include <QMainWindow>

namespace qgt::ide {
class IdeHost;
}

class TAppBuilder : public QMainWindow {
    Q_OBJECT
public:
    explicit TAppBuilder(qgt::ide::IdeHost &host);

    // Every item of the main menu, depth first, with its nesting depth.
    QList<QPair<QAction *, int>> allItems() const;
    QAction *findItem(const QString &name) const; // by component name, case ignored

    // Puts a top-level item (the version-control menu) into the menu bar,
    // before the Tools menu.
    void insertTopItem(QAction *item);
    void updateTitle();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    QAction *addMenu(const QString &name, const QString &caption);
    QAction *addItem(QAction *menu, const QString &name, const QString &caption, std::function<void()> handler = {},
                     const QKeySequence &key = {});
    void openFileDialog();
    void addFileDialog();
    void removeFileDialog();
    void saveCurrent(bool all);
    void showUnitList(bool forms);

    qgt::ide::IdeHost &m_host;
    QAction *m_toolsMenu = nullptr;
};
