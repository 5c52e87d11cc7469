#pragma once
// The built installer run as a separate process, as a script would run it: its standard output
// and error going to files, its exit code waited for.
#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/common/system_text_win32.h"
#include "core/engine/install_test_support.h"
#include "support/scoped_variable_win32.h"
#include "support/start_process_win32.h"

namespace Ravenquill::Core::Testing {

inline fs::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) ADD_FAILURE() << name << " is not set";
    return value != nullptr ? fs::path(value) : fs::path();
}

inline std::string TestName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

struct Finished {
    DWORD ExitCode = 0xFFFFFFFF;
    std::string Out;
    std::string Err;
    // The ended process's id and creation time: the parent of whatever it left running.
    DWORD ProcessId = 0;
    std::uint64_t ProcessCreated = 0;
};

inline std::uint64_t CreationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return static_cast<std::uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

// Waits, at most the time given, for every process that the ended program started and that still
// runs (a removal's clean-up); true when none runs any more. The ones that ended before this is
// asked are gone already. A process made before the program names another parent that had its id
// (Wine gives ids again soon). A failure names the programs still running.
inline bool WaitForProcessesStartedBy(const Finished& parent, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    struct Child {
        HANDLE Process;
        std::wstring Name;
    };
    std::vector<Child> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "no process list: error " << GetLastError();
        return false;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != parent.ProcessId || entry.th32ProcessID == parent.ProcessId) continue;
        const HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (child == nullptr) continue;
        if (CreationTime(child) >= parent.ProcessCreated)
            children.push_back({child, entry.szExeFile});
        else
            CloseHandle(child);
    }
    CloseHandle(snapshot);
    bool ended = true;
    for (const Child& child : children) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (WaitForSingleObject(child.Process, static_cast<DWORD>(std::max<long long>(left.count(), 0))) !=
            WAIT_OBJECT_0) {
            ADD_FAILURE() << "still running: " << fs::path(child.Name).string();
            ended = false;
        }
        CloseHandle(child.Process);
    }
    return ended;
}

class InheritedFile {
public:
    // Deletable while open, should a process the program started still hold its standard handles.
    explicit InheritedFile(const fs::path& path) : path_(path) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        handle_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
    }
    ~InheritedFile() {
        CloseHandle(handle_);
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    InheritedFile(const InheritedFile&) = delete;
    InheritedFile& operator=(const InheritedFile&) = delete;
    HANDLE Handle() const { return handle_; }
    std::string Text() const { return ReadText(path_); }

private:
    fs::path path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

inline std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    return L"\"" + argument + L"\"";
}

// The program started with the arguments, each quoted as a script would write it, in the working
// folder given (null: this process's), with what `startup` gives it and, when inheritHandles, the
// standard handles named there. A start that fails fails the test and gives none; the thread's
// handle is closed.
inline std::optional<PROCESS_INFORMATION> StartProgram(const fs::path& program,
                                                       const std::vector<std::wstring>& arguments,
                                                       const wchar_t* workingFolder, STARTUPINFOW startup = {},
                                                       bool inheritHandles = false) {
    std::wstring commandLine = Quoted(program.wstring());
    for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!Ravenquill::Testing::StartProcess(program.c_str(), commandLine, inheritHandles, 0, workingFolder, startup,
                                           process)) {
        ADD_FAILURE() << "cannot start " << program << ": error " << GetLastError();
        return std::nullopt;
    }
    CloseHandle(process.hThread);
    process.hThread = nullptr;
    return process;
}

// The program started as a script would start it, with its standard output and error going to
// files; Finish waits for it. Runs at the same time tell their files apart by their tags.
class StartedProgram {
public:
    StartedProgram(const fs::path& program, const std::vector<std::wstring>& arguments, const std::string& tag = "")
        : program_(program),
          base_(fs::temp_directory_path() / ("RqInstallerRun-" + TestName() + tag)),
          out_(base_.string() + ".out"),
          err_(base_.string() + ".err") {
        STARTUPINFOW startup{};
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = out_.Handle();
        startup.hStdError = err_.Handle();
        const std::optional<PROCESS_INFORMATION> process =
            StartProgram(program, arguments, program.parent_path().c_str(), startup, true);
        if (!process) return;
        process_ = process->hProcess;
        processId_ = process->dwProcessId;
        processCreated_ = CreationTime(process_);
    }
    ~StartedProgram() {
        if (process_ == nullptr) return;
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
        CloseHandle(process_);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Waits up to two minutes for the program to end.
    Finished Finish() {
        Finished result;
        if (process_ == nullptr) return result;
        EXPECT_EQ(WaitForSingleObject(process_, 120'000), WAIT_OBJECT_0) << program_ << " did not end";
        GetExitCodeProcess(process_, &result.ExitCode);
        result.ProcessId = processId_;
        result.ProcessCreated = processCreated_;
        result.Out = out_.Text();
        result.Err = err_.Text();
        return result;
    }

private:
    fs::path program_;
    fs::path base_;
    InheritedFile out_;
    InheritedFile err_;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    std::uint64_t processCreated_ = 0;
};

// Starts the program with TEMP and TMP naming a folder of its own (made first), where its silent
// log goes and, since this process reads them meanwhile, its standard output and error too. Runs
// started together need logs of their own under Wine, which puts a write to a file opened for
// appending at the end the file had when the write began: lines written at one moment overwrite
// one another in a shared log, where Windows appends each whole. The folder is removed once the
// runs' objects are gone.
inline void StartWithOwnTemp(std::optional<StartedProgram>& run, const fs::path& temp, const fs::path& program,
                             const std::vector<std::wstring>& arguments, const std::string& tag) {
    fs::create_directories(temp);
    const Ravenquill::Testing::ScopedVariable tempVariable(L"TEMP", temp.wstring());
    const Ravenquill::Testing::ScopedVariable tmpVariable(L"TMP", temp.wstring());
    run.emplace(program, arguments, tag);
}

// The silent log of a run started with StartWithOwnTemp.
inline std::string OwnTempLog(const fs::path& temp) { return ReadText(temp / L"Ravenquill-RQInstallerTest.log"); }

// Starts the program as a script would and waits for it.
inline Finished RunProgram(const fs::path& program, const std::vector<std::wstring>& arguments) {
    return StartedProgram(program, arguments).Finish();
}

// Another program holding the file open without sharing it, for as long as the object lives: the
// helper "hold-file.exe" beside the test executable. Its process ends with the object.
class HeldFile {
public:
    explicit HeldFile(const fs::path& path) {
        const fs::path helper = fs::path(ModuleFileName()).parent_path() / L"hold-file.exe";
        const std::optional<PROCESS_INFORMATION> process = StartProgram(helper, {path.wstring(), L"120"}, nullptr);
        if (!process) return;
        process_ = process->hProcess;
        // Held once nobody else may open it any more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            const HANDLE probe = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
                held_ = true;
                return;
            }
            if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
            Sleep(50);
        }
        ADD_FAILURE() << path << " was not held";
    }
    ~HeldFile() {
        if (process_ == nullptr) return;
        TerminateProcess(process_, 0);
        WaitForSingleObject(process_, 10'000);
        CloseHandle(process_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return held_; }

private:
    HANDLE process_ = nullptr;
    bool held_ = false;
};

}  // namespace Ravenquill::Core::Testing
