/*
 * Decides whether the running program is an uninstaller, and opens the uninstaller image it
 * carries. OpenImage reads the embedded one-file package and returns a stream that owns both the
 * package and that file's stream.
 */
#include "embedded_uninstaller.h"

#include <utility>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "packed_payload_source.h"
#include "payload_source.h"

namespace Ravenquill::Core::EmbeddedUninstaller {
namespace {

// The one file's stream keeps its package open: a block stream fails once its source is gone.
class ImageStream final : public ReadStream {
public:
    ImageStream(std::unique_ptr<PackedPayloadSource> package, std::unique_ptr<ReadStream> file)
        : package_(std::move(package)), file_(std::move(file)) {}

    std::size_t Read(std::span<std::byte> buffer) override { return file_->Read(buffer); }
    std::int64_t Length() const override { return file_->Length(); }
    std::int64_t Position() const override { return file_->Position(); }

private:
    // Declared before file_, so it is destroyed after it: the file's stream never outlives its
    // package.
    std::unique_ptr<PackedPayloadSource> package_;
    std::unique_ptr<ReadStream> file_;
};

}  // namespace

bool IsUninstaller(const HostEnvironment& host) {
    // The mark decides first, ahead of any package or name check, so an uninstaller image is never
    // taken for an installer.
    if (host.FindEmbeddedResource(MarkName)) return true;
    if (host.FindEmbeddedResource(PayloadSource::EmbeddedPackageName) ||
        host.FindEmbeddedResource(PayloadSource::EmbeddedZipName))
        return false;
    // Only reached by a program that carries none of the three resources.
    return Text::EqualsIgnoreCase(Path::GetFileName(host.ExecutablePath()), FileName);
}

std::unique_ptr<ReadStream> OpenImage(const HostEnvironment& host) {
    const auto resource = host.FindEmbeddedResource(ImageName);
    if (!resource) return nullptr;
    auto package = std::make_unique<PackedPayloadSource>(std::make_unique<MemoryReadStream>(*resource));
    // Zero files and several files both fail here, before any entry is opened.
    if (package->Entries().size() != 1)
        throw InvalidDataException(L"Встроенный деинсталлятор повреждён: в его пакете не один файл.");
    std::unique_ptr<ReadStream> file = package->Entries().front().Open();
    return std::make_unique<ImageStream>(std::move(package), std::move(file));
}

}  // namespace Ravenquill::Core::EmbeddedUninstaller
