#include "uFrmAdvancedUndo.h"

#include "dialogs/uQGTFormFactory.h"
#include "settings/uFlags.h"

#include <QComboBox>

#include <iterator>

TQGTFormPtr<TFrmAdvanced> TQGTFormFactory::CreateAdvancedUndo(QWidget *owner)
{
    return CreateForm<TFrmAdvancedUndo>(owner);
}

TFrmAdvancedUndo::TFrmAdvancedUndo(QWidget *owner) : TFrmAdvanced(owner)
{
    setObjectName(QStringLiteral("FrmAdvancedUndo"));
    cboxLocalCopy =
        AddChoiceList("cboxLocalCopy", QStringLiteral("&Local Copy:"),
                      QStringLiteral("What to do with local files after the undo operation"),
                      {QStringLiteral("Replace"), QStringLiteral("Leave"), QStringLiteral("Delete")}, lblLocalCopy);
    connect(cboxLocalCopy, &QComboBox::activated, this, [this](int index) { cboxLocalCopyChange(index); });
    resize(300, 34);
}

TFrmAdvancedUndo::~TFrmAdvancedUndo() = default;

void TFrmAdvancedUndo::SetFlags(TFlags *flags)
{
    TFrmAdvanced::SetFlags(flags);
    cboxLocalCopy->setCurrentIndex(0);
}

void TFrmAdvancedUndo::cboxLocalCopyChange(int index)
{
    if (FFlags && index >= 0 && index < int(std::size(kLocalCopyValues)))
        FFlags->ReplaceFiles = kLocalCopyValues[index];
    Changed();
}
