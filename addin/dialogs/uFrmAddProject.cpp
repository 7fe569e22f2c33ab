/*
 * Lets the user pick or create the SourceSafe project an IDE project is bound to: TFrmTree's
 * project tree, with a name field and a path line above it and OK, Cancel and Create buttons at
 * the right. The form factory builds it under the hourglass with the tree shown from the root; the
 * project picker then sets the title, calls SetProject and shows it modally. SetProject proposes a
 * node and a name from where the IDE project's folder lies below the working folders of the root
 * and of the selected project. UpdateSpec keeps the path line and Create in step with name and
 * selection; OK looks up the chosen path, offers to create it when missing, and binds the project
 * to it.
 */
#include "uFrmAddProject.h"

#include "core/uQGTGlobals.h"
#include "diagnostics/uQGTExceptionHandler.h"
#include "dialogs/uQGTFormFactory.h"
#include "operations/uQGTExecuteFactory.h"
#include "operations/uQGTProjectPicker.h"
#include "sourcesafe/uQGTProjects.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Application.h"
#include "vcl/Ui.h"
#include "win/FileNames.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The designed size; the name field's starting width, 401 - 117 - 9 = 275, is taken from it.
constexpr int kDesignWidth = 401;
constexpr int kDesignHeight = 330;
constexpr int kTopHeight = 64;
constexpr int kSpecWidth = 288;
// The registry value under which the name field's width is kept between sessions.
const QString EdProjectWidthValue = QStringLiteral("edProjectWidth");

QString withoutTrailingSlash(QString path)
{
    // Trailing slashes of either kind are chopped, but a lone one stays: "C:/Work/" gives
    // "C:/Work", and "/" stays "/".
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

// The way from `base` down to `folder`, in local form ("" for the folder
// itself); nothing (a null text) when `folder` does not lie below `base`, as
// a folder on another drive would not.
QString relativeBelow(const QString &base, const QString &folder)
{
    if (base.isEmpty() || folder.isEmpty())
        return QString();
    // E.g. base "C:/Work" and folder "C:/Work/App/Src" give "App/Src"; folder "C:/Other" gives
    // "../Other", hence null. Callers test isNull, so the empty text for the same folder stays
    // distinct from null.
    const QString relative = QDir(base).relativeFilePath(folder);
    if (relative == QStringLiteral("."))
        return QStringLiteral("");
    if (relative == QStringLiteral("..") || relative.startsWith(QStringLiteral("../"))
        || QDir::isAbsolutePath(relative))
        return QString();
    return relative;
}

} // namespace

namespace {

// The add-project dialog as the project picker of a running operation.
class TAddProjectPicker : public IQGTProjectPicker {
public:
    bool PickProject(const QString &title, const std::shared_ptr<IVSSDatabase> &database, TQGTProject *binding) override
    {
        // The dialog comes from the factory with the operation's database; true only when it
        // closed with OK, which OkClick uses only after binding.
        auto dialog = TQGTFormFactory::_Instance().CreateAddProject(database);
        dialog->setWindowTitle(title);
        dialog->SetProject(binding);
        return dialog->ShowModal() == qgt::vcl::mrOk;
    }
};

} // namespace

std::unique_ptr<IQGTProjectPicker> TQGTExecuteFactory::MakeProjectPicker()
{
    return std::make_unique<TAddProjectPicker>();
}

TQGTFormPtr<TFrmAddProject> TQGTFormFactory::CreateAddProject(const std::shared_ptr<IVSSDatabase> &database)
{
    // The tree is shown from the root before the form is returned, so SetProject can then look for
    // its node.
    return UnderHourglass([&] {
        auto form = CreateForm<TFrmAddProject>(ApplicationOwner(), database);
        form->ShowTree(QStringLiteral("/"));
        return form;
    });
}

TFrmAddProject::TFrmAddProject(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database)
    : TFrmTree(owner, database)
{
    setObjectName(QStringLiteral("FrmAddProject"));
    setWindowTitle(QStringLiteral("Add project to source control"));
    // The controls are built before the resize and before UpdateSpec touches them; with an empty
    // name, UpdateSpec starts Create disabled.
    buildControls();
    resize(kDesignWidth, kDesignHeight);
    KeepSizeAsReference();
    UpdateSpec();
}

TFrmAddProject::~TFrmAddProject() = default;

void TFrmAddProject::buildControls()
{
    // The name and path sit in the top strip at fixed places; the name field
    // follows the form's width by hand (Resized), as the user left it.
    pnlTop->setFixedHeight(kTopHeight);
    lblProject = new QLabel(QStringLiteral("Project Name:"), pnlTop);
    lblProject->setObjectName(QStringLiteral("lblProject"));
    lblProject->setGeometry(9, 4, 120, 14);
    edProject = new QLineEdit(pnlTop);
    edProject->setObjectName(QStringLiteral("edProject"));
    edProject->setToolTip(QStringLiteral("Name of the new project to create"));
    edProject->setGeometry(9, 19, kDesignWidth - 117 - 9, 21);
    lblProject->setBuddy(edProject);
    lblSpec = new QLabel(pnlTop);
    lblSpec->setObjectName(QStringLiteral("lblSpec"));
    lblSpec->setToolTip(QStringLiteral("Path that this project will be added to"));
    lblSpec->setGeometry(9, 44, kSpecWidth, 16);

    btnOk = new QPushButton(QStringLiteral("OK"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("Add the project to the selected path"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCreate = new QPushButton(QStringLiteral("&Create"));
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCreate->setToolTip(QStringLiteral("Create a sub-project under the selected project"));
    btnCreate->setAutoDefault(false);
    // The three buttons go above whatever the base class already put in the right-hand column.
    rightLayout->insertWidget(0, btnOk);
    rightLayout->insertWidget(1, btnCancel);
    rightLayout->insertWidget(2, btnCreate);
    btnDataBase->show();

    // Each edit of the name refreshes the path line and the Create button.
    connect(edProject, &QLineEdit::textChanged, this, [this] { UpdateSpec(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { CreateClick(); });
}

// Cancel and Escape both end with mrCancel, the value the picker compares against.
void TFrmAddProject::reject() { done(qgt::vcl::mrCancel); }

void TFrmAddProject::LoadWindowSettings()
{
    TFrmTree::LoadWindowSettings();
    // The saved width is used when one is stored, otherwise the current width.
    edProject->resize(ReadWindowValue(EdProjectWidthValue, edProject->width()), edProject->height());
}

void TFrmAddProject::SaveWindowSettings()
{
    TFrmTree::SaveWindowSettings();
    WriteWindowValue(EdProjectWidthValue, edProject->width());
}

void TFrmAddProject::Resized(int widthChange, int heightChange)
{
    TFrmTree::Resized(widthChange, heightChange);
    // The name field widens and narrows with the form, keeping its distance to the right edge; its
    // height stays.
    edProject->resize(edProject->width() + widthChange, edProject->height());
}

void TFrmAddProject::TreeSelectionChanged()
{
    TFrmTree::TreeSelectionChanged();
    // The base class handles the selection first; then the path line follows the new node.
    UpdateSpec();
}

QString TFrmAddProject::ProjectFolder() const
{
    // The folder of the IDE project's file without a trailing slash; null when no project is set.
    return m_project ? withoutTrailingSlash(qgt::win::extractFileDir(m_project->Name)) : QString();
}

QString TFrmAddProject::InitialProjectPath()
{
    // The root is the fallback whenever there is no project or no database.
    if (!m_project || !Database())
        return QStringLiteral("/");
    try {
        // E.g. root working folder "C:/Work" and project "C:/Work/App/App.dpr" give folder
        // "C:/Work/App", relative "App", and "/" followed by LocalToItemPath("App").
        const QString rootFolder = Database()->LookUpItem(QStringLiteral("/"))->WorkingFilePath();
        const QString relative = relativeBelow(rootFolder, ProjectFolder());
        // A project outside the root's working folder mirrors nothing.
        if (relative.isNull())
            return QStringLiteral("/");
        return QStringLiteral("/") + LocalToItemPath(relative);
    } catch (const EVSSAutomationError &) {
        // A root that cannot be read also falls back to "/".
        return QStringLiteral("/");
    }
}

QString TFrmAddProject::ProposedName(const QString &workingFolder) const
{
    // E.g. selected node's folder "C:/Work/App" and project folder "C:/Work/App/Sub/Proj" give
    // LocalToItemPath("Sub/Proj"), with any trailing '/' chopped.
    const QString relative = relativeBelow(workingFolder, ProjectFolder());
    // Not below the selected project's folder: the project's own name.
    if (relative.isNull())
        return edProject->text();
    QString proposal = LocalToItemPath(relative);
    if (proposal.endsWith(u'/'))
        proposal.chop(1);
    return proposal;
}

void TFrmAddProject::SetProject(TQGTProject *project)
{
    m_project = project;
    // The file name without its last extension: "App.dpr" gives "App", "my.app.dpr" gives
    // "my.app".
    QString name = project ? QFileInfo(qgt::win::extractFileName(project->Name)).completeBaseName() : QString();
    // A folder binding has no file name; the folder's own name stands in.
    if (project && name.isEmpty())
        name = qgt::win::extractFileName(ProjectFolder());
    edProject->setText(name);
    // When no node ends up selected, the first top-level node is picked and the file's name stays
    // as the proposal.
    SelectNode(FindNode(InitialProjectPath()));
    QTreeWidgetItem *node = SelectedNode();
    if (!node) {
        if (tvProjects->topLevelItemCount() > 0)
            SelectNode(tvProjects->topLevelItem(0));
        return;
    }
    try {
        // The proposal replaces the file's name once the selected node's working folder is known.
        edProject->setText(ProposedName(Database()->LookUpItem(NodePath(node))->WorkingFilePath()));
    } catch (const EVSSAutomationError &) {
        // The selected project cannot be read: the file's name stays proposed.
    }
}

void TFrmAddProject::UpdateSpec()
{
    if (QTreeWidgetItem *node = SelectedNode())
        lblSpec->setText(
            ShortenPathForWidth(NodePath(node) + edProject->text(), lblSpec->fontMetrics(), lblSpec->width()));
    // Create needs a name; OK is never disabled here.
    btnCreate->setEnabled(!edProject->text().isEmpty());
}

void TFrmAddProject::AlignWorkingFolder(const std::shared_ptr<IVSSItem> &item)
{
    const QString folder = ProjectFolder();
    // Compared without case and without trailing slash, so an item already pointing at the folder
    // is left unchanged.
    if (withoutTrailingSlash(item->WorkingFilePath()).compare(folder, Qt::CaseInsensitive) != 0)
        item->SetWorkingFilePath(folder);
}

void TFrmAddProject::CreateClick()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node)
        return;
    try {
        // The name is appended straight to the node's path and a trailing slash dropped;
        // CreateProjectPath gets it with "$" in front.
        const QString path = withoutTrailingSlash(NodePath(node) + edProject->text());
        CreateProjectPath(Database(), QStringLiteral("$") + path);
        // The node is refreshed first so the new child can be found, then selected and marked as
        // made here for OkClick.
        RefreshNode(node);
        QTreeWidgetItem *created = FindNode(path);
        SelectNode(created);
        SetNodeData(created, kCreatedMark);
        edProject->clear();
        edProject->setFocus();
    } catch (...) {
        // Any error goes to the application's handler and the dialog stays open.
        qgt::vcl::Application::instance().handleException(this, std::current_exception());
    }
}

void TFrmAddProject::OkClick()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node || !m_project)
        return;
    const QString base = NodePath(node);
    // A node made by Create counts as created, just as one made by the prompt below.
    bool created = NodeData(node) == kCreatedMark;
    const QString path = withoutTrailingSlash(base + edProject->text());
    std::shared_ptr<IVSSItem> item;
    try {
        // A missing path throws, which leads to the offer to create it.
        item = Database()->LookUpItem(path);
    } catch (const EVSSAutomationError &) {
        const int answer =
            qgt::vcl::messageBox(QStringLiteral("Project ") + base + edProject->text()
                                     + QStringLiteral(" does not exist. Would you like to create it?"),
                                 QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION);
        if (answer != qgt::vcl::mrYes)
            return;
        created = true;
        try {
            // The name may span several levels ("Sub/Proj", as proposed for a
            // project deeper below the selected one): every missing level is made.
            item = CreateProjectPath(Database(), QStringLiteral("$") + path);
        } catch (...) {
            // A failed creation is reported and the dialog stays open.
            QGTExceptionHandler().HandleException(this, std::current_exception());
            return;
        }
    }
    try {
        // A file of that name is no project to bind to.
        if (item->ItemKind() != VSSITEM_PROJECT) {
            // An existing file of that name is refused and the dialog stays open.
            ShowErrorBox(QStringLiteral("$") + path + QStringLiteral(" is a file, not a project."));
            return;
        }
        // Only projects made in this dialog get the IDE project's folder as their working folder;
        // existing projects keep theirs.
        if (created)
            AlignWorkingFolder(item);
        m_project->SetBinding(item, Database());
    } catch (...) {
        qgt::vcl::Application::instance().handleException(this, std::current_exception());
        return;
    }
    // mrOk is set only after the binding succeeded.
    done(qgt::vcl::mrOk);
}
