// The identity the system reports for an open file or folder.
#include "core/common/file_identity_win32.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/common/unique_handle.h"
#include "support/temp_folder.h"

namespace Ravenquill {
namespace {

using FileSystem::FileIdentity;
using Testing::TempFolder;

// Read-attributes access and every sharing mode let the open succeed while the test's own writes
// and deletes stay possible; FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder as
// well as a file.
UniqueFileHandle Open(const std::wstring& path) {
    return UniqueFileHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<FileIdentity> FileAt(const std::wstring& path) {
    // The handle is a temporary, so it stays open only until the identity has been read.
    return FileSystem::IdentityOfOpenFile(Open(path).get());
}
std::optional<FileIdentity> FolderAt(const std::wstring& path) {
    return FileSystem::IdentityOfOpenFolder(Open(path).get());
}

// One file reached by two spellings is one identity; written over, it is the same object but no
// longer the same file unchanged; another file is another object.
TEST(FileIdentityTest, OneFileByAnySpellingAndAChangedFileIsTheSameObjectOnly) {
    const TempFolder temp;
    temp.Write("folder/app.exe", "first");
    temp.Write("folder/other.exe", "other");
    const std::optional<FileIdentity> first = FileAt(temp.Path("folder/app.exe"));
    ASSERT_TRUE(first);
    // Another spelling, with "..", "." and different case, must reach the same identity, and Size
    // counts the five bytes of "first".
    EXPECT_EQ(FileAt(temp.Path("folder/../folder/./APP.EXE")), first);
    EXPECT_EQ(first->Size, 5u);

    // Writing "written over" keeps the object but changes its size from 5 to 12 bytes, so the full
    // identity differs while SameObject still holds.
    temp.Write("folder/app.exe", "written over");
    const std::optional<FileIdentity> changed = FileAt(temp.Path("folder/app.exe"));
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    EXPECT_TRUE(changed->SameObject(*first));

    const std::optional<FileIdentity> other = FileAt(temp.Path("folder/other.exe"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->SameObject(*first));
}

TEST(FileIdentityTest, AFoldersIdentityIsAskedOfAFolderOnly) {
    const TempFolder temp;
    temp.Write("folder/app.exe", "x");
    const std::optional<FileIdentity> folder = FolderAt(temp.Path("folder"));
    ASSERT_TRUE(folder);
    const std::optional<FileIdentity> again = FolderAt(temp.Path("folder/./"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(folder->SameObject(*again));
    // A folder's identity is refused for a file, and a null handle yields no identity at all.
    EXPECT_EQ(FolderAt(temp.Path("folder/app.exe")), std::nullopt);
    EXPECT_EQ(FileSystem::IdentityOfOpenFile(nullptr), std::nullopt);
}

}  // namespace
}  // namespace Ravenquill
