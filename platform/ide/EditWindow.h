// The IDE's source editor window, one per open file, built the way add-ins
// expect to find it: a top-level window of class TEditWindow owning
// - the text control, class TEditControl (a plain-text editor; a read-only
//   file refuses typing), which paints into its viewport,
// - the status bar, class TStatusBar, with panels 0 (line and column),
//   1 ("Modified") and 2 ("Insert", "Overwrite" or "Read Only"), identified
//   by their panel identifiers 0, 1 and 2,
// - the editor's popup menu, class TPopupMenu, named "EditorLocalMenu".
// The window's file path (windowFilePath) is the file it shows.
// The classes live in the global namespace, as the IDE's own classes do.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

class TPopupMenu;
class TStatusBar;
class QTextDocument;

class TEditControl : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TEditControl(QWidget *parent);

Q_SIGNALS:
    void painted();     // after the control's own painting
    void modeChanged(); // insert/overwrite toggled

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

class TEditWindow : public QWidget {
    Q_OBJECT
public:
    // The window shows `document` (not owned; it outlives the window).
    TEditWindow(QTextDocument *document, const QString &fileName);

    TEditControl *editControl() const { return m_edit; }
    TStatusBar *statusBar() const { return m_statusBar; }
    TPopupMenu *popupMenu() const { return m_popup; }
    QString fileName() const { return m_fileName; }

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void updateStatus(); // panels from the cursor, modification and mode

    // Asked before the window closes; false keeps it open. The host decides
    // (it asks whether to save a changed file).
    std::function<bool()> onCloseQuery;

    static constexpr int kModePanelId = 2;
    // The word panel 2 shows for a read-only file: "Read Only", or the
    // word of the IDE's language (set once, before windows are made).
    static QString readOnlyWord();
    static void setReadOnlyWord(const QString &word);

Q_SIGNALS:
    void activated();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildPopup();

    QString m_fileName;
    TEditControl *m_edit = nullptr;
    TStatusBar *m_statusBar = nullptr;
    TPopupMenu *m_popup = nullptr;
};
