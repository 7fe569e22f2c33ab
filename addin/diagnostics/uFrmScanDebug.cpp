#include "uFrmScanDebug.h"

#include "dialogs/uQGTFormFactory.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QThread>

TQGTFormPtr<TFrmScanDebug> TQGTFormFactory::CreateScanDebug() { return CreateForm<TFrmScanDebug>(ApplicationOwner()); }

TFrmScanDebug::TFrmScanDebug(QWidget *owner) : TQGTForm(owner)
{
    // No border icons, a fixed border, above every other window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint
                   | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("FrmScanDebug"));
    setFixedSize(447, 65);
    move(210, 240);

    lblError = new QLabel(QStringLiteral("An error has occoured"), this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setGeometry(4, 4, 433, 38);
    lblError->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblError->setWordWrap(true);

    lblWait = new QLabel(QStringLiteral("Please wait while the 'Error Trapper' scans through the debug information..."),
                         this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setGeometry(8, 45, 428, 16);
    lblWait->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The house font (11 pixels high), bold.
    QFont bold = HouseFont();
    bold.setBold(true);
    lblWait->setFont(bold);
}

TFrmScanDebug::~TFrmScanDebug() = default;

void TFrmScanDebug::ShowScan(const QString &message)
{
    setWindowTitle(QString());
    lblError->setText(message);
    show();
    repaint();
    // Let the window system put the pixels on screen before we block.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(static_cast<unsigned long>(ScanDelayMs));
}
