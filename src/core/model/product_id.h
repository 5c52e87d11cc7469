#pragma once
// What a manifest's product id may be. The id names two things, each with its own limit: the
// product's key under the registry's "Uninstall" list and the silent run's log file. Installing
// asks the stricter rule before anything is written; the registry layer asks the looser one before
// it opens a key, so that an id an older record carries is still found and removed.
#include <cstddef>
#include <string_view>

#include "core/model/file_names.h"

namespace Ravenquill::Core::ProductId {

// The longest id installing takes: it names the silent run's log file "Ravenquill-" + id + ".log",
// one name of at most FileNames::MaxNameLength units (and the product's uninstall key, whose name
// may be as long).
inline constexpr std::size_t MaxLength = FileNames::MaxNameLength - 15;

// The most characters the registry takes in one key's name.
inline constexpr std::size_t MaxEntryNameLength = 255;

// True when installing takes the id: one name of its own (FileNames::IsSingleName) and no longer
// than MaxLength, so that it names both the uninstall entry and the log file.
bool IsUsable(std::wstring_view id) noexcept;

// True when the id can name an uninstall entry of its own: neither blank, nor holding '\' (which
// would reach into another key), nor longer than MaxEntryNameLength.
bool IsEntryName(std::wstring_view id) noexcept;

}  // namespace Ravenquill::Core::ProductId
