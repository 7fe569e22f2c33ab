/*
 * Splits the words after the command into operands and letter switches, keeping every switch in
 * order with its raw value. Help flags are picked out first, and an unknown letter fails the whole
 * parse. Each query then scans that list. value, answer, localFolder and writableMode keep the
 * last matching switch, so a repeated switch counts with its last value; has, noInput, ignores and
 * noGet accept any match. -I and -G are overloaded, and their forms are told apart by the value.
 */
#include "SsOptions.h"

#include <QFile>
#include <stdexcept>

namespace qgt::ss {

namespace {
// Every switch letter some command of SS understands.
const QString KnownLetters = QStringLiteral("BCDEFGIKLMNOQRSUVWY#");
} // namespace

SsOptions SsOptions::parse(const QStringList &args)
{
    SsOptions o;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("-?")
            || arg.compare(QLatin1String("-H"), Qt::CaseInsensitive) == 0) {
            o.m_help = true;
            continue;
        }
        // A lone "-" and any word without a leading dash are operands, for example "$/P" or a file
        // name.
        if (arg.size() < 2 || arg[0] != QLatin1Char('-')) {
            o.m_operands << arg;
            continue;
        }
        // Only the letter is upper-cased; the value keeps its case: "-gLc:/work" is stored as
        // ('G', "Lc:/work").
        const QChar letter = arg[1].toUpper();
        if (!KnownLetters.contains(letter))
            throw std::invalid_argument(QStringLiteral("Invalid option: %1").arg(arg).toStdString());
        o.m_switches.push_back({letter, arg.mid(2)});
    }
    return o;
}

std::vector<std::pair<QChar, QString>> SsOptions::switches() const
{
    std::vector<std::pair<QChar, QString>> out;
    for (const Switch &s : m_switches)
        out.emplace_back(s.letter, s.value);
    return out;
}

bool SsOptions::has(QChar letter) const
{
    for (const Switch &s : m_switches)
        if (s.letter == letter)
            return true;
    return false;
}

QString SsOptions::value(QChar letter) const
{
    QString v;
    for (const Switch &s : m_switches)
        if (s.letter == letter)
            v = s.value;
    return v;
}

QStringList SsOptions::rawValues(QChar letter) const
{
    QStringList values;
    for (const Switch &s : m_switches)
        if (s.letter == letter)
            values << s.value;
    return values;
}

// "-R" has an empty value and is on; "-R-" is off.
bool SsOptions::isOn(QChar letter) const { return has(letter) && value(letter) != QLatin1String("-"); }

bool SsOptions::noInput() const
{
    for (const Switch &s : m_switches)
        if (s.letter == QLatin1Char('I') && s.value.startsWith(QLatin1Char('-')))
            return true;
    return false;
}

SsOptions::Answer SsOptions::answer() const
{
    Answer a = Answer::Ask;
    for (const Switch &s : m_switches) {
        if (s.letter != QLatin1Char('I') || !s.value.startsWith(QLatin1Char('-')))
            continue;
        const QString v = s.value.mid(1).toUpper();
        // Each -I- switch overrides the ones before it: "Y" gives Yes, and "N", an empty value or
        // anything else gives No. For example, "-I-Y -I-" ends as No.
        a = v == QLatin1String("Y") ? Answer::Yes : v == QLatin1String("N") ? Answer::No : Answer::No;
    }
    return a;
}

bool SsOptions::ignores(QChar what) const
{
    // Only -I values that do not start with '-' count: "-IWC" ignores white space and case,
    // letters matched in either case.
    for (const Switch &s : m_switches)
        if (s.letter == QLatin1Char('I') && !s.value.startsWith(QLatin1Char('-'))
            && s.value.contains(what, Qt::CaseInsensitive))
            return true;
    return false;
}

QString SsOptions::localFolder() const
{
    QString folder;
    // The value must start with L in either case and have a folder after it, so a bare "-GL" does
    // not clear a folder given earlier.
    for (const QString &v : rawValues(QLatin1Char('G')))
        if (v.size() > 1 && v.startsWith(QLatin1Char('L'), Qt::CaseInsensitive))
            folder = v.mid(1);
    return folder;
}

// Only an exact "-G-" counts; "-GL…" and "-GWR" do not.
bool SsOptions::noGet() const { return rawValues(QLatin1Char('G')).contains(QStringLiteral("-")); }

QString SsOptions::writableMode() const
{
    QString mode;
    for (const QString &v : rawValues(QLatin1Char('G')))
        if (v.compare(QLatin1String("WR"), Qt::CaseInsensitive) == 0
            || v.compare(QLatin1String("WS"), Qt::CaseInsensitive) == 0)
            mode = v.toUpper();
    return mode;
}

// Takes the text before the first comma, or the whole value when there is none.
QString SsOptions::user() const { return value(QLatin1Char('Y')).section(QLatin1Char(','), 0, 0); }

QString SsOptions::password() const
{
    const QString y = value(QLatin1Char('Y'));
    const qsizetype comma = y.indexOf(QLatin1Char(','));
    // Everything after the first comma is the password, commas included: "-Yjoe,a,b" gives "a,b".
    return comma < 0 ? QString() : y.mid(comma + 1);
}

bool SsOptions::hasPassword() const { return value(QLatin1Char('Y')).contains(QLatin1Char(',')); }

QString SsOptions::comment() const
{
    const QString c = value(QLatin1Char('C'));
    if (c == QLatin1String("-"))
        return {};
    if (c.startsWith(QLatin1Char('@'))) {
        QFile f(c.mid(1));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Can not read the comment file %1: %2").arg(c.mid(1), f.errorString()).toStdString());
        return QString::fromUtf8(f.readAll()).trimmed();
    }
    return c;
}

} // namespace qgt::ss
