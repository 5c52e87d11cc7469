#include "admin_only_security_win32.h"

// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include "unique_handle.h"

namespace Ravenquill {
namespace {

// Protected (P) and marked as set by inheritance rules (AI); full control for Builtin
// Administrators and Local System, read and run (0x1200a9) for Builtin Users, handed down to files
// and folders below (OICI).
constexpr wchar_t ProgramsFolderLike[] = L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

struct Descriptor {
    UniqueLocalMemory<void> memory;
    SECURITY_ATTRIBUTES attributes{};
    Descriptor() {
        PSECURITY_DESCRIPTOR raw = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(ProgramsFolderLike, SDDL_REVISION_1, &raw, nullptr))
            memory.reset(raw);
        attributes.nLength = sizeof attributes;
        attributes.lpSecurityDescriptor = memory.get();
        attributes.bInheritHandle = FALSE;
    }
};

bool IsStandardUsers(PSID sid) {
    for (const WELL_KNOWN_SID_TYPE type :
         {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid, WinInteractiveSid}) {
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof buffer;
        if (CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer)) return true;
    }
    return false;
}

}  // namespace

SECURITY_ATTRIBUTES* AdministratorsOnlySecurity() {
    static Descriptor descriptor;
    // Without the descriptor a folder would inherit the parent's permissions: refused instead.
    return descriptor.memory ? &descriptor.attributes : nullptr;
}

bool StandardUsersMayWrite(const wchar_t* folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &raw) != ERROR_SUCCESS)
        return false;
    const UniqueLocalMemory<void> owned(raw);
    // No list at all lets everyone do everything.
    if (!dacl) return true;
    constexpr ACCESS_MASK Changes = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                    WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        if ((allowed->Mask & Changes) != 0 && IsStandardUsers(&allowed->SidStart)) return true;
    }
    return false;
}

}  // namespace Ravenquill
