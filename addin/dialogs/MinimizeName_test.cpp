/*
 * Checks MinimizeName against the application font. The width limit is the measured width of the
 * text expected to come out, so each case should stop at exactly that candidate in the shortening
 * sequence.
 */
#include "dialogs/MinimizeName.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

int widthOf(const QString &text) { return QFontMetrics(QApplication::font()).horizontalAdvance(text); }

// The limit equals the width of `fitting`. Since the loop only goes on while the text is wider
// than the limit, a candidate exactly as wide as `fitting` ends it.
QString minimize(const QString &name, const QString &fitting)
{
    return MinimizeName(name, QFontMetrics(QApplication::font()), widthOf(fitting));
}

TEST(MinimizeName, aNameThatFitsStaysWhole)
{
    const QString name = QStringLiteral("C:\\Projects\\Main.pas");
    EXPECT_EQ(minimize(name, name), name);
}

TEST(MinimizeName, leadingFoldersGiveWayToDotsOneAtATime)
{
    struct Case {
        QString name;
        QString room;
        QString expected;
    };
    // Each case relies on every earlier candidate being wider than its room string. The last case
    // gives less room than any candidate, so the name alone comes back although it still does not
    // fit.
    const Case cases[] = {
        {QStringLiteral("C:\\Projects\\Quill\\Source\\Main.pas"), QStringLiteral("C:\\...\\Source\\Main.pas"),
         QStringLiteral("C:\\...\\Source\\Main.pas")},
        {QStringLiteral("C:\\Projects\\Quill\\Source\\Main.pas"), QStringLiteral("C:\\...\\Main.pas"),
         QStringLiteral("C:\\...\\Main.pas")},
        {QStringLiteral("C:\\Projects\\Quill\\Source\\Main.pas"), QStringLiteral("...\\Main.pas"),
         QStringLiteral("...\\Main.pas")},
        {QStringLiteral("/home/ann/src/quill/Main.pas"), QStringLiteral("/.../quill/Main.pas"),
         QStringLiteral("/.../quill/Main.pas")},
        {QStringLiteral("src/forms/Main.pas"), QStringLiteral(".../Main.pas"), QStringLiteral(".../Main.pas")},
        {QStringLiteral("src/forms/Main.pas"), QStringLiteral("Mai"), QStringLiteral("Main.pas")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(minimize(c.name, c.room), c.expected) << c.name.toStdString();
}

} // namespace
