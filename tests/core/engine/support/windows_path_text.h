#pragma once
// Paths written for Windows in a test's table, as this build spells them.
#include <string>

#include "core/common/path.h"

namespace Ravenquill::Core::Testing {

inline constexpr bool Windows = Path::Separator == L'\\';

// A path written for Windows as this build spells it: natively "C:\Apps\X" is "/Apps/X".
inline std::wstring Here(std::wstring path) {
    if (Windows) return path;
    if (path.starts_with(L"C:")) path.erase(0, 2);
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

}  // namespace Ravenquill::Core::Testing
