/*
 * Turns descriptor text into security attributes that live as long as their object, keeps one
 * administrators-only instance for the whole process, and checks a folder's permission list for
 * entries that let standard users change it. AdministratorsOnlySecurity builds on
 * SecurityFromText, and StandardUsersMayWrite uses IsStandardUsers to match each entry's account.
 */
#include "admin_only_security_win32.h"

// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include "errors.h"
#include "unique_handle.h"
#include "win32_error.h"

namespace Ravenquill {
namespace {

// Builds each well-known account in turn and compares it with the given one. No domain is passed,
// and none is needed for these built-in accounts.
bool IsStandardUsers(PSID sid) {
    for (const WELL_KNOWN_SID_TYPE type :
         {WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid, WinInteractiveSid}) {
        BYTE buffer[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof buffer;
        // A group that cannot be built is simply not matched.
        if (CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer)) return true;
    }
    return false;
}

}  // namespace

SecurityFromText::SecurityFromText(const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // On unreadable text this throws before anything is owned, so no descriptor is left to free.
    ThrowLastWin32ErrorIf(
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr),
        L"ConvertStringSecurityDescriptorToSecurityDescriptorW");
    // Owned only after success; LocalFreer releases it with LocalFree, the allocator that
    // conversion uses.
    descriptor_.reset(descriptor);
    // bInheritHandle is FALSE, so handles made with these attributes do not pass to started
    // processes.
    attributes_ = SECURITY_ATTRIBUTES{sizeof(attributes_), descriptor, FALSE};
}

SECURITY_ATTRIBUTES* AdministratorsOnlySecurity() {
    // Built once on first call, thread-safely, as a function static. A failure is kept as null and
    // is not tried again.
    static const std::unique_ptr<SecurityFromText> security = []() -> std::unique_ptr<SecurityFromText> {
        try {
            return std::make_unique<SecurityFromText>(AdministratorsOnlySddl);
        } catch (const Exception&) {
            return nullptr;
        }
    }();
    // Without the descriptor a folder would inherit the parent's permissions: refused instead.
    return security ? security->Attributes() : nullptr;
}

bool StandardUsersMayWrite(const wchar_t* folder) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    // Asks only for the list itself; the descriptor that holds it comes back in raw.
    if (GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &raw) != ERROR_SUCCESS)
        return false;
    // dacl points into raw, so raw is freed only when this function leaves.
    const UniqueLocalMemory<void> owned(raw);
    // No list at all lets everyone do everything.
    if (!dacl) return true;
    // Any one of these rights is enough to add, change or delete what is in the folder.
    constexpr ACCESS_MASK Changes = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                    WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        // Deny entries are skipped, and so are inherit-only entries, which apply to what is inside
        // but not to the folder itself.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        // SidStart is the first field of the account stored in the entry, so its address is that
        // account.
        if ((allowed->Mask & Changes) != 0 && IsStandardUsers(&allowed->SidStart)) return true;
    }
    return false;
}

}  // namespace Ravenquill
