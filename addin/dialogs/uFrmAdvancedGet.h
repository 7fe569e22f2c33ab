// TFrmAdvancedGet: the advanced panel of Get Latest (and the base of Check
// Out's): which time stamp the fetched files get ("Set File &Time:") and what
// happens to files that are writable on disk ("Replace &Writeable:").
// Both lists show their first choice whenever the panel gets a flag set.
#pragma once

#include "dialogs/uFrmAdvanced.h"

class TFrmAdvancedGet : public TFrmAdvanced {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAdvancedGet")
public:
    // SourceSafe's flag values, in the order of the lists' choices.
    static constexpr int kFileTimeValues[] = {0x4, 0x8, 0xC};   // Current, Modification, Check In
    static constexpr int kReplaceValues[] = {0x40, 0x80, 0xC0}; // Ask, Replace, Skip

    explicit TFrmAdvancedGet(QWidget *owner = nullptr);
    ~TFrmAdvancedGet() override;

    void SetFlags(TFlags *flags) override;

    // The user picked an entry of the list.
    void cboxFileTimeChange(int index);
    void cboxReplaceChange(int index);

    QLabel *lblFileTime;
    QComboBox *cboxFileTime;
    QLabel *lblReplace;
    QComboBox *cboxReplace;
};
