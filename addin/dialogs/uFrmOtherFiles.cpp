#include "uFrmOtherFiles.h"

#include "core/uQGTFactory.h"
#include "dialogs/QGTListBox.h"
#include "dialogs/uQGTFormFactory.h"
#include "sourcesafe/uQGTItems.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TQGTFormPtr<TFrmOtherFiles> TQGTFormFactory::CreateOtherFiles(const std::shared_ptr<IVSSDatabase> &database)
{
    return UnderHourglass([&] {
        auto form = CreateForm<TFrmOtherFiles>(ApplicationOwner(), database);
        form->ShowTree(QStringLiteral("/"));
        return form;
    });
}

TFrmOtherFiles::TFrmOtherFiles(QWidget *owner, const std::shared_ptr<IVSSDatabase> &database)
    : TFrmTreeList(owner, database)
{
    setObjectName(QStringLiteral("FrmOtherFiles"));
    setWindowTitle(QStringLiteral("Other Files"));
    setModal(false);
    buildControls();
}

TFrmOtherFiles::~TFrmOtherFiles() = default;

void TFrmOtherFiles::buildControls()
{
    lbFileList->setMultiSelect(true);
    btnAdd = new QPushButton(QStringLiteral("&Add"));
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setToolTip(QStringLiteral("Add the selected file to the dialog"));
    btnAdd->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    rightLayout->insertWidget(0, btnAdd);
    rightLayout->insertWidget(1, btnClose);

    chkbAlwaysAdd = new QCheckBox(QStringLiteral("Always a&dd this file"));
    chkbAlwaysAdd->setObjectName(QStringLiteral("chkbAlwaysAdd"));
    chkbAlwaysAdd->setToolTip(
        QStringLiteral("The selected file will be automatically added to this project from now on"));
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(9, 4, 0, 4);
    bottom->addWidget(chkbAlwaysAdd);
    bottom->addStretch(1);
    mainLayout->insertLayout(mainLayout->count() - 1, bottom);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddSelectedFiles(); });
    connect(lbFileList, &TQGTListBox::dblClick, this, [this] { AddSelectedFiles(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmOtherFiles::reject() { hide(); }

void TFrmOtherFiles::AddSelectedFiles()
{
    QTreeWidgetItem *node = SelectedNode();
    const QStringList names = SelectedFileNames();
    if (!node || names.isEmpty() || !m_onAddFile)
        return;
    const QString project = NodePath(node);
    const bool alwaysAdd = chkbAlwaysAdd->isChecked();
    for (const QString &name : names) {
        std::unique_ptr<TQGTItem> item = QGTFactory().CreateItemByNameAndItem(project + name, Database());
        m_onAddFile(item.get(), alwaysAdd);
    }
}
