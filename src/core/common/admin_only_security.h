#pragma once
// The permissions of what only administrators may change, as the system's security descriptor
// language writes them: Administrators and SYSTEM full control, Users read and run, nobody else;
// not inherited from the parent (a protected list, which standard users may be able to write), and
// handed down to what is made inside. The programs folder of the system has these.
namespace Ravenquill {

// "FA" is all access to a file or folder; 0x1200A9 is reading and running (FILE_GENERIC_READ |
// FILE_GENERIC_EXECUTE). "AI" marks the list as set by the inheritance rules, as the programs
// folder's is, so that what is made inside takes it over.
inline constexpr wchar_t AdministratorsOnlySddl[] = L"D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

}  // namespace Ravenquill
