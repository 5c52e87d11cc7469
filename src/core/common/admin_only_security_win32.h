#pragma once
// The permissions of the programs folder for what a per-machine installation makes: administrators
// and the system may do anything, users may read and run, and nothing is inherited from the folder
// above (which standard users may be able to write). Windows builds only.
#include <windows.h>

namespace Ravenquill {

// The security attributes to create a file or folder with; the descriptor lives for the process.
SECURITY_ATTRIBUTES* AdministratorsOnlySecurity();

// Whether an entry of the folder's permissions lets everyone, authenticated users, users or
// interactive users add, change or delete what is in it. False when the permissions cannot be read.
bool StandardUsersMayWrite(const wchar_t* folder);

}  // namespace Ravenquill
