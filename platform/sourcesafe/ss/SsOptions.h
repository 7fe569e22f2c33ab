// SourceSafe's command-line switches: a dash, a letter and the value glued to
// it ("-Cfixed the loop", "-Yjoe,secret", "-I-", "-GLc:/work", "-R", "-R-").
// Letters are case-insensitive; an argument that does not start with a dash
// is an operand. A switch given twice counts with its last value.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace qgt::ss {

class SsOptions {
public:
    // Splits `args` (the words after the command name). Throws
    // std::invalid_argument naming a switch whose letter SS does not know.
    static SsOptions parse(const QStringList &args);

    const QStringList &operands() const { return m_operands; }
    bool has(QChar letter) const;                 // given at all, with any value
    QString value(QChar letter) const;            // last value, empty if absent
    QStringList rawValues(QChar letter) const;    // every value given, in order
    bool isOn(QChar letter) const;                // given, and its value is not "-"
    bool helpRequested() const { return m_help; } // -? or -H or --help
    // Every switch as given ("-GWR" -> 'G', "WR"), in order.
    std::vector<std::pair<QChar, QString>> switches() const;

    // -I-, -I-Y, -I-N: never ask; the answer to a yes/no question.
    bool noInput() const;
    enum class Answer { Ask, Yes, No };
    Answer answer() const;
    // -I followed by letters other than '-': what a comparison ignores.
    bool ignores(QChar what) const; // 'W' white space, 'C' case, 'E' line ends, 'S' small matches

    // -G has several independent forms, any of which may be combined:
    // -GL<folder> (local folder), -G- (do not get), -GWR / -GWS (replace /
    // skip a writable local copy).
    QString localFolder() const; // empty when no -GL
    bool noGet() const;
    QString writableMode() const; // "WR", "WS" or empty

    // -Yuser,password
    QString user() const;
    QString password() const;
    bool hasPassword() const;

    // -C: the comment; "-C-" is an empty comment; "-C@file" reads the file.
    // Throws std::runtime_error when the file cannot be read.
    QString comment() const;

private:
    struct Switch {
        QChar letter;
        QString value;
    };
    std::vector<Switch> m_switches;
    QStringList m_operands;
    bool m_help = false;
};

} // namespace qgt::ss
