#include "uDiffRows.h"

#include <algorithm>

QString TDiffRow::DisplayString() const
{
    if (IsFiller())
        return QStringLiteral(" ");
    return QString::number(Number).leftJustified(Number >= 100000 ? 6 : 5, QLatin1Char(' ')) + Text;
}

void TDiffSideList::Clear()
{
    m_rows.clear();
    m_gapStart = m_gapEnd = 0;
}

void TDiffSideList::Append(TDiffRow row) { insertAt(Count(), std::move(row)); }

void TDiffSideList::InsertFiller(int index) { insertAt(index, TDiffRow{}); }

void TDiffSideList::insertAt(int index, TDiffRow row)
{
    if (gapLength() == 0)
        grow();
    moveGapTo(index);
    m_rows[size_t(m_gapStart++)] = std::move(row);
}

void TDiffSideList::moveGapTo(int index)
{
    if (index < m_gapStart) {
        // Rows [index, gapStart) move to just before the gap's end.
        std::move_backward(m_rows.begin() + index, m_rows.begin() + m_gapStart, m_rows.begin() + m_gapEnd);
        m_gapEnd -= m_gapStart - index;
        m_gapStart = index;
    } else if (index > m_gapStart) {
        const int n = index - m_gapStart;
        std::move(m_rows.begin() + m_gapEnd, m_rows.begin() + m_gapEnd + n, m_rows.begin() + m_gapStart);
        m_gapStart += n;
        m_gapEnd += n;
    }
}

void TDiffSideList::Reserve(int rows)
{
    if (rows > int(m_rows.size()))
        growTo(rows);
}

void TDiffSideList::grow() { growTo(std::max(16, int(m_rows.size()) * 2)); }

void TDiffSideList::growTo(int capacity)
{
    const int count = Count();
    std::vector<TDiffRow> rows(static_cast<size_t>(capacity));
    // Keep the gap where it was: the next insertion is usually right there.
    std::move(m_rows.begin(), m_rows.begin() + m_gapStart, rows.begin());
    const int tail = count - m_gapStart;
    std::move(m_rows.begin() + m_gapEnd, m_rows.end(), rows.end() - tail);
    m_rows.swap(rows);
    m_gapEnd = capacity - tail;
}

int TDiffSideList::LookUp(int number) const
{
    const int count = Count();
    for (int i = std::max(number - 1, 0); i < count; ++i) {
        const TDiffRow &row = At(i);
        if (row.IsFiller())
            continue;
        if (row.Number == number)
            return i;
        if (row.Number > number)
            return -1;
    }
    return -1;
}
