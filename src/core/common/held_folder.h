#pragma once
// Changes that stay inside one folder, however others change the disk meanwhile. A run with an
// administrator's rights may act in a folder that a standard user can also write: a level swapped
// for a junction between a check and the change would make it delete or write anything on the
// machine. So the folder is held open against renaming, and each change opens its target without
// following a link, checks on that handle that the object lies exactly at the named path inside
// the folder (the system's own path for the handle: a link at any level would show another one),
// and changes it through that same handle. Folders are listed and walked through their handles.
// Nothing is remembered from one change to the next. Portable: tested natively over a model.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "file_objects.h"

namespace Ravenquill::FileSystem {

// A folder held open against renaming and deletion: released when destroyed.
class FolderHold {
public:
    virtual ~FolderHold() = default;
};

// "The path leads through a link to another folder": the message of every refusal.
extern const wchar_t ThroughLinkMessage[];

class HeldFolder {
public:
    // Opens the folder (a full path) and holds it until destroyed. A folder that is itself a link
    // is refused unless `followItself`; a missing one fails with DirectoryNotFoundException.
    HeldFolder(FileObjects& objects, const std::wstring& folder, bool followItself = false);
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    const std::wstring& Folder() const noexcept { return folder_; }
    // Whether the full path lies strictly inside the folder, by its text.
    bool Contains(const std::wstring& fullPath) const noexcept;

    // Every path below is a full path strictly inside the folder. A target that lies elsewhere
    // once opened (a link on the way) is refused with an IOException, and nothing is changed.

    // Deletes the file; nothing when none is there or a folder is; a link goes as a link.
    void RemoveFile(const std::wstring& path);
    // Deletes the folder when it holds nothing; a link or a missing folder stays.
    void DeleteEmptyFolder(const std::wstring& path);
    // Deletes the folder and everything in it; links inside go as links, never entered. A folder
    // that is itself a link, or missing, stays.
    void DeleteTree(const std::wstring& path);
    // Renames a file to another name in the same folder, replacing a file there if asked (one that
    // another program holds with delete sharing is renamed away first and deleted).
    void Move(const std::wstring& from, const std::wstring& to, bool replace);
    // A new file opened for writing; none when something of that name is there.
    std::unique_ptr<FileObject> CreateNewFile(const std::wstring& path, Protection protection);
    // The file opened for writing and emptied, made when there is none. A link there is refused.
    std::unique_ptr<FileObject> OpenToReplace(const std::wstring& path, Protection protection);
    // Clears the file's attributes (read-only among them); a link there is refused.
    void SetNormalAttributes(const std::wstring& path);
    // Makes the folder if missing: true when made. A file in the way fails with the platform's error.
    bool CreateFolder(const std::wstring& path, Protection protection);

private:
    // The object at the path, opened and checked; none when nothing is there (Change, WriteExisting)
    // or something is (CreateNew).
    std::unique_ptr<FileObject> OpenChecked(const std::wstring& path, OpenIntent intent,
                                            Protection protection = Protection::Inherited,
                                            FileObject* folder = nullptr);
    // The folder holding the path, opened and checked, held while the caller acts in it.
    std::unique_ptr<FileObject> HoldParent(const std::wstring& path);
    void Check(FileObject& object, const std::wstring& path, OpenIntent intent);
    void DeleteContents(FileObject& folder, const std::wstring& path);
    std::wstring Expected(const std::wstring& path) const;
    void ThrowIfOutside(const std::wstring& path) const;

    FileObjects& objects_;
    std::wstring folder_;
    std::unique_ptr<FileObject> held_;
    // The folder's own path as the system gives it. Read once: while held, the folder and the
    // folders above it cannot be renamed, so it does not change.
    std::wstring final_;
};

// The folders a machine holds at the moment, and its changes routed through them: a path inside
// one (the innermost) is changed under its rules; any other path through its own folder, held for
// that one change, so that at least its last level is not followed.
class HeldFolders {
public:
    explicit HeldFolders(FileObjects& objects) : objects_(objects) {}

    class Hold final : public FolderHold {
    public:
        Hold(HeldFolders& owner, std::unique_ptr<HeldFolder> folder, Protection madeInside);
        ~Hold() override;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        friend class HeldFolders;
        HeldFolders& owner_;
        std::unique_ptr<HeldFolder> folder_;
        Protection madeInside_;
    };
    // Holds the folder (a full path, itself no link) until the hold ends; what is made inside it
    // meanwhile gets the protection.
    [[nodiscard]] std::unique_ptr<Hold> HoldFolder(const std::wstring& folder,
                                                   Protection madeInside = Protection::Inherited);

    void DeleteFileIfExists(const std::wstring& path);
    void DeleteDirectoryIfEmpty(const std::wstring& path);
    void DeleteTree(const std::wstring& path);
    void Move(const std::wstring& from, const std::wstring& to, bool replace);
    void SetNormalAttributes(const std::wstring& path);
    std::unique_ptr<FileObject> CreateNewFile(const std::wstring& path);
    std::unique_ptr<FileObject> OpenToReplace(const std::wstring& path);
    // Makes the folder and its missing parents, handing each one made to `made`; the folders made
    // inside a held folder get its protection, the others `outside`.
    void CreateDirectories(const std::wstring& path, Protection outside,
                           const std::function<void(const std::wstring&)>& made);

private:
    // Runs the change under the innermost hold that contains the path, or under its own folder.
    template <class Change>
    auto Under(const std::wstring& path, Change&& change);

    FileObjects& objects_;
    std::mutex mutex_;
    std::vector<Hold*> holds_;
};

}  // namespace Ravenquill::FileSystem
