/*
 * Checks payload paths before installing. First each level is tested by FileNames::FindPathFault,
 * then top-level names the installer uses are refused, then paths that fold to one file or folder.
 * Keys per level come from FileNames::NameKey. FindRefusal runs the three checks in that order and
 * returns the first message.
 */
#include "payload_names.h"

#include <algorithm>
#include <unordered_map>

#include "core/common/text.h"
#include "core/model/install_layout.h"

namespace Ravenquill::Core::PayloadNames {
namespace {

// Each level's key, '\' between them.
std::wstring Key(std::wstring_view path) {
    // Each level is keyed on its own, with separators normalised: "Docs/A.TXT" and "docs\a.txt"
    // give one key when NameKey maps both levels alike.
    std::wstring key;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find_first_of(L"\\/", start);
        key += FileNames::NameKey(path.substr(start, end - start));
        if (end == std::wstring_view::npos) return key;
        key += L'\\';
        start = end + 1;
    }
}

// When there is no separator, the whole path is the first level.
std::wstring_view FirstLevel(std::wstring_view path) { return path.substr(0, path.find_first_of(L"\\/")); }

}  // namespace

std::optional<std::pair<std::wstring, std::wstring>> FindClash(std::span<const std::wstring> paths) {
    // Each file's key, and each folder's key with the first path that needs it.
    std::unordered_map<std::wstring, std::size_t> files;
    std::unordered_map<std::wstring, std::size_t> folders;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::wstring key = Key(paths[i]);
        // Same key as an earlier file: two names for one file.
        if (const auto file = files.find(key); file != files.end()) return std::pair{paths[file->second], paths[i]};
        // The key names a folder that an earlier path already needs, so a file would stand where a
        // folder must be.
        if (const auto folder = folders.find(key); folder != folders.end())
            return std::pair{paths[folder->second], paths[i]};
        // Each '\' in the key ends one enclosing folder's key: "bin\x\t.exe" gives "bin", then
        // "bin\x".
        for (std::size_t separator = key.find(L'\\'); separator != std::wstring::npos;
             separator = key.find(L'\\', separator + 1)) {
            const std::wstring folder = key.substr(0, separator);
            // An earlier file already holds this folder's name: "bin" followed by "BIN\tool.exe"
            // stops here.
            if (const auto file = files.find(folder); file != files.end())
                return std::pair{paths[file->second], paths[i]};
            // try_emplace keeps the first path that needed the folder, and that is the path named
            // in the message.
            folders.try_emplace(folder, i);
        }
        files.emplace(key, i);
    }
    return std::nullopt;
}

std::optional<std::wstring> FindInstallerName(std::span<const std::wstring> paths) {
    const std::wstring uninstaller = FileNames::NameKey(InstallLayout::UninstallerName);
    const std::wstring recordFolder = FileNames::NameKey(InstallLayout::RecordFolderName);
    for (const std::wstring& path : paths) {
        const std::wstring top = FileNames::NameKey(FirstLevel(path));
        // True only when a separator follows the first level, so a top-level file named like the
        // uninstaller passes.
        const bool folder = FirstLevel(path).size() < path.size();
        if ((folder && top == uninstaller) || top == recordFolder) return path;
    }
    return std::nullopt;
}

std::wstring ClashMessage(const std::pair<std::wstring, std::wstring>& clash) {
    return L"В пакете есть пути, которые в Windows означают один и тот же файл или папку: «" + clash.first + L"» и «" +
           clash.second + L"». Переименуйте один из них.";
}

std::wstring InstallerNameMessage(const std::wstring& path) {
    return L"Путь «" + path + L"» в пакете занимает место, куда установщик записывает свои файлы " +
           L"(деинсталлятор «" + std::wstring(InstallLayout::UninstallerName) + L"» или папку «" +
           std::wstring(InstallLayout::RecordFolderName) + L"»). Переименуйте его.";
}

std::wstring FaultMessage(const std::wstring& path, const FileNames::PathFault& fault) {
    // Control characters in the path and level are escaped so the message can show them.
    return L"Путь «" + Text::EscapeControls(path) + L"» в пакете не может быть создан в Windows: «" +
           Text::EscapeControls(fault.Level) + L"» — " + std::wstring(FileNames::FaultText(fault.Fault)) +
           L". Переименуйте его.";
}

std::optional<std::wstring> FindRefusal(std::span<const std::wstring> paths) {
    // A "." or ".." step or an empty level is left to the check of each entry's place, which
    // refuses a path that leads out of the installation folder as a damaged package.
    for (const std::wstring& path : paths) {
        const std::optional<FileNames::PathFault> fault = FileNames::FindPathFault(path);
        // An empty level is left to the placement check; every other fault refuses the payload at
        // once.
        if (fault && fault->Fault != FileNames::NameFault::Empty) return FaultMessage(path, *fault);
    }
    if (const std::optional<std::wstring> own = FindInstallerName(paths)) return InstallerNameMessage(*own);
    if (const auto clash = FindClash(paths)) return ClashMessage(*clash);
    return std::nullopt;
}

}  // namespace Ravenquill::Core::PayloadNames
