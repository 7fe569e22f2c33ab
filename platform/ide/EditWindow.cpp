/*
 * Builds the source editor window. TEditControl is a no-wrap monospace QPlainTextEdit that toggles
 * insert and overwrite on a bare Insert key and opens its top-level window's popup on right-click.
 * TEditWindow stacks the control over a three-panel status bar, fills the popup, and refreshes the
 * panels whenever the cursor, the modification flag or the mode changes. Closing can be vetoed
 * through onCloseQuery, and window activation is re-emitted as activated(). The read-only word is
 * one process-wide value read by every window.
 */
#include "EditWindow.h"

#include "vcl/PopupMenu.h"
#include "vcl/StatusBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBlock>
#include <QVBoxLayout>

TEditControl::TEditControl(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    setFont(font);
}

void TEditControl::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    Q_EMIT painted();
}

void TEditControl::keyPressEvent(QKeyEvent *event)
{
    // Only an unmodified Insert toggles the mode; Shift+Insert and other combinations fall through
    // to the base handler. The return keeps the base class from also handling the key.
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        Q_EMIT modeChanged();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TEditControl::contextMenuEvent(QContextMenuEvent *event)
{
    // If the control is not inside a TEditWindow, or that window has no popup, the event is
    // swallowed and no menu appears; the base class's default menu is never shown.
    auto *window = qobject_cast<TEditWindow *>(this->window());
    if (window && window->popupMenu())
        window->popupMenu()->popup(event->globalPos());
}

TEditWindow::TEditWindow(QTextDocument *document, const QString &fileName) : m_fileName(fileName)
{
    // Closing only hides the window, and the object stays alive for whoever created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QFileInfo(fileName).fileName());
    setWindowFilePath(fileName);
    resize(640, 480);

    // The controls are owned by the window itself (direct children), as the
    // components of a form are.
    m_edit = new TEditControl(this);
    m_edit->setObjectName(QStringLiteral("Editor"));
    m_edit->setDocument(document);
    m_statusBar = new TStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    // updateStatus finds these panels by identifier through indexOfId, not by position.
    m_statusBar->addPanel(90);
    m_statusBar->addPanel(80);
    m_statusBar->addPanel(90);
    m_popup = new TPopupMenu(this);
    m_popup->setObjectName(QStringLiteral("EditorLocalMenu"));
    buildPopup();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_statusBar);

    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, &TEditWindow::updateStatus);
    connect(m_edit, &QPlainTextEdit::modificationChanged, this, &TEditWindow::updateStatus);
    connect(m_edit, &TEditControl::modeChanged, this, &TEditWindow::updateStatus);
    // Runs once here so the panels show "1: 1" and the mode before any signal fires.
    updateStatus();
}

void TEditWindow::buildPopup()
{
    auto add = [this](const QString &name, const QString &caption, auto slot) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        // The window is the context object, so these lambda slots are disconnected when it is
        // destroyed.
        connect(action, &QAction::triggered, this, slot);
        m_popup->addAction(action);
        return action;
    };
    // Goes through close(), so onCloseQuery can still veto it.
    add(QStringLiteral("ecClosePage"), QStringLiteral("&Close Page"), [this] { close(); });
    m_popup->addSeparator();
    add(QStringLiteral("ecCut"), QStringLiteral("Cu&t"), [this] { m_edit->cut(); });
    add(QStringLiteral("ecCopy"), QStringLiteral("&Copy"), [this] { m_edit->copy(); });
    add(QStringLiteral("ecPaste"), QStringLiteral("&Paste"), [this] { m_edit->paste(); });
    add(QStringLiteral("ecSelectAll"), QStringLiteral("Select &All"), [this] { m_edit->selectAll(); });
}

namespace {
// A function-local static, made on first use and shared by all windows.
QString &readOnlyWordValue()
{
    static QString word = QStringLiteral("Read Only");
    return word;
}
} // namespace

QString TEditWindow::readOnlyWord() { return readOnlyWordValue(); }

void TEditWindow::setReadOnlyWord(const QString &word)
{
    // An empty word restores the default instead of leaving panel 2 blank.
    readOnlyWordValue() = word.isEmpty() ? QStringLiteral("Read Only") : word;
}

void TEditWindow::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    // A read-only editor still shows its cursor, so keys can move it.
    m_edit->setTextInteractionFlags(readOnly ? Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse
                                             : Qt::TextEditorInteraction);
    updateStatus();
}

bool TEditWindow::isReadOnly() const { return m_edit->isReadOnly(); }

void TEditWindow::updateStatus()
{
    const QTextCursor cursor = m_edit->textCursor();
    m_statusBar->setPanelText(m_statusBar->indexOfId(0),
                              QStringLiteral("%1: %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
    m_statusBar->setPanelText(m_statusBar->indexOfId(1),
                              m_edit->document()->isModified() ? QStringLiteral("Modified") : QString());
    QString mode = m_edit->overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert");
    // Read-only replaces the insert or overwrite word.
    if (m_edit->isReadOnly())
        mode = readOnlyWord();
    m_statusBar->setPanelText(m_statusBar->indexOfId(kModePanelId), mode);
}

void TEditWindow::closeEvent(QCloseEvent *event)
{
    // With no handler set, the close always goes ahead.
    if (onCloseQuery && !onCloseQuery())
        event->ignore();
    else
        event->accept();
}

bool TEditWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT activated();
    // The signal goes out first and the base result is returned, so activation is not consumed
    // here.
    return QWidget::event(event);
}
