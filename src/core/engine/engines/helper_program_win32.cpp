// Which program the clean-up helper runs as: never an installer with its package in it.
#include "core/common/host.h"
#include "core/payload/embedded_uninstaller.h"
#include "self_delete_win32.h"

namespace Ravenquill::Core::SelfDelete {

std::unique_ptr<ReadStream> OpenHelperProgram(const std::wstring& program) {
    // An installer started with "--uninstall" carries the uninstaller image: the helper is that,
    // some hundred kilobytes, instead of the installer and its whole package. Decoded, not copied,
    // so the temporary folder never holds the package.
    if (std::unique_ptr<ReadStream> image = EmbeddedUninstaller::OpenImage(Host())) return image;
    return OpenFileForRead(program);
}

}  // namespace Ravenquill::Core::SelfDelete
