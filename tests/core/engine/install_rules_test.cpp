/*
 * Checks the pure path and name rules the install engine relies on, with no machine involved. Each
 * test feeds a table of inputs to one rule and compares the result. The rules covered are whether
 * a target lies strictly inside the install directory, which recorded relative paths are accepted,
 * the order in which paths are removed, how durations are formatted, and which names serve as a
 * single file name and how the refused characters in them are replaced. The last test checks how
 * an aside name is cut so that it stays within one name's length.
 */
#include "core/engine/engines/install_rules.h"
#include "core/model/file_names.h"

#include <gtest/gtest.h>

#include "core/common/number_format.h"
#include "core/common/text.h"

namespace Ravenquill::Core {
namespace {

TEST(InstallRulesTest, TargetsMustLieStrictlyInsideTheInstallDirectory) {
    struct Case {
        const wchar_t* target;
        const wchar_t* directory;
        bool inside;
    };
    // The directory's case and any trailing separator do not matter. The directory itself, the
    // directory with a trailing separator, a sibling sharing its prefix ("C:\\AppData") and an
    // empty directory all count as not inside.
    const Case cases[] = {
        {L"C:\\App\\x.dll", L"C:\\App", true},
        {L"c:\\app\\sub\\x.dll", L"C:\\App\\", true},
        {L"C:\\AppData\\x", L"C:\\App", false},
        {L"C:\\App", L"C:\\App", false},
        {L"C:\\App\\", L"C:\\App", false},
        {L"C:\\x.dll", L"C:\\App", false},
        {L"C:\\App\\x", L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(InstallRules::IsInside(c.target, c.directory), c.inside) << c.target;
    // The relative part has '/' turned into '\\' and its ending separator trimmed, so
    // "C:\\App\\a/b\\" gives "a\\b". A sibling such as "C:\\Apps" gives nullopt.
    EXPECT_EQ(InstallRules::RelativeInside(L"C:\\App\\a/b\\", L"C:\\App"), std::wstring(L"a\\b"));
    EXPECT_EQ(InstallRules::RelativeInside(L"C:\\Apps\\a", L"C:\\App"), std::nullopt);
}

TEST(InstallRulesTest, RecordPathsThatCouldLeaveTheInstallDirectoryAreUnsafe) {
    struct Case {
        const wchar_t* path;
        bool safe;
    };
    // Accepted only when non-empty and made of plain parts under either separator. Parent parts,
    // roots, drive-relative "C:x", blanks, doubled separators and "." parts are refused.
    const Case cases[] = {
        {L"bin\\app.exe", true}, {L"app.exe", true}, {L"..\\x", false}, {L"a\\..\\..\\x", false},
        {L"C:\\x", false},       {L"\\x", false},    {L"C:x", false},   {L"", false},
        {L"  ", false},          {L"a\\\\b", false}, {L".\\a", false},  {L"a/../b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(InstallRules::IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(InstallRulesTest, RemovalOrderIsLongestFirstAndStableForEqualLengths) {
    const std::vector<std::wstring> order =
        InstallRules::RemovalOrder({L"a", L"a\\b", L"cc", L"a\\b\\c", L"dd", L"xyz"});
    // By length: 5, 3, 3, 2, 2, 1. "cc" stays ahead of "dd" because it comes first in the input.
    const std::vector<std::wstring> expected{L"a\\b\\c", L"a\\b", L"xyz", L"cc", L"dd", L"a"};
    EXPECT_EQ(order, expected);
}

TEST(InstallRulesTest, DurationsHaveExactlyOneDecimal) {
    // The scoped format makes the comma the decimal separator. Halves round up here: 1.25 gives
    // "1,3" and 0.05 gives "0,1".
    ScopedNumberFormat comma(NumberFormat{L",", L"-"});
    EXPECT_EQ(InstallRules::FormatSeconds(0.04), L"0,0");
    EXPECT_EQ(InstallRules::FormatSeconds(0.05), L"0,1");
    EXPECT_EQ(InstallRules::FormatSeconds(1.25), L"1,3");
    EXPECT_EQ(InstallRules::FormatSeconds(12.0), L"12,0");
}

TEST(InstallRulesTest, OnlyPlainNamesServeAsOneFolderName) {
    for (const wchar_t* name : {L"Product", L"Моя программа", L"a.b"})
        EXPECT_TRUE(FileNames::IsSingleName(name)) << name;
    for (const wchar_t* name : {L"", L"  ", L".", L"..", L"a\\b", L"a/b", L"C:", L"\\abs"})
        EXPECT_FALSE(FileNames::IsSingleName(name)) << name;
}

TEST(InstallRulesTest, AProductIdMustBeOneFileNameAndItsNameForALogReplacesWhatIsNot) {
    struct Case {
        std::wstring id;
        bool single;
        std::wstring part;
    };
    // Each separator, ':', wildcard, quote, angle bracket, pipe and control character becomes '_'.
    // Names refused only as a whole (".", "..", a trailing dot or space, the empty name) come back
    // unchanged.
    const Case cases[] = {
        {L"RavenQuill", true, L"RavenQuill"},
        {L"Acme.Tool 2", true, L"Acme.Tool 2"},
        {L"Моя программа", true, L"Моя программа"},
        {L" leading", true, L" leading"},
        {L"a\\b", false, L"a_b"},
        {L"a/../../evil", false, L"a_.._.._evil"},
        {L"C:x", false, L"C_x"},
        {L"a*b", false, L"a_b"},
        {L"a?b", false, L"a_b"},
        {L"a\"b", false, L"a_b"},
        {L"a<b", false, L"a_b"},
        {L"a>b", false, L"a_b"},
        {L"a|b", false, L"a_b"},
        {L"a\tb", false, L"a_b"},
        {L"a\x01"
         L"b",
         false, L"a_b"},
        {L"a\x1F"
         L"b",
         false, L"a_b"},
        {L"a\x7F"
         L"b",
         false, L"a_b"},
        {L".", false, L"."},
        {L"..", false, L".."},
        {L"trailing.", false, L"trailing."},
        {L"trailing ", false, L"trailing "},
        {L"", false, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNames::IsSingleName(c.id), c.single) << Text::ToUtf8(c.id);
        EXPECT_EQ(FileNames::ReplaceRefused(c.id), c.part) << Text::ToUtf8(c.id);
    }
}

TEST(InstallRulesTest, AsideNamesNeverPassTheLengthOfOneName) {
    const std::wstring suffix = L".rq-aside-0123456789ab-7";
    struct Case {
        std::wstring name;
        std::wstring expected;
    };
    // A UTF-16 surrogate pair, which takes two wchar_t units.
    const std::wstring pair = L"\xD83D\xDE00";  // one character outside the basic plane
    // The suffix is 24 units long, so the room is 231 units, leaving name plus suffix at exactly
    // 255.
    const std::wstring room(255 - suffix.size(), L'x');
    // Worked example: room.substr(1)+pair is 232 units, one too many. Cutting one unit would split
    // the pair, so both units go, giving 230+24. room.substr(2)+pair is 231 units and fits whole.
    const Case cases[] = {
        {L"app.exe", L"app.exe" + suffix},
        {room, room + suffix},
        {room + L"yz", room + suffix},
        {std::wstring(255, L'n'), std::wstring(room.size(), L'n') + suffix},
        // Never half a pair: the high half would be cut from its low half.
        {room.substr(1) + pair, room.substr(1) + suffix},
        {room.substr(2) + pair, room.substr(2) + pair + suffix},
        {L"", suffix},
    };
    for (const Case& c : cases) {
        const std::wstring aside = InstallRules::AsideName(c.name, suffix);
        EXPECT_EQ(aside, c.expected) << c.name.size();
        EXPECT_LE(aside.size(), InstallRules::MaxNameLength) << c.name.size();
    }
}

}  // namespace
}  // namespace Ravenquill::Core
