/*
 * Reads the volume, index, last write time and size of an open handle into a FileIdentity. The
 * folder variant also checks the directory attribute.
 */
#include "file_identity_win32.h"

#include "joined_words_win32.h"

namespace Ravenquill::FileSystem {
namespace {

// The index and the size arrive as two 32-bit halves each, and are joined into 64-bit values.
FileIdentity IdentityIn(const BY_HANDLE_FILE_INFORMATION& information) {
    return FileIdentity{
        information.dwVolumeSerialNumber, JoinWords(information.nFileIndexHigh, information.nFileIndexLow),
        Ticks(information.ftLastWriteTime), JoinWords(information.nFileSizeHigh, information.nFileSizeLow)};
}

}  // namespace

std::optional<FileIdentity> IdentityOfOpenFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    // No identity rather than a failure, so callers can decide for themselves what an unknown
    // identity means.
    if (!GetFileInformationByHandle(file, &information)) return std::nullopt;
    return IdentityIn(information);
}

std::optional<FileIdentity> IdentityOfOpenFolder(HANDLE folder) {
    BY_HANDLE_FILE_INFORMATION information{};
    // A file's handle gives none here, just as a failed query does.
    if (!GetFileInformationByHandle(folder, &information) || !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return IdentityIn(information);
}

}  // namespace Ravenquill::FileSystem
