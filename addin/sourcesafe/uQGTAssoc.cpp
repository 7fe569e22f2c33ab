#include "uQGTAssoc.h"

#include "settings/uQGTRegFactory.h"
#include "settings/uRegAssoc.h"

namespace {

qsizetype nameStart(const QString &fileName) { return fileName.lastIndexOf(u'/') + 1; }

// The extension with its dot, as the name carries it; empty without one.
QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < nameStart(fileName) ? QString() : fileName.mid(dot);
}

} // namespace

TQGTAssoc::TQGTAssoc() : Settings(QGTRegFactory().CreateAssocSettings()) {}

TQGTAssoc::~TQGTAssoc() = default;

void TQGTAssoc::CompanionFiles(const QString &fileName, QStringList &list)
{
    const QString extension = extensionOf(fileName);
    // A file without an extension has no associations; the unnamed value of
    // the key is not one.
    if (extension.isEmpty())
        return;
    QStringList masks;
    Settings->ReadAssoc(extension, masks);
    for (const QString &mask : masks)
        list << CompanionFile(fileName, mask);
}

QString TQGTAssoc::CompanionFile(const QString &fileName, const QString &mask)
{
    const qsizetype start = nameStart(fileName);
    const QString extension = extensionOf(fileName);
    const QString base = fileName.mid(start, fileName.size() - start - extension.size());
    QString name = mask;
    const qsizetype star = name.indexOf(u'*');
    if (star >= 0)
        name.replace(star, 1, base);
    else
        name.prepend(base);
    return fileName.left(start) + name;
}

bool TQGTAssoc::AssocEnabled() { return !Settings->ReadDisableAssoc(); }
