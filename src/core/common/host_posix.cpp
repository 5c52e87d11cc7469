/*
 * Gives the native Linux build its host. The executable path is read from the /proc/self/exe link
 * and turned into a Windows-style path, and no embedded resource is ever found.
 */
#include <filesystem>

#include "host.h"
#include "native_path_posix.h"

namespace Ravenquill {
namespace {

class HostEnvironmentOfThisMachine final : public HostEnvironment {
public:
    std::wstring ExecutablePath() const override {
        std::error_code error;
        const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        // An error reading the link gives an empty path rather than an exception.
        return error ? std::wstring() : NativePath::FromPosix(path.string());
    }
    // Native builds embed nothing.
    std::optional<std::span<const std::byte>> FindEmbeddedResource(std::wstring_view) const override {
        return std::nullopt;
    }
};

}  // namespace

const HostEnvironment& HostEnvironment::ThisMachine() {
    // One instance for the process, built on the first call.
    static const HostEnvironmentOfThisMachine host;
    return host;
}

}  // namespace Ravenquill
