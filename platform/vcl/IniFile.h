// Windows-style ini files as the VCL's TIniFile reads and writes them:
// "[Section]" headers, "Key=Value" lines, section and key names compared
// without regard to letter case, the file's order kept. Every write goes to
// disk at once (atomically: temporary file + rename), like
// WritePrivateProfileString; every read sees the file as it is now.
//
// Errors: a write that cannot be saved throws std::runtime_error naming the
// file. A missing file reads as empty.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qgt::vcl {

class IniFile {
public:
    explicit IniFile(const QString &fileName);

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue);
    int readInteger(const QString &section, const QString &key, int defaultValue);
    bool readBool(const QString &section, const QString &key, bool defaultValue);
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    QStringList sections();                            // in file order
    QStringList sectionKeys(const QString &section);   // key names in file order
    QStringList sectionValues(const QString &section); // "Key=Value" lines in file order
    bool sectionExists(const QString &section);
    bool valueExists(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries; // key, value
    };

    void load();
    void save() const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);

    QString m_fileName;
    std::vector<Section> m_sections;
};

} // namespace qgt::vcl
