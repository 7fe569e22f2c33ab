// TRegQGT: values at the add-in's settings root itself (RegKey), written by
// the installer.
#pragma once

#include "uReg.h"

class TRegQGT : public TReg {
public:
    TRegQGT();

    // "PATH": the installation folder; empty when not installed.
    virtual QString InstallPath();
};
