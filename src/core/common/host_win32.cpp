/*
 * Gives the Windows build its host: the path of the running module, and RCDATA resources looked up
 * by name in the executable itself.
 */
#include <windows.h>

#include "host.h"
#include "system_text_win32.h"

namespace Ravenquill {
namespace {

class HostEnvironmentOfThisMachine final : public HostEnvironment {
public:
    std::wstring ExecutablePath() const override { return ModuleFileName(); }

    std::optional<std::span<const std::byte>> FindEmbeddedResource(std::wstring_view name) const override {
        const std::wstring key(name);
        // A null module handle means the executable that started the process. The name is copied
        // into a std::wstring so that the API gets a null-terminated string.
        HRSRC info = FindResourceW(nullptr, key.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
        // A missing resource, a failed load and a failed lock all give none alike.
        if (info == nullptr) return std::nullopt;
        HGLOBAL loaded = LoadResource(nullptr, info);
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (data == nullptr) return std::nullopt;
        // Resources stay mapped for the life of the process.
        return std::span<const std::byte>(static_cast<const std::byte*>(data), SizeofResource(nullptr, info));
    }
};

}  // namespace

const HostEnvironment& HostEnvironment::ThisMachine() {
    static const HostEnvironmentOfThisMachine host;
    return host;
}

}  // namespace Ravenquill
