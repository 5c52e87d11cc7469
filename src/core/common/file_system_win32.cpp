#include "file_system.h"

#include <windows.h>
// after windows.h, which they need
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>

#include "errors.h"
#include "file_objects.h"
#include "file_system_platform.h"
#include "held_folder.h"
#include "joined_words_win32.h"
#include "long_path.h"
#include "path.h"
#include "system_text_win32.h"
#include "text.h"
#include "unique_handle.h"
#include "win32_error.h"
#include "write_all_win32.h"

namespace Ravenquill::FileSystem {
namespace {

constexpr DWORD NoAttributes = INVALID_FILE_ATTRIBUTES;

// GetLastError() tells why when there are none.
DWORD RawAttributesOf(const std::wstring& path) { return GetFileAttributesW(LongPath(path).c_str()); }

// A path the platform cannot take (U+0000 inside, or too odd to be made full) names nothing.
DWORD AttributesOf(const std::wstring& path) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return NoAttributes;
    try {
        return GetFileAttributesW(LongPath(path).c_str());
    } catch (const Exception&) {
        return NoAttributes;
    }
}

// The identifiers of the folders asked for, written here: the system's library of identifiers
// brings every one it knows (some 40 KB) into the program for these five.
constexpr KNOWNFOLDERID Desktop{0xb4bfcc3a, 0xdb2c, 0x424c, {0xb0, 0x29, 0x7f, 0xe9, 0x9a, 0x87, 0xc6, 0x41}};
constexpr KNOWNFOLDERID PublicDesktop{0xc4aa340d, 0xf20f, 0x4863, {0xaf, 0xef, 0xf8, 0x7e, 0xf2, 0xe6, 0xba, 0x25}};
constexpr KNOWNFOLDERID Programs{0xa77f5d77, 0x2e2b, 0x44c3, {0xa6, 0xa2, 0xab, 0xa6, 0x01, 0x05, 0x4a, 0x51}};
constexpr KNOWNFOLDERID CommonPrograms{0x0139d44e, 0x6afe, 0x49f2, {0x86, 0x90, 0x3d, 0xaf, 0xca, 0xe6, 0xff, 0xb8}};
constexpr KNOWNFOLDERID RoamingAppData{0x3eb685db, 0x65f9, 0x4cf6, {0xa0, 0x3a, 0xe3, 0xef, 0x65, 0x72, 0x9f, 0x3d}};

const KNOWNFOLDERID& IdOf(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::Desktop:
            return Desktop;
        case KnownFolder::PublicDesktop:
            return PublicDesktop;
        case KnownFolder::Programs:
            return Programs;
        case KnownFolder::CommonPrograms:
            return CommonPrograms;
        case KnownFolder::RoamingAppData:
            break;
    }
    return RoamingAppData;
}

bool IsDirectoryAttributes(DWORD attributes) {
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLinkAttributes(DWORD attributes) {
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Each removal or move goes through handles in the path's own folder, its last level never
// followed (held_folder.h).
template <class Change>
void InOwnFolder(const std::wstring& path, Change&& change) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    const std::wstring full = Path::GetFullPath(path);
    const std::wstring parent = Path::GetDirectoryName(full);
    if (parent.empty()) throw ArgumentException(L"Путь не является полным путём.");
    HeldFolder folder(FileObjects::ThisMachine(), parent, true);
    change(folder, full);
}

}  // namespace

std::optional<std::wstring> KnownFolderPath(KnownFolder folder) {
    PWSTR raw = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(IdOf(folder), 0, nullptr, &raw);
    // The string is the caller's to free also when the lookup fails.
    const CoTaskMemString owned(raw);
    if (FAILED(hr) || !owned || *owned == 0) return std::nullopt;
    return std::wstring(owned.get());
}

std::uint64_t FreeBytesAvailable(const std::wstring& directory) {
    if (directory.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    ULARGE_INTEGER available{};
    ThrowLastWin32ErrorIf(!GetDiskFreeSpaceExW(LongPath(directory).c_str(), &available, nullptr, nullptr), directory);
    return available.QuadPart;
}

std::wstring TempDirectory() { return TempPath(); }

bool FileExists(const std::wstring& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != NoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::wstring& path) { return IsDirectoryAttributes(AttributesOf(path)); }

std::optional<std::int64_t> FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
    return static_cast<std::int64_t>(JoinWords(data.nFileSizeHigh, data.nFileSizeLow));
}

bool IsLinkedDirectory(const std::wstring& path) {
    const DWORD attributes = AttributesOf(path);
    return IsDirectoryAttributes(attributes) && IsLinkAttributes(attributes);
}

namespace Detail {

bool CreateOneDirectory(const std::wstring& path) {
    if (CreateDirectoryW(LongPath(path).c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && DirectoryExists(path)) return false;
    ThrowWin32Error(error, path);
}

}  // namespace Detail

void ThrowIfInUse(const std::wstring& path) {
    // A link is the file that a move would take away, so the link itself is opened.
    const UniqueFileHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) ThrowLastWin32Error(path);
}

void SetNormalAttributes(const std::wstring& path) {
    ThrowLastWin32ErrorIf(!SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_NORMAL), path);
}

void DeleteFileIfExists(const std::wstring& path) {
    InOwnFolder(path, [](HeldFolder& folder, const std::wstring& full) { folder.RemoveFile(full); });
}

void DeleteDirectoryIfEmpty(const std::wstring& path) {
    try {
        InOwnFolder(path, [](HeldFolder& folder, const std::wstring& full) { folder.DeleteEmptyFolder(full); });
    } catch (const DirectoryNotFoundException&) {
    }
}

void DeleteTree(const std::wstring& path) {
    try {
        InOwnFolder(path, [](HeldFolder& folder, const std::wstring& full) {
            // The directory itself must not be a link: it is then left alone.
            if (!IsLinkedDirectory(full)) folder.DeleteTree(full);
        });
    } catch (const DirectoryNotFoundException&) {
    }
}

void MoveFileTo(const std::wstring& from, const std::wstring& to) {
    InOwnFolder(from,
                [&](HeldFolder& folder, const std::wstring& full) { folder.Move(full, Path::GetFullPath(to), false); });
}

void MoveFileReplacing(const std::wstring& from, const std::wstring& to) {
    InOwnFolder(from,
                [&](HeldFolder& folder, const std::wstring& full) { folder.Move(full, Path::GetFullPath(to), true); });
}

void CopyFileTo(const std::wstring& from, const std::wstring& to) {
    if (FileExists(to)) SetNormalAttributes(to);
    ThrowLastWin32ErrorIf(!CopyFileW(LongPath(from).c_str(), LongPath(to).c_str(), FALSE), from);
}

std::vector<std::wstring> ListFiles(const std::wstring& directory, const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find(FindFirstFileW(LongPath(Path::Combine(directory, pattern)).c_str(), &data));
    if (!find) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return names;
        ThrowWin32Error(error, directory);
    }
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(data.cFileName);
    } while (FindNextFileW(find.get(), &data));
    return names;
}

struct FileWriter::State {
    UniqueFileHandle file;
    std::wstring path;
};

std::unique_ptr<FileWriter::State> FileWriter::Open(const std::wstring& path, bool onlyNew) {
    auto state = std::make_unique<State>();
    state->path = path;
    // A new file is made at the name itself: a link already there (one that leads nowhere
    // included) counts as something in the way, which the caller moves aside, instead of being
    // followed to make a file wherever it points.
    const DWORD flags =
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | (onlyNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    state->file.reset(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  onlyNew ? CREATE_NEW : CREATE_ALWAYS, flags, nullptr));
    return state;
}

FileWriter::FileWriter(const std::wstring& path) : state_(Open(path, false)) {
    if (!state_->file) ThrowLastWin32Error(path);
}

FileWriter::FileWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::optional<FileWriter> FileWriter::CreateNew(const std::wstring& path) {
    std::unique_ptr<State> state = Open(path, true);
    if (!state->file) {
        const DWORD error = GetLastError();
        // A folder of that name answers "access denied"; it is something there all the same.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            (error == ERROR_ACCESS_DENIED && RawAttributesOf(path) != NoAttributes))
            return std::nullopt;
        ThrowWin32Error(error, path);
    }
    return FileWriter(std::move(state));
}

FileWriter::~FileWriter() = default;
FileWriter::FileWriter(FileWriter&&) noexcept = default;
FileWriter& FileWriter::operator=(FileWriter&&) noexcept = default;

void FileWriter::Write(std::span<const std::byte> bytes) { WriteAll(state_->file.get(), bytes, state_->path); }

void FileWriter::Close() {
    if (!state_ || !state_->file) return;
    const HANDLE handle = state_->file.release();
    ThrowLastWin32ErrorIf(!CloseHandle(handle), state_->path);
}

}  // namespace Ravenquill::FileSystem
