// The uninstaller's side of the self-deletion: the request, the helper's copy of this program in the
// temporary folder, and the hidden command processor that runs that copy and deletes it afterwards.
#include <windows.h>

#include <cwchar>

#include "core/common/file_system.h"
#include "core/common/host.h"
#include "core/common/long_path.h"
#include "core/common/path.h"
#include "core/common/system_text_win32.h"
#include "core/common/text.h"
#include "core/common/unique_handle.h"
#include "core/common/win32_error.h"
#include "self_delete_win32.h"
#include "uninstall_rules.h"

namespace Ravenquill::Core::SelfDelete {
namespace {

// The helper's program (WriteHelperProgram of Host().ExecutablePath()) under a name of its own in
// the folder: the file name. The name holds only letters, digits and '-', so the command
// processor's text that names it has nothing to expand.
std::wstring CopyThisProgram(const std::wstring& folder) {
    const std::wstring program = Host().ExecutablePath();
    const std::wstring stem = std::wstring(HelperFilePrefix) + Text::Hexadecimal(GetCurrentProcessId()) + L"-" +
                              Text::Hexadecimal(GetTickCount64());
    for (int attempt = 0;; ++attempt) {
        const std::wstring name = stem + (attempt == 0 ? L"" : L"-" + Text::Decimal(attempt)) + L".exe";
        if (WriteHelperProgram(program, Path::Combine(folder, name))) return name;
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 99)
            ThrowWin32Error(error, Path::Combine(folder, name));
    }
}

// This process's environment with the request's variables in place of any of the same name, as a
// block for CreateProcessW.
std::wstring EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& variables) {
    struct Strings {
        wchar_t* Block = GetEnvironmentStringsW();
        ~Strings() {
            if (Block != nullptr) FreeEnvironmentStringsW(Block);
        }
    } strings;
    ThrowLastWin32ProcessErrorIf(strings.Block == nullptr, L"GetEnvironmentStringsW");
    std::wstring block;
    for (const wchar_t* entry = strings.Block; *entry != 0; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // The per-drive folders ("=C:=C:\...") begin with '='.
        const std::wstring_view name = text.substr(0, text.find(L'=', 1));
        bool replaced = false;
        for (const auto& variable : variables) replaced = replaced || Text::EqualsIgnoreCase(variable.first, name);
        if (replaced) continue;
        block.append(text);
        block.push_back(L'\0');
    }
    for (const auto& [name, value] : variables) {
        block.append(name).append(L"=").append(value);
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

}  // namespace

std::optional<FileIdentity> IdentityOfOpenFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
    const auto join = [](DWORD high, DWORD low) { return static_cast<std::uint64_t>(high) << 32 | low; };
    return FileIdentity{information.dwVolumeSerialNumber, join(information.nFileIndexHigh, information.nFileIndexLow),
                        Ticks(information.ftLastWriteTime), join(information.nFileSizeHigh, information.nFileSizeLow)};
}

std::optional<FileIdentity> IdentityOf(const std::wstring& path) {
    const UniqueFileHandle file(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return std::nullopt;
    return IdentityOfOpenFile(file.get());
}

Request RequestAfterThisProcess(const FoundInstallation& found) {
    Request request;
    request.ProcessId = GetCurrentProcessId();
    FILETIME created{}, exited{}, kernel{}, user{};
    ThrowLastWin32ProcessErrorIf(!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user),
                                 L"GetProcessTimes");
    request.ProcessCreated = Ticks(created);
    // The helper runs in another folder, where a relative one would name another folder.
    request.Folder = std::wstring(Path::TrimEndingSeparators(Path::GetFullPath(found.InstallDir)));
    request.Uninstaller = IdentityOf(Host().ExecutablePath());
    request.ProductId = found.Record.ProductId;
    request.PerMachine = found.Record.PerMachine;
    request.Parents = UninstallRules::ParentsToRemove(request.Folder, found.Record.ParentDirectories);
    return request;
}

void Schedule(const FoundInstallation& found) {
    if (found.InstallDir.empty() || !FileSystem::DirectoryExists(found.InstallDir)) return;
    const Request request = RequestAfterThisProcess(found);
    const std::wstring temporary(Path::TrimEndingSeparators(TempPath()));
    const std::wstring copy = CopyThisProgram(temporary);
    try {
        // By its full path: a bare "cmd.exe" is looked up in the running program's own folder first,
        // which is the install folder. "/d" leaves out the command processor's AutoRun commands.
        // The copy is named relative to the working folder, the temporary one, so that no folder's
        // name is part of the text the command processor reads and expands; it waits for the copy
        // (a command of "/c" is waited for, a windowed program too) and deletes it afterwards.
        const std::wstring program = Path::Combine(SystemDirectory(), L"cmd.exe");
        const std::wstring relative = L".\\" + copy;
        std::wstring commandLine =
            L"\"" + program + L"\" /d /c " + relative + L" " + std::wstring(HelperSwitch) + L" & del /f /q " + relative;
        std::wstring environment = EnvironmentWith(request.ToEnvironment());
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION process{};
        const auto start = [&](DWORD flags) {
            return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                  flags | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                  temporary.c_str(), &startup, &process) != FALSE;
        };
        // Out of the uninstaller's job, where there is one: a job that ends its processes with its
        // last handle would end the helper with the uninstaller. A job that allows no way out keeps it.
        bool started = start(CREATE_BREAKAWAY_FROM_JOB);
        if (!started && GetLastError() == ERROR_ACCESS_DENIED) started = start(0);
        // A start refused for a reason of the system's own (Wine, under load, reports an internal
        // error now and then) is tried twice more before the folder is left in place.
        for (int retry = 0; !started && GetLastError() == ERROR_INTERNAL_ERROR && retry < 2; ++retry) {
            Sleep(50);
            started = start(CREATE_BREAKAWAY_FROM_JOB);
        }
        ThrowLastWin32ProcessErrorIf(!started, L"CreateProcessW " + program);
        const UniqueHandle processHandle(process.hProcess);
        const UniqueHandle threadHandle(process.hThread);
    } catch (...) {
        DeleteFileW(LongPath(Path::Combine(temporary, copy)).c_str());
        throw;
    }
}

}  // namespace Ravenquill::Core::SelfDelete
