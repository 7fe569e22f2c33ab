// TFrmAdvancedCheckout: the advanced panel of Check Out: the choices of Get
// Latest's panel, and whether others may check the files out too ("Allow
// Multi&ple Checkouts").
#pragma once

#include "dialogs/uFrmAdvancedGet.h"

class QCheckBox;

class TFrmAdvancedCheckout : public TFrmAdvancedGet {
    Q_OBJECT
    Q_CLASSINFO("Unit", "uFrmAdvancedCheckout")
public:
    static constexpr int kMultipleCheckouts = 0x20000000;
    static constexpr int kExclusiveCheckout = 0x10000000;

    explicit TFrmAdvancedCheckout(QWidget *owner = nullptr);
    ~TFrmAdvancedCheckout() override;

    // The user ticked or unticked the box.
    void chkbAllowMultipleClick();

    QCheckBox *chkbAllowMultiple;
};
