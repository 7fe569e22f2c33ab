// TQGTNotifier: the add-in notifier the client attaches to the IDE. It hears
// about files and projects: an opened form unit gets a module notifier that
// guards its form, an opened project is bound (and, when the options say so,
// synchronized), a closing project may be synchronized, and a file removed
// from the project may be removed from SourceSafe too.
//
// Ownership: a TInterface made by the factory (CreateNotifier) with
// reference count 1; the client detaches and frees it. The active lists are
// the client's; the options section and the file commands are owned; the
// IDE's lock item is the IDE's and may go at any time.
// Errors: nothing leaves FileNotification; a handler's exception goes to the
// exception handler with the notifier as sender, and the IDE goes on.
#pragma once

#include "IdeInterfaces.h"

#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class TQGTActiveFiles;
class TQGTActiveProjects;
class TQGTFilesCommands;
class TRegOptions;

// The IDE's "EditLockControlsItem" among the components of the application's
// main form (letter case ignored); none without a main form or such an item.
QAction *FindLockItem();

class TQGTNotifier : public TIAddInNotifier {
public:
    TQGTNotifier(TQGTActiveProjects *activeProjects, TQGTActiveFiles *activeFiles);

    void FileNotification(TFileNotification code, const QString &fileName, bool &cancel) override;
    void EventNotification(TEventNotification code, bool &cancel) override;

    TQGTActiveProjects *ActiveProjects; // not owned
    TQGTActiveFiles *ActiveFiles;       // not owned
    std::unique_ptr<TRegOptions> Options;
    std::unique_ptr<TQGTFilesCommands> FilesCommands;
    QPointer<QAction> LockItem; // the IDE's; none when it has no such item

    static QString RemoveQuestion();

protected:
    ~TQGTNotifier() override;

    virtual void OnFileOpened(const QString &fileName);
    virtual void OnProjectOpened(const QString &projectFile);
    virtual void OnProjectClosing();
    virtual void OnFileRemoved(const QString &fileName);
};
