#include "core/engine/engines/uninstall_rules.h"

#include <gtest/gtest.h>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"

namespace Ravenquill::Core {
namespace {

// The one form in which the uninstaller compares a folder: full, its steps resolved, without the
// separators it ends with, a root keeping its own.
TEST(UninstallRulesTest, AFullFolderIsMadeFullWithoutItsEndingSeparators) {
    const struct {
        std::wstring path;
        std::wstring full;
    } cases[] = {
        {L"C:\\Apps\\X\\", L"C:\\Apps\\X"},
        {L"C:\\Apps\\.\\Y\\..\\X\\\\", L"C:\\Apps\\X"},
        {L"c:/Apps/X/", L"c:\\Apps\\X"},
        {L"C:\\", L"C:\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UninstallRules::FullFolder(c.path), c.full) << Text::ToUtf8(c.path);
        EXPECT_EQ(UninstallRules::FullFolderOrNone(c.path), c.full) << Text::ToUtf8(c.path);
    }
    // A text without a full form (an empty one, a NUL in it) names no folder.
    for (const std::wstring& path : {std::wstring(), std::wstring(L"C:\\Apps\0X", 9)}) {
        EXPECT_THROW(UninstallRules::FullFolder(path), ArgumentException);
        EXPECT_EQ(UninstallRules::FullFolderOrNone(path), std::nullopt);
    }
}

TEST(UninstallRulesTest, ShortcutPathsAreFullAndEndInLnk) {
    const std::wstring root = L"C:\\Links\\";
    EXPECT_TRUE(UninstallRules::IsShortcutPath(root + L"App.lnk"));
    EXPECT_TRUE(UninstallRules::IsShortcutPath(root + L"App.LnK"));
    EXPECT_FALSE(UninstallRules::IsShortcutPath(root + L"App.exe"));
    EXPECT_FALSE(UninstallRules::IsShortcutPath(root + L"App.lnk.txt"));
    EXPECT_FALSE(UninstallRules::IsShortcutPath(L"App.lnk"));
}

TEST(UninstallRulesTest, CandidatesKeepOrderAndDropLaterDuplicatesIgnoringCase) {
    struct Case {
        std::optional<std::wstring> explicitDir;
        std::wstring executableDir;
        std::optional<std::wstring> registered;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {L"D:\\Apps\\X", L"C:\\Apps\\X\\", L"E:\\X", {L"D:\\Apps\\X", L"C:\\Apps\\X", L"E:\\X"}},
        {L"c:\\apps\\x", L"C:\\Apps\\X\\\\", L"C:\\APPS\\X", {L"c:\\apps\\x"}},
        {L"   ", L"C:\\Apps\\X", std::nullopt, {L"C:\\Apps\\X"}},
        {std::nullopt, L"", L"E:\\X", {L"E:\\X"}},
        {std::nullopt, L"C:\\Apps\\X", L"c:\\apps\\x", {L"C:\\Apps\\X"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UninstallRules::InstallationCandidates(c.explicitDir, c.executableDir, c.registered), c.expected);
    }
}

// A record is a file anyone may edit: only folders that contain the install directory are ever
// removed after it, innermost first.
TEST(UninstallRulesTest, OnlyRecordedFoldersAboveTheInstallDirectoryAreRemovedAfterIt) {
    const std::wstring installDir = L"C:\\Apps\\Vendor\\App";
    struct Case {
        std::vector<std::wstring> recorded;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        {{L"C:\\Apps", L"C:\\Apps\\Vendor"}, {L"C:\\Apps\\Vendor", L"C:\\Apps"}},
        {{L"C:\\Apps\\Vendor\\", L"c:\\apps\\vendor"}, {L"C:\\Apps\\Vendor"}},
        // The directory itself, a folder inside it, a sibling whose name begins alike, another
        // folder, a relative one and the drive's root.
        {{L"C:\\Apps\\Vendor\\App", L"C:\\Apps\\Vendor\\App\\bin", L"C:\\Apps\\Vend", L"C:\\Other", L"Apps", L"C:\\"},
         {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UninstallRules::ParentsToRemove(installDir, c.recorded), c.expected)
            << (c.recorded.empty() ? std::string() : Text::ToUtf8(c.recorded[0]));
    }
}

}  // namespace
}  // namespace Ravenquill::Core
