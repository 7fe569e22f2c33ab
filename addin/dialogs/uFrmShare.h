// TFrmShare: "Share Items". The user shares SourceSafe files, or whole
// projects, into the SourceSafe project the current IDE project is bound to
// (the Share button), or drags them inside the tree onto any other project.
// Each share is confirmed first (TFrmShareConfirm); a project may take its
// sub-projects along, files never do. A failed share asks whether to go on;
// No stops a share of several files and the rest stay unshared. The dialog
// stays open until Cancel; the caller gets nothing back.
//
// TShareObject is what a drag carries: the project the drag started in (its
// tree path, ending in "/") and the names of the dragged files, none when
// the project itself is dragged. The tree accepts only this object, never
// data dragged in from elsewhere, and never the project the drag came from.
//
// Ownership: the share command owns the dialog (made by the form factory);
// the project handed to SetProject stays the caller's. Errors: failures to
// look up the items of a share pass on from ShareProject and ShareFileList;
// the button and the drop hand them, and the button a bound project that
// went away, to the application's exception display.
#pragma once

#include "dialogs/uFrmTreeList.h"

#include <QMimeData>
#include <QPoint>
#include <QStringList>

class QFrame;
class QLabel;
class QMouseEvent;
class QPushButton;
class TQGTProject;

class TShareObject : public QMimeData {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmShare")
public:
    // The private format the object announces; only the object itself, made
    // in this process, is ever accepted.
    static const QString MimeType;

    explicit TShareObject(const QString &sourcePath);

    void AddName(const QString &name);

    QString SourcePath; // tree path of the project dragged from, ending in "/"
    QStringList Names;  // the dragged files; empty: the project itself
};

class TFrmShare : public TFrmTreeList {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmShare")
public:
    // Auto-scroll margins of the tree while dragging, pixels.
    static constexpr int kScrollUpMargin = 15;
    static constexpr int kScrollDownMargin = 20;

    TFrmShare(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database);
    ~TFrmShare() override;

    // The bound IDE project whose SourceSafe project the Share button shares
    // into (not owned).
    void SetProject(TQGTProject *project);
    TQGTProject *Project() const { return m_project; }

    // Asks `text` with the confirmation window; the check box is enabled
    // exactly when `recurse` comes in true, and `recurse` goes out as ticked.
    // Returns the modal result (mrYes, mrNo).
    static int AskShare(const QString &text, bool &recurse);
    // Shares `item` into the project `target` with the current flag word;
    // on failure asks whether to continue and returns the answer.
    bool ShareOneItem(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSItem> &target);
    // Shares the project at `source` into `target` after asking; recursive
    // when the user ticked "Recurse Directories". False when not confirmed.
    bool ShareProject(const QString &source, const QString &target);
    // Shares the files `names` of the project `source` (ending in "/") into
    // `target` after asking, one level only, stopping at the first failure
    // the user does not go on from. False when not confirmed.
    bool ShareFileList(const QString &source, const QStringList &names, const QString &target);
    // The "Share:" and "With:" lines and the View button for the selection.
    void UpdateDetails();
    // The flag word the next share passes to SourceSafe.
    int ShareFlags() const { return m_shareFlags; }

    // The button and double-click handlers.
    void ShareClick();
    void ViewClick();

    // Dragging, as the widgets' events run it. The object a drag starting
    // from the file list or the tree carries; none without a selected
    // project, or from the list without a selected file.
    std::unique_ptr<TShareObject> CreateShareObject(bool fromFileList) const;
    // Where the tree scrolls with the mouse at `y` of `height`: -1 one line
    // up, 1 one line down, 0 not at all.
    static int AutoScrollStep(int y, int height);
    // Whether `dragged` may be dropped on `node`: our own drag object, on a
    // project other than the one it came from.
    bool AcceptsDrop(QTreeWidgetItem *node, const QMimeData *dragged) const;
    // The mouse over the tree at `pos` (viewport coordinates): scrolls near
    // the edges, then shows and accepts the candidate share, or refuses it.
    bool DragOverTree(const QPoint &pos, const QMimeData *dragged);
    // The drop at `pos`: shares what `dragged` carries into the project there,
    // selects that project when the share went through and reloads it.
    void DropOnTree(const QPoint &pos, const QMimeData *dragged);

    QFrame *pnlShareDetails;
    QLabel *lblShare;
    QLabel *lblShareSpec;
    QLabel *lblWith;
    QLabel *lblWithSpec;
    QPushButton *btnShare;
    QPushButton *btnCancel;
    QPushButton *btnView;

public Q_SLOTS:
    void reject() override; // Cancel: the dialog's only way out

protected:
    void TreeSelectionChanged() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // "Share:" for `names` of the project at `source`, shortened to the label.
    QString ShareSpecText(const QString &source, const QStringList &names) const;
    QString Shortened(const QString &path, int width) const;
    // The SourceSafe path (with "$") of the bound project; empty without one.
    // SourceSafe's error when the project went away passes on.
    QString TargetPath() const;
    // Starts a drag of the selection; the event loop runs it to its end.
    void BeginDrag(QWidget *from, bool fromFileList);
    bool fileListMouseEvent(QMouseEvent *event);
    bool treeMouseEvent(QMouseEvent *event);
    bool treeDragEvent(QEvent *event);

    TQGTProject *m_project = nullptr; // not owned
    int m_shareFlags = 0x1000;        // flag word of the next share
    // A press that may become a drag: where, and from which widget.
    QWidget *m_pressedIn = nullptr;
    QPoint m_pressPos;
    // A press on a row of a several-row selection keeps the selection for a
    // drag; without one it selects that row alone when released.
    int m_deferredRow = -1;
};
