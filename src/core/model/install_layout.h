#pragma once
// The names an installation gives its own files in the install folder, written once so that the
// installer that writes them, the uninstaller that removes them, the clean-up helper and the
// payload check that keeps a package from taking them all mean the same files.
#include <string_view>

namespace Ravenquill::Core::InstallLayout {

// The installed uninstaller.
inline constexpr std::wstring_view UninstallerName = L"uninstall.exe";
// The uninstaller an update kept aside while the running one still holds it.
inline constexpr std::wstring_view OldUninstallerName = L"uninstall.exe.old";
// The manifest beside the program, copied beside the installed uninstaller.
inline constexpr std::wstring_view SideManifestName = L"installer.json";
// The folder of the installation's record, and the record inside it.
inline constexpr std::wstring_view RecordFolderName = L".ravenquill";
inline constexpr std::wstring_view RecordFileName = L"record.json";

}  // namespace Ravenquill::Core::InstallLayout
