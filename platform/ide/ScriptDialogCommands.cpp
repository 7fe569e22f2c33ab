// Script commands that answer the next message boxes and work the next modal
// dialogs.
#include "ScriptCommands.h"

#include "vcl/ScriptLines.h"
#include "vcl/Ui.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialog>

namespace qgt::ide {

// Each entry is a name, a usage text, the minimum and maximum number of arguments, and a handler.
// The dialog-... handlers only queue an action and return true at once, so their errors appear
// when the dialog is shown and are reported at the queuing line.
std::vector<ScriptRunner::Command> dialogCommands()
{
    return {
        {"answer", "RESULT...", 1, 99,
         [](ScriptRunner &r, const QStringList &a) {
             // Words are queued one by one, so in "answer yes bad" the answer for "yes" is already
             // queued when "bad" fails the command.
             for (const QString &word : a) {
                 bool ok = false;
                 const int value = vcl::scriptAnswer(word, &ok);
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
             // The name is copied because the argument list is gone when the action runs. r is
             // captured by reference, which holds while the runner that calls respond() exists.
             r.queueDialogAction([name, &r](QDialog *dialog) {
                 const QString problem = vcl::clickDialogButton(dialog, name);
                 if (!problem.isEmpty())
                     r.failDialogAction(problem);
                 return problem.isEmpty();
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
                 // A number is taken as a row index. Any other text is compared with column 0 of
                 // each row, and the last matching row wins because the loop does not stop: with
                 // rows "A", "B", "A", the text "A" picks row 2.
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
                 // Any third word other than "off" still ticks the row.
                 const bool on = args.size() < 3 || args[2] != u"off";
                 // The action returns true whatever setData answers, so a model that refuses the
                 // check state does not stop the script.
                 model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                 return true;
             });
             return true;
         }},
        {"dialog-text", "NAME TEXT", 2, 2,
         [](ScriptRunner &r, const QStringList &a) {
             const QStringList args = a;
             r.queueDialogAction([args, &r](QDialog *dialog) {
                 const QString problem = vcl::typeIntoDialog(dialog, args[0], args[1]);
                 if (!problem.isEmpty())
                     r.failDialogAction(problem);
                 return problem.isEmpty();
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
             // Later dialog-... commands fill a new group, which goes to the modal dialog after
             // the next one.
             r.nextDialog();
             return true;
         }},
        {"dialog-screenshot", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             const QString file = a[0];
             r.queueDialogAction([file, &r](QDialog *dialog) {
                 // Pending events run before the grab, so earlier actions in the group are painted
                 // in the picture.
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
