#pragma once
// The permissions of what only administrators may change, as the system's security descriptor
// language writes them: Administrators and SYSTEM full control, Users read and run, nobody else;
// not inherited from the parent (a protected list), inherited by what is made inside. The programs
// folder of the system has these.
namespace Ravenquill::Core {

// "FA" is all access to a file or folder; 0x1200A9 is reading and running (FILE_GENERIC_READ |
// FILE_GENERIC_EXECUTE).
inline constexpr wchar_t AdministratorsOnlySddl[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

}  // namespace Ravenquill::Core
