// TFrmOptions: the one dialog in which the user edits the add-in's settings,
// on six pages: General (synchronisation, viewers, shortcuts), Advanced
// (hints, editor integration, update checks, comment dialogs), Associations,
// Files (never-check-in masks and SourceSafe's default flags), Difference
// Viewer (syntax, spaces, colours) and International (languages).
//
// Every value is read from the settings sections when the dialog is made and
// kept in the controls (and their item data) until OK, which writes them all
// back; Cancel writes nothing. Pages load and save in the order General,
// Associations, Files, International, Difference Viewer, Advanced. Besides
// its placement the dialog remembers the page showing when it closed
// ("ActivePage").
//
// Made through the form factory (CreateOptions); the caller shows it modally
// and frees it. Errors of the settings reach the caller unchanged; a days
// box that holds no whole number is reported to the user where it is left
// and keeps OK from saving anything.
//
// uFrmOptions.cpp is the frame (tabs, OK, Cancel, placement); each page is
// built, loaded, saved and handled in a unit of its own
// (uFrmOptionsGeneral.cpp, ...Advanced, ...Associations, ...Files,
// ...DiffViewer, ...International), with the controls of
// uFrmOptionsControls.h.
#pragma once

#include "diffview/uDiffRows.h"
#include "dialogs/uQGTForm.h"

#include <QColor>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QTabWidget;
class TQGTHotKey;
class TQGTListBox;
class TRegAssoc;
class TRegDiffView;
class TRegIntl;
class TRegOptions;
class TSyntaxLines;

class TFrmOptions : public TQGTForm {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmOptions")
public:
    // The pages, in order.
    enum TOptionsPage : int {
        pgGeneral = 0,
        pgAdvanced = 1,
        pgAssociations = 2,
        pgFiles = 3,
        pgDiffViewer = 4,
        pgInternational = 5,
    };

    explicit TFrmOptions(QWidget *owner = nullptr);
    ~TFrmOptions() override;

    void LoadWindowSettings() override;
    void SaveWindowSettings() override;

    // Hides every page but `page` and shows it (the difference viewer's own
    // options show only its page).
    void ShowOnlyPage(int page);

    // What OK does: every page saved in order, modal result OK. Nothing is
    // saved while the days box holds no whole number.
    void btnOKClick();

    // General page.
    void cboxOperationChange();
    void hkeyOperationExit(); // stores the editor's key into the choice
    void chkbUseInternalDiffClick();
    void btnBrowseAsciiClick();
    void btnBrowseDiffClick();
    // Advanced page.
    void chkbAutoCheckClick(); // the user's tick or untick
    bool edDaysExit();         // false (and reported) when not a whole number
    // Associations page.
    void cboxMainFilesChange();
    void btnAddMainClick();
    void btnRemoveMainClick();
    void btnAddAssocClick();
    void btnEditAssocClick();
    void btnRemoveAssocClick();
    void UpdateAssocEnabling();
    // The companion masks of main type `index` as the dialog holds them.
    QStringList MasksOf(int index) const;
    // Files page.
    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    void lbCheckinFilesClick();
    // Difference viewer page.
    void cboxEventsChange();
    void vlbExampleClick();
    void btnBrowseColorClick();
    // The sample line kinds, in order (3 unchanged, 1 changed, 0 deleted, 2 inserted).
    TDiffLineKind SampleKind(int row) const;
    // The background a sample row of `kind` is drawn on.
    QColor SampleBackground(TDiffLineKind kind) const;

    QTabWidget *pgcOptions = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // General.
    QGroupBox *gbSynchronize = nullptr;
    QCheckBox *chkbSynchOnOpen = nullptr;
    QCheckBox *chkbSyncOnClose = nullptr;
    QGroupBox *gbViewers = nullptr;
    QLabel *lblAsciiViewer = nullptr;
    QLineEdit *edAsciiViewer = nullptr;
    QPushButton *btnBrowseAscii = nullptr;
    QCheckBox *chkbUseInternalDiff = nullptr;
    QLabel *lblDiffViewer = nullptr;
    QLineEdit *edDiffViewer = nullptr;
    QPushButton *btnBrowseDiff = nullptr;
    QGroupBox *gbShortCuts = nullptr;
    QLabel *lblOperation = nullptr;
    QComboBox *cboxOperation = nullptr;
    TQGTHotKey *hkeyOperation = nullptr;

    // Advanced.
    QCheckBox *chkbShowHints = nullptr;
    QCheckBox *chkbEnableEI = nullptr;
    QCheckBox *chkbAutoCheck = nullptr;
    QLabel *lblEvery = nullptr;
    QLineEdit *edDays = nullptr;
    QLabel *lblDays = nullptr;
    QCheckBox *chkbShowCommentFromPopup = nullptr;
    QCheckBox *chkbShowCommentFromAutoCheckout = nullptr;

    // Associations.
    QLabel *lblMainFiles = nullptr;
    QComboBox *cboxMainFiles = nullptr;
    QPushButton *btnAddMain = nullptr;
    QPushButton *btnRemoveMain = nullptr;
    QLabel *lblFormExampleCaption = nullptr;
    QLabel *lblFormExample = nullptr;
    QLabel *lblAssoc = nullptr;
    QListWidget *lbAssoc = nullptr;
    QPushButton *btnAddAssoc = nullptr;
    QPushButton *btnEditAssoc = nullptr;
    QPushButton *btnRemoveAssoc = nullptr;
    QCheckBox *chkbDisable = nullptr;

    // Files.
    QGroupBox *gbCheckinFiles = nullptr;
    QListWidget *lbCheckinFiles = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnRemove = nullptr;
    QLabel *lblCheckInExampleCaption = nullptr;
    QLabel *lblCheckInExample = nullptr;
    QCheckBox *chkbUseReadOnly = nullptr;
    QComboBox *cboxUnchanged = nullptr;
    QComboBox *cboxCompare = nullptr;
    QComboBox *cboxReplace = nullptr;
    QComboBox *cboxSetLocalFilesTime = nullptr;

    // Difference viewer.
    QGroupBox *gbDiffGeneral = nullptr;
    QCheckBox *chkbUseSyntax = nullptr;
    QCheckBox *chkbIgnoreSpaces = nullptr;
    QCheckBox *chkbHighlightWords = nullptr;
    QGroupBox *gbColors = nullptr;
    QLabel *lblEvents = nullptr;
    QComboBox *cboxEvents = nullptr;
    QPushButton *btnBrowseColor = nullptr;
    QLabel *lblExample = nullptr;
    TQGTListBox *vlbExample = nullptr;

    // International.
    QLabel *lblIDELang = nullptr;
    QComboBox *cboxIDELang = nullptr;
    QLabel *lblSourceSafeLang = nullptr;
    QComboBox *cboxSourceSafeLang = nullptr;
    QGroupBox *gbHelp = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildAdvancedPage();
    QWidget *buildAssociationsPage();
    QWidget *buildFilesPage();
    QWidget *buildDiffViewerPage();
    QWidget *buildInternationalPage();

    void LoadGeneral();
    void LoadAssociations();
    void LoadFiles();
    void LoadInternational();
    void LoadDiffViewer();
    void LoadAdvanced();
    void SaveGeneral();
    void SaveAssociations();
    void SaveFiles();
    void SaveInternational();
    void SaveDiffViewer();
    void SaveAdvanced();

    void updateDaysEnabling();
    void selectMainType(int index);
    void selectCheckInEntry(int row);
    // Asks TFrmAssociate for a mask; the normalised answer, empty on Cancel.
    QString askCompanionMask(const QString &mask);
    void drawSample(TQGTListBox *control, int index, QPainter &canvas, const QRect &rect, int state);

    std::unique_ptr<TRegOptions> m_options; // owned sections
    std::unique_ptr<TRegAssoc> m_assocSettings;
    std::unique_ptr<TRegIntl> m_intl;
    std::unique_ptr<TRegDiffView> m_diffView;
    QColor m_identifierBackground; // background of unchanged sample lines

    TDiffSideList m_sampleRows; // the sample lines without their numbers
    std::unique_ptr<TSyntaxLines> m_sampleSyntax;
};
