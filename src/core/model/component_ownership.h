#pragma once
// Which manifest component a payload file belongs to: the one rule that the install selects files
// by, the options page sums sizes by and the publisher's build checks prefixes against.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/model/install_manifest.h"

namespace Ravenquill::Core::ComponentOwnership {

// True when the payload path equals the component prefix or lies under it ('/' in the prefix reads
// as '\', trailing separators are ignored; letter case is ignored): "docs" owns "docs\a.txt", and a
// prefix naming one file ("QuillPad.exe") owns that file. A prefix of separators only owns nothing.
bool IsSameOrUnder(std::wstring_view path, std::wstring_view prefix) noexcept;

// True when the component has a prefix that is not blank: only such a component owns files.
bool OwnsFiles(const ComponentDefinition& component) noexcept;

// The index of the component that owns the payload path: the first that owns files and whose
// prefix the path IsSameOrUnder. None: the path belongs to no component and is always installed.
std::optional<std::size_t> OwnerOf(std::wstring_view path, const std::vector<ComponentDefinition>& components) noexcept;

}  // namespace Ravenquill::Core::ComponentOwnership
