#include "SsAnnotate.h"

#include "diff/LineDiff.h"

#include <algorithm>

namespace qgt::ss {

void LineAnnotator::addVersion(qgt::ssdiff::TextLines text, int index)
{
    std::vector<int> origins(text.size(), index);
    if (!m_text.empty()) {
        const auto hunks = qgt::ssdiff::diffLines(m_text.lines(), text.lines());
        // Between hunks the lines are equal pairwise: they keep their origin.
        int left = 0, right = 0;
        auto copyEqual = [&](int leftEnd) {
            while (left < leftEnd) {
                origins[size_t(right)] = m_origins[size_t(left)];
                ++left, ++right;
            }
        };
        for (const auto &h : hunks) {
            copyEqual(h.leftStart);
            left += h.leftCount;
            right += h.rightCount;
        }
        copyEqual(int(m_text.size()));
    }
    m_text = std::move(text);
    m_origins = std::move(origins);
}

std::string formatAnnotation(const qgt::ssdiff::TextLines &text, const std::vector<int> &origins,
                             const std::vector<AnnotateVersion> &versions)
{
    qsizetype numberWidth = 1, userWidth = 1;
    for (int o : origins) {
        numberWidth = std::max(numberWidth, QString::number(versions[size_t(o)].number).size());
        userWidth = std::max(userWidth, versions[size_t(o)].user.size());
    }
    // Each version's heading once, then one per line.
    std::vector<std::string> headings(versions.size());
    for (size_t i = 0; i < versions.size(); ++i)
        headings[i] = QString(QString::number(versions[i].number).rightJustified(numberWidth) + QLatin1Char(' ') +
                              versions[i].user.leftJustified(userWidth) + QLatin1Char(' ') +
                              versions[i].date.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" | "))
                          .toStdString();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        out.append(headings[size_t(origins[i])]).append(text[i]).push_back('\n');
    return out;
}

} // namespace qgt::ss
