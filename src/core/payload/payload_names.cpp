#include "payload_names.h"

#include <algorithm>
#include <unordered_map>

#include "core/common/text.h"

namespace Ravenquill::Core::PayloadNames {
namespace {

std::wstring Key(std::wstring_view path) {
    std::wstring key = Text::ToUpper(path);
    std::replace(key.begin(), key.end(), L'/', L'\\');
    return key;
}

}  // namespace

std::optional<std::pair<std::wstring, std::wstring>> FindClash(std::span<const std::wstring> paths) {
    // Each file's key, and each folder's key with the first path that needs it.
    std::unordered_map<std::wstring, std::size_t> files;
    std::unordered_map<std::wstring, std::size_t> folders;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::wstring key = Key(paths[i]);
        if (const auto file = files.find(key); file != files.end()) return std::pair{paths[file->second], paths[i]};
        if (const auto folder = folders.find(key); folder != folders.end())
            return std::pair{paths[folder->second], paths[i]};
        for (std::size_t separator = key.find(L'\\'); separator != std::wstring::npos;
             separator = key.find(L'\\', separator + 1)) {
            const std::wstring folder = key.substr(0, separator);
            if (const auto file = files.find(folder); file != files.end())
                return std::pair{paths[file->second], paths[i]};
            folders.try_emplace(folder, i);
        }
        files.emplace(key, i);
    }
    return std::nullopt;
}

std::wstring ClashMessage(const std::pair<std::wstring, std::wstring>& clash) {
    return L"В пакете есть пути, которые в Windows означают один и тот же файл или папку: «" + clash.first + L"» и «" +
           clash.second + L"». Переименуйте один из них.";
}

}  // namespace Ravenquill::Core::PayloadNames
