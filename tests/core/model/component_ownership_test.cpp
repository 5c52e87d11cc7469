/*
 * Checks how ComponentOwnership decides which installed files belong to a component. First it
 * matches a file's relative path against a component's path prefix, comparing whole path parts and
 * ignoring case. Then the first component whose prefix matches becomes the owner. In the cases,
 * '/' and '\\' count alike, and repeated or trailing separators in a prefix are ignored. A prefix
 * that is only separators, or that starts with a blank, matches nothing. So does any prefix
 * against a path that starts with a separator.
 */
#include "core/model/component_ownership.h"

#include <gtest/gtest.h>

namespace Ravenquill::Core {
namespace {

TEST(ComponentOwnership, APrefixIsAFolderOrOneFileComparedByWholePartsIgnoringCase) {
    const struct {
        const wchar_t* prefix;
        const wchar_t* path;
        bool owned;
    } cases[] = {
        {L"bin/", L"bin\\tool.exe", true},
        {L"bin/", L"binder.dat", false},
        {L"bin/", L"bin", true},
        {L"BIN", L"bin\\a.dll", true},
        {L"app\\\\", L"app\\x", true},
        {L"app/extras", L"app\\extras\\x", true},
        {L"\\", L"x\\y", false},
        {L"/", L"x", false},
        {L"a/b", L"a\\bc\\d", false},
        {L" bin", L"bin\\x", false},
        {L"bin", L"\\bin\\x", false},
        {L"QuillPad.exe", L"quillpad.EXE", true},
        {L"QuillPad.exe", L"QuillPad.exe.config", false},
        {L"bin/", L"BIN\\tool.exe", true},
        {L"bin/", L"binaries\\x", false},
        {L"bin\\\\", L"bin\\sub\\x.dll", true},
        {L"bin", L"docs\\a.txt", false},
        {L"\\/", L"anything", false},
        {L"\\", L"\\x", false},
        {L"док", L"Док\\файл.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComponentOwnership::IsSameOrUnder(c.path, c.prefix), c.owned) << c.prefix << " " << c.path;
}

TEST(ComponentOwnership, TheFirstComponentWithAPrefixOwnsThePath) {
    const auto component = [](std::optional<std::wstring> prefix) {
        ComponentDefinition c;
        c.PathPrefix = std::move(prefix);
        return c;
    };
    const std::vector<ComponentDefinition> components = {component(std::nullopt), component(L" "), component(L"docs"),
                                                         component(L"docs/api"), component(L"README.txt")};
    EXPECT_FALSE(ComponentOwnership::OwnsFiles(components[0]));
    EXPECT_FALSE(ComponentOwnership::OwnsFiles(components[1]));
    EXPECT_TRUE(ComponentOwnership::OwnsFiles(components[2]));
    // "docs\\api\\a.html" lies under both "docs" (index 2) and "docs/api" (index 3), and the
    // earlier one wins. The null and blank prefixes at 0 and 1 own no files and are passed over.
    EXPECT_EQ(ComponentOwnership::OwnerOf(L"docs\\api\\a.html", components), 2u);
    EXPECT_EQ(ComponentOwnership::OwnerOf(L"readme.TXT", components), 4u);
    EXPECT_EQ(ComponentOwnership::OwnerOf(L"bin\\app.exe", components), std::nullopt);
}

}  // namespace
}  // namespace Ravenquill::Core
