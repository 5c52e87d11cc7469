/*
 * Turns SDDL text into a system-allocated descriptor that the object owns and frees with
 * LocalFree.
 */
#include "admin_only_security_win32.h"
// after windows.h, which it needs
#include <sddl.h>

#include "core/common/win32_error.h"

namespace Ravenquill::Core {

SecurityFromText::SecurityFromText(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ThrowLastWin32ErrorIf(
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr),
        L"ConvertStringSecurityDescriptorToSecurityDescriptorW");
    descriptor_.reset(descriptor);
    // bInheritHandle FALSE keeps handles made with these attributes out of started processes.
    attributes_ = SECURITY_ATTRIBUTES{sizeof(attributes_), descriptor, FALSE};
}

}  // namespace Ravenquill::Core
