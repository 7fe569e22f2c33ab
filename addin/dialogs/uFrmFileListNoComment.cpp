#include "uFrmFileListNoComment.h"

#include "dialogs/uQGTFormFactory.h"
#include "operations/uQGTExecute.h"

TQGTFormPtr<TFrmFileList> TQGTFormFactory::CreateFileListNoComment(TQGTProject *project)
{
    return CreateForm<TFrmFileListNoComment>(ApplicationOwner(), project);
}

TFrmFileListNoComment::TFrmFileListNoComment(QWidget *owner, TQGTProject *project) : TFrmFileListBox(owner, project)
{
    setObjectName(QStringLiteral("FrmFileListNoComment"));
}

TFrmFileListNoComment::~TFrmFileListNoComment() = default;

void TFrmFileListNoComment::RunAll() { FExecute->Execute(QString(), FFlags); }

void TFrmFileListNoComment::RunOne(int row)
{
    FExecute->ExecuteOne(row, QString(), FFlags ? *FFlags : FExecute->GetFlags());
}
