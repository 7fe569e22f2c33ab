/*
 * Works out which version last changed each line of a file. Every distinct line text gets an
 * integer class from a hash table with open addressing. Each new version is classified, compared
 * with the previous version's classes, and gives each of its lines an origin: lines in an equal
 * run inherit the old origin, and all other lines take the new index. formatAnnotation then puts
 * the heading of each line's origin version in front of that line.
 */
#include "SsAnnotate.h"

#include "LineDiff.h"

#include <algorithm>

namespace qgt::ss {

int LineAnnotator::classOf(std::string_view line)
{
    const std::uint64_t hash = std::hash<std::string_view>{}(line);
    // The mask works only because the table size is a power of two: it starts at 1024 and is only
    // ever doubled.
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    // Probing is linear, moving to the next slot, until an empty slot (cls -1) is found. The full
    // text is compared only when the hashes match.
    for (; m_slots[i].cls >= 0; i = (i + 1) & mask)
        if (m_slots[i].hash == hash && m_keys[size_t(m_slots[i].cls)] == line)
            return m_slots[i].cls;
    const int cls = int(m_keys.size());
    // The line is kept in a deque, because appending to a deque leaves existing elements in place,
    // so the string_views in m_keys stay valid.
    m_keys.emplace_back(m_lines.emplace_back(line));
    m_slots[i] = {hash, cls};
    // Keeps the table at most half full: the 513th class in 1024 slots doubles it to 2048.
    if (m_keys.size() * 2 > m_slots.size()) {
        // Twice the slots, every class placed again.
        std::vector<Slot> old(m_slots.size() * 2);
        // After the swap, old holds the former slots and m_slots is the new, empty, doubled table.
        old.swap(m_slots);
        const size_t bigger = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.cls < 0)
                continue;
            size_t j = slot.hash & bigger;
            while (m_slots[j].cls >= 0)
                j = (j + 1) & bigger;
            m_slots[j] = slot;
        }
    }
    return cls;
}

std::vector<int> LineAnnotator::classify(const qgt::ssdiff::TextLines &text)
{
    std::vector<int> classes;
    classes.reserve(text.size());
    for (std::string_view line : text.lines())
        classes.push_back(classOf(line));
    return classes;
}

void LineAnnotator::addVersion(std::string bytes, int index)
{
    auto text = std::make_unique<qgt::ssdiff::TextLines>(std::move(bytes));
    std::vector<int> classes = classify(*text);
    // Every line starts as the new version's own. Only lines found in equal runs are overwritten
    // below.
    std::vector<int> origins(text->size(), index);
    // The first version has nothing to compare against, so all its lines keep `index`.
    if (!m_text->empty()) {
        const auto hunks = qgt::ssdiff::diffClasses(m_classes, classes);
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
        // Copies the equal run after the last hunk, up to the end of the old text.
        copyEqual(int(m_text->size()));
    }
    m_text = std::move(text);
    m_classes = std::move(classes);
    m_origins = std::move(origins);
}

std::string formatAnnotation(const qgt::ssdiff::TextLines &text, const std::vector<int> &origins,
                             const std::vector<AnnotateVersion> &versions)
{
    qsizetype numberWidth = 1, userWidth = 1;
    // Widths come only from the versions that own a line, so if only versions 3 and 12 appear, the
    // number column is 2 wide.
    for (int o : origins) {
        numberWidth = std::max(numberWidth, QString::number(versions[size_t(o)].number).size());
        userWidth = std::max(userWidth, versions[size_t(o)].user.size());
    }
    // Each version's heading once, then one per line.
    std::vector<std::string> headings(versions.size());
    // A heading is built for every version, including those owning no line, so origins can index
    // headings directly.
    for (size_t i = 0; i < versions.size(); ++i)
        headings[i] = QString(QString::number(versions[i].number).rightJustified(numberWidth) + QLatin1Char(' ')
                              + versions[i].user.leftJustified(userWidth) + QLatin1Char(' ')
                              + versions[i].date.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" | "))
                          .toStdString();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        out.append(headings[size_t(origins[i])]).append(text[i]).push_back('\n');
    return out;
}

} // namespace qgt::ss
