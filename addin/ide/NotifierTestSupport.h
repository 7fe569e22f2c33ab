// Shared by the end-to-end tests of the notifiers, the IDE hook and the
// synchronization: the menu tests' IDE with the real add-in and database,
// plus the Demo project put into SourceSafe as $/Demo (checked in, local
// copies read-only, bound), a second user "Other" who works through SS in a
// folder of their own, and helpers for the add-in's dialogs.
#pragma once

#include "MenuTestSupport.h"

#include <QDialog>
#include <QStringList>
#include <functional>

namespace qgt::notifier::test {

class FollowIdeTest : public qgt::menu::test::AddinInIdeTest {
protected:
    void SetUp() override;

    // $/Demo with Demo.dpr, Main.pas, Main.dfm and Util.pas, the admin's
    // working folder on the project folder, the project bound.
    void putDemoInSourceSafe();
    // A value of the add-in's options section ("SyncOnOpen", "UseEI", ...).
    void setOption(const QString &name, int value);
    // Runs SS as "Other" in Other's folder; the output. Fails the test on a
    // non-zero exit code.
    QString otherSs(const QStringList &args);
    QString otherFile(const QString &name) const; // in Other's folder
    // The next modal dialog: records its class and rows, then `work`s it.
    void onNextDialog(std::function<void(QDialog *)> work);
    static void click(QDialog *dialog, const QString &button);
    static QStringList rowTexts(QDialog *dialog, const QString &list);
    static QByteArray readFile(const QString &file);
    static void makeWritable(const QString &file);

    QStringList dialogClasses; // of the dialogs shown, in order
    QStringList dialogRows;    // the rows of the last dialog's file list
};

} // namespace qgt::notifier::test
