// TRegTips: which one-time tips are still to be shown (RegKey\Tips).
#pragma once

#include "uReg.h"

class TRegTips : public TReg {
public:
    TRegTips();

    virtual bool ReadShowUpdateTip(); // "ShowUpdateTip", default true
    virtual void WriteShowUpdateTip(bool show);
};
