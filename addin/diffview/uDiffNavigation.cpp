#include "uDiffNavigation.h"

#include <algorithm>

namespace {

bool isDifference(const TDiffSideList &rows, int index) { return rows.At(index).Kind != dkUnchanged; }

} // namespace

int NextDifferenceRow(const TDiffSideList &rows, int selected)
{
    bool inBlock = selected >= 0 && selected < rows.Count() && isDifference(rows, selected);
    for (int i = std::max(selected + 1, 0); i < rows.Count(); ++i) {
        if (!isDifference(rows, i))
            inBlock = false;
        else if (!inBlock)
            return i;
    }
    return -1;
}

TPreviousDifference PreviousDifferenceRow(const TDiffSideList &rows, int selected)
{
    if (selected <= 0 || selected >= rows.Count())
        return {};
    bool inBlock = isDifference(rows, selected - 1);
    for (int i = selected - 2; i >= 0; --i) {
        if (isDifference(rows, i))
            inBlock = true;
        else if (inBlock)
            return {i + 1, true};
    }
    if (inBlock)
        return {0, false};
    return {};
}

int CentredTopRow(int row, int paneHeight, int rowHeight)
{
    const int visible = rowHeight > 0 ? paneHeight / rowHeight : 0;
    return std::max(0, row - visible / 2);
}

int FindRowContaining(const TDiffSideList &rows, int selected, const QString &upperText)
{
    if (upperText.isEmpty())
        return -1;
    for (int i = std::max(selected + 1, 0); i < rows.Count(); ++i)
        if (rows.At(i).DisplayString().toUpper().contains(upperText))
            return i;
    return -1;
}

std::vector<std::pair<int, int>> SearchMatches(const QString &text, const QString &searchText)
{
    std::vector<std::pair<int, int>> matches;
    if (searchText.isEmpty())
        return matches;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(searchText, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        matches.emplace_back(int(at), int(searchText.size()));
        from = at + searchText.size();
    }
    return matches;
}

TDiffKeyAction DiffKeyAction(int key, Qt::KeyboardModifiers modifiers, bool inPane)
{
    // Keypad state is not a modifier a user chose.
    modifiers &= ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_F7:
        if (modifiers == Qt::NoModifier)
            return TDiffKeyAction::NextDifference;
        if (modifiers == Qt::ShiftModifier)
            return TDiffKeyAction::PreviousDifference;
        return TDiffKeyAction::None;
    case Qt::Key_F6:
        return TDiffKeyAction::PreviousDifference;
    case Qt::Key_Escape:
        return TDiffKeyAction::Close;
    case Qt::Key_F:
        return inPane && (modifiers & Qt::ControlModifier) ? TDiffKeyAction::Find : TDiffKeyAction::None;
    case Qt::Key_F3:
        return inPane ? TDiffKeyAction::FindNext : TDiffKeyAction::None;
    default:
        return TDiffKeyAction::None;
    }
}
