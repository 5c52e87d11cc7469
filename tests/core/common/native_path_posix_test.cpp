// The native machine: a Windows machine whose one drive, C:, is the Linux root.
#include "core/common/native_path_posix.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/common/errors.h"
#include "core/common/file_system.h"
#include "core/common/file_write.h"
#include "core/common/path.h"
#include "core/common/read_stream.h"
#include "core/common/text.h"
#include "support/temp_folder.h"

namespace Ravenquill {
namespace {

// Drive C, in either case, and paths that start with a separator map to the Linux root; "C:a"
// becomes relative and a bare "C:" becomes "."; any other drive, and a share written with either
// separator, has no Linux form and gives nullopt.
TEST(NativePath, WindowsPathsNameTheLinuxPathsOfDriveC) {
    const struct {
        std::wstring_view Windows;
        std::optional<std::string> Posix;
    } cases[] = {
        {L"C:\\a\\b", "/a/b"},
        {L"c:/a/b", "/a/b"},
        {L"C:\\", "/"},
        {L"\\a\\b", "/a/b"},
        {L"/a/b", "/a/b"},
        {L"a\\b", "a/b"},
        {L"C:a\\b", "a/b"},
        {L"C:", "."},
        {L"D:\\a", std::nullopt},
        {L"d:a", std::nullopt},
        {L"\\\\server\\share\\a", std::nullopt},
        {L"//server/share", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(NativePath::ToPosix(c.Windows), c.Posix) << Text::ToUtf8(c.Windows);
    // FromPosix goes the other way: a leading "/" becomes the drive root "C:\", each '/' becomes
    // '\', and a relative path gets no drive.
    EXPECT_EQ(NativePath::FromPosix("/a/b"), L"C:\\a\\b");
    EXPECT_EQ(NativePath::FromPosix("/"), L"C:\\");
    EXPECT_EQ(NativePath::FromPosix("a/b"), L"a\\b");
}

TEST(NativePath, FullPathsStartFromTheCurrentDirectoryOnDriveC) {
    const std::wstring current = NativePath::FromPosix(std::filesystem::current_path().string());
    EXPECT_TRUE(current.starts_with(L"C:\\")) << Text::ToUtf8(current);
    EXPECT_EQ(NativePath::CurrentDirectory(), current);
    // GetFullPath resolves against the current directory, so "x\..\y" cancels to current + "\y",
    // while the rooted "/tmp/./x" only loses its ".".
    EXPECT_EQ(Path::GetFullPath(L"x\\..\\y"), current + L"\\y");
    EXPECT_EQ(Path::GetFullPath(L"/tmp/./x"), L"C:\\tmp\\x");
}

// Another drive and a share are missing folders here, as a drive that is gone is on Windows.
TEST(NativePath, AnotherDriveOrAShareIsAMissingFolder) {
    for (const std::wstring path : {L"D:\\x\\f.txt", L"\\\\server\\share\\f.txt"}) {
        EXPECT_FALSE(FileSystem::FileExists(path));
        EXPECT_FALSE(FileSystem::DirectoryExists(Path::GetDirectoryName(path)));
        EXPECT_THROW(OpenFileForRead(path), DirectoryNotFoundException) << Text::ToUtf8(path);
        EXPECT_THROW(FileSystem::CreateDirectories(path), DirectoryNotFoundException) << Text::ToUtf8(path);
    }
}

TEST(NativePath, TheFileLayerTakesAndGivesWindowsPaths) {
    const Testing::TempFolder temp;
    const std::wstring folder = temp.Path();
    ASSERT_TRUE(folder.starts_with(L"C:\\")) << Text::ToUtf8(folder);
    // CreateDirectories returns each folder it made, the outer one first, spelled as given, so the
    // second entry keeps its '/'.
    const std::vector<std::wstring> made = FileSystem::CreateDirectories(folder + L"\\a/b");
    EXPECT_EQ(made, (std::vector<std::wstring>{folder + L"\\a", folder + L"\\a/b"}));
    WriteAllBytes(folder + L"\\a\\b\\f.txt", std::as_bytes(std::span("hi", 2)));
    EXPECT_EQ(temp.Read("a/b/f.txt"), "hi");
    EXPECT_TRUE(FileSystem::FileExists(folder + L"\\a\\b\\f.txt"));
    EXPECT_TRUE(FileSystem::DirectoryExists(Path::GetFullPath(folder + L"\\a\\b\\..")));
    EXPECT_TRUE(FileSystem::TempDirectory().starts_with(L"C:\\"));
    // The temporary directory is a Windows path on C: that ends with a separator.
    EXPECT_TRUE(FileSystem::TempDirectory().ends_with(L"\\"));
}

}  // namespace
}  // namespace Ravenquill
