// TFrmTree: the base of the dialogs that let the user pick a SourceSafe
// project from a tree of one database's projects (add project, open from
// SourceSafe, other files, share, explorer).
//
// The tree loads its levels lazily: a node's sub-projects are read when the
// node is about to be shown as a grandchild, i.e. when its parent expands, so
// the expand buttons of the visible level are right without reading the
// whole database. F5 reloads the selected node; the database button (shown by
// the dialogs that may switch databases) logs into another database and
// rebuilds the tree.
//
// Ownership: the form holds its database for its whole life (a counted
// reference); the caller that made the form (the form factory) owns the form.
// Errors: failures to read the tree's projects are shown in an error box and
// leave the tree as it was; nothing escapes the public operations.
#pragma once

#include "dialogs/uQGTForm.h"
#include "SSAuto.h"

#include <QIcon>
#include <QList>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class TStatusBar;

class TFrmTree : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmTree")
public:
    // Data word of a node that the add-project dialog has just created.
    static constexpr int kCreatedMark = 1;

    TFrmTree(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmTree() override;

    // Called after every resize with the change of width and height since
    // the previous one.
    virtual void Resized(int widthChange, int heightChange);
    // The SourceSafe path (without "$") of the project to select after the
    // tree is rebuilt: the database's current project.
    virtual QString InitialProjectPath();
    // Loads the sub-projects of a node that has none loaded yet.
    virtual void LoadChildren(QTreeWidgetItem *node);
    // Reloads a node's sub-projects, keeping it expanded or collapsed.
    virtual void RefreshNode(QTreeWidgetItem *node);
    // Rebuilds the tree with the project at `rootPath` as its root.
    virtual void ShowTree(const QString &rootPath);

    // The SourceSafe path of a node without "$", ending in "/"; empty for none.
    QString NodePath(QTreeWidgetItem *node) const;
    // The node of `path` (without "$"), loading levels on the way; a path
    // that is not in the tree gives its nearest loaded ancestor, or the root.
    QTreeWidgetItem *FindNode(const QString &path);

    std::shared_ptr<IVSSDatabase> Database() const { return m_database; }
    void SetDatabase(const std::shared_ptr<IVSSDatabase> &database) { m_database = database; }
    QTreeWidgetItem *SelectedNode() const;
    void SelectNode(QTreeWidgetItem *node);
    // The node's data word (0, or kCreatedMark).
    static int NodeData(QTreeWidgetItem *node);
    static void SetNodeData(QTreeWidgetItem *node, int data);

    void LoadWindowSettings() override;

    // Components of the design, in its order.
    QWidget *pnlTop;
    QWidget *pnlLeft;
    QWidget *pnlRight;
    QPushButton *btnDataBase;
    QWidget *pnlProjects;
    QWidget *pnlProjectsTop;
    QLabel *lblProjects;
    QTreeWidget *tvProjects;
    TStatusBar *sbarStatus;
    QList<QIcon> imglFolders; // 0 folder closed, 1 folder open

protected:
    // Runs after every change of the tree's selection; nothing here.
    virtual void TreeSelectionChanged();
    // The present size becomes the reference of the next resize's change
    // (after a subclass sets its design size).
    void KeepSizeAsReference();
    // Shows an automation error (or any error) in the product's stop box.
    void ShowErrorBox(const QString &message);

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Layouts that subclasses extend with their own controls.
    QVBoxLayout *mainLayout;     // the form: pnlTop, middle row, sbarStatus
    QVBoxLayout *projectsLayout; // pnlProjects: caption strip, tree
    QVBoxLayout *rightLayout;    // pnlRight: buttons from the top

    void btnDataBaseClick();

private:
    void buildControls();
    void nodeExpanded(QTreeWidgetItem *node);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const QString &text);

    std::shared_ptr<IVSSDatabase> m_database; // held for the form's life
    int m_lastWidth = 0;                      // at the last resize
    int m_lastHeight = 0;
    QIcon m_nodeIcon; // closed normally, open when selected
};
