/*
 * Builds and runs the login dialog. The controls are made and laid out once in the constructor,
 * SetupLogin prepares each run, and btnOKClick opens the database, closing the dialog only when
 * that succeeds. m_selectedIniPath holds the ini path of the selected database and is set only in
 * cboxDataBasesChange. The path edit shows that path in full while it has focus and shortened
 * otherwise. When code changes the combo's index it blocks the combo's signals and then calls
 * cboxDataBasesChange itself, so the path is worked out once.
 */
#include "uFrmLogin.h"
#include "vcl/Named.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/MinimizeName.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegVSS.h"
#include "sourcesafe/uQGTLogin.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Registry value, kept with the window's settings, that holds the Save password check box (1
// checked, 0 not).
const QString SavePasswordValue = QStringLiteral("SavePass");

using qgt::vcl::named;

QLabel *labelFor(const char *name, const QString &text, QWidget *buddy)
{
    // The buddy lets the label's & mnemonic move focus to its edit.
    auto *label = named(new QLabel(text), name);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TFrmLogin::TFrmLogin(QWidget *owner) : TQGTForm(owner)
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    buildControls();
}

TFrmLogin::~TFrmLogin() = default;

void TFrmLogin::buildControls()
{
    edUser = named(new QLineEdit, "edUser");
    edPassword = named(new QLineEdit, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password); // shown as '*' by the platform's style
    cboxDataBases = named(new QComboBox, "cboxDataBases");
    cboxDataBases->setEditable(false);
    cboxDataBases->setToolTip(QStringLiteral("Name of the database you want to log into"));
    edSrcsafePath = named(new QLineEdit, "edSrcsafePath");
    edSrcsafePath->setReadOnly(true);
    edSrcsafePath->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    edSrcsafePath->setToolTip(QStringLiteral("Path to the database ini file"));
    // The filter swaps between the full and the shortened path as focus enters and leaves this
    // edit.
    edSrcsafePath->installEventFilter(this);
    lblUser = labelFor("lblUser", QStringLiteral("&Username:"), edUser);
    lblPassword = labelFor("lblPassword", QStringLiteral("&Password:"), edPassword);
    lblDataBase = labelFor("lblDataBase", QStringLiteral("&Database:"), cboxDataBases);
    lblPath = labelFor("lblPath", QStringLiteral("Pa&th:"), edSrcsafePath);
    ButtonBrowse = named(new QPushButton(QStringLiteral("&Browse...")), "ButtonBrowse");
    ButtonBrowse->setToolTip(QStringLiteral("Select another database"));
    ButtonBrowse->setAutoDefault(false);
    btnOK = named(new QPushButton(QStringLiteral("OK")), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    btnCancel->setAutoDefault(false);
    chkbSavePassword = named(new QCheckBox(QStringLiteral("&Save password")), "chkbSavePassword");
    chkbSavePassword->setChecked(true);
    chkbSavePassword->setToolTip(QStringLiteral("Save the username and password for auto logon"));
    sbarLoginStatus = named(new TStatusBar, "sbarLoginStatus");
    // One panel only; SetStatusText writes panel 0.
    sbarLoginStatus->addPanel(400);

    auto *grid = new QGridLayout;
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(edUser, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edPassword, 1, 1);
    grid->addWidget(lblDataBase, 2, 0);
    grid->addWidget(cboxDataBases, 2, 1);
    grid->addWidget(ButtonBrowse, 2, 2);
    grid->addWidget(lblPath, 3, 0);
    grid->addWidget(edSrcsafePath, 3, 1, 1, 2);
    grid->addWidget(chkbSavePassword, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    main->addWidget(sbarLoginStatus);
    main->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border

    // The password is what the user types most; it comes first.
    setTabOrder(edPassword, edUser);
    setTabOrder(edUser, cboxDataBases);
    setTabOrder(cboxDataBases, ButtonBrowse);
    setTabOrder(ButtonBrowse, chkbSavePassword);
    setTabOrder(chkbSavePassword, btnOK);
    setTabOrder(btnOK, btnCancel);

    // Only selections made by the user reach here, because code-driven index changes run under a
    // QSignalBlocker.
    connect(cboxDataBases, &QComboBox::currentIndexChanged, this, [this] { cboxDataBasesChange(); });
    connect(ButtonBrowse, &QPushButton::clicked, this, [this] { ButtonBrowseClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(qgt::vcl::mrCancel); });
}

// Escape and the close box end with the same mrCancel result as the Cancel button, not QDialog's
// own rejected code.
void TFrmLogin::reject() { done(qgt::vcl::mrCancel); }

void TFrmLogin::LoadWindowSettings()
{
    TQGTForm::LoadWindowSettings();
    // The default of 1 leaves the box checked when no value has been stored yet.
    chkbSavePassword->setChecked(ReadWindowValue(SavePasswordValue, 1) != 0);
}

void TFrmLogin::SaveWindowSettings()
{
    TQGTForm::SaveWindowSettings();
    WriteWindowValue(SavePasswordValue, chkbSavePassword->isChecked() ? 1 : 0);
}

void TFrmLogin::SetStatusText(const QString &text) { sbarLoginStatus->setPanelText(0, text); }

void TFrmLogin::fillDatabases()
{
    QStringList names;
    QGTRegFactory().CreateSourceSafeSettings()->DatabaseNames(names);
    // Keeps clear/addItems from firing cboxDataBasesChange at each step; callers refresh the path
    // afterwards.
    const QSignalBlocker quiet(cboxDataBases);
    cboxDataBases->clear();
    cboxDataBases->addItems(names);
}

// Looks up each entry's registered ini path and compares it without regard to case, so
// "C:\VSS\srcsafe.ini" matches "c:\vss\SRCSAFE.INI". Returns -1 for an empty path or when nothing
// matches.
int TFrmLogin::indexOfIniPath(const QString &iniPath)
{
    if (iniPath.isEmpty())
        return -1;
    auto vss = QGTRegFactory().CreateSourceSafeSettings();
    for (int i = 0; i < cboxDataBases->count(); ++i)
        if (vss->DatabaseIniPath(cboxDataBases->itemText(i)).compare(iniPath, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFrmLogin::SetupLogin(const QString &user, const QString &iniPath)
{
    edUser->setText(user);
    edPassword->clear();
    // The stored password is emptied along with the edit.
    m_password.clear();
    fillDatabases();
    int index = indexOfIniPath(iniPath);
    // The fallbacks run in order: the entry for iniPath, then the current database by name
    // (MatchFixedString ignores case), then the first entry. With an empty list the index stays
    // -1.
    if (index < 0)
        index = cboxDataBases->findText(QGTRegFactory().CreateSourceSafeSettings()->CurrentDatabaseName(),
                                        Qt::MatchFixedString);
    if (index < 0 && cboxDataBases->count() > 0)
        index = 0;
    {
        const QSignalBlocker quiet(cboxDataBases);
        cboxDataBases->setCurrentIndex(index);
    }
    // This is called explicitly because setCurrentIndex emits nothing when the index does not
    // change, yet the path still has to be worked out for this run.
    cboxDataBasesChange();
}

void TFrmLogin::cboxDataBasesChange()
{
    const QString name = cboxDataBases->currentText();
    // With no selection, for example when no databases are registered, the path is empty.
    m_selectedIniPath = cboxDataBases->currentIndex() < 0
                            ? QString()
                            : QGTRegFactory().CreateSourceSafeSettings()->DatabaseIniPath(name);
    if (edSrcsafePath->hasFocus())
        edSrcsafePath->setText(m_selectedIniPath);
    else
        showPathShortened();
}

void TFrmLogin::showPathShortened()
{
    // The path is shortened to fit the user edit's pixel width, measured with the path edit's
    // font.
    edSrcsafePath->setText(MinimizeName(m_selectedIniPath, edSrcsafePath->fontMetrics(), edUser->width()));
}

bool TFrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // The whole path while the user looks at it, the short one otherwise.
    if (watched == edSrcsafePath) {
        if (event->type() == QEvent::FocusIn)
            edSrcsafePath->setText(m_selectedIniPath);
        else if (event->type() == QEvent::FocusOut)
            showPathShortened();
    }
    // The event is never consumed here, so the edit still gets its focus change.
    return TQGTForm::eventFilter(watched, event);
}

void TFrmLogin::ButtonBrowseClick()
{
    const QStringList chosen = qgt::vcl::openFiles(QStringLiteral("Open"), QString(), opendSrcSafeFilter(), false);
    // The dialog lets only existing files through; an answer from elsewhere
    // is held to the same rule.
    if (!chosen.isEmpty() && QFileInfo(chosen.first()).isFile()) {
        const QString iniPath = QFileInfo(chosen.first()).absoluteFilePath();
        // An ini file that is already registered is only selected; an unknown one has to be named
        // and registered first.
        int index = indexOfIniPath(iniPath);
        if (index < 0) {
            const QString folder = qgt::win::extractFileDir(iniPath);
            // The suggested name is the name of the folder holding the ini, so
            // "C:\VSS\Main\srcsafe.ini" proposes "Main".
            QString name = qgt::win::extractFileName(folder);
            if (qgt::vcl::inputQuery(QStringLiteral("New Database"),
                                     QStringLiteral("Please enter a name for the new database"), name)) {
                // Trimming makes " Main" and "Main" the same name for the checks below.
                name = name.trimmed();
                auto vss = QGTRegFactory().CreateSourceSafeSettings();
                QStringList known;
                vss->DatabaseNames(known);
                if (name.isEmpty()) {
                    // An empty name would be the key's unnamed value, which
                    // SourceSafe does not list as a database.
                } else if (known.contains(name, Qt::CaseInsensitive)) {
                    // Registering would silently move that database's entry
                    // to this folder.
                    qgt::vcl::messageBox(QStringLiteral("A database named '") + name
                                             + QStringLiteral("' is already known."),
                                         QGTGlobals().ProductName, qgt::vcl::MB_ICONEXCLAMATION);
                } else {
                    vss->WriteDatabase(name, iniPath);
                    cboxDataBases->addItem(name);
                    // New entries go at the end of the combo; index now points at the entry just
                    // added.
                    index = cboxDataBases->count() - 1;
                }
            }
        }
        // When the name dialog was cancelled or the name was refused, index is -1 and the current
        // selection is kept.
        if (index >= 0) {
            const QSignalBlocker quiet(cboxDataBases);
            cboxDataBases->setCurrentIndex(index);
        }
        cboxDataBasesChange();
    }
    // Focus returns to the user edit in every case, including a cancelled file dialog.
    edUser->setFocus();
}

void TFrmLogin::btnOKClick()
{
    // The hourglass stays for the whole attempt and goes when this call returns, whether by done()
    // or by a caught error.
    qgt::vcl::HourglassGuard hourglass;
    try {
        // Each attempt uses a fresh database object.
        auto database = QGTFactory().CreateLogin()->CreateDatabaseObject();
        const QString user = edUser->text();
        const QString password = edPassword->text();
        // A failed open then leaves Database() empty instead of handing back the previous session.
        m_database.reset();
        database->OpenDatabase(m_selectedIniPath, user, password);
        // The outcome fields are written only after OpenDatabase returns without throwing.
        m_database = database;
        m_userName = user;
        m_password = password;
        m_savePassword = chkbSavePassword->isChecked();
        // The name shown in the combo becomes the current database.
        QGTRegFactory().CreateSourceSafeSettings()->SetCurrentDatabase(cboxDataBases->currentText());
        done(qgt::vcl::mrOk);
    } catch (const EVSSAutomationError &error) {
        m_database.reset();
        // DISP_E_OVERFLOW is the code the contract lets callers test by value. Any other server
        // error shows its own message, and the dialog stays open so the user can retry.
        SetStatusText(error.code() == DISP_E_OVERFLOW ? QStringLiteral("Password too long") : error.message());
    } catch (const qgt::vcl::Exception &error) {
        SetStatusText(error.message());
    } catch (const std::exception &error) {
        SetStatusText(QString::fromUtf8(error.what()));
    }
}
