/*
 * Tests companion-file names and the check-in exclusion list against the registry, each test on
 * fresh singletons. The fixture's helpers write string values under the add-in's registry key. The
 * objects under test are then made through the central factory. TQGTDontCheckIn reads its masks
 * only in its constructor, so its value must be written before it is made. TQGTAssoc reads its
 * settings on every call, so a later change still counts. Mask lists mix CR, LF and CRLF
 * separators, and all of them split the same way.
 */
#include "sourcesafe/uQGTAssoc.h"
#include "sourcesafe/uQGTDontCheckIn.h"

#include "core/SingletonTestSupport.h"
#include "core/uQGTFactory.h"
#include "core/uQGTGlobals.h"
#include "registry/Registry.h"

#include <gtest/gtest.h>

namespace {

class AssocTest : public FreshSingletonsTest {
protected:
    // ASSERT_TRUE inside a void helper returns from the helper only, so a key that won't open is
    // reported while the calling test goes on.
    static void put(const QString &subKey, const QString &name, const QString &value)
    {
        qgt::reg::Registry r;
        ASSERT_TRUE(r.openKey(QGTGlobals().RegKey + subKey, true));
        r.writeString(name, value);
    }
    // The value's name is the extension with its dot, and the value holds the masks, one per line.
    static void putAssoc(const QString &extension, const QString &masks)
    {
        put(QStringLiteral("\\Assoc"), extension, masks);
    }
    static void putDontCheckIn(const QString &masks)
    {
        put(QStringLiteral("\\Options"), QStringLiteral("DontCheckIn"), masks);
    }
};

// The table covers these cases: a second star stays literal ("*_*.bak" gives "Unit1_*.bak"), only
// the last dot starts the extension ("my.unit"), a dot in a folder name is no extension
// ("/p.d/Unit1"), and a name without a folder gets no prefix.
TEST_F(AssocTest, CompanionFileReplacesTheFirstStarOrPrefixesTheBaseName)
{
    auto assoc = QGTFactory().CreateAssoc();
    struct Case {
        const char *file, *mask, *expected;
    } cases[] = {
        {"/p/Unit1.pas", "*.dfm", "/p/Unit1.dfm"},     {"/p/Unit1.pas", ".dfm", "/p/Unit1.dfm"},
        {"/p/Unit1.pas", "*_*.bak", "/p/Unit1_*.bak"}, {"/p/my.unit.pas", "*.dfm", "/p/my.unit.dfm"},
        {"/p.d/Unit1", "*.dfm", "/p.d/Unit1.dfm"},     {"Unit1.pas", "*.dfm", "Unit1.dfm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(assoc->CompanionFile(c.file, c.mask), QString::fromUtf8(c.expected)) << c.file << " " << c.mask;
}

TEST_F(AssocTest, CompanionFilesFollowTheStoredMasksOfTheExtensionInOrder)
{
    // The trailing CRLF adds no fourth companion, as the expected list shows.
    putAssoc(".pas", "*.dfm\r*.tlb\n*.dcr\r\n");
    auto assoc = QGTFactory().CreateAssoc();
    // The entry already in the list stays in front, because CompanionFiles only appends.
    QStringList companions{"already there"};
    assoc->CompanionFiles("/p/Unit1.pas", companions);
    EXPECT_EQ(companions, QStringList({"already there", "/p/Unit1.dfm", "/p/Unit1.tlb", "/p/Unit1.dcr"}));

    // The registry matches value names without regard to case.
    QStringList upper;
    assoc->CompanionFiles("/p/UNIT2.PAS", upper);
    EXPECT_EQ(upper, QStringList({"/p/UNIT2.dfm", "/p/UNIT2.tlb", "/p/UNIT2.dcr"}));

    // One list serves both calls: ".dfm" has no stored masks and "Makefile" has no extension, so
    // neither call adds anything.
    QStringList none;
    assoc->CompanionFiles("/p/Unit1.dfm", none);
    assoc->CompanionFiles("/p/Makefile", none);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(AssocTest, DisableAssocSwitchesAssociationsOffAtOnce)
{
    auto assoc = QGTFactory().CreateAssoc();
    EXPECT_TRUE(assoc->AssocEnabled());
    qgt::reg::Registry r;
    ASSERT_TRUE(r.openKey(QGTGlobals().RegKey, true));
    // This is written after the object is made; AssocEnabled reads the setting on each call, so no
    // new object is needed to see it.
    r.writeInteger(QStringLiteral("DisableAssoc"), 1);
    EXPECT_FALSE(assoc->AssocEnabled());
}

TEST_F(AssocTest, DontCheckInMatchesMasksCaseInsensitivelyOnTheFileName)
{
    // The blank line between "\n" and "\r\n" is dropped. "[x" is kept in the list even though it
    // is not a valid mask; IsAllowed catches its invalid_argument, so it excludes nothing.
    putDontCheckIn("vss.qgt\r*.scc\n\r\nbackup?.*\r[x");
    auto dont = QGTFactory().CreateDontCheckIn();
    EXPECT_EQ(dont->Masks(), QStringList({"vss.qgt", "*.scc", "backup?.*", "[x"}));
    struct Case {
        const char *file;
        bool allowed;
    } cases[] = {
        {"/p/vss.qgt", false},     {"/p/VSS.QGT", false},  {"/p/Project.SCC", false}, {"/p/backup1.pas", false},
        {"/p/backup12.pas", true}, {"/p/Unit1.pas", true}, {"/p/vss.qgt.txt", true},  {"/scc/Unit.pas", true},
    };
    // "backup?.*" takes exactly one character, so "backup12.pas" passes. "vss.qgt.txt" matches no
    // mask. "/scc/Unit.pas" shows that a folder name alone does not match "*.scc".
    for (const Case &c : cases)
        EXPECT_EQ(dont->IsAllowed(c.file), c.allowed) << c.file;
}

TEST_F(AssocTest, AnEmptyExclusionListAllowsEverything)
{
    // No DontCheckIn value is written, so the mask list is empty and even an empty name is
    // allowed.
    auto dont = QGTFactory().CreateDontCheckIn();
    EXPECT_TRUE(dont->IsAllowed("/p/vss.qgt"));
    EXPECT_TRUE(dont->IsAllowed(""));
}

} // namespace
