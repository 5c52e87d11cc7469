#include "uninstall_rules.h"

#include <algorithm>
#include <utility>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/model/file_names.h"
#include "install_rules.h"

namespace Ravenquill::Core::UninstallRules {

std::wstring FullFolder(std::wstring_view path) {
    return std::wstring(Path::TrimEndingSeparators(Path::GetFullPath(path)));
}

std::optional<std::wstring> FullFolderOrNone(std::wstring_view path) {
    try {
        return FullFolder(path);
    } catch (const ArgumentException&) {
        return std::nullopt;
    }
}

bool IsShortcutPath(std::wstring_view path) noexcept {
    return Path::IsFullyQualified(path) && Text::EndsWithIgnoreCase(path, L".lnk");
}

bool IsUserDataFolderName(std::wstring_view name) noexcept {
    return !Text::IsNullOrWhiteSpace(name) && FileNames::IsSingleName(name);
}

std::optional<std::wstring> ResolveInside(const std::wstring& installDir, std::wstring_view relative) {
    if (relative.empty() || relative.find(L'\0') != std::wstring_view::npos) return std::nullopt;
    // Records always write '\'; one with '/' is read as Windows reads it, every step resolved.
    std::wstring full;
    try {
        full = Path::GetFullPath(Path::Combine(installDir, relative));
    } catch (const Exception&) {
        return std::nullopt;  // a path the system cannot even resolve names nothing of ours
    }
    if (!InstallRules::IsInside(full, installDir)) return std::nullopt;
    return full;
}

std::vector<std::wstring> FoldersBetween(const std::wstring& installDir, const std::wstring& fullPath) {
    std::vector<std::wstring> folders;
    for (std::wstring folder = Path::GetDirectoryName(fullPath); InstallRules::IsInside(folder, installDir);
         folder = Path::GetDirectoryName(folder)) {
        folders.push_back(folder);
    }
    std::reverse(folders.begin(), folders.end());
    return folders;
}

std::vector<std::wstring> InstallationCandidates(const std::optional<std::wstring>& explicitDir,
                                                 std::wstring_view executableDir,
                                                 const std::optional<std::wstring>& registeredLocation) {
    std::vector<std::wstring> candidates;
    const auto add = [&](std::wstring_view dir) {
        const bool seen = std::any_of(candidates.begin(), candidates.end(),
                                      [&](const std::wstring& c) { return Text::EqualsIgnoreCase(c, dir); });
        if (!seen) candidates.emplace_back(dir);
    };
    if (explicitDir && !Text::IsNullOrWhiteSpace(*explicitDir)) add(*explicitDir);
    const std::wstring_view own = Path::WithoutEndingBackslashes(executableDir);
    // No folder at all would make the record path relative to the current directory.
    if (!own.empty()) add(own);
    if (registeredLocation) add(*registeredLocation);
    return candidates;
}

std::vector<std::wstring> ParentsToRemove(std::wstring_view installDir, const std::vector<std::wstring>& recorded) {
    std::vector<std::wstring> parents;
    for (const std::wstring& folder : recorded) {
        // No folder's name holds a quote.
        if (!Path::IsFullyQualified(folder) ||
            folder.find_first_of(std::wstring_view(L"\"\0", 2)) != std::wstring::npos)
            continue;
        const std::wstring parent(Path::TrimEndingSeparators(folder));
        // A drive's or share's root is never made by an installation, and a bare "C:" would name
        // the current folder on that drive.
        if (parent.size() <= Path::TrimEndingSeparators(Path::GetPathRoot(parent)).size()) continue;
        if (!InstallRules::IsInside(installDir, parent)) continue;
        const bool seen = std::any_of(parents.begin(), parents.end(),
                                      [&](const std::wstring& p) { return Text::EqualsIgnoreCase(p, parent); });
        if (!seen) parents.push_back(parent);
    }
    // A folder inside another has the longer path: the innermost goes first.
    return InstallRules::RemovalOrder(std::move(parents));
}

}  // namespace Ravenquill::Core::UninstallRules
