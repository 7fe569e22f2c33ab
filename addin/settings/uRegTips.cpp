/*
 * Stores whether the update tip is still due; an unset value reads as true.
 */
#include "uRegTips.h"

TRegTips::TRegTips() : TReg("TRegTips") {}

bool TRegTips::ReadShowUpdateTip() { return Registry->ReadBool(QStringLiteral("ShowUpdateTip"), true); }

void TRegTips::WriteShowUpdateTip(bool show) { Registry->WriteBool(QStringLiteral("ShowUpdateTip"), show); }
