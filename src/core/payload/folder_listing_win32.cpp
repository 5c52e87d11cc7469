/*
 * Lists every file below a folder on Windows, depth first, giving each file's path relative to the
 * root, joined by '\', and its size from the find data. Folders are entered recursively; junctions
 * and folder links are skipped.
 */
#include <windows.h>

#include "core/common/joined_words_win32.h"
#include "core/common/long_path.h"
#include "core/common/unique_handle.h"
#include "core/common/win32_error.h"
#include "folder_listing.h"

namespace Ravenquill::Core::PayloadDetail {
namespace {

// Appends to files rather than returning a list, so one vector collects every level of the
// recursion.
void ListInto(const std::wstring& directory, const std::wstring& relativeDirectory, std::vector<ListedFile>& files) {
    WIN32_FIND_DATAW data{};
    // LongPath lets folders past the classic length limit be searched; FindExInfoBasic skips short
    // names, and large fetch asks for bigger batches.
    UniqueFindHandle find(FindFirstFileExW(LongPath(directory + L"\\*").c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!find) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return;  // a drive root with nothing on it has no "." entry either
        ThrowWin32Error(code, directory);
    }
    for (;;) {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") {
            const std::wstring relative = relativeDirectory.empty() ? name : relativeDirectory + L"\\" + name;
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                // Junctions and directory links are not followed: they could lead in a circle.
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                    ListInto(directory + L"\\" + name, relative, files);
            } else {
                // The size is joined from two 32-bit halves into one 64-bit count, so files over 4
                // GiB keep their length.
                const auto length = static_cast<std::int64_t>(JoinWords(data.nFileSizeHigh, data.nFileSizeLow));
                files.push_back(ListedFile{relative, length});
            }
        }
        // Only ERROR_NO_MORE_FILES ends the listing quietly; any other failure throws with the
        // folder's path.
        if (!FindNextFileW(find.get(), &data)) {
            const DWORD code = GetLastError();
            if (code == ERROR_NO_MORE_FILES) return;
            ThrowWin32Error(code, directory);
        }
    }
}

}  // namespace

std::vector<ListedFile> ListFilesBelow(const std::wstring& root) {
    std::wstring directory = root;
    while (directory.size() > 1 && (directory.back() == L'\\' || directory.back() == L'/')) directory.pop_back();
    std::vector<ListedFile> files;
    ListInto(directory, L"", files);
    return files;
}

}  // namespace Ravenquill::Core::PayloadDetail
