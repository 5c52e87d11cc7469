/*
 * Starts cmd.exe with a command that exits at once, waits up to 30 seconds for it to end, and
 * returns its process id with its creation time, so a test holds the identity of a process that
 * has already ended. Failures are reported through gtest and do not throw. A process that cannot
 * be started yields {0, 0}. Both handles are closed by UniqueHandle when EndedProcess returns.
 */
#pragma once
// A process that has run and ended, as an uninstaller is once its clean-up starts: its id and its
// creation time (FILETIME ticks).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "core/common/system_text_win32.h"
#include "core/common/unique_handle.h"
#include "support/start_process_win32.h"

namespace Ravenquill::Core::Testing {

inline std::uint64_t CreationOf(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    EXPECT_TRUE(GetProcessTimes(process, &created, &exited, &kernel, &user));
    // The two 32-bit halves form one 64-bit tick count: a high part of 1 and a low part of 2 give
    // 0x100000002.
    return static_cast<std::uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

inline std::pair<std::uint32_t, std::uint64_t> EndedProcess() {
    const std::wstring program = SystemDirectory() + L"\\cmd.exe";
    std::wstring commandLine = L"\"" + program + L"\" /d /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!Ravenquill::Testing::StartProcess(program.c_str(), commandLine, false, CREATE_NO_WINDOW, nullptr, startup,
                                           process)) {
        ADD_FAILURE() << "cannot start cmd.exe: error " << GetLastError();
        return {0, 0};
    }
    const UniqueHandle handle(process.hProcess);
    const UniqueHandle thread(process.hThread);
    EXPECT_EQ(WaitForSingleObject(handle.get(), 30'000), WAIT_OBJECT_0);
    // The process handle is still open after the wait, so its times can be read even though the
    // process has ended.
    return {process.dwProcessId, CreationOf(handle.get())};
}

}  // namespace Ravenquill::Core::Testing
