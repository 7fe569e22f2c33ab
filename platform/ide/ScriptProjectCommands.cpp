// Script commands on projects, files and windows.
#include "ScriptCommands.h"

#include "FormDesigner.h"
#include "HostModule.h"
#include "IdeHost.h"
#include "ScriptTargets.h"

#include <QCoreApplication>
#include <QWidget>

namespace qgt::ide {

namespace {

bool requireFile(ScriptRunner &r, HostModule *module, const QString &file)
{
    if (!module)
        r.setError(u"file not open: "_qs + file);
    return module != nullptr;
}

} // namespace

std::vector<ScriptRunner::Command> projectCommands()
{
    return {
        {"open-project", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) { return r.host().openProject(a[0]); }},
        {"close-project", "", 0, 0, [](ScriptRunner &r, const QStringList &) { return r.host().closeProject(); }},
        {"open", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) { return r.host().openFile(a[0]) != nullptr; }},
        {"close", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             return requireFile(r, m, a[0]) && r.host().closeFile(m, true);
         }},
        {"activate", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             if (!requireFile(r, m, a[0]))
                 return false;
             r.host().activateEditor(m);
             return true;
         }},
        {"show-form", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             if (!requireFile(r, m, a[0]))
                 return false;
             m->showDesigner();
             return true;
         }},
        {"change-form", "FILE TEXT", 2, 2,
         [](ScriptRunner &r, const QStringList &a) {
             HostModule *m = r.host().moduleOf(a[0]);
             if (!requireFile(r, m, a[0]))
                 return false;
             TFormDesigner *designer = m->designer();
             if (!designer) {
                 r.setError(u"file has no form: "_qs + a[0]);
                 return false;
             }
             // A script line holds one line: "\n" in TEXT stands for a line break.
             QString text = a[1];
             text.replace(u"\\n"_qs, u"\n"_qs);
             if (!designer->changeForm(text)) {
                 r.setError(u"form cannot be edited: "_qs + a[0]);
                 return false;
             }
             return true;
         }},
        {"activate-window", "WINDOW", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             QWidget *window = windowNamed(r, a[0]);
             if (!window) {
                 r.setError(u"no window "_qs + a[0]);
                 return false;
             }
             window->show();
             window->raise();
             window->activateWindow();
             QCoreApplication::processEvents();
             return true;
         }},
        {"save", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) {
             const bool ok = r.host().saveFile(a[0]);
             r.out() << "save " << a[0] << ": " << (ok ? "ok" : "failed") << "\n";
             return true;
         }},
        {"reload", "FILE", 1, 1, [](ScriptRunner &r, const QStringList &a) { return r.host().reloadFile(a[0]); }},
        {"add", "FILE", 1, 1, [](ScriptRunner &r, const QStringList &a) { return r.host().addToProject(a[0]); }},
        {"remove", "FILE", 1, 1,
         [](ScriptRunner &r, const QStringList &a) { return r.host().removeFromProject(a[0]); }},
    };
}

} // namespace qgt::ide
