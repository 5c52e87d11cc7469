#pragma once
// What the uninstaller's and the helper's sides of the self-deletion share: the helper's program.
// Windows builds only.
#include <windows.h>

#include <memory>
#include <string>

#include "core/common/read_stream.h"
#include "self_delete.h"

namespace Ravenquill::Core::SelfDelete {

// The bytes of the helper's program: the uninstaller image this program carries, else the program's
// own file. Failures are the package reader's and the file system's.
std::unique_ptr<ReadStream> OpenHelperProgram(const std::wstring& program);

}  // namespace Ravenquill::Core::SelfDelete
