#include "held_folder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "best_effort.h"
#include "errors.h"
#include "path.h"
#include "random_name.h"
#include "retry.h"
#include "text.h"
#include "undo_on_failure.h"

namespace Ravenquill::FileSystem {

const wchar_t ThroughLinkMessage[] = L"Путь проходит через ссылку на другую папку.";

namespace {

[[noreturn]] void RefuseThroughLink(const std::wstring& path) {
    throw IOException(std::wstring(ThroughLinkMessage) + L" : " + path);
}

bool IsInsideText(std::wstring_view fullPath, std::wstring_view folder) noexcept {
    const std::wstring_view base = Path::TrimEndingSeparators(folder);
    if (base.empty() || fullPath.size() <= base.size() + 1) return false;
    // A root such as "C:\" keeps its separator.
    const std::size_t next = Path::IsSeparator(base.back()) ? base.size() - 1 : base.size();
    return Path::IsSeparator(fullPath[next]) && Text::StartsWithIgnoreCase(fullPath, base);
}

// A name no earlier run left beside the file: a file replaced while another program holds it goes
// there until its holder lets go of it.
std::wstring ReplacedName() { return L".rq-replaced-" + RandomHexDigits(12); }

// A file deleted inside a folder keeps its name there until every other process that has it open
// (another removal reading the record) lets go of it: the emptied folder is "not empty" until then.
constexpr auto EmptiedFolderPauses = EvenPauses<20>(std::chrono::milliseconds(50));

void DeleteEmptiedFolder(FileObject& folder) {
    const bool deleted = TryRepeatedly(
        EmptiedFolderPauses,
        [&] {
            try {
                folder.Delete();
                return true;
            } catch (const IOException& failure) {
                if (failure.ErrorCode() != DirectoryNotEmptyCode) throw;
                return false;
            }
        },
        [] { return true; });
    // Still held after the last pause: that failure is the answer.
    if (!deleted) folder.Delete();
}

}  // namespace

HeldFolder::HeldFolder(FileObjects& objects, const std::wstring& folder, bool followItself)
    : objects_(objects), folder_(Path::TrimEndingSeparators(folder)) {
    if (folder_.empty() || !Path::IsPathRooted(folder_)) throw ArgumentException(L"Путь не является полным путём.");
    // A bare "C:" would name the current folder of the drive.
    if (folder_.back() == L':') folder_ += Path::Separator;
    held_ = objects_.Open(folder_, followItself ? OpenIntent::HoldFollowing : OpenIntent::Hold);
    if (!held_) throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + folder_, 3);
    const ObjectInfo info = held_->Info();
    if (!info.Directory) throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + folder_, 3);
    if (info.Link && !followItself) RefuseThroughLink(folder_);
    final_ = std::wstring(Path::TrimEndingSeparators(held_->FinalPath()));
    if (!final_.empty() && final_.back() == L':') final_ += Path::Separator;
}

bool HeldFolder::Contains(const std::wstring& fullPath) const noexcept { return IsInsideText(fullPath, folder_); }

void HeldFolder::ThrowIfOutside(const std::wstring& path) const {
    if (!Contains(path)) throw ArgumentException(L"Путь ведёт за пределы папки: " + path);
}

std::wstring HeldFolder::Expected(const std::wstring& path) const {
    std::wstring_view rest = std::wstring_view(path).substr(Path::TrimEndingSeparators(folder_).size());
    while (!rest.empty() && Path::IsSeparator(rest.front())) rest.remove_prefix(1);
    return Path::Combine(final_, Path::TrimEndingSeparators(rest));
}

void HeldFolder::Check(FileObject& object, const std::wstring& path, OpenIntent intent) {
    // The system names the object by where it is: through a link at any level, that is elsewhere.
    std::wstring final = object.FinalPath();
    if (Text::EqualsIgnoreCase(Path::TrimEndingSeparators(final), Expected(path))) return;
    // A file this call made where a link led is no file of ours to leave there.
    if (intent == OpenIntent::CreateNew) RunIgnoringFailure([&] { object.Delete(); });
    RefuseThroughLink(path);
}

std::unique_ptr<FileObject> HeldFolder::OpenChecked(const std::wstring& path, OpenIntent intent, Protection protection,
                                                    FileObject* folder) {
    std::unique_ptr<FileObject> object = objects_.Open(path, intent, protection, folder);
    if (object) Check(*object, path, intent);
    return object;
}

std::unique_ptr<FileObject> HeldFolder::HoldParent(const std::wstring& path) {
    const std::wstring parent = Path::GetDirectoryName(path);
    if (Text::EqualsIgnoreCase(Path::TrimEndingSeparators(parent), Path::TrimEndingSeparators(folder_))) return nullptr;
    std::unique_ptr<FileObject> folder = OpenChecked(parent, OpenIntent::Hold);
    if (!folder) throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + path, 3);
    const ObjectInfo info = folder->Info();
    if (info.Link) RefuseThroughLink(parent);
    if (!info.Directory) throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + path, 3);
    return folder;
}

void HeldFolder::RemoveFile(const std::wstring& path) {
    ThrowIfOutside(path);
    const std::unique_ptr<FileObject> object = OpenChecked(path, OpenIntent::Change);
    if (!object || object->Info().Directory) return;
    object->Delete();
}

void HeldFolder::DeleteEmptyFolder(const std::wstring& path) {
    ThrowIfOutside(path);
    const std::unique_ptr<FileObject> folder = OpenChecked(path, OpenIntent::HoldToDelete);
    if (!folder) return;
    const ObjectInfo info = folder->Info();
    if (!info.Directory || info.Link || !folder->List().empty()) return;
    folder->Delete();
}

void HeldFolder::DeleteTree(const std::wstring& path) {
    ThrowIfOutside(path);
    const std::unique_ptr<FileObject> folder = OpenChecked(path, OpenIntent::HoldToDelete);
    if (!folder) return;
    const ObjectInfo info = folder->Info();
    if (!info.Directory) return;
    if (info.Link) RefuseThroughLink(path);
    DeleteContents(*folder, path);
    DeleteEmptiedFolder(*folder);
}

void HeldFolder::DeleteContents(FileObject& folder, const std::wstring& path) {
    // What the listing says of an entry is not trusted: each is opened and asked on its own handle.
    for (const FolderEntry& entry : folder.List()) {
        const std::wstring child = Path::Combine(path, entry.Name);
        std::unique_ptr<FileObject> object = OpenChecked(child, OpenIntent::Change);
        if (!object) continue;
        const ObjectInfo info = object->Info();
        if (info.Directory && !info.Link) {
            // Listed and deleted through a handle that holds it meanwhile; the first one, open for
            // deletion, would keep the second from shutting others' deletion out.
            object.reset();
            object = OpenChecked(child, OpenIntent::HoldToDelete);
            if (!object) continue;
            const ObjectInfo now = object->Info();
            if (now.Directory && !now.Link) {
                DeleteContents(*object, child);
                DeleteEmptiedFolder(*object);
                continue;
            }
        }
        object->Delete();
    }
}

void HeldFolder::Move(const std::wstring& from, const std::wstring& to, bool replace) {
    ThrowIfOutside(from);
    ThrowIfOutside(to);
    if (!Text::EqualsIgnoreCase(Path::GetDirectoryName(from), Path::GetDirectoryName(to)))
        throw ArgumentException(L"Файл переносится только в пределах своей папки: " + to);
    const std::unique_ptr<FileObject> heldParent = HoldParent(from);
    FileObject& parent = heldParent ? *heldParent : *held_;
    const std::unique_ptr<FileObject> source = OpenChecked(from, OpenIntent::Change);
    if (!source) throw FileNotFoundException(L"Не удается найти указанный файл. : " + from, 2);
    const std::wstring target = Expected(to);
    std::exception_ptr refusal;
    try {
        source->Rename(target, replace, parent);
        return;
    } catch (const UnauthorizedAccessException&) {
        refusal = std::current_exception();
    } catch (const SharingViolationException&) {
        refusal = std::current_exception();
    }
    // A file that another program holds open while sharing it for deletion can still be renamed
    // away where the system will not replace it while it is open (Wine refuses always): the file
    // then moves into place, and the one renamed away goes once its holder lets go of it.
    if (!replace) std::rethrow_exception(refusal);
    const std::unique_ptr<FileObject> existing = OpenChecked(to, OpenIntent::Change);
    if (!existing || existing->Info().Directory) std::rethrow_exception(refusal);
    try {
        existing->Rename(Expected(Path::Combine(Path::GetDirectoryName(to), ReplacedName())), false, parent);
    } catch (...) {
        std::rethrow_exception(refusal);
    }
    {
        const UndoOnFailure putBack(
            [&]() noexcept { RunIgnoringFailure([&] { existing->Rename(target, false, parent); }); });
        source->Rename(target, false, parent);
    }
    RunIgnoringFailure([&] { existing->Delete(); });
}

std::unique_ptr<FileObject> HeldFolder::CreateNewFile(const std::wstring& path, Protection protection) {
    ThrowIfOutside(path);
    const std::unique_ptr<FileObject> parent = HoldParent(path);
    return OpenChecked(path, OpenIntent::CreateNew, protection, parent ? parent.get() : held_.get());
}

std::unique_ptr<FileObject> HeldFolder::OpenToReplace(const std::wstring& path, Protection protection) {
    ThrowIfOutside(path);
    const std::unique_ptr<FileObject> heldParent = HoldParent(path);
    FileObject* parent = heldParent ? heldParent.get() : held_.get();
    std::unique_ptr<FileObject> file;
    try {
        file = OpenChecked(path, OpenIntent::WriteExisting, Protection::Inherited, parent);
    } catch (const UnauthorizedAccessException&) {
        // A read-only or hidden file refuses to be opened for writing until its attributes go.
        SetNormalAttributes(path);
        file = OpenChecked(path, OpenIntent::WriteExisting, Protection::Inherited, parent);
    }
    if (file) {
        const ObjectInfo info = file->Info();
        // Written through, a link would put the bytes wherever it points.
        if (info.Link) RefuseThroughLink(path);
        if (info.Directory) throw UnauthorizedAccessException(L"Отказано в доступе. : " + path);
        file->Truncate();
        return file;
    }
    file = OpenChecked(path, OpenIntent::CreateNew, protection, parent);
    if (!file) throw IOException(L"Файл уже существует. : " + path, 80);
    return file;
}

void HeldFolder::SetNormalAttributes(const std::wstring& path) {
    ThrowIfOutside(path);
    const std::unique_ptr<FileObject> object = OpenChecked(path, OpenIntent::Change);
    if (!object) throw FileNotFoundException(L"Не удается найти указанный файл. : " + path, 2);
    if (object->Info().Link) RefuseThroughLink(path);
    object->SetNormalAttributes();
}

bool HeldFolder::CreateFolder(const std::wstring& path, Protection protection) {
    ThrowIfOutside(path);
    const std::unique_ptr<FileObject> parent = HoldParent(path);
    // Made at the path the held folders resolve to, not at one a level swapped meanwhile leads to.
    const bool made = objects_.CreateFolder(Expected(path), protection);
    const std::unique_ptr<FileObject> folder = OpenChecked(path, OpenIntent::Inspect);
    if (!folder) throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + path, 3);
    const ObjectInfo info = folder->Info();
    if (info.Link) RefuseThroughLink(path);
    if (!info.Directory) throw IOException(L"Невозможно создать файл, так как он уже существует. : " + path, 183);
    return made;
}

HeldFolders::Hold::Hold(HeldFolders& owner, std::unique_ptr<HeldFolder> folder, Protection madeInside)
    : owner_(owner), folder_(std::move(folder)), madeInside_(madeInside) {
    const std::lock_guard lock(owner_.mutex_);
    owner_.holds_.push_back(this);
}

HeldFolders::Hold::~Hold() {
    const std::lock_guard lock(owner_.mutex_);
    std::erase(owner_.holds_, this);
}

std::unique_ptr<HeldFolders::Hold> HeldFolders::HoldFolder(const std::wstring& folder, Protection madeInside) {
    return std::make_unique<Hold>(*this, std::make_unique<HeldFolder>(objects_, folder), madeInside);
}

template <class Change>
auto HeldFolders::Under(const std::wstring& path, Change&& change) {
    const Hold* innermost = nullptr;
    {
        const std::lock_guard lock(mutex_);
        for (const Hold* hold : holds_)
            if (hold->folder_->Contains(path) &&
                (!innermost || hold->folder_->Folder().size() > innermost->folder_->Folder().size()))
                innermost = hold;
    }
    if (innermost) return change(*innermost->folder_, std::optional<Protection>(innermost->madeInside_));
    const std::wstring parent = Path::GetDirectoryName(path);
    if (parent.empty() || parent == path) throw ArgumentException(L"Путь не является полным путём.");
    HeldFolder own(objects_, parent, true);
    return change(own, std::optional<Protection>());
}

void HeldFolders::DeleteFileIfExists(const std::wstring& path) {
    Under(path, [&](HeldFolder& folder, std::optional<Protection>) { folder.RemoveFile(path); });
}

void HeldFolders::DeleteDirectoryIfEmpty(const std::wstring& path) {
    try {
        Under(path, [&](HeldFolder& folder, std::optional<Protection>) { folder.DeleteEmptyFolder(path); });
    } catch (const DirectoryNotFoundException&) {
        // A folder whose parent went with it is not there to remove.
    }
}

void HeldFolders::DeleteTree(const std::wstring& path) {
    try {
        Under(path, [&](HeldFolder& folder, std::optional<Protection>) { folder.DeleteTree(path); });
    } catch (const DirectoryNotFoundException&) {
    }
}

void HeldFolders::Move(const std::wstring& from, const std::wstring& to, bool replace) {
    Under(from, [&](HeldFolder& folder, std::optional<Protection>) { folder.Move(from, to, replace); });
}

void HeldFolders::SetNormalAttributes(const std::wstring& path) {
    Under(path, [&](HeldFolder& folder, std::optional<Protection>) { folder.SetNormalAttributes(path); });
}

std::unique_ptr<FileObject> HeldFolders::CreateNewFile(const std::wstring& path) {
    return Under(path, [&](HeldFolder& folder, std::optional<Protection> made) {
        return folder.CreateNewFile(path, made.value_or(Protection::Inherited));
    });
}

std::unique_ptr<FileObject> HeldFolders::OpenToReplace(const std::wstring& path) {
    return Under(path, [&](HeldFolder& folder, std::optional<Protection> made) {
        return folder.OpenToReplace(path, made.value_or(Protection::Inherited));
    });
}

void HeldFolders::CreateDirectories(const std::wstring& path, Protection outside,
                                    const std::function<void(const std::wstring&)>& made) {
    if (path.find(L'\0') != std::wstring::npos) throw ArgumentException(L"Null character in path.");
    // Where to begin is asked by path; each level made is then checked as it is made.
    std::vector<std::wstring> missing;
    for (std::wstring level(Path::TrimEndingSeparators(path)); !level.empty();) {
        try {
            if (objects_.Open(level, OpenIntent::Inspect)) break;
        } catch (const DirectoryNotFoundException&) {
            // Its own folder is missing too: made first.
        }
        missing.push_back(level);
        const std::wstring parent = Path::GetDirectoryName(level);
        if (parent == level) break;
        level = parent;
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        // Inside a held folder its protection applies; elsewhere the caller's.
        const bool madeNow = Under(*level, [&](HeldFolder& folder, std::optional<Protection> inside) {
            return folder.CreateFolder(*level, inside.value_or(outside));
        });
        if (madeNow) made(*level);
    }
}

}  // namespace Ravenquill::FileSystem
