// The uninstaller's side of the self-deletion: the request, the helper's folder and held copy of
// this program, and the hidden command processor that runs that copy and deletes it afterwards.
#include <windows.h>
// after windows.h, which they need
#include <objbase.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstring>
#include <cwchar>
#include <optional>
#include <vector>

#include "core/common/admin_only_security_win32.h"
#include "core/common/file_identity_win32.h"
#include "core/common/file_system.h"
#include "core/common/host.h"
#include "core/common/hresult.h"
#include "core/common/joined_words_win32.h"
#include "core/common/long_path.h"
#include "core/common/path.h"
#include "core/common/retry.h"
#include "core/common/system_text_win32.h"
#include "core/common/text.h"
#include "core/common/unique_handle.h"
#include "core/common/win32_error.h"
#include "core/common/write_all_win32.h"
#include "core/engine/platform/elevation.h"
#include "self_delete_win32.h"
#include "uninstall_rules.h"

namespace Ravenquill::Core::SelfDelete {
namespace {

constexpr DWORD CopyChunk = 1 << 20;
// How often, 10 ms apart (a minute at least), the uninstaller looks for the helper of a command
// processor that has started nothing yet, before it lets go of the copy.
constexpr int HelperStartLooks = 6000;

// Reads up to a chunk; the count read, zero at the end.
DWORD ReadChunk(HANDLE file, std::vector<std::byte>& buffer, const std::wstring& subject) {
    DWORD read = 0;
    ThrowLastWin32ErrorIf(!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr), subject);
    return read;
}

// Reads a whole chunk, less only at the end of the stream; the count read.
std::size_t ReadChunk(ReadStream& stream, std::vector<std::byte>& buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const std::size_t read = stream.Read(std::span(buffer).subspan(filled));
        if (read == 0) break;
        filled += read;
    }
    return filled;
}

// Whether the parent runs a process of that program file, which is this launcher's own (the
// command processor may start others, such as a console host).
bool HasStarted(DWORD parentId, const std::wstring& program) {
    const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID != parentId) continue;
        const UniqueHandle child(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        const std::optional<std::wstring> image = child ? ProcessImagePath(child.get()) : std::nullopt;
        if (image && Text::EqualsIgnoreCase(*image, program)) return true;
    }
    return false;
}

class LauncherOfThisMachine final : public Launcher {
public:
    bool Elevated() override { return Elevation::IsAdministrator(); }

    std::wstring SystemTemporaryFolder() override { return Path::Combine(SystemWindowsDirectory(), L"Temp"); }

    std::wstring UserTemporaryFolder() override { return TempPath(); }

    std::uint64_t UnguessableNumber() override {
        GUID guid{};
        ThrowIfFailed(CoCreateGuid(&guid), L"CoCreateGuid");
        // The last eight bytes of a random GUID: 62 of their bits are random.
        std::uint64_t number = 0;
        std::memcpy(&number, guid.Data4, sizeof(number));
        return number;
    }

    bool MakeFolder(const std::wstring& path, FolderAccess access) override {
        const bool made =
            access == FolderAccess::AdministratorsOnly
                ? CreateDirectoryW(LongPath(path).c_str(), SecurityFromText(AdministratorsOnlySddl).Attributes())
                : CreateDirectoryW(LongPath(path).c_str(), nullptr);
        if (!made) {
            const DWORD error = GetLastError();
            if (error == ERROR_ALREADY_EXISTS) return false;
            ThrowWin32Error(error, path);
        }
        folderMade_ = true;
        // Held without delete sharing: nobody renames or deletes it, nor puts another in its place. (A
        // handle without access to the folder's data would impose its sharing on nobody.)
        folder_.reset(CreateFileW(LongPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        ThrowLastWin32ErrorIf(!folder_, path);
        BY_HANDLE_FILE_INFORMATION information{};
        ThrowLastWin32ErrorIf(!GetFileInformationByHandle(folder_.get(), &information), path);
        if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            ThrowWin32Error(ERROR_DIRECTORY, path);
        return true;
    }

    void MakeHeldCopy(const std::wstring& path) override {
        const std::unique_ptr<ReadStream> source = OpenHelperProgram(Host().ExecutablePath());
        UniqueFileHandle writer(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        ThrowLastWin32ErrorIf(!writer, path);
        copyPath_ = path;
        std::vector<std::byte> buffer(CopyChunk);
        while (const std::size_t read = source->Read(buffer))
            WriteAll(writer.get(), std::span(buffer.data(), read), path);

        // A program is started only from a file nobody may write: the writer goes and a reader shared
        // for reading alone takes its place. For that moment a reader shared for writing as well holds
        // the file against deletion and renaming; a writer that got in meanwhile and still has it open
        // refuses the last reader, and one that has already gone shows in the bytes, read back below.
        const UniqueFileHandle bridge(CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        ThrowLastWin32ErrorIf(!bridge, path);
        writer.reset();
        copy_.reset(CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        ThrowLastWin32ErrorIf(!copy_, path);

        const std::unique_ptr<ReadStream> again = OpenHelperProgram(Host().ExecutablePath());
        std::vector<std::byte> held(CopyChunk);
        // Reads of a local file give whole chunks until the end; the source's are gathered so.
        for (std::size_t expected = 1; expected != 0;) {
            expected = ReadChunk(*again, buffer);
            if (ReadChunk(copy_.get(), held, path) != expected ||
                std::memcmp(buffer.data(), held.data(), expected) != 0)
                ThrowWin32Error(ERROR_FILE_INVALID, path);
        }
    }

    std::wstring InheritedEnvironment() override {
        struct Strings {
            wchar_t* Block = GetEnvironmentStringsW();
            ~Strings() {
                if (Block != nullptr) FreeEnvironmentStringsW(Block);
            }
        } strings;
        ThrowLastWin32ProcessErrorIf(strings.Block == nullptr, L"GetEnvironmentStringsW");
        const wchar_t* end = strings.Block;
        while (*end != 0) end += std::wcslen(end) + 1;
        return std::wstring(strings.Block, static_cast<std::size_t>(end - strings.Block) + 1);
    }

    void StartCommandProcessor(const std::wstring& arguments, const std::wstring& workingFolder,
                               std::wstring environment) override {
        // By its full path: a bare "cmd.exe" is looked up in the running program's own folder first,
        // which is the install folder. "/d" leaves out the command processor's AutoRun commands.
        const std::wstring program = Path::Combine(SystemDirectory(), L"cmd.exe");
        std::wstring commandLine = L"\"" + program + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION process{};
        const auto start = [&](DWORD flags) {
            return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                  flags | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                  workingFolder.c_str(), &startup, &process) != FALSE;
        };
        // Out of the uninstaller's job, where there is one: a job that ends its processes with its
        // last handle would end the helper with the uninstaller. A job that allows no way out keeps it.
        bool started = start(CREATE_BREAKAWAY_FROM_JOB);
        if (!started && GetLastError() == ERROR_ACCESS_DENIED) started = start(0);
        // A start refused for a reason of the system's own (Wine, under load, reports an internal
        // error now and then) is tried twice more before the folder is left in place.
        started = TryAgain(
            started, EvenPauses<2>(std::chrono::milliseconds(50)), [&] { return start(CREATE_BREAKAWAY_FROM_JOB); },
            [] { return GetLastError() == ERROR_INTERNAL_ERROR; });
        ThrowLastWin32ProcessErrorIf(!started, L"CreateProcessW " + program);
        const UniqueHandle processHandle(process.hProcess);
        const UniqueHandle threadHandle(process.hThread);

        // The copy stays held until the helper runs from it: a running program's file cannot be
        // written, and the command processor starts nothing else from it.
        for (int look = 0; look < HelperStartLooks && !HasStarted(process.dwProcessId, copyPath_); ++look)
            if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
    }

    void Remove(const std::wstring& copy, const std::wstring& folder) noexcept override {
        copy_.reset();
        folder_.reset();
        if (!copyPath_.empty()) DeleteFileW(LongPath(copy).c_str());
        if (folderMade_) RemoveDirectoryW(LongPath(folder).c_str());
    }

private:
    UniqueFileHandle folder_;
    UniqueFileHandle copy_;
    bool folderMade_ = false;
    // The copy this launcher made; empty until then.
    std::wstring copyPath_;
};

}  // namespace

std::optional<FileSystem::FileIdentity> IdentityOf(const std::wstring& path) {
    const UniqueFileHandle file(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return std::nullopt;
    return FileSystem::IdentityOfOpenFile(file.get());
}

Request RequestAfterThisProcess(const FoundInstallation& found) {
    Request request;
    request.ProcessId = GetCurrentProcessId();
    const std::optional<std::uint64_t> created = ProcessCreationTicks(GetCurrentProcess());
    ThrowLastWin32ProcessErrorIf(!created, L"GetProcessTimes");
    request.ProcessCreated = *created;
    // The helper runs in another folder, where a relative one would name another folder.
    request.Folder = UninstallRules::FullFolder(found.InstallDir);
    request.Uninstaller = IdentityOf(Host().ExecutablePath());
    request.ProductId = found.Record.ProductId;
    request.PerMachine = found.Record.PerMachine;
    request.Parents = UninstallRules::ParentsToRemove(request.Folder, found.Record.ParentDirectories);
    return request;
}

void Schedule(const FoundInstallation& found) {
    if (found.InstallDir.empty() || !FileSystem::DirectoryExists(found.InstallDir)) return;
    LauncherOfThisMachine launcher;
    StartHelper(RequestAfterThisProcess(found), launcher);
}

}  // namespace Ravenquill::Core::SelfDelete
