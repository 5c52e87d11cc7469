// Files and folders opened by handle, never following a link at their own level: the machine's
// side of held_folder.h.
#include <windows.h>
// after windows.h, which it needs
#include <winternl.h>

#include <vector>

#include "admin_only_security_win32.h"
#include "errors.h"
#include "file_objects.h"
#include "long_path.h"
#include "path.h"
#include "unique_handle.h"
#include "win32_error.h"
#include "write_all_win32.h"

namespace Ravenquill::FileSystem {
namespace {

// The classes and flags of deleting by handle with the newer structure (Windows 10 1709 on).
constexpr auto FileDispositionInfoExClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD DispositionDelete = 0x1;
constexpr DWORD DispositionPosixSemantics = 0x2;
constexpr DWORD DispositionIgnoreReadOnly = 0x10;
struct DispositionInfoEx {
    DWORD Flags;
};

// Every open: the object itself, also when it is a junction or a symbolic link; folders too.
constexpr DWORD NoFollow = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

bool IsNotThere(DWORD error) { return error == ERROR_FILE_NOT_FOUND; }

// The system's answer when a call class is not known to it (older Windows, Wine).
bool IsUnsupported(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_CALL_NOT_IMPLEMENTED;
}

// "\\?\C:\x" → "C:\x", "\\?\UNC\server\share" → "\\server\share".
std::wstring DosForm(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

// The system's own open relative to a folder's handle (the "openat" of Windows), looked up once:
// ntdll is in every process, and the program imports nothing from it by name.
struct NativeCalls {
    using CreateFile = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
    using StatusToError = ULONG(NTAPI*)(NTSTATUS);
    CreateFile Create = nullptr;
    StatusToError ToError = nullptr;
    NativeCalls() {
        if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
            Create = reinterpret_cast<CreateFile>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
            ToError = reinterpret_cast<StatusToError>(
                reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
        }
    }
};

const NativeCalls& Native() {
    static const NativeCalls calls;
    return calls;
}

class FileObjectOfThisMachine final : public FileObject {
public:
    FileObjectOfThisMachine(UniqueFileHandle handle, std::wstring path)
        : handle_(std::move(handle)), path_(std::move(path)) {}
    HANDLE Handle() const noexcept { return handle_.get(); }

    ObjectInfo Info() override {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        ThrowLastWin32ErrorIf(!GetFileInformationByHandleEx(handle_.get(), FileAttributeTagInfo, &tag, sizeof tag),
                              path_);
        ObjectInfo info;
        info.Directory = (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Only a reparse point that names another place is a link; others (a file kept in the
        // cloud, a deduplicated one) are the object itself.
        info.Link =
            (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag.ReparseTag);
        return info;
    }

    std::wstring FinalPath() override {
        std::wstring path(1024, L'\0');
        for (;;) {
            const DWORD length = GetFinalPathNameByHandleW(handle_.get(), path.data(), static_cast<DWORD>(path.size()),
                                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            if (length == 0) {
                // Wine refuses a path longer than MAX_PATH here, whatever the buffer.
                const DWORD error = GetLastError();
                if (error == ERROR_MORE_DATA) return NameOnItsDrive(error);
                ThrowWin32Error(error, path_);
            }
            if (length < path.size()) {
                path.resize(length);
                return DosForm(std::move(path));
            }
            path.resize(length);
        }
    }

    std::vector<FolderEntry> List() override {
        std::vector<FolderEntry> entries;
        std::vector<unsigned char> buffer(64 * 1024);
        auto type = FileIdBothDirectoryRestartInfo;
        for (;;) {
            if (!GetFileInformationByHandleEx(handle_.get(), type, buffer.data(), static_cast<DWORD>(buffer.size()))) {
                const DWORD error = GetLastError();
                if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) break;
                ThrowWin32Error(error, path_);
            }
            type = FileIdBothDirectoryInfo;
            for (std::size_t offset = 0;;) {
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
                std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
                if (name != L"." && name != L"..") entries.push_back(FolderEntry{std::move(name)});
                if (entry->NextEntryOffset == 0) break;
                offset += entry->NextEntryOffset;
            }
        }
        return entries;
    }

    void Delete() override {
        // Gone from its folder at once, read-only or not, even while another program holds it.
        DispositionInfoEx ex{DispositionDelete | DispositionPosixSemantics | DispositionIgnoreReadOnly};
        if (SetFileInformationByHandle(handle_.get(), FileDispositionInfoExClass, &ex, sizeof ex)) return;
        if (const DWORD error = GetLastError(); !IsUnsupported(error)) ThrowWin32Error(error, path_);
        // Older systems and Wine: read-only cleared first, gone once the last handle closes.
        ClearReadOnly();
        FILE_DISPOSITION_INFO disposition{TRUE};
        ThrowLastWin32ErrorIf(
            !SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition, sizeof disposition), path_);
    }

    void Rename(const std::wstring& fullPath, bool replace, FileObject& folder) override {
        // The new name within the held folder's handle; Wine knows no such rename and answers
        // "invalid parameter": the full path, through folders held since they were checked, there.
        const auto* parent = dynamic_cast<const FileObjectOfThisMachine*>(&folder);
        if (parent && RenameTo(std::wstring(Path::GetFileName(fullPath)), parent->Handle(), replace)) return;
        const DWORD error = parent ? GetLastError() : ERROR_INVALID_PARAMETER;
        if (error != ERROR_INVALID_PARAMETER) ThrowWin32Error(error, path_);
        ThrowLastWin32ErrorIf(!RenameTo(LongPath(fullPath), nullptr, replace), path_);
    }

    void SetNormalAttributes() override {
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        ThrowLastWin32ErrorIf(!SetFileInformationByHandle(handle_.get(), FileBasicInfo, &basic, sizeof basic), path_);
    }

    void Truncate() override {
        FILE_END_OF_FILE_INFO end{};
        ThrowLastWin32ErrorIf(!SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end), path_);
    }

    void Write(std::span<const std::byte> bytes) override { WriteAll(handle_.get(), bytes, path_); }

    void Close() override {
        if (!handle_) return;
        ThrowLastWin32ErrorIf(!CloseHandle(handle_.release()), path_);
    }

private:
    bool RenameTo(const std::wstring& name, HANDLE root, bool replace) {
        std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t));
        auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        info->ReplaceIfExists = replace ? TRUE : FALSE;
        info->RootDirectory = root;
        info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
        std::copy(name.begin(), name.end(), info->FileName);
        return SetFileInformationByHandle(handle_.get(), FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
    }

    // The object's path on its volume joined to the drive it was opened on, when that drive is the
    // volume the object lies on; refused otherwise.
    std::wstring NameOnItsDrive(DWORD refusal) {
        std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 65536 * sizeof(wchar_t));
        auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
        const std::wstring opened = DosForm(path_);
        DWORD objectVolume = 0;
        DWORD driveVolume = 0;
        const bool onDrive = opened.size() >= 3 && opened[1] == L':' && opened[2] == L'\\';
        if (!onDrive ||
            !GetFileInformationByHandleEx(handle_.get(), FileNameInfo, name, static_cast<DWORD>(buffer.size())) ||
            !GetVolumeInformationByHandleW(handle_.get(), nullptr, 0, &objectVolume, nullptr, nullptr, nullptr, 0) ||
            !GetVolumeInformationW(opened.substr(0, 3).c_str(), nullptr, 0, &driveVolume, nullptr, nullptr, nullptr,
                                   0) ||
            objectVolume != driveVolume)
            ThrowWin32Error(refusal, path_);
        return opened.substr(0, 2) + std::wstring(name->FileName, name->FileNameLength / sizeof(wchar_t));
    }

    void ClearReadOnly() {
        FILE_BASIC_INFO basic{};
        ThrowLastWin32ErrorIf(!GetFileInformationByHandleEx(handle_.get(), FileBasicInfo, &basic, sizeof basic), path_);
        if ((basic.FileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0)
            return;
        const DWORD kept = basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
        FILE_BASIC_INFO cleared{};
        cleared.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
        ThrowLastWin32ErrorIf(!SetFileInformationByHandle(handle_.get(), FileBasicInfo, &cleared, sizeof cleared),
                              path_);
    }

    UniqueFileHandle handle_;
    std::wstring path_;
};

class FileObjectsOfThisMachine final : public FileObjects {
public:
    std::unique_ptr<FileObject> Open(const std::wstring& path, OpenIntent intent, Protection protection,
                                     FileObject* folder) override {
        if (path.empty() || path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
        const auto* parent = dynamic_cast<const FileObjectOfThisMachine*>(folder);
        if (parent && Native().Create && Native().ToError &&
            (intent == OpenIntent::CreateNew || intent == OpenIntent::WriteExisting))
            return OpenInFolder(path, parent->Handle(), intent == OpenIntent::CreateNew,
                                protection == Protection::Administrators ? Security(path) : nullptr);
        DWORD access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
        // A folder held is opened for listing (an access that sharing governs) and shared with
        // no one who would delete or rename it.
        DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        DWORD disposition = OPEN_EXISTING;
        DWORD flags = NoFollow;
        SECURITY_ATTRIBUTES* security = nullptr;
        switch (intent) {
            case OpenIntent::Inspect:
                share |= FILE_SHARE_DELETE;
                break;
            case OpenIntent::Change:
                access |= DELETE | FILE_WRITE_ATTRIBUTES;
                // As the platform's own delete opens: another program's delete sharing is kept.
                share |= FILE_SHARE_DELETE;
                break;
            case OpenIntent::Hold:
                access |= FILE_LIST_DIRECTORY;
                break;
            case OpenIntent::HoldFollowing:
                access |= FILE_LIST_DIRECTORY;
                flags = FILE_FLAG_BACKUP_SEMANTICS;
                break;
            case OpenIntent::HoldToDelete:
                access |= FILE_LIST_DIRECTORY | DELETE | FILE_WRITE_ATTRIBUTES;
                break;
            case OpenIntent::CreateNew:
            case OpenIntent::WriteExisting:
                access |= GENERIC_WRITE | DELETE;
                share = 0;
                flags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL;
                if (intent == OpenIntent::CreateNew) {
                    disposition = CREATE_NEW;
                    if (protection == Protection::Administrators) security = Security(path);
                }
                break;
        }
        UniqueFileHandle handle(
            CreateFileW(LongPath(path).c_str(), access, share, security, disposition, flags, nullptr));
        if (!handle) {
            const DWORD error = GetLastError();
            if (intent == OpenIntent::CreateNew) {
                // A folder of that name answers "access denied"; it is something there all the same.
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                    (error == ERROR_ACCESS_DENIED &&
                     GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES))
                    return nullptr;
            } else if (IsNotThere(error)) {
                return nullptr;
            }
            ThrowWin32Error(error, path);
        }
        return std::make_unique<FileObjectOfThisMachine>(std::move(handle), path);
    }

    bool CreateFolder(const std::wstring& path, Protection protection) override {
        SECURITY_ATTRIBUTES* security = protection == Protection::Administrators ? Security(path) : nullptr;
        if (CreateDirectoryW(LongPath(path).c_str(), security)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS) return false;
        ThrowWin32Error(error, path);
    }

private:
    // The file of that name in the folder's handle: none when CreateNew finds something there, or
    // WriteExisting finds no file.
    static std::unique_ptr<FileObject> OpenInFolder(const std::wstring& path, HANDLE folder, bool createNew,
                                                    SECURITY_ATTRIBUTES* security) {
        std::wstring name(Path::GetFileName(path));
        UNICODE_STRING text{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(name.size() * sizeof(wchar_t)), name.data()};
        OBJECT_ATTRIBUTES attributes{};
        InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder,
                                   security ? security->lpSecurityDescriptor : nullptr);
        IO_STATUS_BLOCK status{};
        HANDLE raw = nullptr;
        constexpr ULONG Create = 0x2;                              // FILE_CREATE
        constexpr ULONG Open = 0x1;                                // FILE_OPEN
        constexpr ULONG Options = 0x40 | 0x20 | 0x4 | 0x00200000;  // non-directory, synchronous, sequential, no reparse
        const NTSTATUS result =
            Native().Create(&raw, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &status,
                            nullptr, FILE_ATTRIBUTE_NORMAL, 0, createNew ? Create : Open, Options, nullptr, 0);
        if (result >= 0) return std::make_unique<FileObjectOfThisMachine>(UniqueFileHandle(raw), path);
        constexpr NTSTATUS NameCollision = static_cast<NTSTATUS>(0xC0000035);
        constexpr NTSTATUS NameNotFound = static_cast<NTSTATUS>(0xC0000034);
        constexpr NTSTATUS IsADirectory = static_cast<NTSTATUS>(0xC00000BA);
        if (createNew && (result == NameCollision || result == IsADirectory)) return nullptr;
        if (!createNew && result == NameNotFound) return nullptr;
        if (result == IsADirectory) ThrowWin32Error(ERROR_ACCESS_DENIED, path);
        ThrowWin32Error(Native().ToError(result), path);
    }

    static SECURITY_ATTRIBUTES* Security(const std::wstring& path) {
        SECURITY_ATTRIBUTES* security = AdministratorsOnlySecurity();
        if (!security) ThrowLastWin32Error(path);
        return security;
    }
};

}  // namespace

FileObjects& FileObjects::ThisMachine() {
    static FileObjectsOfThisMachine objects;
    return objects;
}

}  // namespace Ravenquill::FileSystem
