/*
 * Turns a user-given personality name into one of two kinds and derives every other string from
 * that kind: the display name, the registry paths built on ideKey, and the project and unit
 * extensions that isProjectFile checks against.
 */
#include "Personality.h"

#include <QFileInfo>
#include <stdexcept>

namespace qgt::ide {

Personality Personality::fromName(const QString &name)
{
    // Trimming and lower-casing first means " D3 " and "Delphi" both match; a name matching
    // neither list throws instead of defaulting to a kind.
    const QString n = name.trimmed().toLower();
    if (n == u"delphi3" || n == u"delphi" || n == u"d3")
        return delphi3();
    if (n == u"cbuilder3" || n == u"bcb3" || n == u"b3" || n == u"c++builder3" || n == u"cbuilder")
        return cbuilder3();
    throw std::invalid_argument("unknown IDE personality '" + name.toStdString() + "' (use delphi3 or cbuilder3)");
}

QString Personality::name() const
{
    return m_kind == Delphi3 ? QStringLiteral("Delphi 3") : QStringLiteral("C++Builder 3");
}

QString Personality::ideKey() const
{
    return m_kind == Delphi3 ? QStringLiteral("Delphi\\3.0") : QStringLiteral("C++Builder\\3.0");
}

QString Personality::registryKey() const { return u"Software\\Borland\\"_qs + ideKey(); }

QString Personality::versionControlKey() const { return registryKey() + u"\\Version Control"_qs; }

QStringList Personality::projectExtensions() const
{
    if (m_kind == Delphi3)
        return {QStringLiteral(".dpr"), QStringLiteral(".dpk")};
    return {QStringLiteral(".bpr")};
}

QString Personality::unitExtension() const
{
    return m_kind == Delphi3 ? QStringLiteral(".pas") : QStringLiteral(".cpp");
}

bool Personality::isProjectFile(const QString &fileName) const
{
    // The dot is put back because projectExtensions keeps it: "App.DPR" gives ".dpr", found for
    // Delphi3. A name with no suffix gives ".", which matches no extension.
    const QString suffix = u"."_qs + QFileInfo(fileName).suffix().toLower();
    return projectExtensions().contains(suffix);
}

} // namespace qgt::ide
