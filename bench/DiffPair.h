// The pair of Pascal-like files the difference benchmarks compare: `lines`
// lines on the left; on the right about `percent` of them changed, deleted
// or followed by an inserted line, chosen by a fixed seed so every run
// compares the same pair.
#pragma once

#include <QByteArray>

struct DiffPair {
    QByteArray left;
    QByteArray right;
    int changed = 0; // lines of the left touched on the right
};

DiffPair makeDiffPair(int lines, double percent);
