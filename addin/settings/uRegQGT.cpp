/*
 * Reads the installer's "PATH" value at the settings root.
 */
#include "uRegQGT.h"

#include "core/uQGTGlobals.h"

TRegQGT::TRegQGT() : TReg("TRegQGT") { Registry->SetKey(QGTGlobals().RegKey); }

QString TRegQGT::InstallPath() { return Registry->ReadString(QStringLiteral("PATH"), QString()); }
