// TFrmLogin: the login dialog. The user picks a known database (or browses
// to another one's srcsafe.ini and names it), types user name and password,
// and OK opens the database; a failure stays in the dialog with the reason in
// the status line. Owned by TLoginFormManager, made once and reused.
#pragma once

#include "dialogs/uQGTForm.h"
#include "SSAuto.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TStatusBar;

class TFrmLogin : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmLogin")
public:
    // The file dialog that finds another database's ini file.
    static QString opendSrcSafeFileName() { return QStringLiteral("srcsafe.ini"); }
    static QString opendSrcSafeFilter() { return QStringLiteral("Source Safe DataBases (srcsafe.ini)|srcsafe.ini"); }

    explicit TFrmLogin(QWidget *owner = nullptr);
    ~TFrmLogin() override;

    // Prepares a run: `user` in the user edit, password emptied, the known
    // databases listed and the one of `iniPath` selected (else the current
    // one, else the first).
    void SetupLogin(const QString &user, const QString &iniPath);
    void SetStatusText(const QString &text);

    // The outcome of the last OK.
    QString UserName() const { return m_userName; }
    QString Password() const { return m_password; }
    std::shared_ptr<IVSSDatabase> Database() const { return m_database; }
    bool SavePassword() const { return m_savePassword; }
    // The ini path of the database selected in the combo.
    QString SelectedIniPath() const { return m_selectedIniPath; }

    void LoadWindowSettings() override;
    void SaveWindowSettings() override;

    QLabel *lblUser;
    QLineEdit *edUser;
    QLabel *lblPassword;
    QLineEdit *edPassword;
    QLabel *lblDataBase;
    QComboBox *cboxDataBases;
    QLabel *lblPath;
    QLineEdit *edSrcsafePath;
    QPushButton *ButtonBrowse;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QCheckBox *chkbSavePassword;
    TStatusBar *sbarLoginStatus;

public Q_SLOTS:
    void reject() override; // Escape and the close box give Cancel

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void cboxDataBasesChange();
    void ButtonBrowseClick();
    void btnOKClick();
    void showPathShortened();
    void fillDatabases();
    int indexOfIniPath(const QString &iniPath);

    QString m_selectedIniPath;
    QString m_userName;
    QString m_password;
    std::shared_ptr<IVSSDatabase> m_database;
    bool m_savePassword = true;
};
