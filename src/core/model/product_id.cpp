/*
 * Checks a product id against the install rule and against the looser rule for naming a registry
 * key.
 */
#include "core/model/product_id.h"

#include "core/common/text.h"

namespace Ravenquill::Core::ProductId {

bool IsUsable(std::wstring_view id) noexcept { return id.size() <= MaxLength && FileNames::IsSingleName(id); }

bool IsEntryName(std::wstring_view id) noexcept {
    return !Text::IsNullOrWhiteSpace(id) && id.find(L'\\') == std::wstring_view::npos &&
           id.size() <= MaxEntryNameLength;
}

}  // namespace Ravenquill::Core::ProductId
