#include "uFrmAdvancedGet.h"

#include "dialogs/uQGTFormFactory.h"
#include "settings/uFlags.h"

#include <QComboBox>

#include <iterator>

TQGTFormPtr<TFrmAdvanced> TQGTFormFactory::CreateAdvancedGet(QWidget *owner)
{
    return CreateForm<TFrmAdvancedGet>(owner);
}

TFrmAdvancedGet::TFrmAdvancedGet(QWidget *owner) : TFrmAdvanced(owner)
{
    setObjectName(QStringLiteral("FrmAdvancedGet"));
    cboxFileTime = AddChoiceList(
        "cboxFileTime", QStringLiteral("Set File &Time:"),
        QStringLiteral("Timestamp that will be set on the selected files"),
        {QStringLiteral("Current"), QStringLiteral("Modification"), QStringLiteral("Check In")}, lblFileTime);
    cboxReplace = AddChoiceList("cboxReplace", QStringLiteral("Replace &Writeable:"),
                                QStringLiteral("What to do with files that are marked as writeable on disk"),
                                {QStringLiteral("Ask"), QStringLiteral("Replace"), QStringLiteral("Skip")}, lblReplace);
    // Only the user's own choice writes: "activated", not "index changed".
    connect(cboxFileTime, &QComboBox::activated, this, [this](int index) { cboxFileTimeChange(index); });
    connect(cboxReplace, &QComboBox::activated, this, [this](int index) { cboxReplaceChange(index); });
    resize(300, 58);
}

TFrmAdvancedGet::~TFrmAdvancedGet() = default;

void TFrmAdvancedGet::SetFlags(TFlags *flags)
{
    TFrmAdvanced::SetFlags(flags);
    cboxFileTime->setCurrentIndex(0);
    cboxReplace->setCurrentIndex(0);
}

void TFrmAdvancedGet::cboxFileTimeChange(int index)
{
    if (FFlags && index >= 0 && index < int(std::size(kFileTimeValues)))
        FFlags->SetTimeFiles = kFileTimeValues[index];
    Changed();
}

void TFrmAdvancedGet::cboxReplaceChange(int index)
{
    if (FFlags && index >= 0 && index < int(std::size(kReplaceValues)))
        FFlags->ReplaceFiles = kReplaceValues[index];
    Changed();
}
