#include "DiffPair.h"

#include <QStringBuilder>

#include <random>

namespace {

QByteArray randomLine(std::mt19937 &rng, int n)
{
    static const char *const words[] = {"begin",   "end;",  "Result", ":=",  "if",    "then", "else",    "Inc(I);",
                                        "Writeln", "FList", "Count",  "nil", "Exit;", "Self", "Assigned"};
    QByteArray line = "  ";
    const int count = 3 + int(rng() % 6);
    for (int i = 0; i < count; ++i)
        line += QByteArray(words[rng() % 15]) + ' ';
    line += "{" + QByteArray::number(n) + "}";
    return line;
}

} // namespace

DiffPair makeDiffPair(int lines, double percent)
{
    std::mt19937 rng(42);
    DiffPair pair;
    for (int i = 0; i < lines; ++i) {
        const QByteArray line = randomLine(rng, i);
        pair.left += line + '\n';
        if (std::uniform_real_distribution<double>(0, 100)(rng) < percent) {
            ++pair.changed;
            switch (rng() % 3) {
            case 0:
                pair.right += randomLine(rng, -i) + '\n';
                break; // changed
            case 1:
                break; // deleted
            default:
                pair.right += line + '\n' + randomLine(rng, -i) + '\n'; // inserted after
            }
        } else {
            pair.right += line + '\n';
        }
    }
    return pair;
}
