#pragma once
// What the uninstaller's and the helper's sides of the self-deletion share: the identity of an open
// file. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/common/joined_words_win32.h"
#include "core/common/read_stream.h"
#include "self_delete.h"

namespace Ravenquill::Core::SelfDelete {

// None when the system cannot tell.
std::optional<FileIdentity> IdentityOfOpenFile(HANDLE file);

// The bytes of the helper's program: the uninstaller image this program carries, else the program's
// own file. Failures are the package reader's and the file system's.
std::unique_ptr<ReadStream> OpenHelperProgram(const std::wstring& program);

}  // namespace Ravenquill::Core::SelfDelete
