/*
 * Tests the Options section against a fresh registry: the defaults of an empty section, the value
 * names options are stored under, the round trip of the five stored flag fields, day-number
 * arithmetic and when an update check falls due. Each test gets its section from QGTRegFactory and
 * checks raw stored values through the rawInteger and rawString helpers.
 */
#include "settings/SettingsTestSupport.h"
#include "core/uQGTException.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegOptions.h"

namespace {

using RegOptionsTest = SettingsTest;

} // namespace

// Nothing is written first, so every read falls back to its default.
TEST_F(RegOptionsTest, DefaultsOfAnUntouchedSection)
{
    auto o = QGTRegFactory().CreateOptionsSettings();
    EXPECT_FALSE(o->ReadSyncOnOpen());
    EXPECT_FALSE(o->ReadSyncOnClose());
    EXPECT_EQ(o->ReadTextViewer(), "Notepad.exe");
    EXPECT_EQ(o->ReadDiffViewer(), "");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(o->ReadShortCut(i), 0) << i;
    EXPECT_EQ(o->ReadUseReadOnly(), 2);
    EXPECT_EQ(o->ReadUnchangedFiles(), 0);
    EXPECT_EQ(o->ReadCompareFiles(), 0);
    EXPECT_EQ(o->ReadReplaceFiles(), 0);
    EXPECT_EQ(o->ReadSetTimeFiles(), 0);
    EXPECT_TRUE(o->ReadShowHints());
    EXPECT_TRUE(o->ReadUseEI());
    EXPECT_EQ(o->ReadCheckEvery(), 0);
    EXPECT_FALSE(o->ReadPopupComment());
    EXPECT_FALSE(o->ReadAutoCheckComment());
    EXPECT_EQ(o->ReadDontCheckIn(), "");
    EXPECT_EQ(o->ReadLastCheck(), 0);
    // With CheckEvery at its default 0, no check is due whatever LastCheck holds.
    EXPECT_FALSE(o->UpdateCheckDue());
}

TEST_F(RegOptionsTest, ValuesAreStoredUnderTheirNames)
{
    auto o = QGTRegFactory().CreateOptionsSettings();
    o->WriteSyncOnOpen(true);
    o->WriteSyncOnClose(true);
    o->WriteTextViewer("xdg-open");
    o->WriteShortCut(2, 0x4000 + 'O');
    // Masks joined by a carriage return come back exactly as written; the string is neither split
    // nor rejoined.
    o->WriteDontCheckIn("vss.qgt\r*.scc");
    EXPECT_EQ(rawInteger(optionsKey(), "SyncOnOpen"), 1);
    // SyncOnClose is stored as "SynOnClose"; reads look up that same name.
    EXPECT_EQ(rawInteger(optionsKey(), "SynOnClose"), 1);
    EXPECT_EQ(rawString(optionsKey(), "AsciiViewer"), "xdg-open");
    EXPECT_EQ(rawInteger(optionsKey(), "ShortCut2"), 0x4000 + 'O');
    EXPECT_EQ(o->ReadShortCut(2), 0x4000 + 'O');
    EXPECT_EQ(o->ReadDontCheckIn(), "vss.qgt\r*.scc");
    // Shortcut indexes run from 0 to 3; index 4 raises EQGTException instead of reading a
    // ShortCut4 value.
    EXPECT_THROW(o->ReadShortCut(4), EQGTException);
}

TEST_F(RegOptionsTest, FlagsRoundTripThroughTheFiveValues)
{
    auto o = QGTRegFactory().CreateOptionsSettings();
    TFlags defaults = o->ReadFlags();
    EXPECT_EQ(defaults.UseReadOnly, 2);
    // UseReadOnly defaults to 2, so even untouched flags count as set.
    EXPECT_TRUE(defaults.AnyFlagSet());
    EXPECT_EQ(defaults.CheckOutMode, 0);
    EXPECT_EQ(defaults.KeepCheckedOut, 0);

    TFlags flags;
    flags.UseReadOnly = 1;
    flags.UnchangedFiles = 0x2000000;
    flags.CompareFiles = 1536;
    flags.ReplaceFiles = 192;
    flags.SetTimeFiles = 12;
    flags.CheckOutMode = 0x20000000; // not a setting: never written
    o->WriteFlags(flags);
    EXPECT_EQ(rawInteger(optionsKey(), "UnchangedFiles"), 0x2000000);
    const TFlags read = o->ReadFlags();
    EXPECT_EQ(read.UseReadOnly, 1);
    EXPECT_EQ(read.UnchangedFiles, 0x2000000);
    EXPECT_EQ(read.CompareFiles, 1536);
    EXPECT_EQ(read.ReplaceFiles, 192);
    EXPECT_EQ(read.SetTimeFiles, 12);
    // ReadFlags fills only the five stored fields, so CheckOutMode comes back 0.
    EXPECT_EQ(read.CheckOutMode, 0);
    // The five values use disjoint bits (1, 0x600, 0xC0, 0xC and 0x2000000), so the expected word
    // is their bitwise OR.
    EXPECT_EQ(read.FlagWord(), 1 | 0x2000000 | 1536 | 192 | 12);
}

TEST(Flags, AnyFlagSetLooksAtAllSevenFields)
{
    TFlags none;
    EXPECT_FALSE(none.AnyFlagSet());
    // Member pointers let one loop set each field alone on a fresh TFlags.
    qint32 TFlags::*fields[] = {&TFlags::UseReadOnly,   &TFlags::UnchangedFiles, &TFlags::CompareFiles,
                                &TFlags::ReplaceFiles,  &TFlags::SetTimeFiles,   &TFlags::CheckOutMode,
                                &TFlags::KeepCheckedOut};
    for (auto field : fields) {
        TFlags one;
        one.*field = 0x10000;
        EXPECT_TRUE(one.AnyFlagSet());
    }
}

TEST(DayNumbers, CountDaysSinceThe30thOfDecember1899)
{
    EXPECT_EQ(TRegOptions::DayNumber(QDate(1899, 12, 30)), 0);
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2.
    EXPECT_EQ(TRegOptions::DayNumber(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(TRegOptions::DayNumber(QDate(2000, 1, 1)), 36526);
}

TEST_F(RegOptionsTest, UpdateCheckIsDueAfterCheckEveryWholeDays)
{
    const QDate today(2024, 3, 10);
    const int todayNumber = TRegOptions::DayNumber(today);
    struct Case {
        int checkEvery;
        int lastCheck; // -1: no value stored
        bool due;
    };
    // For CheckEvery 7, a check 6 days ago is not due (6 < 7) and one 7 days ago is. No stored
    // LastCheck reads as day 0, so any positive interval is due. A negative interval never is, nor
    // is a future last check.
    const Case cases[] = {
        {0, -1, false}, // never
        {1, -1, true},  // no check yet: day 0, long ago
        {7, todayNumber - 6, false},
        {7, todayNumber - 7, true},
        {1, todayNumber, false},
        {-3, 0, false},
        {1, todayNumber + 5, false}, // a date in the future is not due
    };
    for (const Case &c : cases) {
        FinalizeSingletons();
        {
            qgt::reg::Registry r;
            // Deleting the Options key gives each case an empty section, so a case without
            // lastCheck reads day 0.
            r.deleteKey(optionsKey());
        }
        auto o = QGTRegFactory().CreateOptionsSettings();
        o->WriteCheckEvery(c.checkEvery);
        if (c.lastCheck >= 0)
            o->WriteLastCheckDay(c.lastCheck);
        EXPECT_EQ(o->UpdateCheckDueOn(today), c.due) << c.checkEvery << " / " << c.lastCheck;
    }
}

TEST_F(RegOptionsTest, LastCheckIsWrittenAsTodaysDayNumber)
{
    auto o = QGTRegFactory().CreateOptionsSettings();
    o->WriteCheckEvery(1);
    o->WriteLastCheck();
    EXPECT_EQ(o->ReadLastCheck(), TRegOptions::DayNumber(QDate::currentDate()));
    // No days have passed since the check just written, fewer than the one-day interval.
    EXPECT_FALSE(o->UpdateCheckDue());
}
