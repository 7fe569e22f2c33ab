// Which IDE the host plays: Delphi 3 (the default) or C++Builder 3. The
// personality fixes the IDE's registry key, its title, which files are
// projects and which are units.
#pragma once

#include <QString>
#include <QStringList>

namespace qgt::ide {

class Personality {
public:
    enum Kind { Delphi3, CBuilder3 };

    static Personality delphi3() { return Personality(Delphi3); }
    static Personality cbuilder3() { return Personality(CBuilder3); }
    // "delphi3"/"delphi"/"d3" or "cbuilder3"/"bcb3"/"b3" (any case); throws
    // std::invalid_argument for anything else.
    static Personality fromName(const QString &name);

    Kind kind() const { return m_kind; }
    QString name() const;                  // "Delphi 3" / "C++Builder 3"
    QString ideKey() const;                // "Delphi\3.0" / "C++Builder\3.0"
    QString registryKey() const;           // "Software\Borland\" + ideKey
    QString versionControlKey() const;     // registryKey + "\Version Control"
    QStringList projectExtensions() const; // lower case, with dot
    QString unitExtension() const;         // ".pas" / ".cpp"
    bool isProjectFile(const QString &fileName) const;

private:
    explicit Personality(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};

} // namespace qgt::ide
