/*
 * Dialog that picks files from the SourceSafe tree, gets them into their working folders and opens
 * them in the IDE, or opens a single project file as a whole project. It extends the tree-and-list
 * form. Choosing a folder or files runs FileListClick, which fills the local path field, the
 * status warning and the "Open as a project" check. Open, by button or double-click, runs
 * OpenClick, which either gets and opens the selected files or calls OpenAsProject. OpenAsProject
 * binds each project folder below the main file's owner project, gets the main file and then all
 * the project's files, and has the IDE open the project. The bottom strip's hand-placed controls
 * follow the form's width and are kept in the window settings.
 */
#include "uFrmOpenFromVCS.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmExecuteLog.h"
#include "dialogs/uQGTFormFactory.h"
#include "IdeInterfaces.h"
#include "operations/uQGTExecute.h"
#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTFileListBuilder.h"
#include "operations/uQGTFileListBuilderFactory.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegProject.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The form's design size; the bottom strip's fixed geometries in buildControls are laid out for
// this width.
constexpr int kDesignWidth = 462;
constexpr int kDesignHeight = 362;
constexpr int kBottomHeight = 61;
// Window-setting keys for the path field's width and the check box's left edge.
const QString EdLocalSpecWidthValue = QStringLiteral("edLocalSpecWidth");
const QString ChkBoxOpenLeftValue = QStringLiteral("ChkBoxOpenLeft");

// Case-insensitive after cleanPath, so "C:/Work/App/" and "c:/work/app" are the same folder.
bool samePath(const QString &a, const QString &b)
{
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// "Proj/Main.bpr" -> "Proj/Main.cpp": the project's main source file.
QString withExtension(const QString &name, const QString &extension)
{
    // A dot counts only when it comes after the last slash: "Proj.v2/Main" has its dot at 4 and
    // its slash at 7, so it becomes "Proj.v2/Main.cpp" rather than "Proj.cpp".
    const int slash = int(name.lastIndexOf(u'/'));
    const int dot = int(name.lastIndexOf(u'.'));
    return (dot > slash ? name.left(dot) : name) + extension;
}

} // namespace

TQGTFormPtr<TFrmOpenFromVCS> TQGTFormFactory::CreateOpenFromVCS(const std::shared_ptr<IVSSDatabase> &database)
{
    // The hourglass covers the first ShowTree of the database root as well as the form's creation.
    return UnderHourglass([&] {
        auto form = CreateForm<TFrmOpenFromVCS>(ApplicationOwner(), database);
        form->ShowTree(QStringLiteral("/"));
        return form;
    });
}

TFrmOpenFromVCS::TFrmOpenFromVCS(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database)
    : TFrmTreeList(owner, database)
{
    setObjectName(QStringLiteral("FrmOpenFromVCS"));
    setWindowTitle(QStringLiteral("Open From Source Control Database"));
    // The controls exist before the resize and the first UpdateButtons, which disables Open
    // because nothing is selected yet.
    buildControls();
    resize(kDesignWidth, kDesignHeight);
    KeepSizeAsReference();
    // Yes-to-all state for folder prompts, reset only here, so it lasts for the dialog's lifetime.
    m_yesToAll = false;
    m_answered = false;
    UpdateButtons();
}

TFrmOpenFromVCS::~TFrmOpenFromVCS() = default;

void TFrmOpenFromVCS::buildControls()
{
    // Several files can be opened at once; only a single file can be opened as a project.
    lbFileList->setMultiSelect(true);
    btnOpen = new QPushButton(QStringLiteral("&Open"));
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setToolTip(QStringLiteral("Get the selected file and open it in the editor"));
    btnOpen->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default, so Open stays the button that Enter presses.
    btnCancel->setAutoDefault(false);
    rightLayout->insertWidget(0, btnOpen);
    rightLayout->insertWidget(1, btnCancel);
    btnDataBase->show();

    // The bottom strip places its controls by hand: the path field widens
    // and the check box moves with the form's width (Resized), as the user
    // left them.
    pnlBottom = new QWidget;
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(kBottomHeight);
    lblLocalPath = new QLabel(QStringLiteral("&Local Path:"), pnlBottom);
    lblLocalPath->setObjectName(QStringLiteral("lblLocalPath"));
    lblLocalPath->setGeometry(9, 6, 120, 14);
    edLocalSpec = new QLineEdit(pnlBottom);
    edLocalSpec->setObjectName(QStringLiteral("edLocalSpec"));
    edLocalSpec->setToolTip(QStringLiteral("The selected project local path"));
    edLocalSpec->setGeometry(9, 22, 300, 21);
    lblLocalPath->setBuddy(edLocalSpec);
    chkbOpenNewProject = new QCheckBox(QStringLiteral("Open as a project"), pnlBottom);
    chkbOpenNewProject->setObjectName(QStringLiteral("chkbOpenNewProject"));
    chkbOpenNewProject->setToolTip(QStringLiteral("Try to open this file as a project"));
    chkbOpenNewProject->setEnabled(false); // it only shows what Open will do
    chkbOpenNewProject->setGeometry(318, 24, 136, 17);
    // The strip goes in just before the last entry of the main layout.
    mainLayout->insertWidget(mainLayout->count() - 1, pnlBottom);

    connect(lbFileList, &QListWidget::itemSelectionChanged, this, [this] { FileListClick(); });
    connect(lbFileList, &TQGTListBox::dblClick, this, [this] { OpenClick(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Escape also ends up here, so a cancelled dialog returns mrCancel, as opposed to the mrOk set by
// OpenClick.
void TFrmOpenFromVCS::reject() { done(qgt::vcl::mrCancel); }

void TFrmOpenFromVCS::LoadWindowSettings()
{
    TFrmTreeList::LoadWindowSettings();
    // The current geometry is the default, so a missing value leaves the layout as it was built.
    edLocalSpec->resize(ReadWindowValue(EdLocalSpecWidthValue, edLocalSpec->width()), edLocalSpec->height());
    chkbOpenNewProject->move(ReadWindowValue(ChkBoxOpenLeftValue, chkbOpenNewProject->x()), chkbOpenNewProject->y());
}

void TFrmOpenFromVCS::SaveWindowSettings()
{
    TFrmTreeList::SaveWindowSettings();
    WriteWindowValue(EdLocalSpecWidthValue, edLocalSpec->width());
    WriteWindowValue(ChkBoxOpenLeftValue, chkbOpenNewProject->x());
}

void TFrmOpenFromVCS::Resized(int widthChange, int heightChange)
{
    TFrmTreeList::Resized(widthChange, heightChange);
    // The field widens by the same amount the check box moves, keeping the gap: 100 pixels more
    // width turns a 300-pixel field into 400 and moves the box from x 318 to 418.
    edLocalSpec->resize(edLocalSpec->width() + widthChange, edLocalSpec->height());
    chkbOpenNewProject->move(chkbOpenNewProject->x() + widthChange, chkbOpenNewProject->y());
}

void TFrmOpenFromVCS::TreeSelectionChanged()
{
    // A new folder changes the file list, so the path field, status and buttons are refreshed.
    TFrmTreeList::TreeSelectionChanged();
    FileListClick();
    UpdateButtons();
}

void TFrmOpenFromVCS::UpdateButtons() { btnOpen->setEnabled(!SelectedFileNames().isEmpty()); }

bool TFrmOpenFromVCS::IsProjectFile(const QString &name) const
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    // Compared with each comma-separated entry of ProjectExts, the entries matched as a dot plus
    // the suffix, case ignored; a name without a suffix is never a project file.
    return QGTGlobals().ProjectExts.toLower().split(u',').contains(u'.' + suffix);
}

void TFrmOpenFromVCS::FileListClick()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node)
        return;
    const QStringList names = SelectedFileNames();
    // With exactly one file selected the path names that file; otherwise it is the folder's own
    // path, and the project's folder is shown.
    const QString path = NodePath(node) + (names.size() == 1 ? names.first() : QString());
    // Looked up directly rather than as a file item: with no single file
    // selected the path names the project, whose folder is shown.
    std::shared_ptr<IVSSItem> item;
    QString local;
    QString expected;
    bool hasExpected = false;
    try {
        item = Database()->LookUpItem(path);
        local = item->WorkingFilePath();
        if (auto owner = item->OwnerProject()) {
            expected = qgt::win::joinPath(owner->WorkingFilePath(), item->ShortName());
            hasExpected = true;
        }
    } catch (const EVSSAutomationError &) {
        item.reset();
    }
    edLocalSpec->setText(local);
    // Without a working folder SourceSafe has no place of its own for the
    // files (the current folder, or none at all) - they may land anywhere.
    const bool noPlace = local.isEmpty() || samePath(local, QDir::currentPath());
    // The warning needs a found item whose working path is empty or the current folder, and that
    // is not simply its owner's working folder joined with its name.
    const bool warn = item && noPlace && (!hasExpected || !samePath(local, expected));
    sbarStatus->setSimpleText(warn ? LocalPathWarning() : QString());
    // A selected project, as when no single file is picked, never counts; only a file with a
    // project extension does.
    chkbOpenNewProject->setChecked(item && item->ItemKind() != VSSITEM_PROJECT && IsProjectFile(item->ShortName()));
    UpdateButtons();
}

void TFrmOpenFromVCS::OpenClick()
{
    qgt::vcl::HourglassGuard hourglass;
    const QStringList names = SelectedFileNames();
    if (names.isEmpty())
        return;
    // The project route is taken only for exactly one file with the check set; the user cannot
    // change the check, so it follows FileListClick.
    if (names.size() == 1 && chkbOpenNewProject->isChecked())
        OpenAsProject();
    else
        OpenFiles();
    raise();
    activateWindow();
    // Closes with mrOk only after the get and open have run; an exception skips this and the
    // dialog stays open.
    done(qgt::vcl::mrOk);
}

void TFrmOpenFromVCS::GetFiles(TQGTItems *list)
{
    // One log window per call, freed when the call returns.
    TQGTFormPtr<TFrmExecuteLog> log = TQGTFormFactory::_Instance().CreateExecuteLog();
    std::unique_ptr<TQGTExecute> get = QGTExecuteFactory().MakeGet();
    get->Log = log.get();
    get->AssignFiles(list);
    get->GetFlags().ReplaceFiles = VSSFLAG_REPSKIP; // a writable local copy is the user's work
    get->Execute(QString(), &get->GetFlags());
}

void TFrmOpenFromVCS::OpenInEditor(const QString &fileName)
{
    TIToolServices *services = QGTGlobals().Services;
    bool opened = false;
    QString reason;
    try {
        // Without IDE services, or when the call fails, a message is shown; an exception's own
        // text is preferred over the generic one.
        opened = services && services->OpenFileInEditor(fileName);
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    }
    if (!opened)
        ShowErrorBox(reason.isEmpty() ? QStringLiteral("Cannot open ") + fileName + QStringLiteral(" in the editor.")
                                      : reason);
}

void TFrmOpenFromVCS::OpenFiles()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node)
        return;
    std::unique_ptr<TQGTItems> list = QGTFactory().CreateItems();
    for (const QString &name : SelectedFileNames())
        list->TakeItem(QGTFactory().CreateItemByNameAndItem(NodePath(node) + name, Database()));
    GetFiles(list.get());
    // All files are got first and then opened from their local names.
    for (int i = 0; i < list->ItemCount(); ++i)
        OpenInEditor(list->ItemAt(i)->GetLocalName());
}

void TFrmOpenFromVCS::OpenAsProject()
{
    QTreeWidgetItem *node = SelectedNode();
    const QStringList names = SelectedFileNames();
    if (!node || names.size() != 1)
        return;
    const QString projectFile = NodePath(node) + names.first();
    // The project's main source file stands beside it; a project file
    // without one (".dpr", ".dpk", ".bpg") is opened itself, its folder tree
    // got the same way.
    std::unique_ptr<TQGTItem> item =
        QGTFactory().CreateItemByNameAndItem(withExtension(projectFile, QStringLiteral(".cpp")), Database());
    // When no .cpp beside the project file is in SourceSafe, the project file itself is used.
    if (!item->IsInSourceSafe())
        item = QGTFactory().CreateItemByNameAndItem(projectFile, Database());
    std::shared_ptr<IVSSItem> ssItem = item->GetSsItem();
    if (!ssItem) {
        ShowErrorBox(QStringLiteral("$") + projectFile + QStringLiteral(" is not in SourceSafe."));
        return;
    }
    // The owner project and every subproject below it are bound before any file is got.
    BindFolderTree(ssItem->OwnerProject());

    std::unique_ptr<TQGTItems> first = QGTFactory().CreateItems();
    first->AddItemCopy(item.get());
    GetFiles(first.get());

    // The project object is created from the main file's local name after that file has been got;
    // the builder lists all of its SourceSafe files, with no filter and no companions.
    std::unique_ptr<TQGTFileListBuilder> builder = QGTFileListBuilderFactory().MakeAllSourceSafeFilesBuilder();
    std::unique_ptr<TQGTProject> project = QGTFactory().CreateProjectByName(item->GetLocalName());
    builder->SetContext(project.get(), nullptr);
    builder->SetFilter(nullptr);
    builder->SetWithCompanions(false);
    std::unique_ptr<TQGTItems> all = QGTFactory().CreateItems();
    builder->BuildList(all.get());
    GetFiles(all.get());

    // Without IDE services the files are still got, but no project is opened.
    if (TIToolServices *services = QGTGlobals().Services) {
        services->CloseCurrentProject();
        services->OpenProjectFile(item->GetLocalName());
    }
}

void TFrmOpenFromVCS::BindFolderTree(const std::shared_ptr<IVSSItem> &projectItem)
{
    if (!projectItem)
        return;
    BindFolder(projectItem);
    auto children = projectItem->ChildItems(false);
    // Entries are numbered from 1; only subprojects are recursed into, so the recursion depth
    // follows the project nesting.
    for (int i = 1; i <= children->EntryCount(); ++i) {
        auto child = children->EntryAt(i);
        if (child->ItemKind() == VSSITEM_PROJECT)
            BindFolderTree(child);
    }
}

void TFrmOpenFromVCS::BindFolder(const std::shared_ptr<IVSSItem> &projectItem)
{
    const QString folder = projectItem->WorkingFilePath();
    // m_yesToAll and m_answered, reset only in the constructor, are handed to every folder prompt
    // this dialog makes.
    ForceFolderPrompt(folder, m_yesToAll, m_answered);
    // The binding, the project's SourceSafe path plus the database's ini file, is written to the
    // "Default" settings in that project's working folder.
    QGTRegFactory()
        .CreateProjectSettings(qgt::win::joinPath(folder, QStringLiteral("Default")))
        ->WriteBinding(projectItem->ItemPath(), Database()->IniFilePath());
}
