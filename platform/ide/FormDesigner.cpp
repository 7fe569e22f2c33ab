#include "FormDesigner.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormDesigner::TFormDesigner(const QString &formName, const QString &formFile)
    : m_formName(formName.isEmpty() ? QFileInfo(formFile).completeBaseName() : formName)
{
    setObjectName(m_formName);
    resize(420, 320);
    m_lock = new QLabel(this);
    m_lock->setObjectName(QStringLiteral("lblLock"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("FormText"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lock);
    layout->addWidget(m_text);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            Q_EMIT formChanged();
    });
    updateTitle();
}

void TFormDesigner::showForm(const QString &text, bool editable)
{
    m_loading = true;
    m_text->setPlainText(text);
    m_text->setReadOnly(!editable);
    m_loading = false;
}

QString TFormDesigner::formText() const { return m_text->toPlainText(); }

bool TFormDesigner::isEditable() const { return !m_text->isReadOnly(); }

bool TFormDesigner::changeForm(const QString &text)
{
    if (!isEditable())
        return false;
    m_text->setPlainText(text); // reported through textChanged, as typing is
    return true;
}

void TFormDesigner::setLocked(bool locked)
{
    m_locked = locked;
    updateTitle();
}

void TFormDesigner::updateTitle()
{
    setWindowTitle(m_formName);
    m_lock->setText(m_locked ? QStringLiteral("Controls locked") : QStringLiteral("Controls unlocked"));
}

bool TFormDesigner::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Q_EMIT selected();
    return QWidget::event(event);
}
