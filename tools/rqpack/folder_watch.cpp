/*
 * Builds the text that the build's folder watch compares. FolderListing walks each folder through
 * ListInto, which writes one line per entry: its kind, its escaped relative path and, for files
 * and links, a size-and-time stamp. It sorts these lines by path. WriteIfChanged then replaces the
 * list file, through a sibling ".new" file, only when the content differs.
 */
#include "folder_watch.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "fs_path.h"

namespace Ravenquill::Tools {
namespace {

namespace fs = std::filesystem;

// The time in the file system's own ticks: any change of the file's content moves it.
std::string Stamp(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    // Only a regular file has a size here; anything else counts 0. A file of 12 bytes whose time
    // count is 500 gives "12 500".
    const auto size = fs::is_regular_file(path, error) ? fs::file_size(path, error) : 0;
    if (error) return "-";
    return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

void ListInto(const fs::path& folder, std::vector<std::string>& lines) {
    for (fs::recursive_directory_iterator it(folder), end; it != end; ++it) {
        const fs::directory_entry& entry = *it;
        // The path is relative to the watched folder, with '/' between parts, and escaped so that
        // a line break in a name cannot split its line.
        const std::string path = PrintableBytes(entry.path().lexically_relative(folder).generic_string());
        // symlink_status sees a link as a link, not as what it leads to, and the iterator does not
        // enter a linked folder, since no follow option is given.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            // What a link leads to is watched as the link's own: a copy takes the file it leads to.
            std::error_code error;
            // With the error code, a link that cannot be read gives an empty target instead of
            // throwing.
            lines.push_back("link " + path + " -> " + PrintableBytes(fs::read_symlink(entry.path(), error).string()) +
                            " " + Stamp(entry.path()));
        } else if (fs::is_directory(status)) {
            lines.push_back("folder " + path);
        } else {
            lines.push_back("file " + path + " " + Stamp(entry.path()));
        }
    }
}

}  // namespace

std::string FolderListing(const std::vector<fs::path>& folders) {
    std::string text;
    for (const fs::path& folder : folders) {
        text += "watching " + PrintableBytes(folder.string()) + "\n";
        // A path that exists as a file is also written as missing.
        if (!fs::is_directory(folder)) {
            text += "missing\n";
            continue;
        }
        std::vector<std::string> lines;
        ListInto(folder, lines);
        // The iterator's order is unspecified, so without the sort the same tree could give
        // another text and a needless rewrite. Comparing from the first blank puts "folder a"
        // before "file a/b", because " a" < " a/b".
        std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            // By path: the kind word comes first on each line.
            return a.substr(a.find(' ')) < b.substr(b.find(' '));
        });
        for (const std::string& line : lines) text += line + "\n";
    }
    return text;
}

bool WriteIfChanged(const fs::path& file, const std::string& text) {
    {
        std::ifstream in(file, std::ios::binary);
        // A list file that does not exist or cannot be opened counts as different.
        if (in && std::string(std::istreambuf_iterator<char>(in), {}) == text) return false;
    }
    fs::create_directories(file.parent_path());
    // The new text is written beside the target and then renamed over it, so the list is replaced
    // in one step rather than truncated and refilled in place.
    const fs::path next = file.string() + ".new";
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing before the check makes a failed final flush show in the stream's state.
        out.close();
        if (!out) throw fs::filesystem_error("cannot write", next, std::make_error_code(std::errc::io_error));
    }
    fs::rename(next, file);
    return true;
}

}  // namespace Ravenquill::Tools
