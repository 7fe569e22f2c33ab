/*
 * Reads and writes the two remembered conversion answers as booleans defaulting to false.
 */
#include "uRegProject.h"

// The value names do not include the project file name, so every project shares the same two
// answers.
TRegProject::TRegProject(const QString &projectFileName) : TReg("TRegProject"), m_projectFileName(projectFileName) {}

bool TRegProject::ReadAutoConvert() { return Registry->ReadBool(QStringLiteral("AutoConvert"), false); }

void TRegProject::WriteAutoConvert(bool value) { Registry->WriteBool(QStringLiteral("AutoConvert"), value); }

bool TRegProject::ReadAutoDelete() { return Registry->ReadBool(QStringLiteral("AutoDelete"), false); }

void TRegProject::WriteAutoDelete(bool value) { Registry->WriteBool(QStringLiteral("AutoDelete"), value); }
