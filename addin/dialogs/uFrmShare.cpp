#include "uFrmShare.h"
#include "vcl/Named.h"

#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uFrmShareConfirm.h"
#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/uQGTItems.h"
#include "sourcesafe/uQGTProjects.h"
#include "sourcesafe/uQGTUtils.h"
#include "vcl/Application.h"
#include "vcl/Hourglass.h"
#include "vcl/StatusBar.h"
#include "vcl/Ui.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidth = 471;
constexpr int kDesignHeight = 390;
constexpr int kDetailsHeight = 52;
constexpr int kSpecWidth = 320;
// A count of files leaves this much of the label to " Files from ".
constexpr int kCountRoom = 50;

using qgt::vcl::named;

QLabel *specLabel(const char *name, const QString &hint)
{
    auto *label = named(new QLabel, name);
    label->setToolTip(hint);
    // The value labels keep their width whatever they show.
    label->setFixedWidth(kSpecWidth);
    return label;
}

} // namespace

const QString TShareObject::MimeType = QStringLiteral("application/x-quillgate-share-items");

TShareObject::TShareObject(const QString &sourcePath) : SourcePath(sourcePath)
{
    setData(MimeType, sourcePath.toUtf8());
}

void TShareObject::AddName(const QString &name) { Names.append(name); }

TQGTFormPtr<TFrmShare> TQGTFormFactory::CreateShare(const std::shared_ptr<IVSSDatabase> &database)
{
    return UnderHourglass([&] {
        auto form = CreateForm<TFrmShare>(ApplicationOwner(), database);
        form->ShowTree(QStringLiteral("/"));
        return form;
    });
}

TFrmShare::TFrmShare(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database) : TFrmTreeList(owner, database)
{
    setObjectName(QStringLiteral("FrmShare"));
    setWindowTitle(QStringLiteral("Share Items"));
    buildControls();
    resize(kDesignWidth, kDesignHeight);
    KeepSizeAsReference();
    UpdateTitle();
}

TFrmShare::~TFrmShare() = default;

void TFrmShare::buildControls()
{
    sbarTitle->setPanelWidth(0, 241);
    sbarTitle->setPanelWidth(1, 50);
    lbFileList->setMultiSelect(true);

    btnShare = named(new QPushButton(QStringLiteral("&Share")), "btnShare");
    btnShare->setToolTip(QStringLiteral("Share the selected file or project"));
    btnShare->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    btnCancel->setAutoDefault(false);
    btnView = named(new QPushButton(QStringLiteral("&View")), "btnView");
    btnView->setToolTip(QStringLiteral("View the selected file"));
    btnView->setAutoDefault(false);
    btnView->setEnabled(false);
    rightLayout->insertWidget(0, btnShare);
    rightLayout->insertWidget(1, btnCancel);
    rightLayout->insertWidget(2, btnView);

    pnlShareDetails = named(new QFrame, "pnlShareDetails");
    pnlShareDetails->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlShareDetails->setFixedHeight(kDetailsHeight);
    lblShare = named(new QLabel(QStringLiteral("Share:")), "lblShare");
    lblShareSpec = specLabel("lblShareSpec", QStringLiteral("Name of file or project that will be shared"));
    lblWith = named(new QLabel(QStringLiteral("With:")), "lblWith");
    lblWithSpec =
        specLabel("lblWithSpec", QStringLiteral("Name of project that the selected file will be shared into"));
    auto *grid = new QGridLayout(pnlShareDetails);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->addWidget(lblShare, 0, 0);
    grid->addWidget(lblShareSpec, 0, 1);
    grid->addWidget(lblWith, 1, 0);
    grid->addWidget(lblWithSpec, 1, 1);
    grid->setColumnStretch(2, 1);
    auto *details = new QHBoxLayout;
    details->setContentsMargins(9, 4, 9, 4);
    details->addWidget(pnlShareDetails);
    mainLayout->insertLayout(mainLayout->count() - 1, details);

    // Drags start from the file list and from the tree; only the tree takes drops.
    lbFileList->viewport()->installEventFilter(this);
    tvProjects->viewport()->installEventFilter(this);
    tvProjects->setAcceptDrops(true);
    tvProjects->viewport()->setAcceptDrops(true);

    connect(lbFileList, &QListWidget::itemSelectionChanged, this, [this] { UpdateDetails(); });
    connect(lbFileList, &TQGTListBox::dblClick, this, [this] { ViewClick(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewClick(); });
    connect(btnShare, &QPushButton::clicked, this, [this] { ShareClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmShare::reject() { done(qgt::vcl::mrCancel); }

void TFrmShare::SetProject(TQGTProject *project)
{
    m_project = project;
    UpdateDetails();
}

void TFrmShare::TreeSelectionChanged()
{
    TFrmTreeList::TreeSelectionChanged();
    UpdateDetails();
}

QString TFrmShare::Shortened(const QString &path, int width) const
{
    return ShortenPathForWidth(path, lblShareSpec->fontMetrics(), width);
}

QString TFrmShare::ShareSpecText(const QString &source, const QStringList &names) const
{
    if (names.isEmpty())
        return Shortened(source, kSpecWidth);
    if (names.size() == 1)
        return Shortened(source + names.first(), kSpecWidth);
    return QString::number(names.size()) + QStringLiteral(" Files from ") + Shortened(source, kSpecWidth - kCountRoom);
}

QString TFrmShare::TargetPath() const
{
    const std::shared_ptr<IVSSItem> item = m_project ? m_project->GetProjectItem() : nullptr;
    return item ? item->ItemPath() : QString();
}

void TFrmShare::UpdateDetails()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!m_project || !node)
        return;
    btnView->setEnabled(false);
    const QStringList names = SelectedFileNames();
    lblShareSpec->setText(ShareSpecText(NodePath(node), names));
    if (names.size() == 1)
        btnView->setEnabled(true);
    QString target;
    try {
        target = TargetPath();
    } catch (const EVSSAutomationError &) {
        // A bound project that went away leaves the line empty; the Share
        // button is where its error is told.
    }
    lblWithSpec->setText(Shortened(target, kSpecWidth));
}

void TFrmShare::ViewClick()
{
    QTreeWidgetItem *node = SelectedNode();
    const QStringList names = SelectedFileNames();
    if (!node || names.size() != 1)
        return;
    try {
        std::unique_ptr<TQGTItem> item =
            QGTFactory().CreateItemByNameAndItem(NodePath(node) + names.first(), Database());
        item->ViewSourceSafeVersion();
    } catch (...) {
        qgt::vcl::Application::instance().handleException(this, std::current_exception());
    }
}

void TFrmShare::ShareClick()
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node)
        return;
    qgt::vcl::HourglassGuard hourglass;
    try {
        const QString target = TargetPath();
        if (target.isEmpty())
            return;
        const QStringList names = SelectedFileNames();
        const bool shared =
            names.isEmpty() ? ShareProject(NodePath(node), target) : ShareFileList(NodePath(node), names, target);
        // What was shared into a project the tree shows appears there at once.
        const QString targetNodePath = IncludeTrailingSlash(target.mid(1));
        const QString findPath = targetNodePath == QStringLiteral("/") ? targetNodePath : targetNodePath.chopped(1);
        QTreeWidgetItem *targetNode = shared ? FindNode(findPath) : nullptr;
        if (targetNode && NodePath(targetNode) == targetNodePath)
            RefreshNode(targetNode);
    } catch (...) {
        qgt::vcl::Application::instance().handleException(this, std::current_exception());
    }
}

int TFrmShare::AskShare(const QString &text, bool &recurse)
{
    TQGTFormPtr<TFrmShareConfirm> confirm = TQGTFormFactory::_Instance().CreateShareConfirm(recurse, text);
    return confirm->ShowConfirm(recurse);
}

bool TFrmShare::ShareOneItem(const std::shared_ptr<IVSSItem> &item, const std::shared_ptr<IVSSItem> &target)
{
    try {
        target->ShareInto(item, QString(), m_shareFlags);
        return true;
    } catch (...) {
        const QString message = qgt::vcl::Application::messageOf(std::current_exception());
        const QString question = QStringLiteral("Error Sharing ") + item->ItemPath() + QStringLiteral(" with ")
                                 + target->ItemPath() + u' ' + message + u'\r' + QStringLiteral("Continue?");
        return qgt::vcl::messageBox(question, QGTGlobals().ProductName, qgt::vcl::MB_YESNO | qgt::vcl::MB_ICONQUESTION)
               == qgt::vcl::mrYes;
    }
}

bool TFrmShare::ShareProject(const QString &source, const QString &target)
{
    bool recurse = true;
    if (AskShare(QStringLiteral("Do you want to share ") + source + QStringLiteral(" with ") + target
                     + QStringLiteral(" ?"),
                 recurse)
        != qgt::vcl::mrYes)
        return false;
    m_shareFlags = recurse ? VSSFLAG_RECURSYES : VSSFLAG_RECURSNO;
    qgt::vcl::HourglassGuard hourglass;
    const std::shared_ptr<IVSSItem> sourceItem = Database()->LookUpItem(source);
    const std::shared_ptr<IVSSItem> targetItem = Database()->LookUpItem(target);
    return ShareOneItem(sourceItem, targetItem);
}

bool TFrmShare::ShareFileList(const QString &source, const QStringList &names, const QString &target)
{
    if (names.isEmpty())
        return false;
    // Files never take anything along: the check box stays disabled.
    bool recurse = false;
    const QString what =
        names.size() == 1 ? QString(source + names.first())
                          : QStringLiteral("the ") + QString::number(names.size()) + QStringLiteral(" selected files");
    const QString text =
        QStringLiteral("Do you want to share ") + what + QStringLiteral(" with ") + target + QStringLiteral(" ?");
    if (AskShare(text, recurse) != qgt::vcl::mrYes)
        return false;
    qgt::vcl::HourglassGuard hourglass;
    const std::shared_ptr<IVSSItem> targetItem = Database()->LookUpItem(target);
    bool shared = false;
    for (const QString &name : names) {
        const std::shared_ptr<IVSSItem> item = Database()->LookUpItem(source + name);
        m_shareFlags = VSSFLAG_RECURSNO;
        shared = ShareOneItem(item, targetItem);
        if (!shared)
            break;
    }
    return shared;
}

std::unique_ptr<TShareObject> TFrmShare::CreateShareObject(bool fromFileList) const
{
    QTreeWidgetItem *node = SelectedNode();
    if (!node)
        return nullptr;
    const QStringList names = fromFileList ? SelectedFileNames() : QStringList();
    if (fromFileList && names.isEmpty())
        return nullptr;
    auto share = std::make_unique<TShareObject>(NodePath(node));
    for (const QString &name : names)
        share->AddName(name);
    return share;
}

int TFrmShare::AutoScrollStep(int y, int height)
{
    if (y < kScrollUpMargin)
        return -1;
    if (height - y < kScrollDownMargin)
        return 1;
    return 0;
}

bool TFrmShare::AcceptsDrop(QTreeWidgetItem *node, const QMimeData *dragged) const
{
    const auto *share = qobject_cast<const TShareObject *>(dragged);
    return node && share && NodePath(node) != share->SourcePath;
}

bool TFrmShare::DragOverTree(const QPoint &pos, const QMimeData *dragged)
{
    const int step = AutoScrollStep(pos.y(), tvProjects->viewport()->height());
    if (step != 0)
        tvProjects->verticalScrollBar()->triggerAction(step < 0 ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
    QTreeWidgetItem *node = tvProjects->itemAt(pos);
    if (!AcceptsDrop(node, dragged))
        return false;
    const auto *share = qobject_cast<const TShareObject *>(dragged);
    lblWithSpec->setText(Shortened(NodePath(node), kSpecWidth));
    lblShareSpec->setText(ShareSpecText(share->SourcePath, share->Names));
    return true;
}

void TFrmShare::DropOnTree(const QPoint &pos, const QMimeData *dragged)
{
    QTreeWidgetItem *node = tvProjects->itemAt(pos);
    if (!AcceptsDrop(node, dragged))
        return;
    const auto *share = qobject_cast<const TShareObject *>(dragged);
    try {
        const QString target = NodePath(node);
        const bool shared = share->Names.isEmpty() ? ShareProject(share->SourcePath, target)
                                                   : ShareFileList(share->SourcePath, share->Names, target);
        if (shared)
            SelectNode(node);
        RefreshNode(node);
    } catch (...) {
        qgt::vcl::Application::instance().handleException(this, std::current_exception());
    }
}

void TFrmShare::BeginDrag(QWidget *from, bool fromFileList)
{
    std::unique_ptr<TShareObject> share = CreateShareObject(fromFileList);
    if (!share)
        return;
    auto *drag = new QDrag(from);
    drag->setMimeData(share.release()); // the drag owns what it carries
    drag->exec(Qt::CopyAction);
    // The details show the selection again, not the last candidate.
    UpdateDetails();
}

bool TFrmShare::fileListMouseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (event->button() != Qt::LeftButton)
            return false;
        const int row = lbFileList->ItemAtPos(pos);
        m_pressedIn = row >= 0 ? lbFileList : nullptr;
        m_pressPos = pos;
        m_deferredRow = -1;
        // Pressing on one of several selected rows keeps them all selected,
        // so they can be dragged together.
        if (row >= 0 && event->modifiers() == Qt::NoModifier && lbFileList->item(row)->isSelected()
            && SelectedFileNames().size() > 1) {
            m_deferredRow = row;
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        if (m_pressedIn == lbFileList && (event->buttons() & Qt::LeftButton)
            && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressedIn = nullptr;
            m_deferredRow = -1;
            BeginDrag(lbFileList, true);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        m_pressedIn = nullptr;
        if (m_deferredRow >= 0) {
            // A click without a drag: that row alone, as a plain click selects.
            lbFileList->setCurrentRow(m_deferredRow, QItemSelectionModel::ClearAndSelect);
            m_deferredRow = -1;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TFrmShare::treeMouseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedIn = event->button() == Qt::LeftButton && tvProjects->itemAt(pos) ? tvProjects : nullptr;
        m_pressPos = pos;
        return false;
    }
    if (event->type() == QEvent::MouseMove && m_pressedIn == tvProjects && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedIn = nullptr;
        BeginDrag(tvProjects, false);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease)
        m_pressedIn = nullptr;
    return false;
}

bool TFrmShare::treeDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        // Only our own drag object comes in; where it may land decides each move.
        if (qobject_cast<const TShareObject *>(enter->mimeData()))
            enter->acceptProposedAction();
        else
            enter->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        if (DragOverTree(move->position().toPoint(), move->mimeData()))
            move->acceptProposedAction();
        else
            move->ignore();
        return true;
    }
    case QEvent::DragLeave:
        UpdateDetails();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QPoint pos = drop->position().toPoint();
        if (!AcceptsDrop(tvProjects->itemAt(pos), drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The share asks its questions after the drag has ended: the dragged
        // object goes with the drag, so the drop keeps a copy.
        const auto *dragged = qobject_cast<const TShareObject *>(drop->mimeData());
        auto copy = std::make_shared<TShareObject>(dragged->SourcePath);
        copy->Names = dragged->Names;
        QTimer::singleShot(0, this, [this, copy, pos] { DropOnTree(pos, copy.get()); });
        return true;
    }
    default:
        return false;
    }
}

bool TFrmShare::eventFilter(QObject *watched, QEvent *event)
{
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                       || event->type() == QEvent::MouseButtonRelease;
    if (watched == lbFileList->viewport() && mouse)
        return fileListMouseEvent(static_cast<QMouseEvent *>(event));
    if (watched == tvProjects->viewport()) {
        if (mouse)
            return treeMouseEvent(static_cast<QMouseEvent *>(event));
        if (treeDragEvent(event))
            return true;
    }
    return TFrmTreeList::eventFilter(watched, event);
}
