/*
 * Wraps Win32 calls that write text into a caller's buffer, each as a lambda handed to GrowingText
 * that reports either the length written, a size larger than the buffer, or failure. The four
 * functions that cannot do without their text (system, Windows and temp directories, module path,
 * full path) turn failure into the last Win32 error as an exception. The other three return
 * nothing instead.
 */
#include "system_text_win32.h"

#include "win32_error.h"

namespace Ravenquill {

std::wstring SystemDirectory() {
    const std::optional<std::wstring> path = GrowingText([](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
        return LengthOrFailure(GetSystemDirectoryW(buffer, static_cast<UINT>(capacity)));
    });
    if (!path) ThrowLastWin32Error(L"GetSystemDirectoryW");
    return *path;
}

std::wstring SystemWindowsDirectory() {
    const std::optional<std::wstring> path = GrowingText([](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
        return LengthOrFailure(GetSystemWindowsDirectoryW(buffer, static_cast<UINT>(capacity)));
    });
    if (!path) ThrowLastWin32Error(L"GetSystemWindowsDirectoryW");
    return *path;
}

std::wstring ModuleFileName() {
    // The call cuts a long path short and says so only by filling the whole buffer.
    const std::optional<std::wstring> path = GrowingText([](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
        return LengthOrFailure(GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(capacity)));
    });
    if (!path) ThrowLastWin32Error(L"GetModuleFileNameW");
    return *path;
}

std::wstring FullPathName(const std::wstring& path) {
    const std::optional<std::wstring> full =
        GrowingText([&](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
            // Failure throws with the path itself as the subject, so the message names the input
            // rather than the call.
            return LengthOrFailure(GetFullPathNameW(path.c_str(), static_cast<DWORD>(capacity), buffer, nullptr));
        });
    if (!full) ThrowLastWin32Error(path);
    return *full;
}

std::wstring TempPath() {
    const std::optional<std::wstring> path = GrowingText(
        [](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
            return LengthOrFailure(GetTempPathW(static_cast<DWORD>(capacity), buffer));
        },
        MAX_PATH + 1);
    if (!path) ThrowLastWin32Error(L"GetTempPathW");
    return *path;
}

std::optional<std::wstring> LongPathName(const std::wstring& path) {
    return GrowingText(
        [&](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
            return LengthOrFailure(GetLongPathNameW(path.c_str(), buffer, static_cast<DWORD>(capacity)));
        },
        path.size() + 1);
}

std::optional<std::wstring> ExpandEnvironmentText(std::wstring_view text) {
    const std::wstring source(text);
    return GrowingText(
        [&](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
            // The size it needs, its terminator counted, whether or not the text fitted.
            const DWORD needed = ExpandEnvironmentStringsW(source.c_str(), buffer, static_cast<DWORD>(capacity));
            if (needed == 0) return std::nullopt;
            // needed counts the terminator. An expansion to "xyz" gives 4: with capacity 4 the
            // length 3 is returned, and with capacity 3 the 4 asked for, which is larger than the
            // buffer.
            return needed <= capacity ? needed - 1 : needed;
        },
        source.size() + 1);
}

std::optional<std::wstring> ProcessImagePath(HANDLE process) {
    return GrowingText(
        [&](wchar_t* buffer, std::size_t capacity) -> BufferCallResult {
            DWORD size = static_cast<DWORD>(capacity);
            // On success size holds the units written, without the terminator.
            if (QueryFullProcessImageNameW(process, 0, buffer, &size)) return size;
            // Too small a buffer is reported as a filled one, the same sign of a cut-off text that
            // the calls above give.
            if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) return capacity;
            return std::nullopt;
        },
        MAX_PATH, MAX_PATH << 5);
}

}  // namespace Ravenquill
