/*
 * Finds the installer's payload among embedded resources and files beside the executable, and
 * wraps it in the source type that matches its form. It also supplies defaults that every source
 * shares: an overflow-checked total of entry lengths and a sequential reader. Open tries its
 * candidates in a fixed order and returns the first one present. It never moves past a present
 * candidate to a later one.
 */
#include "payload_source.h"

#include "buffered_read_stream.h"
#include "checked_math.h"
#include "core/common/file_system.h"
#include "core/common/host.h"
#include "core/common/path.h"
#include "embedded_uninstaller.h"
#include "folder_payload_source.h"
#include "packed_payload_source.h"
#include "zip_payload_source.h"

namespace Ravenquill::Core {

std::int64_t PayloadSource::TotalBytes() const {
    std::int64_t total = 0;
    // The total is summed anew on each call. Every step goes through CheckedAdd rather than a
    // plain +.
    for (const PayloadEntry& entry : Entries()) total = PayloadDetail::CheckedAdd(total, entry.Length);
    return total;
}

// The base ignores the order and the read-ahead options and opens each entry in turn. Sources that
// override this may use them.
std::unique_ptr<EntryReader> PayloadSource::ReadInOrder(std::vector<const PayloadEntry*>,
                                                        const ReadAheadOptions&) const {
    return OpenEachInTurn();
}

std::unique_ptr<PayloadSource> PayloadSource::Open() {
    const HostEnvironment& host = Host();
    // The uninstaller image installs nothing, whatever lies beside it (an installed application's
    // own folder named "payload", say). The plain program's copy is the plain program, which looks.
    if (host.FindEmbeddedResource(EmbeddedUninstaller::MarkName)) return nullptr;
    // Embedded payloads win over files, so an installer that carries its payload ignores any files
    // lying beside it.
    if (const auto package = host.FindEmbeddedResource(EmbeddedPackageName))
        return std::make_unique<PackedPayloadSource>(std::make_unique<MemoryReadStream>(*package));
    if (const auto zip = host.FindEmbeddedResource(EmbeddedZipName))
        return std::make_unique<ZipPayloadSource>(std::make_unique<MemoryReadStream>(*zip), EmbeddedZipName);

    // Beside the executable the package comes first, then the zip, then the folder.
    const std::wstring directory = ExecutableDirectory();
    if (const std::wstring path = Path::Combine(directory, L"payload.rqpk"); FileSystem::FileExists(path))
        return std::make_unique<PackedPayloadSource>(OpenPayloadFile(path));
    if (const std::wstring path = Path::Combine(directory, L"payload.zip"); FileSystem::FileExists(path))
        return std::make_unique<ZipPayloadSource>(OpenPayloadFile(path), path);
    if (const std::wstring path = Path::Combine(directory, L"payload"); FileSystem::DirectoryExists(path))
        return std::make_unique<FolderPayloadSource>(path);
    // Nothing is present. Load turns this null into an empty summary whose HasPayload is false.
    return nullptr;
}

}  // namespace Ravenquill::Core
