/*
 * Checks how SsOptions::parse turns an argument list into operands and switches, using a helper
 * that builds the QStringList from UTF-8 literals. The cases cover switch letters in either case,
 * the user and password split of -Y, the input modes chosen by -I letters, the off forms -C- and
 * -R-, repeated -O switches, the help spellings, and the refusal of an unknown switch by a thrown
 * std::invalid_argument.
 */
#include "SsOptions.h"

#include <gtest/gtest.h>

using qgt::ss::SsOptions;

namespace {

SsOptions parse(std::initializer_list<const char *> words)
{
    QStringList args;
    for (const char *w : words)
        args << QString::fromUtf8(w);
    return SsOptions::parse(args);
}

TEST(SsOptions, SplitsSwitchesFromOperandsWhateverTheirCase)
{
    // Lower-case "-c" and "-r" still reach C and R. A switch value is everything after its letter,
    // spaces included, so "-GLwork dir" gives G the value "Lwork dir".
    const SsOptions o = parse({"$/proj/a.pas", "-cfixed the loop", "-I-", "-r", "b.pas", "-GLwork dir"});
    EXPECT_EQ(o.operands(), (QStringList{"$/proj/a.pas", "b.pas"}));
    EXPECT_EQ(o.comment(), QStringLiteral("fixed the loop"));
    EXPECT_TRUE(o.noInput());
    EXPECT_TRUE(o.isOn(QLatin1Char('R')));
    EXPECT_EQ(o.value(QLatin1Char('G')), QStringLiteral("Lwork dir"));
}

TEST(SsOptions, ReadsUserAndPasswordFromY)
{
    // Only the first comma splits the value: "joe,se,cret" gives user "joe" and password
    // "se,cret". With no comma there is no password at all.
    const SsOptions o = parse({"-Yjoe,se,cret"});
    EXPECT_EQ(o.user(), QStringLiteral("joe"));
    EXPECT_TRUE(o.hasPassword());
    EXPECT_EQ(o.password(), QStringLiteral("se,cret")) << "only the first comma separates";
    EXPECT_FALSE(parse({"-Yjoe"}).hasPassword());
}

TEST(SsOptions, TellsInputModesFromIgnoreLetters)
{
    struct Case {
        const char *arg;
        bool noInput;
        SsOptions::Answer answer;
        bool ignoresWhiteSpace;
    } cases[] = {
        {"-I-", true, SsOptions::Answer::No, false},   {"-I-Y", true, SsOptions::Answer::Yes, false},
        {"-I-n", true, SsOptions::Answer::No, false},  {"-IW", false, SsOptions::Answer::Ask, true},
        {"-Icw", false, SsOptions::Answer::Ask, true},
    };
    // "-I-" alone means no input with the answer No. A trailing Y or n after "I-" picks the
    // answer. "-IW" and "-Icw" keep input, answer Ask, and ignore white space whatever the case of
    // the letter.
    for (const Case &c : cases) {
        const SsOptions o = parse({c.arg});
        EXPECT_EQ(o.noInput(), c.noInput) << c.arg;
        EXPECT_EQ(o.answer(), c.answer) << c.arg;
        EXPECT_EQ(o.ignores(QLatin1Char('W')), c.ignoresWhiteSpace) << c.arg;
    }
}

TEST(SsOptions, AnEmptyCommentIsWrittenCDash)
{
    // A dash after the letter turns the switch off: -C- gives a null comment, and -R- leaves R
    // off.
    EXPECT_EQ(parse({"-C-"}).comment(), QString());
    EXPECT_FALSE(parse({"-R-"}).isOn(QLatin1Char('R')));
}

TEST(SsOptions, KeepsEveryOutputSwitch)
{
    const SsOptions o = parse({"-O&/tmp/x y.txt", "-O@/tmp/x y.txt"});
    // Both -O values are kept in their given order, with their leading & and @ intact.
    EXPECT_EQ(o.rawValues(QLatin1Char('O')), (QStringList{"&/tmp/x y.txt", "@/tmp/x y.txt"}));
}

TEST(SsOptions, HelpSwitchesAreRecognised)
{
    EXPECT_TRUE(parse({"-?"}).helpRequested());
    EXPECT_TRUE(parse({"--help"}).helpRequested());
    EXPECT_TRUE(parse({"-h"}).helpRequested());
}

TEST(SsOptions, AnUnknownSwitchIsRefused) { EXPECT_THROW(parse({"-Zzz"}), std::invalid_argument); }

} // namespace
