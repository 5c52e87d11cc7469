#pragma once
// A file or folder as its volume knows it, and as it was last written. Volume and Index name one
// file or folder whatever path reaches it, as long as it exists; the time and the size tell a new
// file apart where a file system gives a deleted file's index to the next file made (Wine's, unlike
// NTFS), and a file written over in place apart from the one that was there. Read from an open
// handle by IdentityOfOpenFile (file_identity_win32.h).
#include <cstdint>

namespace Ravenquill::FileSystem {

struct FileIdentity {
    std::uint32_t Volume = 0;   // the volume's serial number
    std::uint64_t Index = 0;    // the file's index on its volume
    std::uint64_t Written = 0;  // the last write time, FILETIME ticks
    std::uint64_t Size = 0;
    // The same file, unchanged.
    bool operator==(const FileIdentity&) const = default;
    // The same file or folder, whatever it holds now (a folder's time moves with what it holds).
    bool SameObject(const FileIdentity& other) const noexcept { return Volume == other.Volume && Index == other.Index; }
};

}  // namespace Ravenquill::FileSystem
