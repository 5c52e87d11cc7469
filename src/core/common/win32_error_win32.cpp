/*
 * Turns Win32 error codes into message text and into the program's own exception types. ErrorOf
 * builds the message from the system's text plus an optional subject, then picks an exception type
 * by code. Codes it does not name become IOException or PlatformException, as the caller chose the
 * file-system or the process flavour. The Throw functions rethrow what the Win32Error functions
 * return, and the Last variants take the code from GetLastError.
 */
#include "win32_error.h"

#include <windows.h>

#include "errors.h"
#include "text.h"
#include "unique_handle.h"

namespace Ravenquill {

std::wstring Win32ErrorMessage(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // buffer, hence the cast of &buffer. Language 0 lets the system choose.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const UniqueLocalMemory<wchar_t> owned(buffer);
    std::wstring text;
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    // Trimming strips the line break that system messages end with. A code without system text
    // falls back to the form "Win32 error 5.".
    text = std::wstring(Text::Trim(text));
    if (text.empty()) text = L"Win32 error " + Text::Decimal(code) + L".";
    return text;
}

// The codes errors.h declares for other code to test must equal the platform's values.
static_assert(SharingViolationCode == ERROR_SHARING_VIOLATION && LockViolationCode == ERROR_LOCK_VIOLATION);

namespace {

// The platform the design assumes reports every code it does not name as an input/output failure
// of a file-system or registry call, and as a platform failure of its own for a process or the shell.
enum class Unnamed { InputOutput, Platform };

std::exception_ptr ErrorOf(std::uint32_t code, std::wstring_view subject, Unnamed unnamed) {
    std::wstring message = Win32ErrorMessage(code);
    // The subject follows " : ", so a failure on a path reads as the system text, then " : ", then
    // that path.
    if (!subject.empty()) message += L" : " + std::wstring(subject);
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            return std::make_exception_ptr(FileNotFoundException(std::move(message), code));
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return std::make_exception_ptr(DirectoryNotFoundException(std::move(message), code));
        // The access, end-of-stream and cancellation exceptions are built without the code.
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return std::make_exception_ptr(UnauthorizedAccessException(std::move(message)));
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return std::make_exception_ptr(SharingViolationException(std::move(message), code));
        case ERROR_FILENAME_EXCED_RANGE:
            return std::make_exception_ptr(PathTooLongException(std::move(message), code));
        case ERROR_HANDLE_EOF:
            return std::make_exception_ptr(EndOfStreamException(std::move(message)));
        case ERROR_OPERATION_ABORTED:
        case ERROR_CANCELLED:
            return std::make_exception_ptr(OperationCanceledException(std::move(message)));
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
        case ERROR_DIR_NOT_EMPTY:
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_WRITE_PROTECT:
        case ERROR_NOT_READY:
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_CANT_RESOLVE_FILENAME:
        case ERROR_NOT_SAME_DEVICE:
        case ERROR_BAD_NETPATH:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNRECOGNIZED_VOLUME:
        case ERROR_FILE_CORRUPT:
        case ERROR_DISK_CORRUPT:
        case ERROR_DELETE_PENDING:
            return std::make_exception_ptr(IOException(std::move(message), code));
        default:
            if (unnamed == Unnamed::InputOutput) return std::make_exception_ptr(IOException(std::move(message), code));
            return std::make_exception_ptr(PlatformException(std::move(message), code));
    }
}

}  // namespace

// The file-system and registry flavour: codes not named above become IOException.
std::exception_ptr Win32Error(std::uint32_t code, std::wstring_view subject) {
    return ErrorOf(code, subject, Unnamed::InputOutput);
}

// The process and shell flavour: codes not named above become PlatformException.
std::exception_ptr Win32ProcessError(std::uint32_t code, std::wstring_view subject) {
    return ErrorOf(code, subject, Unnamed::Platform);
}

void ThrowWin32Error(std::uint32_t code, std::wstring_view subject) {
    std::rethrow_exception(Win32Error(code, subject));
}

// GetLastError is read before anything else runs here. The caller must therefore come straight
// after the failing call, with nothing between them that may reset the last error.
void ThrowLastWin32Error(std::wstring_view subject) { ThrowWin32Error(GetLastError(), subject); }

void ThrowWin32ProcessError(std::uint32_t code, std::wstring_view subject) {
    std::rethrow_exception(Win32ProcessError(code, subject));
}

void ThrowLastWin32ProcessError(std::wstring_view subject) { ThrowWin32ProcessError(GetLastError(), subject); }

}  // namespace Ravenquill
