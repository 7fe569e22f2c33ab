#include "uFrmTree.h"
#include "vcl/Named.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "sourcesafe/uQGTLogin.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Application.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 377;
constexpr int kDesignHeight = 255;
constexpr int kNodeDataRole = Qt::UserRole;

using qgt::vcl::named;

// The SourceSafe path's root marker goes; the tree works without it.
QString withoutRoot(const QString &path) { return path.startsWith(u'$') ? path.mid(1) : path; }

// The parent of a path without "$": "/a/b" -> "/a", "/a" -> "/"; empty when
// there is none (the root, or a path that is no path).
QString parentOf(const QString &path)
{
    const QString parent = ParentPath(path);
    if (parent == path)
        return QString();
    if (parent.isEmpty() && path.startsWith(u'/') && path != QStringLiteral("/"))
        return QStringLiteral("/");
    return parent;
}

} // namespace

TFrmTree::TFrmTree(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database)
    : TQGTForm(owner), m_database(database)
{
    setObjectName(QStringLiteral("FrmTree"));
    buildControls();
    resize(kDesignWidth, kDesignHeight);
    KeepSizeAsReference();
}

void TFrmTree::KeepSizeAsReference()
{
    m_lastWidth = width();
    m_lastHeight = height();
}

TFrmTree::~TFrmTree() = default;

void TFrmTree::buildControls()
{
    QStyle *style = QApplication::style();
    imglFolders = {style->standardIcon(QStyle::SP_DirClosedIcon), style->standardIcon(QStyle::SP_DirOpenIcon)};
    for (const QSize &size : {QSize(16, 16), QSize(32, 32)}) {
        m_nodeIcon.addPixmap(imglFolders[0].pixmap(size), QIcon::Normal);
        m_nodeIcon.addPixmap(imglFolders[1].pixmap(size), QIcon::Selected);
    }

    pnlTop = named(new QWidget, "pnlTop");
    pnlTop->setFixedHeight(20);
    pnlLeft = named(new QWidget, "pnlLeft");
    pnlLeft->setFixedWidth(9);
    pnlRight = named(new QWidget, "pnlRight");
    pnlRight->setFixedWidth(117);
    btnDataBase = named(new QPushButton(QStringLiteral("&Database..")), "btnDataBase");
    btnDataBase->setToolTip(QStringLiteral("Change to another database"));
    btnDataBase->setAutoDefault(false);
    btnDataBase->hide();
    pnlProjects = named(new QWidget, "pnlProjects");
    pnlProjectsTop = named(new QWidget, "pnlProjectsTop");
    pnlProjectsTop->setFixedHeight(17);
    lblProjects = named(new QLabel(QStringLiteral("Projects:")), "lblProjects");
    tvProjects = named(new QTreeWidget, "tvProjects");
    tvProjects->setHeaderHidden(true);
    tvProjects->setColumnCount(1);
    tvProjects->setIndentation(19);
    tvProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvProjects->setSelectionMode(QAbstractItemView::SingleSelection);
    tvProjects->setIconSize(QSize(16, 16));
    tvProjects->installEventFilter(this);
    sbarStatus = named(new TStatusBar, "sbarStatus");
    sbarStatus->setSimplePanel(true);

    auto *topLayout = new QHBoxLayout(pnlProjectsTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(lblProjects);
    projectsLayout = new QVBoxLayout(pnlProjects);
    projectsLayout->setContentsMargins(0, 0, 0, 0);
    projectsLayout->setSpacing(0);
    projectsLayout->addWidget(pnlProjectsTop);
    projectsLayout->addWidget(tvProjects, 1);
    rightLayout = new QVBoxLayout(pnlRight);
    rightLayout->setContentsMargins(12, 0, 12, 8);
    rightLayout->addWidget(btnDataBase);
    rightLayout->addStretch(1);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(pnlLeft);
    middle->addWidget(pnlProjects, 1);
    middle->addWidget(pnlRight);
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(pnlTop);
    mainLayout->addLayout(middle, 1);
    mainLayout->addWidget(sbarStatus);

    connect(tvProjects, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { nodeExpanded(node); });
    connect(tvProjects, &QTreeWidget::currentItemChanged, this, [this] { TreeSelectionChanged(); });
    connect(btnDataBase, &QPushButton::clicked, this, [this] { btnDataBaseClick(); });
}

void TFrmTree::LoadWindowSettings()
{
    TQGTForm::LoadWindowSettings();
    // The stored placement is where the form starts, not a resize by the user.
    KeepSizeAsReference();
}

void TFrmTree::Resized(int, int) {}

void TFrmTree::TreeSelectionChanged() {}

void TFrmTree::resizeEvent(QResizeEvent *event)
{
    TQGTForm::resizeEvent(event);
    const int widthChange = width() - m_lastWidth;
    const int heightChange = height() - m_lastHeight;
    m_lastWidth = width();
    m_lastHeight = height();
    Resized(widthChange, heightChange);
}

bool TFrmTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvProjects && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5) {
        if (QTreeWidgetItem *node = SelectedNode())
            RefreshNode(node);
        return true;
    }
    return TQGTForm::eventFilter(watched, event);
}

void TFrmTree::ShowErrorBox(const QString &message)
{
    qgt::vcl::messageBox(message, QGTGlobals().ProductName, qgt::vcl::MB_ICONSTOP);
}

QString TFrmTree::InitialProjectPath()
{
    if (!m_database)
        return QStringLiteral("/");
    try {
        return withoutRoot(m_database->ActiveProjectPath());
    } catch (const EVSSAutomationError &) {
        return QStringLiteral("/");
    }
}

QString TFrmTree::NodePath(QTreeWidgetItem *node) const
{
    QString path;
    for (QTreeWidgetItem *n = node; n; n = n->parent()) {
        const QString text = n->text(0);
        path = (text == QStringLiteral("/") ? QStringLiteral("/") : text + u'/') + path;
    }
    return path;
}

QTreeWidgetItem *TFrmTree::FindNode(const QString &path)
{
    QTreeWidgetItem *first = tvProjects->topLevelItemCount() > 0 ? tvProjects->topLevelItem(0) : nullptr;
    if (path == QStringLiteral("/"))
        return first;
    const QString parentPath = parentOf(path);
    QTreeWidgetItem *parent = parentPath.isEmpty() ? nullptr : FindNode(parentPath);
    if (!parent)
        return first;
    LoadChildren(parent);
    const QString name = LastPathName(path);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    return parent;
}

QTreeWidgetItem *TFrmTree::AddNode(QTreeWidgetItem *parent, const QString &text)
{
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setIcon(0, m_nodeIcon);
    node->setData(0, kNodeDataRole, 0);
    if (parent)
        parent->addChild(node);
    else
        tvProjects->addTopLevelItem(node);
    return node;
}

void TFrmTree::LoadChildren(QTreeWidgetItem *node)
{
    if (!node || node->childCount() > 0 || !m_database)
        return;
    std::shared_ptr<SsItemCollection> children;
    try {
        children = m_database->LookUpItem(NodePath(node))->ChildItems(false);
        std::vector<QString> projects;
        for (int i = 1; i <= children->EntryCount(); ++i) {
            auto child = children->EntryAt(i);
            if (child->ItemKind() == VSSITEM_PROJECT)
                projects.push_back(child->ShortName());
        }
        for (const QString &name : projects)
            AddNode(node, name);
    } catch (const EVSSAutomationError &e) {
        ShowErrorBox(e.message());
    }
}

void TFrmTree::nodeExpanded(QTreeWidgetItem *node)
{
    if (node->childCount() == 0)
        return;
    qgt::vcl::HourglassGuard hourglass;
    for (int i = 0; i < node->childCount(); ++i)
        LoadChildren(node->child(i));
}

void TFrmTree::RefreshNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    qgt::vcl::HourglassGuard hourglass;
    const bool expanded = node->isExpanded();
    tvProjects->setUpdatesEnabled(false);
    // A selected descendant goes with its parent's children; the node itself
    // takes over the selection.
    for (QTreeWidgetItem *n = SelectedNode(); n; n = n->parent())
        if (n->parent() == node) {
            SelectNode(node);
            break;
        }
    qDeleteAll(node->takeChildren());
    LoadChildren(node);
    if (expanded)
        node->setExpanded(true);
    tvProjects->setUpdatesEnabled(true);
}

void TFrmTree::ShowTree(const QString &rootPath)
{
    // A form made without a database (no login) has no tree to show.
    if (!m_database)
        return;
    QString path;
    try {
        path = withoutRoot(m_database->LookUpItem(rootPath)->ItemPath());
    } catch (const EVSSAutomationError &e) {
        ShowErrorBox(e.message());
        return;
    }
    {
        qgt::vcl::HourglassGuard hourglass;
        tvProjects->setUpdatesEnabled(false);
        {
            const QSignalBlocker quiet(tvProjects);
            tvProjects->clearSelection();
            tvProjects->clear();
        }
        AddNode(nullptr, path);
        tvProjects->setUpdatesEnabled(true);
    }
    QTreeWidgetItem *root = tvProjects->topLevelItem(0);
    LoadChildren(root);
    QTreeWidgetItem *selected = FindNode(InitialProjectPath());
    // The rebuilt tree's nodes are new, so selecting one always reports the
    // change (title, file list) once.
    SelectNode(selected ? selected : root);
    // The selected project's own sub-projects are read too, so that it shows
    // them when it opens (and its expand button when it has any).
    if (QTreeWidgetItem *node = SelectedNode()) {
        LoadChildren(node);
        node->setExpanded(true);
    }
}

QTreeWidgetItem *TFrmTree::SelectedNode() const { return tvProjects->currentItem(); }

void TFrmTree::SelectNode(QTreeWidgetItem *node) { tvProjects->setCurrentItem(node); }

int TFrmTree::NodeData(QTreeWidgetItem *node) { return node ? node->data(0, kNodeDataRole).toInt() : 0; }

void TFrmTree::SetNodeData(QTreeWidgetItem *node, int data)
{
    if (node)
        node->setData(0, kNodeDataRole, data);
}

void TFrmTree::btnDataBaseClick()
{
    std::unique_ptr<TQGTLogin> login = QGTFactory().CreateLogin();
    std::shared_ptr<IVSSDatabase> database = login->LoginInteractive();
    if (!database)
        return;
    m_database = database;
    ShowTree(QStringLiteral("/"));
}
