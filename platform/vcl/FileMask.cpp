#include "FileMask.h"

#include <stdexcept>

namespace qgt::vcl {

namespace {

// Matches a "[...]" set at mask[pos] against ch; advances pos past the "]".
bool matchSet(const QString &mask, qsizetype &pos, QChar ch)
{
    Q_ASSERT(mask.at(pos) == QLatin1Char('['));
    ++pos;
    bool negate = false;
    if (pos < mask.size() && mask.at(pos) == QLatin1Char('!')) {
        negate = true;
        ++pos;
    }
    bool found = false;
    const QChar lower = ch.toLower();
    while (pos < mask.size() && mask.at(pos) != QLatin1Char(']')) {
        QChar from = mask.at(pos).toLower();
        QChar to = from;
        if (pos + 2 < mask.size() && mask.at(pos + 1) == QLatin1Char('-') && mask.at(pos + 2) != QLatin1Char(']')) {
            to = mask.at(pos + 2).toLower();
            pos += 2;
        }
        if (lower >= from && lower <= to)
            found = true;
        ++pos;
    }
    if (pos >= mask.size())
        throw std::invalid_argument("Invalid mask: missing ']' in \"" + mask.toStdString() + "\"");
    ++pos; // past ']'
    return found != negate;
}

bool matchFrom(const QString &mask, qsizetype m, const QString &name, qsizetype n)
{
    while (m < mask.size()) {
        const QChar c = mask.at(m);
        if (c == QLatin1Char('*')) {
            while (m < mask.size() && mask.at(m) == QLatin1Char('*'))
                ++m;
            if (m == mask.size())
                return true;
            for (qsizetype k = n; k <= name.size(); ++k)
                if (matchFrom(mask, m, name, k))
                    return true;
            return false;
        }
        if (n >= name.size())
            return false;
        if (c == QLatin1Char('?')) {
            ++m;
        } else if (c == QLatin1Char('[')) {
            if (!matchSet(mask, m, name.at(n)))
                return false;
        } else {
            if (c.toLower() != name.at(n).toLower())
                return false;
            ++m;
        }
        ++n;
    }
    return n == name.size();
}

} // namespace

bool matchesMask(const QString &fileName, const QString &mask)
{
    if (mask.isEmpty())
        return false;
    return matchFrom(mask, 0, fileName, 0);
}

bool matchesAnyMask(const QString &fileName, const QStringList &masks)
{
    for (const QString &mask : masks)
        if (matchesMask(fileName, mask))
            return true;
    return false;
}

} // namespace qgt::vcl
