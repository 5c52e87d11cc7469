#include "admin_only_security_win32.h"
// after windows.h, which it needs
#include <sddl.h>

#include <vector>

#include "core/common/unique_handle.h"
#include "core/common/win32_error.h"

namespace Ravenquill::Core {

SecurityFromText::SecurityFromText(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ThrowLastWin32ErrorIf(
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr),
        L"ConvertStringSecurityDescriptorToSecurityDescriptorW");
    descriptor_.reset(descriptor);
    attributes_ = SECURITY_ATTRIBUTES{sizeof(attributes_), descriptor, FALSE};
}

std::wstring ThisUserSid() {
    UniqueHandle token;
    ThrowLastWin32ErrorIf(!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()), L"OpenProcessToken");
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    ThrowLastWin32ErrorIf(size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size),
                          L"GetTokenInformation");
    wchar_t* text = nullptr;
    ThrowLastWin32ErrorIf(!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text),
                          L"ConvertSidToStringSidW");
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

}  // namespace Ravenquill::Core
