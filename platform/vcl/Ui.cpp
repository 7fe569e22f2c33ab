#include "Ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <memory>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qgt::vcl {

namespace {

UiResponder *g_responder = nullptr;
QPointer<QWidget> g_owner;

QMessageBox::StandardButtons buttonsFor(int flags)
{
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconFor(int flags)
{
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int resultFor(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Cancel:
        return mrCancel;
    case QMessageBox::Abort:
        return mrAbort;
    case QMessageBox::Retry:
        return mrRetry;
    case QMessageBox::Ignore:
        return mrIgnore;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        return mrCancel;
    }
}

// Builds a request for the installed responder and returns its answer.
UiAnswer ask(UiRequest::Kind kind, const QString &caption, const QString &text, const QString &value = QString(),
             const QString &filter = QString(), int flags = 0)
{
    Q_ASSERT(g_responder);
    UiRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = text;
    request.value = value;
    request.filter = filter;
    request.flags = flags;
    return g_responder->respond(request);
}

QWidget *parentWindow()
{
    if (g_owner)
        return g_owner;
    return QApplication::activeWindow();
}

} // namespace

UiResponder *setUiResponder(UiResponder *responder)
{
    UiResponder *previous = g_responder;
    g_responder = responder;
    return previous;
}

UiResponder *uiResponder() { return g_responder; }

void setModalOwner(QWidget *owner) { g_owner = owner; }
QWidget *modalOwner() { return g_owner; }

QMessageBox *createMessageBox(const QString &text, const QString &caption, int flags, QWidget *parent)
{
    // Messages break their lines with carriage returns, as the system's
    // message boxes take them.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto *box = new QMessageBox(iconFor(flags), caption, shown, buttonsFor(flags), parent);
    if (flags & MB_DEFBUTTON2) {
        const auto buttons = box->buttons();
        if (buttons.size() > 1)
            box->setDefaultButton(qobject_cast<QPushButton *>(buttons.at(1)));
    }
    return box;
}

int messageBox(const QString &text, const QString &caption, int flags)
{
    if (g_responder)
        return ask(UiRequest::MessageBox, caption, text, QString(), QString(), flags).result;
    std::unique_ptr<QMessageBox> box(createMessageBox(text, caption, flags, parentWindow()));
    return resultFor(box->exec());
}

int showModal(QDialog *dialog)
{
    Q_ASSERT(dialog);
    if (g_responder) {
        UiRequest request;
        request.kind = UiRequest::ShowModal;
        request.caption = dialog->windowTitle();
        request.dialog = dialog;
        const UiAnswer answer = g_responder->respond(request);
        if (answer.result == UiAnswer::kUseDialogResult)
            return dialog->result();
        dialog->setResult(answer.result);
        return answer.result;
    }
    return dialog->exec();
}

bool inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    if (g_responder) {
        const UiAnswer answer = ask(UiRequest::InputQuery, caption, prompt, value);
        if (answer.result != mrOk)
            return false;
        value = answer.text;
        return true;
    }
    bool ok = false;
    const QString typed = QInputDialog::getText(parentWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = typed;
    return ok;
}

QStringList openFiles(const QString &caption, const QString &folder, const QString &filter, bool allowSeveral)
{
    if (g_responder) {
        const UiAnswer answer = ask(UiRequest::OpenFiles, caption, QString(), folder, filter, allowSeveral ? 1 : 0);
        return answer.result == mrOk ? answer.files : QStringList();
    }
    const QString qtFilter = toQtFilter(filter);
    if (allowSeveral)
        return QFileDialog::getOpenFileNames(parentWindow(), caption, folder, qtFilter);
    const QString one = QFileDialog::getOpenFileName(parentWindow(), caption, folder, qtFilter);
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QString saveFile(const QString &caption, const QString &folder, const QString &filter)
{
    if (g_responder) {
        const UiAnswer answer = ask(UiRequest::SaveFile, caption, QString(), folder, filter);
        return answer.result == mrOk ? answer.text : QString();
    }
    return QFileDialog::getSaveFileName(parentWindow(), caption, folder, toQtFilter(filter));
}

QString selectFolder(const QString &caption, const QString &folder)
{
    if (g_responder) {
        const UiAnswer answer = ask(UiRequest::SelectFolder, caption, QString(), folder);
        return answer.result == mrOk ? answer.text : QString();
    }
    return QFileDialog::getExistingDirectory(parentWindow(), caption, folder);
}

bool chooseColor(const QString &caption, QColor &color)
{
    if (g_responder) {
        const UiAnswer answer = ask(UiRequest::ChooseColor, caption, QString(), color.name());
        const QColor chosen(answer.text);
        if (answer.result != mrOk || !chosen.isValid())
            return false;
        color = chosen;
        return true;
    }
    const QColor chosen = QColorDialog::getColor(color, parentWindow(), caption);
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

QString toQtFilter(const QString &vclFilter)
{
    if (!vclFilter.contains(QLatin1Char('|')))
        return vclFilter;
    const QStringList parts = vclFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts.at(i + 1);
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        masks.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        filters << parts.at(i) + QStringLiteral(" (") + masks + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace qgt::vcl
