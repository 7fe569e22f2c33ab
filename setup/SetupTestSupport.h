// What the installer's tests share: a private registry whose Windows and
// program-files folders point into a temporary folder, a small
// distribution folder made of named files, and registry reads that tell a
// missing value from an empty one.
#pragma once

#include "uInstall.h"

#include "TestSupport.h"
#include "registry/Registry.h"

#include <QTemporaryDir>
#include <optional>

namespace qgt::setup::test {

class SetupPlaces {
public:
    SetupPlaces(); // a fresh registry and folders; SystemRoot and ProgramFilesDir point into them
    QString root() const { return m_dir.path(); }
    QString windowsDir() const { return root() + u"/Windows"_qs; }
    QString programFiles() const { return root() + u"/Program Files"_qs; }
    QString path(const QString &relative) const { return root() + u'/' + relative; }

    // A distribution folder `name` with small stand-in files: the texts, a
    // manual with one picture, Syntax.ini, QGTUpd(.dat), the add-in library
    // `library` with its map and entry library, Setup and one runtime
    // library. Each file holds its own name (and `tag`).
    QString makeDistribution(const QString &name, const QString &library, const QString &tag = QString());
    TInstallPlaces placesFor(const QString &distribution) const;

private:
    qgt::test::TempRegistry m_registry;
    QTemporaryDir m_dir;
};

std::optional<QString> readValue(qgt::reg::Hive hive, const QString &key, const QString &name);
void writeValue(qgt::reg::Hive hive, const QString &key, const QString &name, const QString &value);
bool keyExists(qgt::reg::Hive hive, const QString &key);
QString fileText(const QString &path);
void writeFile(const QString &path, const QByteArray &content);

} // namespace qgt::setup::test
