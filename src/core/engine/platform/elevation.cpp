/*
 * Platform-neutral parts of the elevation check: a cached administrator answer, the walk up a path
 * to its nearest existing folder with the directory test passed in, and the probe file's name.
 */
#include "core/engine/platform/elevation.h"

#include <utility>

#include "core/common/path.h"
#include "core/common/text.h"

namespace Ravenquill::Core::Elevation {

bool IsAdministrator() {
    // Initialised once even with concurrent callers; a throw from CheckAdministrator leaves it
    // unset, so the next call tries again.
    static const bool administrator = CheckAdministrator();
    return administrator;
}

std::optional<std::wstring> FindExistingAncestor(std::wstring_view fullPath,
                                                 const std::function<bool(const std::wstring&)>& directoryExists) {
    std::wstring current(fullPath);
    while (!current.empty()) {
        if (directoryExists(current)) return current;
        std::wstring parent = Path::GetDirectoryName(current);
        if (parent == current) break;  // a root that does not exist has no parent
        current = std::move(parent);
    }
    return std::nullopt;
}

std::wstring ProbeFileName(std::span<const std::uint8_t, 16> guid) {
    std::wstring name = L".rq-write-probe-";
    // Two digits per byte, so the name is 16 + 32 = 48 characters.
    for (const std::uint8_t byte : guid) name += Text::PaddedHexadecimal(byte, 2, Text::HexLetters::Lower);
    return name;
}

}  // namespace Ravenquill::Core::Elevation
