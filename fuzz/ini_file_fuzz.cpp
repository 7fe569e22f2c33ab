// Ini files read through the VCL's TIniFile stand-in: "srcsafe.ini", the
// binding files "vss.qgt" and old ".vss" files, and every other profile the
// product reads.
#include "vcl/IniFile.h"

#include "FuzzInput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qgt::vcl::IniFile ini(qgt::fuzz::writeScratchFile(QStringLiteral("fuzz.ini"), bytes));
    const QStringList sections = ini.sections();
    // Every section's keys and values, and reads of the names the product asks for.
    for (const QString &section : sections.mid(0, 8)) {
        for (const QString &key : ini.sectionKeys(section).mid(0, 8)) {
            (void)ini.readString(section, key, QString());
            (void)ini.readInteger(section, key, -1);
        }
        (void)ini.sectionValues(section);
    }
    // The binding file's and the old binding file's entries.
    (void)ini.readString(QStringLiteral("VssProj"), QStringLiteral("VssPath"), QString());
    (void)ini.readString(QStringLiteral("VssProj"), QStringLiteral("SrcSafeIni"), QString());
    (void)ini.readBool(QStringLiteral("Options"), QStringLiteral("Enabled"), false);
    (void)ini.valueExists(QStringLiteral("Files"), QStringLiteral("Unit1.pas"));
    return 0;
}
