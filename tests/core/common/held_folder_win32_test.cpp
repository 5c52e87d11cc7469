// The held-folder rules over the machine's own handles: what the system lets the rules do and what
// it refuses others meanwhile. (Links cannot be made here: the model covers them natively.)
#include "core/common/held_folder.h"

#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "core/common/admin_only_security_win32.h"
#include "core/common/errors.h"
#include "core/common/file_objects.h"
#include "core/common/unique_handle.h"
#include "support/temp_folder.h"

namespace Ravenquill {
namespace {

using FileSystem::HeldFolder;
using FileSystem::FileObjects;
using FileSystem::Protection;
using Testing::TempFolder;
namespace fs = std::filesystem;

std::span<const std::byte> Bytes(std::string_view text) { return std::as_bytes(std::span(text)); }

TEST(HeldFolderWin32Test, AHeldFolderCannotBeRenamedOrDeletedByAnyoneUntilItIsLetGo) {
    const TempFolder temp;
    temp.Write("App/app.exe", "app");
    const std::wstring app = temp.Path("App");
    {
        HeldFolder folder(FileObjects::ThisMachine(), app);
        EXPECT_FALSE(MoveFileExW(app.c_str(), temp.Path("Moved").c_str(), 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(RemoveDirectoryW(app.c_str()));
    }
    EXPECT_TRUE(MoveFileExW(app.c_str(), temp.Path("Moved").c_str(), 0));
}

TEST(HeldFolderWin32Test, ChangesGoThroughTheHandlesOfWhatWasChecked) {
    const TempFolder temp;
    temp.Write("App/bin/core.dll", "core");
    temp.Write("App/bin/plugins/a.dll", "plugin");
    temp.Write("App/docs/readme.txt", "readme");
    temp.Write("App/app.exe", "app v1");
    SetFileAttributesW(temp.Path("App/bin/core.dll").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(temp.Path("App/docs").c_str(), FILE_ATTRIBUTE_READONLY);
    HeldFolder folder(FileObjects::ThisMachine(), temp.Path("App"));

    folder.Move(temp.Path("App/app.exe"), temp.Path("App/app.exe.aside"), false);
    {
        auto file = folder.CreateNewFile(temp.Path("App/app.exe"), Protection::Inherited);
        ASSERT_NE(file, nullptr);
        file->Write(Bytes("app v2"));
        file->Close();
    }
    EXPECT_EQ(folder.CreateNewFile(temp.Path("App/app.exe"), Protection::Inherited), nullptr);
    EXPECT_THROW(folder.Move(temp.Path("App/app.exe.aside"), temp.Path("App/app.exe"), false), IOException);
    folder.Move(temp.Path("App/app.exe.aside"), temp.Path("App/app.exe"), true);
    EXPECT_EQ(temp.Read("App/app.exe"), "app v1");

    // A read-only, hidden file is replaced and deleted all the same.
    {
        auto file = folder.OpenToReplace(temp.Path("App/bin/core.dll"), Protection::Inherited);
        file->Write(Bytes("core v2"));
        file->Close();
    }
    EXPECT_EQ(temp.Read("App/bin/core.dll"), "core v2");
    folder.RemoveFile(temp.Path("App/bin/core.dll"));
    EXPECT_FALSE(fs::exists(temp.Get("App/bin/core.dll")));
    folder.RemoveFile(temp.Path("App/bin/missing.dll"));
    EXPECT_THROW(folder.RemoveFile(temp.Path("App/nowhere/missing.dll")), DirectoryNotFoundException);

    folder.DeleteEmptyFolder(temp.Path("App/bin"));
    EXPECT_TRUE(fs::exists(temp.Get("App/bin")));
    folder.DeleteTree(temp.Path("App/bin"));
    folder.DeleteTree(temp.Path("App/docs"));
    EXPECT_FALSE(fs::exists(temp.Get("App/bin")));
    EXPECT_FALSE(fs::exists(temp.Get("App/docs")));
    EXPECT_TRUE(folder.CreateFolder(temp.Path("App/new"), Protection::Inherited));
    EXPECT_FALSE(folder.CreateFolder(temp.Path("App/new"), Protection::Inherited));
    folder.DeleteEmptyFolder(temp.Path("App/new"));
    EXPECT_FALSE(fs::exists(temp.Get("App/new")));
    EXPECT_THROW(folder.RemoveFile(temp.Path("elsewhere.txt")), ArgumentException);
}

// The check is made on the handle: a name that leads to an object under another name (here the
// short name of a folder, as a link would lead elsewhere) is refused, and nothing is changed.
TEST(HeldFolderWin32Test, AnObjectThatIsNotAtTheNamedPathIsRefused) {
    const TempFolder temp;
    temp.Write("App/A folder with a long name/file.txt", "mine");
    const std::wstring longFolder = temp.Path("App/A folder with a long name");
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(longFolder.c_str(), shortPath, MAX_PATH);
    if (length == 0 || std::wstring(shortPath) == longFolder) GTEST_SKIP() << "no short names on this volume";
    const std::wstring shortName = fs::path(shortPath).filename().wstring();
    HeldFolder folder(FileObjects::ThisMachine(), temp.Path("App"));
    const std::wstring other = temp.Path("App") + L"\\" + shortName + L"\\file.txt";
    try {
        folder.RemoveFile(other);
        ADD_FAILURE() << "removed through another name";
    } catch (const IOException& e) {
        EXPECT_NE(e.Message().find(FileSystem::ThroughLinkMessage), std::wstring::npos);
    }
    EXPECT_THROW(folder.OpenToReplace(other, Protection::Inherited), IOException);
    EXPECT_EQ(temp.Read("App/A folder with a long name/file.txt"), "mine");
}

// What a per-machine run makes is protected like the programs folder: only administrators and the
// system may change it, users may read and run it, and nothing comes from the folder above.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(HeldFolderWin32Test, WhatIsMadeForAdministratorsCarriesTheirPermissions) {
    const TempFolder temp;
    temp.Write("App/keep.txt", "x");
    HeldFolder folder(FileObjects::ThisMachine(), temp.Path("App"));
    ASSERT_TRUE(folder.CreateFolder(temp.Path("App/bin"), Protection::Administrators));
    folder.CreateNewFile(temp.Path("App/app.exe"), Protection::Administrators)->Close();
    EXPECT_TRUE(fs::is_directory(temp.Get("App/bin")));
    EXPECT_TRUE(fs::is_regular_file(temp.Get("App/app.exe")));
    // Wine keeps no descriptor given at creation: what is asked is shown natively.
    if (UnderWine()) GTEST_SKIP() << "Wine does not keep the permissions given at creation";
    for (const std::wstring& made : {temp.Path("App/bin"), temp.Path("App/app.exe")}) {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR raw = nullptr;
        ASSERT_EQ(GetNamedSecurityInfoW(made.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &dacl, nullptr, &raw),
                  static_cast<DWORD>(ERROR_SUCCESS));
        const UniqueLocalMemory<void> owned(raw);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(GetSecurityDescriptorControl(raw, &control, &revision));
        EXPECT_NE(control & SE_DACL_PROTECTED, 0) << fs::path(made);
        ASSERT_NE(dacl, nullptr);
        EXPECT_EQ(dacl->AceCount, 3u) << fs::path(made);
        EXPECT_FALSE(StandardUsersMayWrite(made.c_str())) << fs::path(made);
    }
}

}  // namespace
}  // namespace Ravenquill
