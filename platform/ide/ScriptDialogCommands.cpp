// Script commands that answer the next message boxes and work the next modal
// dialogs.
#include "ScriptCommands.h"

#include "vcl/Ui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qgt::ide {

namespace {

int parseResult(const QString &word, bool *ok)
{
    static const QList<QPair<QString, int>> names{
        {u"ok"_qs, vcl::mrOk},       {u"cancel"_qs, vcl::mrCancel}, {u"abort"_qs, vcl::mrAbort},
        {u"retry"_qs, vcl::mrRetry}, {u"ignore"_qs, vcl::mrIgnore}, {u"yes"_qs, vcl::mrYes},
        {u"no"_qs, vcl::mrNo},       {u"all"_qs, vcl::mrAll},
    };
    for (const auto &[name, value] : names)
        if (word.compare(name, Qt::CaseInsensitive) == 0) {
            *ok = true;
            return value;
        }
    return word.toInt(ok);
}

} // namespace

std::vector<ScriptRunner::Command> dialogCommands()
{
    return {
        {"answer", "RESULT...", 1, 99,
         [](ScriptRunner &r, const QStringList &a) {
             for (const QString &word : a) {
                 bool ok = false;
                 const int value = parseResult(word, &ok);
                 if (!ok) {
                     r.setError(u"not an answer: "_qs + word);
                     return false;
                 }
                 r.queueAnswer(value);
             }
             return true;
         }},
        {"dialog-click", "NAME", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             const QString name = a[0];
             r.queueDialogAction([name, &r](QDialog *dialog) {
                 auto *button = dialog->findChild<QAbstractButton *>(name);
                 if (!button) {
                     r.failDialogAction(QStringLiteral("dialog %1 has no button %2")
                                            .arg(QLatin1String(dialog->metaObject()->className()), name));
                     return false;
                 }
                 // A user cannot click what is hidden or greyed, and neither can a script.
                 if (!button->isVisible() || !button->isEnabled()) {
                     r.failDialogAction(QStringLiteral("button %1 of dialog %2 is %3")
                                            .arg(name, QLatin1String(dialog->metaObject()->className()),
                                                 button->isVisible() ? u"disabled"_qs : u"hidden"_qs));
                     return false;
                 }
                 button->click();
                 return true;
             });
             return true;
         }},
        {"dialog-tick", "LIST ROW|TEXT [off]", 2, 3,
         [](ScriptRunner &r, const QStringList &a) {
             const QStringList args = a;
             r.queueDialogAction([args, &r](QDialog *dialog) {
                 auto *view = dialog->findChild<QAbstractItemView *>(args[0]);
                 QAbstractItemModel *model = view ? view->model() : nullptr;
                 if (!model) {
                     r.failDialogAction(u"dialog has no list "_qs + args[0]);
                     return false;
                 }
                 bool isRow = false;
                 int row = args[1].toInt(&isRow);
                 if (!isRow) {
                     row = -1;
                     for (int i = 0; i < model->rowCount(); ++i)
                         if (model->index(i, 0).data().toString() == args[1])
                             row = i;
                 }
                 if (row < 0 || row >= model->rowCount()) {
                     r.failDialogAction(u"list "_qs + args[0] + u" has no row "_qs + args[1]);
                     return false;
                 }
                 const bool on = args.size() < 3 || args[2] != u"off";
                 model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                 return true;
             });
             return true;
         }},
        {"dialog-text", "NAME TEXT", 2, 2,
         [](ScriptRunner &r, const QStringList &a) {
             const QStringList args = a;
             r.queueDialogAction([args, &r](QDialog *dialog) {
                 if (auto *line = dialog->findChild<QLineEdit *>(args[0])) {
                     line->setText(args[1]);
                     return true;
                 }
                 if (auto *text = dialog->findChild<QPlainTextEdit *>(args[0])) {
                     text->setPlainText(args[1]);
                     return true;
                 }
                 if (auto *text = dialog->findChild<QTextEdit *>(args[0])) {
                     text->setPlainText(args[1]);
                     return true;
                 }
                 r.failDialogAction(u"dialog has no text field "_qs + args[0]);
                 return false;
             });
             return true;
         }},
        {"message-screenshot", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             r.queueMessageScreenshot(a[0]);
             return true;
         }},
        {"dialog-next", "", 0, 0,
         [](ScriptRunner &r, const QStringList &) {
             r.nextDialog();
             return true;
         }},
        {"dialog-screenshot", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             const QString file = a[0];
             r.queueDialogAction([file, &r](QDialog *dialog) {
                 QCoreApplication::processEvents();
                 if (!dialog->grab().save(file)) {
                     r.failDialogAction(u"cannot save "_qs + file);
                     return false;
                 }
                 r.out() << "screenshot " << dialog->metaObject()->className() << " " << file << "\n";
                 return true;
             });
             return true;
         }},
    };
}

} // namespace qgt::ide
