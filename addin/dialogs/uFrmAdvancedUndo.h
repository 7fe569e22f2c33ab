// TFrmAdvancedUndo: the advanced panel of Undo Check Out: what becomes of the
// local copy ("&Local Copy:" replace, leave or delete). The list shows its
// first choice whenever the panel gets a flag set.
#pragma once

#include "dialogs/uFrmAdvanced.h"

class TFrmAdvancedUndo : public TFrmAdvanced {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAdvancedUndo")
public:
    // SourceSafe's flag values, in the order of the list's choices.
    static constexpr int kLocalCopyValues[] = {0xC0000, 0x40000, 0x80000}; // Replace, Leave, Delete

    explicit TFrmAdvancedUndo(QWidget *owner = nullptr);
    ~TFrmAdvancedUndo() override;

    void SetFlags(TFlags *flags) override;

    // The user picked an entry of the list.
    void cboxLocalCopyChange(int index);

    QLabel *lblLocalCopy;
    QComboBox *cboxLocalCopy;
};
