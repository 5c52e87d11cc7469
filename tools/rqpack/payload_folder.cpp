/*
 * Lists a payload folder for packing. It walks the folder depth-first, takes regular files and
 * links to files inside the folder as files, and records a message for every entry it cannot pack
 * rather than stopping at the first one. Reader gathers files, problems and the tops of empty
 * folder nests into one PayloadFolder, with package paths joined by '\', and then sorts each list.
 * The text functions word the refusals made by both the listing and PathRefusals, each quoting its
 * path with control characters escaped.
 */
#include "payload_folder.h"

#include <algorithm>
#include <system_error>

#include "core/common/text.h"
#include "core/payload/payload_names.h"
#include "fs_path.h"

namespace Ravenquill::Tools {
namespace {

namespace fs = std::filesystem;
using Core::FileNames::NameFault;

std::wstring Quoted(std::wstring_view text) { return L"\"" + Text::EscapeControls(text) + L"\""; }

// A name as the folder holds it, or nothing when its bytes are no UTF-8 (only a Linux name can be).
std::optional<std::wstring> NameText(const fs::path& name) {
#ifdef _WIN32
    return FromFsPath(name);
#else
    const std::string& bytes = name.native();
    std::wstring text = Text::FromUtf8(bytes);
    // The decoded text must be well formed and must encode back to exactly the same bytes;
    // otherwise the decode lost or changed something, and the text would name another file.
    if (!Text::IsWellFormedUtf16(text) || Text::ToUtf8(text) != bytes) return std::nullopt;
    return text;
#endif
}

// A name that is no UTF-8, shown with each byte outside printable ASCII as \xNN.
std::wstring ShownBytes(const fs::path& name) { return Text::FromUtf8(PrintableBytes(name.string())); }

bool IsInside(const fs::path& path, const fs::path& root) {
    // Compares whole components: /a/b/c is inside /a/b, but /a/bc is not, and the root itself is
    // not inside, since the path needs at least one component more.
    const auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end() && p != path.end();
}

class Reader {
public:
    // The root is made canonical once so that every link target, which is canonical too, can be
    // compared with it.
    explicit Reader(const fs::path& root) : root_(root), canonicalRoot_(fs::canonical(root)) {}

    PayloadFolder Read() {
        Walk(root_, L"");
        // Sorting by UTF-8 bytes gives code-point order on every platform, whereas UTF-16 wide
        // strings sort surrogates differently; WritePackage writes the files in this order.
        std::sort(result_.Files.begin(), result_.Files.end(), [](const FolderFile& a, const FolderFile& b) {
            return Text::ToUtf8(a.PackagePath) < Text::ToUtf8(b.PackagePath);
        });
        std::sort(result_.Problems.begin(), result_.Problems.end());
        std::sort(result_.EmptyFolders.begin(), result_.EmptyFolders.end());
        return std::move(result_);
    }

private:
    // Lists the folder; true when it holds a file at any depth.
    bool Walk(const fs::path& folder, const std::wstring& relative) {
        std::vector<fs::directory_entry> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry);
        bool holdsFiles = false;
        std::vector<std::wstring> emptyHere;
        for (const fs::directory_entry& entry : entries) {
            const std::optional<std::wstring> name = NameText(entry.path().filename());
            // The escaped bytes serve only to name the entry in the message.
            const std::wstring shownName = name ? *name : ShownBytes(entry.path().filename());
            const std::wstring path = relative.empty() ? shownName : relative + L"\\" + shownName;
            // A refused name makes no empty folder of the one holding it: what it holds is told.
            if (!name) {
                Problem(Quoted(path) + L" is no UTF-8 text, which the installer cannot name on Windows: rename it");
                // A refused entry still counts as content, so its folder is not also told as
                // empty.
                holdsFiles = true;
                continue;
            }
            if (const std::optional<NameFault> fault = Core::FileNames::FindNameFault(*name)) {
                Problem(NameFaultText(path, {*name, *fault}));
                holdsFiles = true;
                continue;
            }
            // symlink_status looks at the link itself, so a link to a folder is never walked as a
            // folder.
            const fs::file_status status = entry.symlink_status();
            if (fs::is_symlink(status)) {
                Link(entry.path(), path);
                holdsFiles = true;
            } else if (fs::is_directory(status)) {
                // An empty subfolder is held back here; whether it is told depends on this
                // folder's own result.
                if (Walk(entry.path(), path))
                    holdsFiles = true;
                else
                    emptyHere.push_back(path);
            } else if (fs::is_regular_file(status)) {
                result_.Files.push_back({entry.path(), path, static_cast<std::int64_t>(entry.file_size())});
                holdsFiles = true;
            } else {
                Problem(Quoted(path) + L" is neither a file nor a folder (a pipe, socket or device): remove it");
                holdsFiles = true;
            }
        }
        // Only the top of a nest of empty folders is told: the rest go with it.
        if (holdsFiles || relative.empty())
            result_.EmptyFolders.insert(result_.EmptyFolders.end(), emptyHere.begin(), emptyHere.end());
        return holdsFiles;
    }

    // A link to a file inside the folder is that file; any other link is a problem.
    void Link(const fs::path& link, const std::wstring& path) {
        std::error_code error;
        // The error_code overload turns a dangling link into a problem instead of an exception.
        const fs::path target = fs::canonical(link, error);
        if (error) {
            Problem(Quoted(path) + L" is a link that leads nowhere (" +
                    Quoted(FromFsPath(fs::read_symlink(link, error))) + L"): remove it or make it a file");
            return;
        }
        if (!IsInside(target, canonicalRoot_)) {
            Problem(Quoted(path) + L" is a link to " + Quoted(FromFsPath(target)) +
                    L", outside the payload folder: the build machine's file would be shipped; copy the file in "
                    L"instead");
            return;
        }
        if (!fs::is_regular_file(target, error)) {
            Problem(Quoted(path) +
                    L" is a link to a folder, which a package cannot carry as a link: copy the "
                    L"folder in instead, or link each file");
            return;
        }
        // The link itself stays the source, so reading it follows the link; the length is taken
        // from the target.
        result_.Files.push_back({link, path, static_cast<std::int64_t>(fs::file_size(target))});
    }

    void Problem(std::wstring text) { result_.Problems.push_back(std::move(text)); }

    fs::path root_;
    fs::path canonicalRoot_;
    PayloadFolder result_;
};

// One wording for each name fault; the final return gives an empty text for a value outside the
// cases.
std::wstring_view FaultWords(NameFault fault) {
    switch (fault) {
        case NameFault::Empty:
            return L"is no name (\".\" and \"..\" are steps between folders)";
        case NameFault::RefusedCharacter:
            return L"holds a character that no Windows name holds (\\ / : * ? \" < > | or a control character)";
        case NameFault::TrailingDotOrBlank:
            return L"ends in a dot or a blank, which Windows drops, naming another file";
        case NameFault::DeviceName:
            return L"is a device name on Windows (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension)";
        case NameFault::TooLong:
            return L"is longer than the 255 characters a Windows name may hold";
        case NameFault::NotUnicode:
            return L"holds half of a UTF-16 surrogate pair";
    }
    return L"";
}

}  // namespace

PayloadFolder ReadPayloadFolder(const std::wstring& folder) { return Reader(ToFsPath(folder)).Read(); }

std::wstring ClashText(const std::pair<std::wstring, std::wstring>& clash) {
    return Quoted(clash.first) + L" and " + Quoted(clash.second) +
           L" are one file on Windows, which ignores letter case and drops dots and blanks at a name's end: rename "
           L"one of them";
}

std::wstring InstallerNameText(const std::wstring& path) {
    return Quoted(path) +
           L" takes a name the installer writes itself (its uninstaller \"uninstall.exe\" and its folder "
           L"\".ravenquill\" beside the files): rename it";
}

std::wstring NameFaultText(const std::wstring& path, const Core::FileNames::PathFault& fault) {
    // A level other than the last is named on its own too.
    const bool last = path.ends_with(fault.Level) &&
                      (path.size() == fault.Level.size() || path[path.size() - fault.Level.size() - 1] == L'\\');
    // For "docs\CON\a.txt" with the level "CON", the message quotes the path, then ": \"CON\"";
    // for "docs\CON" only the path is quoted.
    const std::wstring what = last ? Quoted(path) : Quoted(path) + L": " + Quoted(fault.Level);
    return what + L" " + std::wstring(FaultWords(fault.Fault)) + L": rename it";
}

std::vector<std::wstring> PathRefusals(const std::vector<std::wstring>& paths) {
    // Per-path faults come first, in the order of the paths, then at most one installer name and
    // at most one clash.
    std::vector<std::wstring> refusals;
    for (const std::wstring& path : paths)
        if (const std::optional<Core::FileNames::PathFault> fault = Core::FileNames::FindPathFault(path))
            refusals.push_back(NameFaultText(path, *fault));
    if (const std::optional<std::wstring> own = Core::PayloadNames::FindInstallerName(paths))
        refusals.push_back(InstallerNameText(*own));
    if (const auto clash = Core::PayloadNames::FindClash(paths)) refusals.push_back(ClashText(*clash));
    return refusals;
}

}  // namespace Ravenquill::Tools
