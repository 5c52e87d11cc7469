#pragma once
// How the tests start a program. Wine now and then refuses a start with an internal error (1359)
// that Windows does not give; another attempt starts it. Every other failure is the start's answer.
#include <windows.h>

#include <string>

namespace Ravenquill::Testing {

inline bool StartProcess(const wchar_t* program, std::wstring& commandLine, bool inheritHandles, DWORD flags,
                         const wchar_t* directory, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    for (int attempt = 0;; ++attempt) {
        if (CreateProcessW(program, commandLine.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, flags, nullptr,
                           directory, &startup, &process))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 2) return false;
    }
}

}  // namespace Ravenquill::Testing
