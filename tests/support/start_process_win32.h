#pragma once
// How the tests start a program. Wine now and then refuses a start with an internal error (1359)
// that Windows does not give; another attempt, at once, starts it (three in all). Every other
// failure is the start's answer.
#include <windows.h>

#include <chrono>
#include <string>

#include "core/common/retry.h"

namespace Ravenquill::Testing {

inline bool StartProcess(const wchar_t* program, std::wstring& commandLine, bool inheritHandles, DWORD flags,
                         const wchar_t* directory, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    return TryRepeatedly(
        EvenPauses<2>(std::chrono::milliseconds(0)),
        [&] {
            return CreateProcessW(program, commandLine.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, flags,
                                  nullptr, directory, &startup, &process) != FALSE;
        },
        [] { return GetLastError() == ERROR_INTERNAL_ERROR; });
}

}  // namespace Ravenquill::Testing
