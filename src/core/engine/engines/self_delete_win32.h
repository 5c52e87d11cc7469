#pragma once
// What the uninstaller's and the helper's sides of the self-deletion share: the identity of an open
// file and the times of processes. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "self_delete.h"

namespace Ravenquill::Core::SelfDelete {

// None when the system cannot tell.
std::optional<FileIdentity> IdentityOfOpenFile(HANDLE file);

// Makes the new file at the target the helper's program: the uninstaller image this program
// carries, else a copy of the program. False, with the system's error as the last error, when a
// file is there already or the file cannot be made; a failure while writing is raised, the file
// deleted.
bool WriteHelperProgram(const std::wstring& program, const std::wstring& target);

// A FILETIME as one count of 100-ns ticks.
inline std::uint64_t Ticks(const FILETIME& time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

}  // namespace Ravenquill::Core::SelfDelete
