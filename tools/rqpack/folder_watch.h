#pragma once
// The build's watch on whole folders (ravenquill_watch_folders): a list of every file and folder
// below them with its size and time, rewritten only when it changes, so that a step depending on
// the list runs again when a file is changed, added, removed or renamed. The build system itself
// never sees the names: any name a Linux folder can hold ('"', '|', '\', '$', a line break, bytes
// that are no UTF-8) is listed, each byte outside printable ASCII written as \xNN.
#include <filesystem>
#include <string>
#include <vector>

namespace Ravenquill::Tools {

// The list's text for the folders, in their order; a folder that does not exist is one line too,
// so that its making changes the list.
std::string FolderListing(const std::vector<std::filesystem::path>& folders);

// Writes the text unless the file holds it already (so that its time stays); true when written.
bool WriteIfChanged(const std::filesystem::path& file, const std::string& text);

}  // namespace Ravenquill::Tools
