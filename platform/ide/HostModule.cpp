#include "HostModule.h"

#include "EditWindow.h"
#include "FormDesigner.h"
#include "vcl/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

namespace qgt::ide {

namespace {

// The form's name: "object Form1: TForm1" in a text form; in a binary form
// ("TPF0", then the class and the object name as length-prefixed strings).
QString formNameOf(const QByteArray &data, bool *isText)
{
    *isText = !data.startsWith("TPF0");
    if (!*isText) {
        int pos = 4;
        auto shortString = [&]() {
            if (pos >= data.size())
                return QByteArray();
            const int length = quint8(data[pos]);
            const QByteArray value = data.mid(pos + 1, length);
            pos += 1 + length;
            return value;
        };
        shortString(); // class name
        return QString::fromLatin1(shortString());
    }
    const QString text = QString::fromLatin1(data).trimmed();
    if (!text.startsWith(u"object ", Qt::CaseInsensitive) && !text.startsWith(u"inherited ", Qt::CaseInsensitive))
        return {};
    return text.section(u' ', 1, 1).section(u':', 0, 0).trimmed();
}

} // namespace

bool hasReadOnlyAttribute(const QString &fileName)
{
    // The owner's write permission plays the part of the read-only
    // attribute; access() would say "writable" to a privileged user.
    const QFileInfo info(fileName);
    return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

QString formFileFor(const QString &fileName)
{
    const QFileInfo info(fileName);
    for (const char *ext : {".dfm", ".DFM", ".Dfm"}) {
        const QString candidate = info.dir().filePath(info.completeBaseName() + QLatin1String(ext));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

QString formNameOfFile(const QString &formFile)
{
    QFile file(formFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    bool isText = false;
    return formNameOf(file.readAll(), &isText);
}

namespace {

bool writeFile(const QString &fileName, const QByteArray &data, QString *error)
{
    // An existing read-only file is refused, as the IDE does; a replacing
    // write would otherwise succeed in a writable folder.
    if (hasReadOnlyAttribute(fileName)) {
        *error = QStringLiteral("Cannot create file %1. Access denied.").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("Cannot write file %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    return true;
}

} // namespace

HostModule::HostModule(const QString &fileName, bool isProject, QObject *parent)
    : QObject(parent), m_fileName(fileName), m_isProject(isProject), m_document(new QTextDocument(this))
{
    m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document));
    // Every change the user makes to the text is news for the notifiers;
    // reading the file is not.
    connect(m_document, &QTextDocument::contentsChanged, this, [this] {
        if (!m_reading)
            notify(ncEditorModified);
    });
}

HostModule::~HostModule()
{
    delete m_designer.data();
    if (m_editWindow && m_deferWindowDeletion) {
        m_editWindow->onCloseQuery = nullptr;
        m_editWindow->hide();
        // The window outlives this module's text for a moment; give it its own.
        auto *spare = new QTextDocument(m_editWindow);
        spare->setDocumentLayout(new QPlainTextDocumentLayout(spare));
        m_editWindow->editControl()->setDocument(spare);
        m_editWindow->deleteLater();
    } else {
        delete m_editWindow.data();
    }
}

bool HostModule::readText(QString *error)
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("File %1 not found or not readable: %2")
                     .arg(QDir::toNativeSeparators(m_fileName), file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    m_utf8 = !utf8.hasError();
    if (!m_utf8)
        text = QString::fromLatin1(data);
    m_crlf = data.contains("\r\n") || !data.contains('\n');
    text.replace(u"\r\n"_qs, u"\n"_qs);
    m_reading = true;
    m_document->setPlainText(text);
    m_reading = false;
    m_document->setModified(false);
    return true;
}

void HostModule::readForm()
{
    m_formFile = m_isProject ? QString() : formFileFor(m_fileName);
    m_formModified = false;
    if (m_formFile.isEmpty())
        return;
    QFile file(m_formFile);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    m_formName = formNameOf(data, &m_formIsText);
    if (m_formIsText) {
        m_formText = QString::fromLatin1(data);
        m_formText.replace(u"\r\n"_qs, u"\n"_qs);
    } else {
        m_formText = QStringLiteral("object %1\n  (binary form, %2 bytes)\nend\n").arg(m_formName).arg(data.size());
    }
    if (m_designer)
        m_designer->showForm(m_formText, m_formIsText);
}

void HostModule::applyReadOnly()
{
    m_readOnly = hasReadOnlyAttribute(m_fileName);
    if (m_editWindow)
        m_editWindow->setReadOnly(m_readOnly);
}

bool HostModule::load(QString *error)
{
    if (!readText(error))
        return false;
    readForm();
    applyReadOnly();
    return true;
}

bool HostModule::reload(QString *error)
{
    // The cursor stays where the user had it, as far as the new text reaches.
    const int position = m_editWindow ? m_editWindow->editControl()->textCursor().position() : 0;
    if (!readText(error))
        return false;
    if (m_editWindow) {
        QTextCursor cursor(m_document);
        cursor.setPosition(qMin(position, m_document->characterCount() - 1));
        m_editWindow->editControl()->setTextCursor(cursor);
    }
    readForm();
    applyReadOnly();
    if (m_editWindow)
        m_editWindow->updateStatus();
    return true;
}

QString HostModule::text() const { return m_document->toPlainText(); }

void HostModule::setText(const QString &text)
{
    m_document->setPlainText(text);
    m_document->setModified(true);
}

bool HostModule::isModified() const { return m_document->isModified() || m_formModified; }

bool HostModule::save(bool force, QString *error)
{
    if (!force && !isModified())
        return true;
    notify(ncBeforeSave);
    QString text = m_document->toPlainText();
    if (m_crlf)
        text.replace(u"\n"_qs, u"\r\n"_qs);
    if (!writeFile(m_fileName, m_utf8 ? text.toUtf8() : text.toLatin1(), error))
        return false;
    m_document->setModified(false);
    if (m_formModified && m_formIsText) {
        QString form = m_designer ? m_designer->formText() : m_formText;
        form.replace(u"\n"_qs, u"\r\n"_qs);
        if (!writeFile(m_formFile, form.toLatin1(), error))
            return false;
        m_formText = form;
        m_formModified = false;
    }
    applyReadOnly();
    if (m_editWindow)
        m_editWindow->updateStatus();
    notify(ncAfterSave);
    return true;
}

TEditWindow *HostModule::editWindow()
{
    if (!m_editWindow) {
        m_editWindow = new TEditWindow(m_document, m_fileName);
        m_editWindow->setReadOnly(m_readOnly);
        m_editWindow->onCloseQuery = [this] { return onCloseQuery ? onCloseQuery() : true; };
        connect(m_editWindow, &TEditWindow::activated, this, [this] { Q_EMIT editorActivated(this); });
    }
    return m_editWindow;
}

void HostModule::showSource()
{
    TEditWindow *window = editWindow();
    window->show();
    window->raise();
    window->activateWindow();
    Q_EMIT editorActivated(this);
}

TFormDesigner *HostModule::designer()
{
    if (!hasForm())
        return nullptr;
    if (!m_designer) {
        m_designer = new TFormDesigner(m_formName, m_formFile);
        m_designer->showForm(m_formText, m_formIsText);
        m_designer->setLocked(m_locked);
        connect(m_designer, &TFormDesigner::formChanged, this, [this] {
            m_formModified = true;
            notify(ncFormModified);
        });
        connect(m_designer, &TFormDesigner::selected, this, [this] { Q_EMIT designerActivated(this); });
    }
    return m_designer;
}

void HostModule::showDesigner()
{
    if (TFormDesigner *window = designer()) {
        window->show();
        window->raise();
        window->activateWindow();
        Q_EMIT designerActivated(this);
    }
}

void HostModule::setControlsLocked(bool locked)
{
    m_locked = locked;
    if (m_designer)
        m_designer->setLocked(locked);
}

bool HostModule::attachNotifier(TIModuleNotifier *notifier)
{
    if (!notifier || m_notifiers.contains(notifier))
        return false;
    m_notifiers.append(notifier);
    return true;
}

bool HostModule::detachNotifier(TIModuleNotifier *notifier) { return m_notifiers.removeOne(notifier); }

void HostModule::notify(TNotifyCode code)
{
    const QList<TIModuleNotifier *> snapshot = m_notifiers;
    for (TIModuleNotifier *notifier : snapshot) {
        if (!m_notifiers.contains(notifier))
            continue; // detached by an earlier one
        try {
            notifier->Notify(code);
        } catch (...) {
            vcl::Application::instance().handleException(this, std::current_exception());
        }
    }
}

} // namespace qgt::ide
