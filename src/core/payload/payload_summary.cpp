/*
 * Sums a payload's sizes per manifest component, outside every component, and in total, using only
 * each entry's listed length. No entry is opened. Load opens the payload itself, while FromSource
 * works on a source the caller already holds.
 */
#include "payload_summary.h"

#include <limits>

#include "checked_math.h"
#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/model/component_ownership.h"

namespace Ravenquill::Core {

bool IgnoreCaseLess::operator()(const std::wstring& a, const std::wstring& b) const noexcept {
    return Text::CompareIgnoreCase(a, b) < 0;
}

PayloadSummary PayloadSummary::Load(const InstallManifest& manifest) {
    const std::unique_ptr<PayloadSource> source = PayloadSource::Open();
    if (!source) return PayloadSummary{};
    return FromSource(*source, manifest);
}

PayloadSummary PayloadSummary::FromSource(const PayloadSource& source, const InstallManifest& manifest) {
    PayloadSummary summary;
    // Every component is seeded with zero, so a component that owns no file still appears with 0
    // bytes.
    for (const ComponentDefinition& component : manifest.Components) summary.ComponentBytes.emplace(component.Id, 0);

    for (const PayloadEntry& entry : source.Entries()) {
        const std::optional<std::size_t> owner = ComponentOwnership::OwnerOf(entry.RelativePath, manifest.Components);
        // The bucket is a reference to a map value or to UnassignedBytes. Ids that differ only in
        // case land in the same map slot.
        std::int64_t& bucket = owner ? summary.ComponentBytes[manifest.Components[*owner].Id] : summary.UnassignedBytes;
        bucket = PayloadDetail::CheckedAdd(bucket, entry.Length);
    }

    // The count is checked before FileCount narrows it to 32 bits.
    if (source.Entries().size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw InvalidDataException(L"Arithmetic operation resulted in an overflow.");
    summary.HasPayload = true;
    // Example: entries of 10 and 20 bytes, with only the first owned, give that component 10,
    // UnassignedBytes 20 and TotalBytes 30.
    summary.TotalBytes = source.TotalBytes();
    summary.FileCount = static_cast<std::int32_t>(source.Entries().size());
    return summary;
}

}  // namespace Ravenquill::Core
