/*
 * Creates a folder together with its missing parents: it walks up from the path until it meets a
 * folder that exists, then makes the missing ones from the outermost inward and reports each one
 * it actually made.
 */
#include "file_system.h"

#include "errors.h"
#include "file_system_platform.h"
#include "path.h"

namespace Ravenquill::FileSystem {

std::vector<std::wstring> CreateDirectories(const std::wstring& path) {
    std::vector<std::wstring> made;
    CreateDirectories(path, [&](const std::wstring& folder) { made.push_back(folder); });
    return made;
}

void CreateDirectories(const std::wstring& path, const std::function<void(const std::wstring&)>& made) {
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    std::vector<std::wstring> missing;
    // Trailing separators are trimmed so that the parent step really moves up a level; for example
    // "C:\a\b\" becomes "C:\a\b". With "C:\a" present, missing ends as just "C:\a\b".
    std::wstring current(Path::TrimEndingSeparators(path));
    while (!current.empty() && !DirectoryExists(current)) {
        missing.push_back(current);
        const std::wstring parent = Path::GetDirectoryName(current);
        // A root is its own parent, and nothing stands above it; an empty parent ends the loop
        // through the empty test instead.
        if (parent == current) break;
        current = parent;
    }
    // A folder made meanwhile by someone else is not ours to list.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (Detail::CreateOneDirectory(*it)) made(*it);
}

}  // namespace Ravenquill::FileSystem
