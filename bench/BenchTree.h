// The tree the SourceSafe benchmark works on: `files` text files of 1-100 KB
// unless told otherwise (sizes and words drawn from a seeded generator, so
// every run and every machine builds the same tree), spread evenly over
// `folders` folders.
#pragma once

#include "BenchMain.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qgt::bench {

struct TreeSpec {
    int files = 10000;
    int folders = 100;
    int minBytes = 1024; // each file's size is drawn evenly from [minBytes, maxBytes]
    int maxBytes = 100 * 1024;
    std::uint64_t seed = 20240601;
};

// "1-20 KB": the size range as the reports say it.
QString sizeRangeText(const TreeSpec &spec);
// The size range after the option at args[i] ("1-20", in KB: at least 1,
// the first no larger than the second) into `spec`, advancing i past it;
// throws std::runtime_error naming the option otherwise.
void sizeRangeAfter(const QStringList &args, int &i, TreeSpec &spec);

// The options every benchmark over a generated tree takes.
struct TreeBenchOptions : BenchOptions {
    TreeSpec tree;
};

// --files N, --folders N and the options of every benchmark (`extras`:
// BenchExtras); throws std::runtime_error with `usage` otherwise.
TreeBenchOptions parseTreeBenchOptions(const QStringList &args, int extras, const char *usage);

struct Tree {
    QString root;        // absolute folder holding the folders
    QStringList folders; // folder names, in creation order
    QStringList files;   // paths relative to root ("d007/f00123.pas")
    std::int64_t bytes = 0;
};

// Writes the tree under `root` (created; must not exist yet). Throws
// std::runtime_error naming the file that could not be written.
Tree makeTree(const QString &root, const TreeSpec &spec);

} // namespace qgt::bench
