/*
 * Builds a payload from a folder on disk: every file below the root becomes an entry with its
 * relative path and length, and the file is opened only when that entry's open function is called.
 */
#include "folder_payload_source.h"

#include "buffered_read_stream.h"
#include "core/common/errors.h"
#include "core/common/path.h"
#include "folder_listing.h"

namespace Ravenquill::Core {

FolderPayloadSource::FolderPayloadSource(const std::wstring& root) {
    if (root.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    for (PayloadDetail::ListedFile& file : PayloadDetail::ListFilesBelow(root)) {
        std::wstring path = Path::Combine(root, file.RelativePath);
        entries_.push_back(PayloadEntry{std::move(file.RelativePath), file.Length,
                                        [path = std::move(path)] { return OpenPayloadFile(path); }});
    }
}

}  // namespace Ravenquill::Core
