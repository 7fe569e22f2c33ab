#include "DiffAlignmentCheck.h"

#include <random>
#include <sstream>

namespace diffcheck {

namespace {

QString withoutWhiteSpace(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\f') && c != QLatin1Char('\v'))
            out += c;
    return out;
}

std::string fault(int index, const char *what)
{
    std::ostringstream s;
    s << "row " << index << ": " << what;
    return s.str();
}

std::string sideFault(const TDiffSideList &side, const QStringList &lines, const char *name)
{
    int next = 0;
    for (int i = 0; i < side.Count(); ++i) {
        const TDiffRow &row = side.At(i);
        if (row.IsFiller()) {
            if (row.Kind == dkUnchanged)
                return fault(i, "a filler row is marked unchanged");
            continue;
        }
        if (next >= lines.size() || row.Number != next + 1 || row.Text != lines[next])
            return fault(i, name) + " side does not reproduce its file in order";
        ++next;
    }
    if (next != lines.size())
        return std::string(name) + " side lost lines";
    return {};
}

} // namespace

QStringList viewerLines(const std::string &bytes, bool expandTabs)
{
    QStringList lines;
    size_t p = 0;
    while (p < bytes.size()) {
        size_t q = bytes.find_first_of("\r\n", p);
        if (q == std::string::npos)
            q = bytes.size();
        QString line = QString::fromUtf8(bytes.data() + p, qsizetype(q - p));
        if (expandTabs)
            line.replace(QLatin1Char('\t'), QLatin1String("  "));
        lines << line;
        if (q + 1 < bytes.size() && bytes[q] == '\r' && bytes[q + 1] == '\n')
            ++q;
        p = q + 1;
    }
    return lines;
}

std::string alignmentFault(const TDiffSideList &left, const TDiffSideList &right, const std::string &leftFile,
                           const std::string &rightFile, bool ignoreWhiteSpace)
{
    const QStringList leftLines = viewerLines(leftFile), rightLines = viewerLines(rightFile);
    const QStringList leftRaw = viewerLines(leftFile, false), rightRaw = viewerLines(rightFile, false);
    if (left.Count() != right.Count())
        return "sides differ in length";
    if (std::string f = sideFault(left, leftLines, "left"); !f.empty())
        return f;
    if (std::string f = sideFault(right, rightLines, "right"); !f.empty())
        return f;
    auto same = [&](const TDiffRow &l, const TDiffRow &r) {
        const QString &a = leftRaw[l.Number - 1];
        const QString &b = rightRaw[r.Number - 1];
        return ignoreWhiteSpace ? withoutWhiteSpace(a) == withoutWhiteSpace(b) : a == b;
    };
    for (int i = 0; i < left.Count(); ++i) {
        const TDiffRow &l = left.At(i);
        const TDiffRow &r = right.At(i);
        if (l.Kind != r.Kind)
            return fault(i, "the two sides carry different kinds");
        switch (l.Kind) {
        case dkUnchanged:
            if (l.IsFiller() || r.IsFiller() || !same(l, r))
                return fault(i, "an unchanged row faces a different line");
            break;
        case dkChanged:
            if (l.IsFiller() || r.IsFiller() || same(l, r))
                return fault(i, "a changed pair does not differ");
            break;
        case dkDeleted:
            if (l.IsFiller() || !r.IsFiller())
                return fault(i, "a deleted line does not face a filler");
            break;
        case dkInserted:
            if (!l.IsFiller() || r.IsFiller())
                return fault(i, "an inserted line does not face a filler");
            break;
        }
    }
    return {};
}

TextPair randomPair(unsigned seed, int round)
{
    static const char *const alphabet[] = {
        "begin",     "end;",           "",     "  x := 1;", "x:=1;",      "\tx := 1;", "if a then",
        "  y := 2;", "writeln('hi');", "end.", "   ",       "// comment",
    };
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return std::string(alphabet[rng() % unsigned(n)]); };
    const int alpha = 2 + int(rng() % 11);
    auto randomLines = [&](int maxLines) {
        std::vector<std::string> lines(rng() % unsigned(maxLines + 1));
        for (auto &l : lines)
            l = pick(alpha);
        return lines;
    };

    std::vector<std::string> a, b;
    switch (round % 10) {
    case 0: // an edge shape
        switch ((round / 10) % 5) {
        case 0:
            break; // both empty
        case 1:
            b = randomLines(20);
            break; // left empty
        case 2:
            a = randomLines(20);
            break; // right empty
        case 3:
            a = randomLines(40);
            b = a;
            break; // identical
        case 4:    // all different
            a = randomLines(30);
            for (size_t i = 0; i < a.size() + 3; ++i)
                b.push_back("other " + std::to_string(i));
            break;
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: // a revision: a few edits
        a = randomLines(60);
        b = a;
        for (int e = int(rng() % 8); e > 0; --e) {
            const size_t pos = b.empty() ? 0 : rng() % (b.size() + 1);
            const unsigned op = rng() % 3;
            if (op == 0 && pos < b.size())
                b.erase(b.begin() + long(pos));
            else if (op == 1 && pos < b.size())
                b[pos] = pick(12);
            else
                b.insert(b.begin() + long(pos), pick(12));
        }
        break;
    default: // unrelated texts
        a = randomLines(60);
        b = randomLines(60);
        break;
    }
    auto join = [&](const std::vector<std::string> &lines) {
        const unsigned style = rng() % 3;
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            out += lines[i];
            if (i + 1 < lines.size() || style != 2)
                out += style == 1 ? "\r\n" : "\n";
        }
        return out;
    };
    return {join(a), join(b)};
}

} // namespace diffcheck
