// The options dialog's rules without a window: flag tables, normal forms of
// typed types and masks, and the examples under the lists.
#include "dialogs/uOptionsRules.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionsRules, EveryFlagChoiceMapsToItsStoredValueAndBack)
{
    struct Case {
        const TFlagChoices &choices;
        // The expected values copy each table literally, so any change to a table must be made
        // here too.
        QList<int> values;
    } cases[] = {{UnchangedFilesChoices(), {0, 0x2000000, 0x3000000}},
                 {CompareFilesChoices(), {0, 512, 1536, 1024}},
                 {ReplaceFilesChoices(), {0, 128, 192, 64}},
                 {SetTimeFilesChoices(), {0, 4, 8, 12}}};
    for (const Case &c : cases) {
        ASSERT_EQ(c.choices.Captions.size(), c.values.size());
        EXPECT_EQ(c.choices.Captions.first(), QStringLiteral("Default"));
        for (int index = 0; index < c.values.size(); ++index) {
            EXPECT_EQ(c.choices.ValueAt(index), c.values[index]) << c.choices.Captions[index].toStdString();
            // The round trip from index to value and back to index holds only while no value
            // repeats within a table, because IndexOf answers the first match.
            EXPECT_EQ(c.choices.IndexOf(c.values[index]), index);
        }
    }
    // 1536 sits at index 2, ahead of 1024, so the caption has to come from the value's position
    // and not from numeric order.
    EXPECT_EQ(CompareFilesChoices().Captions[CompareFilesChoices().IndexOf(1536)], QStringLiteral("Checksum"));
}

TEST(OptionsRules, AStoredValueOutsideTheTableShowsDefaultAndSavesAsZero)
{
    // A value next to an entry (1537), between entries (3), a negative one and an unrelated bit
    // all show choice 0.
    for (int stored : {1, 3, 1537, -1, 0x1000000})
        EXPECT_EQ(CompareFilesChoices().IndexOf(stored), 0) << stored;
    // An unknown stored value shows "Default", and saving that choice writes 0, so the unknown
    // value is not kept.
    EXPECT_EQ(CompareFilesChoices().ValueAt(CompareFilesChoices().IndexOf(77)), 0);
    // The replace table has four entries, so index 9 falls outside it.
    EXPECT_EQ(ReplaceFilesChoices().ValueAt(9), 0) << "an index outside the table";
}

TEST(OptionsRules, TypedTypesAndMasksTakeTheirStoredForm)
{
    const struct {
        // A function pointer lets one case table cover all three normalizers.
        QString (*normalize)(const QString &);
        const char *typed;
        const char *stored;
    } cases[] = {
        {NormalizeMainType, "PAS", ".pas"},
        {NormalizeMainType, "  PAS  ", ".pas"},
        {NormalizeMainType, ".Dpr", ".dpr"},
        {NormalizeMainType, "   ", ""},
        {NormalizeCompanionMask, ".DFM", "*.dfm"},
        {NormalizeCompanionMask, " *.Res ", "*.res"},
        {NormalizeCompanionMask, "*_TLB.pas", "*_tlb.pas"},
        {NormalizeDontCheckInMask, ".tmp", "*.tmp"},
        {NormalizeDontCheckInMask, "Form?.tmp", "Form?.tmp"},
        {NormalizeDontCheckInMask, "*.~*", "*.~*"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.normalize(QString::fromLatin1(c.typed)), QString::fromLatin1(c.stored)) << c.typed;
}

TEST(OptionsRules, ExamplesNameTheFilesAMaskOrTypeStandsFor)
{
    EXPECT_EQ(MainTypeExample(QStringLiteral(".pas")), QStringLiteral("Form1.pas"));
    EXPECT_EQ(MainTypeExample(QString()), QString());
    EXPECT_EQ(DontCheckInExample(QStringLiteral("*.~?")), QStringLiteral("Form1.~p"));
    // The second star is left as it is.
    EXPECT_EQ(DontCheckInExample(QStringLiteral("*.*")), QStringLiteral("Form1.*")) << "only the first star";
    // With no star in the mask, only the "?" is replaced.
    EXPECT_EQ(DontCheckInExample(QStringLiteral("Form?.tmp")), QStringLiteral("Formp.tmp"));
}

} // namespace
