#include "file_names.h"

#include <algorithm>

namespace Ravenquill::Core::FileNames {

bool IsRefused(wchar_t c) noexcept {
    const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    return control || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

std::wstring ReplaceRefused(std::wstring_view text) {
    std::wstring name(text);
    std::replace_if(name.begin(), name.end(), IsRefused, L'_');
    return name;
}

bool IsSingleName(std::wstring_view name) noexcept {
    if (name.empty() || name == L"." || name == L"..") return false;
    if (name.back() == L'.' || name.back() == L' ') return false;
    return std::none_of(name.begin(), name.end(), IsRefused);
}

}  // namespace Ravenquill::Core::FileNames
