// The editor hook's status panel: the SourceSafe state of the current file
// after every paint of the editor, and its hint naming the holders.
#include "uEditHookComp.h"

#include "IdeInterfaces.h"
#include "sourcesafe/uQGTItems.h"
#include "vcl/StatusBar.h"

#include <QWidget>

void TEditHookComp::AddStatusPanel()
{
    TStatusBar *bar = EditorStatusBar;
    const int index = bar->addPanel(kStatusPanelWidth, TStatusBar::Bevel::Raised);
    StatusPanel = bar->panelId(index);
    bar->addPanel(0);
    if (index > 0)
        bar->setPanelWidth(index - 1, bar->panelWidth(index - 1) + 10);
}

QRect TEditHookComp::StatusPanelRect() const
{
    if (!EditorStatusBar || StatusPanel < 0)
        return {};
    return EditorStatusBar->panelRect(EditorStatusBar->indexOfId(StatusPanel));
}

bool TEditHookComp::ShowsCurrentFile()
{
    // The IDE keeps one editor window per file; a window that does not show
    // the IDE's current file must not show (or act on) that file's state.
    const QString shown = EditorWindow ? EditorWindow->windowFilePath() : QString();
    if (shown.isEmpty() || !ActiveFiles || !ActiveFiles->Services)
        return true;
    return shown == ActiveFiles->Services->CurrentEditorFile();
}

TQGTItem *TEditHookComp::CurrentItem() { return ActiveFiles ? ActiveFiles->CurrentItem() : nullptr; }

int TEditHookComp::FileState() { return EditFileStateOf(CurrentItem()); }

QString TEditHookComp::StateText()
{
    TQGTItem *item = CurrentItem();
    return EditFileStateText(item, EditFileStateOf(item));
}

void TEditHookComp::ShowState()
{
    if (!EditorStatusBar || StatusPanel < 0 || !ShowsCurrentFile())
        return;
    EditorStatusBar->setPanelText(EditorStatusBar->indexOfId(StatusPanel), StateText());
}

QString TEditHookComp::HintText()
{
    TQGTItem *item = CurrentItem();
    return EditFileHintText(item, EditFileStateOf(item));
}

bool TEditHookComp::EditorShowHint(QString &hintText, bool & /*canShow*/, qgt::vcl::HintInfo &info)
{
    if (!EditorStatusBar || info.hintControl != EditorStatusBar.data())
        return false;
    const QRect panel = StatusPanelRect();
    if (panel.isNull() || info.cursorPos.x() <= panel.left() || info.cursorPos.x() >= panel.left() + panel.width())
        return false;
    info.hintWindowClass = QStringLiteral("TQGTHintWindow");
    info.cursorRect = panel;
    info.hideTimeout = 10000;
    info.hintPos =
        EditorStatusBar->mapToGlobal(QPoint(panel.left(), 0)) - QPoint(0, 2 * StatusLineHeight + StatusLineHeight / 2);
    hintText = HintText();
    return true;
}
