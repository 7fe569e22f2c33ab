#include "uFrmFileListComment.h"

#include "dialogs/uQGTFormFactory.h"
#include "operations/uQGTExecute.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TQGTFormPtr<TFrmFileList> TQGTFormFactory::CreateFileListComment(TQGTProject *project)
{
    return CreateForm<TFrmFileListComment>(ApplicationOwner(), project);
}

TFrmFileListComment::TFrmFileListComment(QWidget *owner, TQGTProject *project) : TFrmFileListBox(owner, project)
{
    setObjectName(QStringLiteral("FrmFileListComment"));
    memoComment = new QPlainTextEdit(pnlListox);
    memoComment->setObjectName(QStringLiteral("memoComment"));
    memoComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoComment->setToolTip(
        QStringLiteral("Enter a comment for this operation. The comment will be applied to all selected files"));
    memoComment->setFixedHeight(64);
    memoComment->setTabChangesFocus(true);
    lblComment = new QLabel(QStringLiteral("&Comment"), pnlListox);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->setBuddy(memoComment);
    ListAreaLayout()->addSpacing(4);
    ListAreaLayout()->addWidget(lblComment);
    ListAreaLayout()->addWidget(memoComment);
    resize(width(), height() + 90);
}

TFrmFileListComment::~TFrmFileListComment() = default;

QString TFrmFileListComment::Comment() const { return memoComment->toPlainText(); }

void TFrmFileListComment::RunAll() { FExecute->Execute(Comment(), FFlags); }

void TFrmFileListComment::RunOne(int row)
{
    FExecute->ExecuteOne(row, Comment(), FFlags ? *FFlags : FExecute->GetFlags());
}
