// History: the versions and labels of an item, newest first, in the shape
// SourceSafe prints them.
#include "SsCommands.h"

namespace qgt::ss {

namespace {

void printEntry(SsContext &c, IVSSVersion &v)
{
    const QString label = v.Label();
    if (label.isEmpty()) {
        c.out << QStringLiteral("*****************  Version %1  *****************\n").arg(v.VersionNumber());
    } else {
        c.out << "**********************\n";
        c.out << "Label: \"" << label << "\"\n";
    }
    c.out << "User: " << v.UserName().leftJustified(12) << " Date: " << v.Date().toString(QStringLiteral("yyyy-MM-dd"))
          << "   Time: " << v.Date().toString(QStringLiteral("HH:mm")) << '\n';
    c.out << v.Action() << '\n';
    QString comment = v.Comment();
    if (!label.isEmpty())
        if (auto *v2 = dynamic_cast<IVSSVersion2 *>(&v); v2 && !v2->LabelComment().isEmpty())
            comment = v2->LabelComment();
    if (!comment.isEmpty())
        c.out << (label.isEmpty() ? "Comment: " : "Label comment: ") << comment << '\n';
    c.out << '\n';
}

} // namespace

int ssHistory(SsContext &c)
{
    bool countGiven = false;
    int limit = c.options.value(QLatin1Char('#')).toInt(&countGiven);
    if (c.options.has(QLatin1Char('#')) && (!countGiven || limit < 1))
        throw SsFailure(SsExitError, QStringLiteral("History: -# needs a positive number"));
    const bool labels = c.options.value(QLatin1Char('L')) != QLatin1String("-");
    return forEachOperand(c, c.operandsOrCurrentProject(), [&](const QString &operand) {
        auto item = c.item(operand);
        c.out << "History of " << item->ItemPath() << " ...\n\n";
        auto versions = item->HistoryList(0);
        int shown = 0;
        for (int i = 1; i <= versions->EntryCount(); ++i) {
            if (countGiven && shown >= limit)
                break;
            auto v = versions->EntryAt(i);
            if (!labels && !v->Label().isEmpty())
                continue;
            printEntry(c, *v);
            ++shown;
        }
    });
}

} // namespace qgt::ss
