#pragma once
// Our UTF-16 text to and from std::filesystem paths (UTF-16 on Windows, UTF-8 natively); tooling only.
// Natively a path of the product's Windows form ("C:\a\b") names the Linux path "/a/b", and a
// Linux path given by a publisher names itself.
#include <filesystem>
#include <string>
#include <string_view>

namespace Ravenquill::Tools {

std::filesystem::path ToFsPath(const std::wstring& path);
std::wstring FromFsPath(const std::filesystem::path& path);

// A path's bytes as one line of printable ASCII: '\' and each byte outside printable ASCII written
// as \xNN, so that any name a Linux folder holds (a line break, bytes that are no UTF-8) can be
// shown and compared.
std::string PrintableBytes(std::string_view bytes);

}  // namespace Ravenquill::Tools
