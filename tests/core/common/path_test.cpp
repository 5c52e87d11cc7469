#include "core/common/path.h"

#include <gtest/gtest.h>

#include "core/common/text.h"

namespace Ravenquill::Path {
namespace {

TEST(PathText, CombineAndSplit) {
    const std::wstring sep(1, Separator);
    EXPECT_EQ(Combine(L"C:\\Apps\\X", L".ravenquill", L"record.json"),
              L"C:\\Apps\\X" + sep + L".ravenquill" + sep + L"record.json");
    EXPECT_EQ(Combine(L"C:\\Apps\\", L"x"), L"C:\\Apps\\x");
    EXPECT_EQ(Combine(L"C:\\Apps", L"D:\\y"), L"D:\\y");
    EXPECT_EQ(GetFileName(L"C:\\Apps\\X\\app.exe"), L"app.exe");
    EXPECT_EQ(GetFileName(L"a/b"), L"b");
    EXPECT_EQ(GetDirectoryName(L"C:\\Apps\\X\\app.exe"), L"C:\\Apps\\X");
    EXPECT_EQ(GetDirectoryName(L"C:\\app.exe"), L"C:\\");
    EXPECT_EQ(GetDirectoryName(L"C:\\"), L"");
    EXPECT_EQ(GetDirectoryName(L"\\\\server\\share\\f"), L"\\\\server\\share\\");
    EXPECT_EQ(GetDirectoryName(L"/usr/bin"), L"/usr");
    EXPECT_EQ(TrimEndingSeparators(L"C:\\x\\\\"), L"C:\\x");
    EXPECT_EQ(TrimEndingSeparators(L"C:\\"), L"C:\\");
    EXPECT_TRUE(IsPathRooted(L"C:\\x"));
    EXPECT_TRUE(IsPathRooted(L"/x"));
    EXPECT_FALSE(IsPathRooted(L"x\\y"));
    EXPECT_EQ(GetPathRoot(L"C:\\Apps\\X"), L"C:\\");
    EXPECT_EQ(GetPathRoot(L"C:x"), L"C:");
    EXPECT_EQ(GetPathRoot(L"\\\\server\\share\\dir"), L"\\\\server\\share\\");
    EXPECT_EQ(GetPathRoot(L"/usr/bin"), L"/");
    EXPECT_EQ(GetPathRoot(L"x\\y"), L"");
    EXPECT_EQ(GetPathRoot(L""), L"");
}

// Three rules for the separators a path ends with: the one that keeps a root whole, the one that
// drops every separator for comparing texts, and the one for texts where only '\' separates.
TEST(PathText, EndingSeparatorsGoByTheRuleTheCallerNames) {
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

TEST(PathText, FullPathResolvesDots) {
#ifdef _WIN32
    EXPECT_EQ(GetFullPath(L"C:\\a\\b\\..\\c\\.\\d"), L"C:\\a\\c\\d");
#else
    EXPECT_EQ(GetFullPath(L"/a/b/../c/./d/"), L"/a/c/d");
#endif
}

TEST(PathText, SameFullPathComparesFullFormsIgnoringCaseAndTrailingSeparators) {
    const std::wstring root = Separator == L'\\' ? L"C:\\Apps" : L"/apps";
    const std::wstring sep(1, Separator);
    const struct {
        std::wstring a, b;
        bool same;
    } cases[] = {
        {root + sep + L"Quill", root + sep + L"QUILL" + sep, true},
        {root + sep + L"Quill", root + sep + L"x" + sep + L".." + sep + L"Quill", true},
        {root + sep + L"Quill", root + sep + L"Quill2", false},
        {root + sep + L"Quill", root, false},
        {root + sep + L"Quill", std::wstring(L"bad\0path", 8), false},
        {L"", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFullPath(c.a, c.b), c.same) << Text::ToUtf8(c.a) << " | " << Text::ToUtf8(c.b);
}

}  // namespace
}  // namespace Ravenquill::Path
