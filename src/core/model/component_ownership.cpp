/*
 * Decides which manifest component owns a payload path by comparing the path, ignoring case, with
 * each component's prefix after that prefix is normalised.
 */
#include "core/model/component_ownership.h"

#include <algorithm>
#include <string>

#include "core/common/path.h"
#include "core/common/text.h"

namespace Ravenquill::Core::ComponentOwnership {

bool IsSameOrUnder(std::wstring_view path, std::wstring_view prefix) noexcept {
    std::wstring owner(prefix);
    std::replace(owner.begin(), owner.end(), L'/', L'\\');
    // Cut to the prefix's length without its ending separators, so "docs/" becomes "docs".
    owner.resize(Path::WithoutEndingSeparators(owner).size());
    if (owner.empty()) return false;
    if (Text::EqualsIgnoreCase(path, owner)) return true;
    // The check of the character after the prefix keeps "docs" from owning "docsx\a.txt", whose
    // character at index 4 is 'x'. Only the prefix has '/' turned to '\', so a path written with
    // '/' matches only as an exact equal.
    return path.size() > owner.size() && path[owner.size()] == L'\\' && Text::StartsWithIgnoreCase(path, owner);
}

bool OwnsFiles(const ComponentDefinition& component) noexcept {
    return component.PathPrefix && !Text::IsNullOrWhiteSpace(*component.PathPrefix);
}

std::optional<std::size_t> OwnerOf(std::wstring_view path,
                                   const std::vector<ComponentDefinition>& components) noexcept {
    // The first match wins, so where prefixes overlap, the earlier component in the list owns the
    // path.
    for (std::size_t i = 0; i < components.size(); ++i)
        if (OwnsFiles(components[i]) && IsSameOrUnder(path, *components[i].PathPrefix)) return i;
    return std::nullopt;
}

}  // namespace Ravenquill::Core::ComponentOwnership
