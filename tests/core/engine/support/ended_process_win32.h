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

namespace Ravenquill::Core::Testing {

inline std::uint64_t CreationOf(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    EXPECT_TRUE(GetProcessTimes(process, &created, &exited, &kernel, &user));
    return static_cast<std::uint64_t>(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

inline std::pair<std::uint32_t, std::uint64_t> EndedProcess() {
    const std::wstring program = SystemDirectory() + L"\\cmd.exe";
    std::wstring commandLine = L"\"" + program + L"\" /d /c exit 0";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Wine now and then refuses a start with an internal error (1359) that Windows does not give;
    // another attempt starts it.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt)
        started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &process) != FALSE;
    if (!started) {
        ADD_FAILURE() << "cannot start cmd.exe: error " << GetLastError();
        return {0, 0};
    }
    const UniqueHandle handle(process.hProcess);
    const UniqueHandle thread(process.hThread);
    EXPECT_EQ(WaitForSingleObject(handle.get(), 30'000), WAIT_OBJECT_0);
    return {process.dwProcessId, CreationOf(handle.get())};
}

}  // namespace Ravenquill::Core::Testing
