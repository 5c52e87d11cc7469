// Which program the clean-up helper runs as: never an installer with its package in it.
#include <windows.h>

#include <vector>

#include "core/common/host.h"
#include "core/common/long_path.h"
#include "core/common/unique_handle.h"
#include "core/common/write_all_win32.h"
#include "core/payload/embedded_uninstaller.h"
#include "self_delete_win32.h"

namespace Ravenquill::Core::SelfDelete {

bool WriteHelperProgram(const std::wstring& program, const std::wstring& target) {
    // An installer started with "--uninstall" carries the uninstaller image: the helper is that,
    // some hundred kilobytes, instead of the installer and its whole package. Decoded, not copied,
    // so the temporary folder never holds the package.
    const std::unique_ptr<ReadStream> image = EmbeddedUninstaller::OpenImage(Host());
    if (!image) return CopyFileW(LongPath(program).c_str(), LongPath(target).c_str(), TRUE) != FALSE;
    const UniqueFileHandle file(
        CreateFileW(LongPath(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    try {
        std::vector<std::byte> buffer(64 * 1024);
        for (std::size_t n; (n = image->Read(buffer)) != 0;)
            WriteAll(file.get(), std::span<const std::byte>(buffer.data(), n), target);
    } catch (...) {
        DeleteFileW(LongPath(target).c_str());
        throw;
    }
    return true;
}

}  // namespace Ravenquill::Core::SelfDelete
