#include "BenchTree.h"

#include "BenchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace qgt::bench {

namespace {

// A fixed vocabulary of source-like words: files then compress and differ
// the way real source text does, unlike random bytes.
std::vector<QByteArray> makeVocabulary(std::mt19937_64 &random)
{
    static const char *const keywords[] = {"begin", "end;",      "procedure", "function", "var",    "const", "if",
                                           "then",  "else",      "while",     "do",       "for",    "to",    "result",
                                           ":=",    "inherited", "try",       "finally",  "except", "raise", "nil",
                                           "Self",  "Integer",   "string",    "//"};
    std::vector<QByteArray> words;
    for (const char *k : keywords)
        words.emplace_back(k);
    std::uniform_int_distribution<int> length(2, 12), letter(0, 25);
    while (words.size() < 2000) {
        QByteArray w;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            w.append(char((i == 0 ? 'A' : 'a') + letter(random)));
        words.push_back(w);
    }
    return words;
}

QByteArray makeText(std::mt19937_64 &random, const std::vector<QByteArray> &words, int size)
{
    QByteArray text;
    text.reserve(size + 128);
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> indent(0, 4), lineWords(3, 12);
    while (text.size() < size) {
        text.append(QByteArray(2 * indent(random), ' '));
        const int n = lineWords(random);
        for (int i = 0; i < n; ++i) {
            if (i)
                text.append(' ');
            text.append(words[pick(random)]);
        }
        text.append("\r\n");
    }
    text.truncate(size);
    return text;
}

} // namespace

Tree makeTree(const QString &root, const TreeSpec &spec)
{
    std::mt19937_64 random(spec.seed);
    const std::vector<QByteArray> words = makeVocabulary(random);
    std::uniform_int_distribution<int> size(spec.minBytes, spec.maxBytes);
    Tree tree;
    tree.root = QDir(root).absolutePath();
    for (int d = 0; d < spec.folders; ++d) {
        tree.folders.append(QStringLiteral("d%1").arg(d, 3, 10, QLatin1Char('0')));
        if (!QDir().mkpath(QDir(tree.root).filePath(tree.folders.last())))
            throw std::runtime_error("can not create " + tree.folders.last().toStdString());
    }
    for (int i = 0; i < spec.files; ++i) {
        const QString relative =
            tree.folders[i % spec.folders] + QStringLiteral("/f%1.pas").arg(i, 5, 10, QLatin1Char('0'));
        const QByteArray text = makeText(random, words, size(random));
        QFile f(QDir(tree.root).filePath(relative));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            throw std::runtime_error("can not write " + f.fileName().toStdString());
        tree.files.append(relative);
        tree.bytes += text.size();
    }
    return tree;
}

QString sizeRangeText(const TreeSpec &spec)
{
    return QStringLiteral("%1-%2 KB").arg(spec.minBytes / 1024.0).arg(spec.maxBytes / 1024.0);
}

void sizeRangeAfter(const QStringList &args, int &i, TreeSpec &spec)
{
    const QString option = args.value(i);
    const QStringList bounds = args.value(++i).split(u'-');
    bool okMin = false, okMax = false;
    const int low = bounds.value(0).toInt(&okMin), high = bounds.value(1).toInt(&okMax);
    // Sizes are ints of bytes: keep the kilobytes well inside that.
    if (bounds.size() != 2 || !okMin || !okMax || low < 1 || low > high || high > 1024 * 1024)
        throw std::runtime_error(option.toStdString() + " takes a range of sizes in KB, e.g. 1-20");
    spec.minBytes = low * 1024;
    spec.maxBytes = high * 1024;
}

TreeBenchOptions parseTreeBenchOptions(const QStringList &args, int extras, const char *usage)
{
    TreeBenchOptions o;
    parseBenchOptions(args, extras, usage, o, [&o](const QStringList &all, int &i) {
        if (all[i] == u"--files")
            o.tree.files = positiveNumberAfter(all, i);
        else if (all[i] == u"--folders")
            o.tree.folders = positiveNumberAfter(all, i);
        else
            return false;
        return true;
    });
    o.tree.folders = std::min(o.tree.folders, o.tree.files);
    return o;
}

} // namespace qgt::bench
