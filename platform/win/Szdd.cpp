#include "win/Szdd.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <vector>

namespace qgt::win {

namespace {

constexpr char Signature[8] = {'S', 'Z', 'D', 'D', char(0x88), char(0xF0), 0x27, 0x33};
constexpr int HeaderSize = 14;
constexpr int WindowSize = 4096;
constexpr int WindowStart = WindowSize - 16;
constexpr int MinMatch = 3;
constexpr int MaxMatch = 18;
// A reference never reaches so far back that the bytes it copies could be
// overwritten by the copy itself in the expander's window.
constexpr int MaxDistance = WindowSize - MaxMatch;

quint32 readLength(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData()) + 10;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

bool isSzdd(const QByteArray &data)
{
    return data.size() >= HeaderSize && data.startsWith(QByteArray::fromRawData(Signature, 8)) && data.at(8) == 'A';
}

QByteArray expandSzdd(const QByteArray &data)
{
    if (!isSzdd(data))
        throw SzddError(QStringLiteral("not an SZDD compressed file"));
    const quint32 length = readLength(data);
    // The header's length comes from the file: reserve no more than the data
    // can expand to (a control byte and eight references of 18 bytes each
    // from every 17 bytes), so a forged length cannot claim a gigabyte.
    const qint64 mostPossible = (qint64(data.size()) - HeaderSize) * 8 * MaxMatch / 17 + 8 * MaxMatch;
    QByteArray out;
    out.reserve(qsizetype(std::min<qint64>(length, mostPossible)));
    std::array<unsigned char, WindowSize> window;
    window.fill(' ');
    int pos = WindowStart;
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    qsizetype i = HeaderSize;
    const qsizetype end = data.size();
    while (i < end) {
        const unsigned control = in[i++];
        for (int bit = 0; bit < 8 && i < end; ++bit) {
            if (control & (1u << bit)) {
                const unsigned char c = in[i++];
                out.append(char(c));
                window[pos] = c;
                pos = (pos + 1) & (WindowSize - 1);
                continue;
            }
            if (i + 1 >= end)
                throw SzddError(QStringLiteral("the compressed data ends inside a reference"));
            int from = in[i] | ((in[i + 1] & 0xF0) << 4);
            const int count = (in[i + 1] & 0x0F) + MinMatch;
            i += 2;
            for (int k = 0; k < count; ++k) {
                const unsigned char c = window[from];
                out.append(char(c));
                window[pos] = c;
                pos = (pos + 1) & (WindowSize - 1);
                from = (from + 1) & (WindowSize - 1);
            }
        }
        // Expanding further than the recorded length cannot end well.
        if (quint64(out.size()) > length)
            break;
    }
    if (quint64(out.size()) != length)
        throw SzddError(
            QStringLiteral("the expanded size %1 differs from the recorded size %2").arg(out.size()).arg(length));
    return out;
}

QByteArray compressSzdd(const QByteArray &data, char missingChar)
{
    QByteArray out(Signature, 8);
    out.append('A');
    out.append(missingChar);
    const quint32 length = quint32(data.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((length >> shift) & 0xFF));

    // Greedy LZSS with hash chains over three-byte prefixes. References only
    // point at bytes of the input itself, never at the blanks the window
    // starts with.
    const auto *in = reinterpret_cast<const unsigned char *>(data.constData());
    const qsizetype n = data.size();
    constexpr int HashSize = 1 << 14;
    constexpr int MaxChain = 64;
    std::vector<qsizetype> head(HashSize, -1);
    std::vector<qsizetype> previous(size_t(n), -1);
    auto hashAt = [&](qsizetype p) { return ((in[p] << 10) ^ (in[p + 1] << 5) ^ in[p + 2]) & (HashSize - 1); };
    auto insert = [&](qsizetype p) {
        if (p + MinMatch > n)
            return;
        const int h = hashAt(p);
        previous[size_t(p)] = head[size_t(h)];
        head[size_t(h)] = p;
    };

    qsizetype p = 0;
    while (p < n) {
        const qsizetype controlAt = out.size();
        out.append(char(0));
        unsigned control = 0;
        for (int bit = 0; bit < 8 && p < n; ++bit) {
            int bestLength = 0;
            qsizetype bestFrom = 0;
            if (p + MinMatch <= n) {
                const qsizetype limit = std::min<qsizetype>(MaxMatch, n - p);
                qsizetype candidate = head[size_t(hashAt(p))];
                for (int chain = 0; candidate >= 0 && p - candidate <= MaxDistance && chain < MaxChain;
                     ++chain, candidate = previous[size_t(candidate)]) {
                    int len = 0;
                    while (len < limit && in[candidate + len] == in[p + len])
                        ++len;
                    if (len > bestLength) {
                        bestLength = len;
                        bestFrom = candidate;
                        if (len == limit)
                            break;
                    }
                }
            }
            if (bestLength >= MinMatch) {
                const int ring = int((WindowStart + bestFrom) & (WindowSize - 1));
                out.append(char(ring & 0xFF));
                out.append(char(((ring >> 4) & 0xF0) | (bestLength - MinMatch)));
                for (int k = 0; k < bestLength; ++k)
                    insert(p + k);
                p += bestLength;
            } else {
                control |= 1u << bit;
                out.append(char(in[p]));
                insert(p);
                ++p;
            }
        }
        out[controlAt] = char(control);
    }
    return out;
}

void expandFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw SzddError(QStringLiteral("Cannot open %1: %2").arg(source, in.errorString()));
    const QByteArray data = in.readAll();
    QByteArray expanded;
    try {
        expanded = isSzdd(data) ? expandSzdd(data) : data;
    } catch (const SzddError &e) {
        throw SzddError(QStringLiteral("Cannot expand %1: %2").arg(source, QString::fromUtf8(e.what())));
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(expanded) != expanded.size() || !out.commit())
        throw SzddError(QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
}

} // namespace qgt::win
