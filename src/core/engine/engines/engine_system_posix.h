#pragma once
// The native build changes nothing on its machine: what both engines ask alike (EngineSystem)
// answers "nothing there" or refuses, written once for both seams; its tests drive the engines
// through stand-ins.
#include "core/common/errors.h"
#include "engine_system.h"

namespace Ravenquill::Core {

template <class Seam>
class EngineSystemOfNoMachine : public Seam {
public:
    std::wstring ExecutablePath() override { return {}; }
    bool DirectoryExists(const std::wstring&) override { return false; }
    std::unique_ptr<FolderHold> HoldFolder(const std::wstring&, FileSystem::Protection) override { Unsupported(); }
    void DeleteFileIfExists(const std::wstring&) override { Unsupported(); }
    void DeleteDirectoryIfEmpty(const std::wstring&) override { Unsupported(); }
    void DeleteTree(const std::wstring&) override { Unsupported(); }
    std::optional<std::wstring> KnownFolderPath(FileSystem::KnownFolder) override { return std::nullopt; }
    std::optional<std::wstring> InstalledLocationIn(const std::wstring&, bool) override { return std::nullopt; }
    void RemovePathEntry(const std::wstring&, bool) override { Unsupported(); }
    void DeleteUninstallEntry(const std::wstring&, bool) override { Unsupported(); }
    void Wait(std::chrono::nanoseconds duration, const CancellationToken& token) override { Delay(duration, token); }

protected:
    [[noreturn]] static void Unsupported() {
        throw NotSupportedException(L"Установка и удаление программ возможны только в Windows.");
    }
};

}  // namespace Ravenquill::Core
