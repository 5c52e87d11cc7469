/*
 * Checks the pure path-text functions against fixed strings: joining and splitting names, finding
 * roots, dropping ending separators under three rules, resolving full paths against a given
 * current directory, telling fully qualified paths apart and comparing full paths. ResolveFullPath
 * gets the shared table of full-path cases with that table's own current directory, and a few
 * cases outside the table cover shares, drive-relative paths and input that is rejected.
 */
#include "core/common/path.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "full_path_cases.h"

namespace Ravenquill::Path {
namespace {

TEST(PathText, CombineAndSplit) {
    EXPECT_EQ(Combine(L"C:\\Apps\\X", L".ravenquill", L"record.json"), L"C:\\Apps\\X\\.ravenquill\\record.json");
    // Combine joins with '\' even after a '/'-style path, adds no separator when the first part
    // already ends with one, and lets a rooted later part replace everything before it.
    EXPECT_EQ(Combine(L"/apps", L"x"), L"/apps\\x");
    EXPECT_EQ(Combine(L"C:\\Apps\\", L"x"), L"C:\\Apps\\x");
    EXPECT_EQ(Combine(L"C:\\Apps", L"D:\\y"), L"D:\\y");
    EXPECT_EQ(GetFileName(L"C:\\Apps\\X\\app.exe"), L"app.exe");
    EXPECT_EQ(GetFileName(L"a/b"), L"b");
    EXPECT_EQ(GetDirectoryName(L"C:\\Apps\\X\\app.exe"), L"C:\\Apps\\X");
    EXPECT_EQ(GetDirectoryName(L"C:\\app.exe"), L"C:\\");
    // A root alone has no parent, so the answer is empty; for a share, the root "\\server\share\"
    // is the parent of its first entry.
    EXPECT_EQ(GetDirectoryName(L"C:\\"), L"");
    EXPECT_EQ(GetDirectoryName(L"\\\\server\\share\\f"), L"\\\\server\\share\\");
    EXPECT_EQ(GetDirectoryName(L"/usr/bin"), L"/usr");
    EXPECT_EQ(TrimEndingSeparators(L"C:\\x\\\\"), L"C:\\x");
    EXPECT_EQ(TrimEndingSeparators(L"C:\\"), L"C:\\");
    EXPECT_TRUE(IsPathRooted(L"C:\\x"));
    EXPECT_TRUE(IsPathRooted(L"/x"));
    EXPECT_FALSE(IsPathRooted(L"x\\y"));
    EXPECT_EQ(GetPathRoot(L"C:\\Apps\\X"), L"C:\\");
    // "C:x" is drive-relative, so its root is only "C:", with no separator.
    EXPECT_EQ(GetPathRoot(L"C:x"), L"C:");
    EXPECT_EQ(GetPathRoot(L"\\\\server\\share\\dir"), L"\\\\server\\share\\");
    EXPECT_EQ(GetPathRoot(L"/usr/bin"), L"/");
    EXPECT_EQ(GetPathRoot(L"x\\y"), L"");
    EXPECT_EQ(GetPathRoot(L""), L"");
}

// Three rules for the separators a path ends with: the one that keeps a root whole, the one that
// drops every separator for comparing texts, and the one for texts where only '\' separates.
TEST(PathText, EndingSeparatorsGoByTheRuleTheCallerNames) {
    // Each row holds the answers of three functions for one path, and the rows "\" and "/" show
    // where they differ: TrimEndingSeparators keeps a lone root, WithoutEndingSeparators empties
    // it, and WithoutEndingBackslashes drops only '\', so "C:\x/\" keeps its "/".
    const struct {
        std::wstring_view path;
        std::wstring_view trimmed;
        std::wstring_view without;
        std::wstring_view withoutBackslashes;
    } cases[] = {
        {L"C:\\x\\\\", L"C:\\x", L"C:\\x", L"C:\\x"},
        {L"C:\\x/", L"C:\\x", L"C:\\x", L"C:\\x/"},
        {L"C:\\x/\\", L"C:\\x", L"C:\\x", L"C:\\x/"},
        {L"C:\\x", L"C:\\x", L"C:\\x", L"C:\\x"},
        {L"\\", L"\\", L"", L""},
        {L"/", L"/", L"", L"/"},
        {L"x\\", L"x", L"x", L"x"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithoutEndingSeparators(c.path), c.without) << Text::ToUtf8(c.path);
        EXPECT_EQ(WithoutEndingBackslashes(c.path), c.withoutBackslashes) << Text::ToUtf8(c.path);
        EXPECT_EQ(TrimEndingSeparators(c.path), c.trimmed) << Text::ToUtf8(c.path);
    }
}

TEST(PathText, FullPathResolvesDots) { EXPECT_EQ(GetFullPath(L"C:\\a\\b\\..\\c\\.\\d"), L"C:\\a\\c\\d"); }

TEST(PathText, FullPathsAreResolvedByWindowsRules) {
    // FullPathCases comes from full_path_cases.h and is shared with the Win32 test, which checks
    // the same rows against the system's own call.
    for (const auto& c : Testing::FullPathCases)
        EXPECT_EQ(ResolveFullPath(c.Path, Testing::FullPathCurrentDirectory), c.Full) << Text::ToUtf8(c.Path);
    // Wine reads a path that starts with '/' as a Linux one (drive Z:), so this case is held to the
    // pure rule alone: Windows, and the native build, read it as starting at the current root.
    EXPECT_EQ(ResolveFullPath(L"/x/y", L"C:\\windows"), L"C:\\x\\y");
    // The current directory's own root serves "\x" and relative paths, a share's included.
    EXPECT_EQ(ResolveFullPath(L"\\x\\..\\y", L"\\\\server\\share\\dir"), L"\\\\server\\share\\y");
    // With "\\server\share\dir\" as the current directory, the first ".." leaves dir and the
    // second cannot climb above the share root, giving "\\server\share\y".
    EXPECT_EQ(ResolveFullPath(L"..\\..\\y", L"\\\\server\\share\\dir\\"), L"\\\\server\\share\\y");
    // A drive-relative path on the current directory's drive resolves inside that directory, and
    // lower-case "d:" still matches "D:".
    EXPECT_EQ(ResolveFullPath(L"d:x", L"D:\\Work"), L"D:\\Work\\x");
    // An empty path, an embedded NUL (the length 3 keeps the '\0') and a relative current
    // directory each throw ArgumentException.
    EXPECT_THROW(ResolveFullPath(L"", L"C:\\"), ArgumentException);
    EXPECT_THROW(ResolveFullPath(std::wstring_view(L"a\0b", 3), L"C:\\"), ArgumentException);
    EXPECT_THROW(ResolveFullPath(L"a", L"relative"), ArgumentException);
}

// "/opt/x" and "\Apps" are rooted but still depend on the current drive, so they are not fully
// qualified, and in "1:\x" the '1' is not read as a drive letter.
TEST(PathText, FullyQualifiedPathsDependOnNoCurrentDirectoryOrDrive) {
    const struct {
        const wchar_t* path;
        bool full;
    } cases[] = {
        {L"C:\\Apps\\X", true},    {L"c:/Apps", true}, {L"\\\\server\\share\\X", true},
        {L"//server/share", true}, {L"C:", false},     {L"C:Apps", false},
        {L"\\Apps", false},        {L"/opt/x", false}, {L"Apps\\X", false},
        {L"..\\X", false},         {L"", false},       {L"1:\\x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFullyQualified(c.path), c.full) << Text::ToUtf8(c.path);
}

// Both sides are resolved before comparing, so case, '/', "." and ".." segments and trailing
// separators make no difference; a path with an embedded NUL compares unequal without throwing,
// and two empty paths are never the same.
TEST(PathText, SameFullPathComparesFullFormsIgnoringCaseAndTrailingSeparators) {
    const std::wstring root = L"C:\\Apps";
    const std::wstring sep = L"\\";
    const struct {
        std::wstring a, b;
        bool same;
    } cases[] = {
        {root + sep + L"Quill", root + sep + L"QUILL" + sep, true},
        {root + sep + L"Quill", root + sep + L"x" + sep + L".." + sep + L"Quill", true},
        {root + sep + L"Quill", root + sep + L"Quill2", false},
        {root + sep + L"Quill", root, false},
        {root + sep + L"Quill", std::wstring(L"bad\0path", 8), false},
        {L"C:\\Apps\\Quill", L"c:/apps/./quill/", true},
        {L"", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFullPath(c.a, c.b), c.same) << Text::ToUtf8(c.a) << " | " << Text::ToUtf8(c.b);
}

}  // namespace
}  // namespace Ravenquill::Path
