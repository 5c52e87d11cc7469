#pragma once
// What the uninstaller's and the helper's sides of the self-deletion share: the identity of an open
// file and the times of processes. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/common/read_stream.h"
#include "self_delete.h"

namespace Ravenquill::Core::SelfDelete {

// None when the system cannot tell.
std::optional<FileIdentity> IdentityOfOpenFile(HANDLE file);

// The bytes of the helper's program: the uninstaller image this program carries, else the program's
// own file. Failures are the package reader's and the file system's.
std::unique_ptr<ReadStream> OpenHelperProgram(const std::wstring& program);

// A FILETIME as one count of 100-ns ticks.
inline std::uint64_t Ticks(const FILETIME& time) {
    return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

}  // namespace Ravenquill::Core::SelfDelete
