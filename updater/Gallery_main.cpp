// qgtupd-gallery <folder>: draws the update checker's windows off screen
// and saves one picture of each, the way the add-in's gallery does.
#include "uFrmStatus.h"
#include "uFrmUpdateDetails.h"

#include "vcl/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

bool Save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name);
    const bool saved = widget.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    widget.hide();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qgtupd-gallery <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;

    TFrmStatus status;
    status.aniUpdStatus->SetKind(TAnimate::TKind::FileCopy);
    status.setWindowTitle(QStringLiteral("Downloading Data..."));
    status.pbProgress->setValue(65);
    status.StatusBar->setPanelText(0, QStringLiteral("File: 2 of 3 files"));
    status.StatusBar->setPanelText(1, QStringLiteral("812 of 1630 KB"));
    ok &= Save(status, folder, QStringLiteral("FrmStatus.png"));

    QTemporaryDir notes;
    const QString notesFile = notes.filePath(QStringLiteral("Whatsnew.txt"));
    QFile file(notesFile);
    if (file.open(QIODevice::WriteOnly)) {
        QTextStream(&file) << "Quillgate 1.4.0.8\n\n- Check-in keeps the comment of the last check-out.\n"
                              "- The difference viewer follows the caret.\n- Faster status of large projects.\n";
        file.close();
    }
    TFrmUpdateDetails details;
    details.Init(QStringLiteral("1.4.0.7"), QStringLiteral("1.4.0.8"), notesFile);
    ok &= Save(details, folder, QStringLiteral("FrmUpdateDetails.png"));
    details.BtnDetailsClick();
    ok &= Save(details, folder, QStringLiteral("FrmUpdateDetails-details.png"));
    return ok ? 0 : 1;
}
