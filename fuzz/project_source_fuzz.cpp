// Project files: Delphi's ".dpr"/".dpk" and C++Builder's ".bpr", read when a
// project opens and edited when units are added or removed.
#include "ide/ProjectSource.h"

#include "FuzzInput.h"

#include <cstdint>

using namespace qgt::ide;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The project file, then the C++Builder project's ".cpp" source.
    const QList<QByteArray> parts = qgt::fuzz::splitParts(data, size, 2);
    const QString text = QString::fromUtf8(parts[0]);
    const QString dir = QStringLiteral("/projects/demo");
    const QString added = QStringLiteral("/projects/demo/sub/UnitNew.pas");

    const QVector<ProjectEntry> units = delphi::parse(text, dir);
    (void)delphi::addUnit(text, dir, added, QStringLiteral("FormNew"));
    if (!units.isEmpty())
        (void)delphi::removeUnit(text, dir, units.constFirst().fileName);

    QVector<ProjectEntry> objects = cbuilder::parse(text, dir);
    (void)cbuilder::addUnit(text, dir, QStringLiteral("/projects/demo/UnitNew.cpp"), true);
    if (!objects.isEmpty())
        (void)cbuilder::removeUnit(text, dir, objects.constFirst().fileName);
    cbuilder::readFormNames(objects, qgt::fuzz::writeScratchFile(QStringLiteral("Project1.cpp"), parts[1]));
    return 0;
}
