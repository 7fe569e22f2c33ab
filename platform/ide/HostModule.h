// One file open in the IDE: its text (shared by its editor window), its
// read-only state, its form when it has one, and the module notifiers that
// add-ins attached to it. Owned by the IdeHost; the host runs the opening
// and closing protocol (file notifications), the module only reports its own
// events to its notifiers.
#pragma once

#include "EditWindow.h"
#include "FormDesigner.h"
#include "IdeInterfaces.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

namespace qgt::ide {

// The form name stored in a form file (text or binary); empty when the file
// cannot be read or holds no form.
QString formNameOfFile(const QString &formFile);
// True when the file exists and carries the read-only attribute (no write
// permission for its owner).
bool hasReadOnlyAttribute(const QString &fileName);
// The form file beside a unit ("Unit1.pas" -> "Unit1.dfm"); empty when none.
QString formFileFor(const QString &unitFile);

class HostModule : public QObject {
    Q_OBJECT
public:
    HostModule(const QString &fileName, bool isProject, QObject *parent = nullptr);
    ~HostModule() override;

    QString fileName() const { return m_fileName; }
    bool isProject() const { return m_isProject; }

    // Reads the file (and its form) from disk; false with a message on failure.
    bool load(QString *error);
    // Re-reads from disk, taking up the file's read-only attribute again.
    bool reload(QString *error);
    // Writes text (and a changed text form). Without `force` an unchanged
    // module is not written. False with a message when a file cannot be
    // written (read-only, missing folder, disk error); nothing is lost then.
    bool save(bool force, QString *error);

    QTextDocument *document() const { return m_document; }
    QString text() const;
    void setText(const QString &text); // as an edit the user made
    bool isModified() const;
    bool isReadOnly() const { return m_readOnly; }

    // The editor window, created hidden on first use.
    TEditWindow *editWindow();
    bool hasEditWindow() const { return m_editWindow != nullptr; }
    void showSource(); // shows and raises the editor window
    // Set while the editor window's own close event closes the module: the
    // window is then deleted from the event loop instead of at once.
    void setDeferWindowDeletion(bool defer) { m_deferWindowDeletion = defer; }

    bool hasForm() const { return !m_formFile.isEmpty(); }
    QString formFile() const { return m_formFile; }
    QString formName() const { return m_formName; }
    bool formIsText() const { return m_formIsText; }
    bool isFormModified() const { return m_formModified; }
    TFormDesigner *designer(); // nullptr without form
    void showDesigner();
    void setControlsLocked(bool locked);

    // The editor's block (selection) as the editor interface sets it; the
    // edit control's selection shows it while visible.
    struct Block {
        TCharPos start;
        TCharPos after;
        TBlockType type = btNonInclusive;
    };
    Block block;

    bool attachNotifier(TIModuleNotifier *notifier);
    bool detachNotifier(TIModuleNotifier *notifier);
    int notifierCount() const { return int(m_notifiers.size()); }
    // Calls every attached notifier; tolerates notifiers that detach or free
    // themselves (or others) during the call. Exceptions go to the
    // application's exception event.
    void notify(TNotifyCode code);

    // Asked by the editor window before it closes (set by the host).
    std::function<bool()> onCloseQuery;

Q_SIGNALS:
    void editorActivated(HostModule *module);
    void designerActivated(HostModule *module);

private:
    bool readText(QString *error);
    void readForm();
    void applyReadOnly();

    QString m_fileName;
    bool m_isProject;
    QTextDocument *m_document;
    bool m_readOnly = false;
    bool m_reading = false; // the text is being read from disk
    bool m_crlf = true;     // line breaks as the file had them
    bool m_utf8 = true;     // else Latin-1, as older files are
    QPointer<TEditWindow> m_editWindow;
    bool m_deferWindowDeletion = false;
    QString m_formFile;
    QString m_formName;
    bool m_formIsText = false;
    QString m_formText;
    bool m_formModified = false;
    bool m_locked = false;
    QPointer<TFormDesigner> m_designer;
    QList<TIModuleNotifier *> m_notifiers;
};

} // namespace qgt::ide
