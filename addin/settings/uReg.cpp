/*
 * Gives each settings section a registry named after its class, and lets a scope point that
 * registry at another key, putting the saved key back on exit.
 */
#include "uReg.h"

#include "uQGTRegFactory.h"

TReg::TReg(const char *className) : m_className(QString::fromLatin1(className))
{
    Registry = QGTRegFactory().CreateRegistry(SectionNameOf(m_className));
}

TReg::~TReg() = default;

QString TReg::SectionName() const { return SectionNameOf(m_className); }

QString TReg::SectionNameOf(const QString &className)
{
    static const QString prefix = QStringLiteral("TReg");
    // "TRegIDE" gives "IDE"; names without the prefix stay whole.
    return className.startsWith(prefix) ? className.mid(prefix.size()) : className;
}

TRegKeySwitch::TRegKeySwitch(TQGTRegistry &registry, const QString &key)
    : m_registry(registry), m_savedKey(registry.GetKey())
{
    m_registry.SetKey(key);
}

TRegKeySwitch::~TRegKeySwitch() { m_registry.SetKey(m_savedKey); }
