#pragma once
// Files and folders as opened objects: each is opened without following a link at its own level,
// asked about and changed through its handle, so that what is checked is what is changed. The
// rules that keep a run inside one folder (held_folder.h) sit on top; the machine's handles
// (file_objects_win32.cpp) or a test's model sit underneath. Failures are the exception kinds of
// errors.h with the system's error code.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Ravenquill::FileSystem {

// What an opened object is, read on its handle.
struct ObjectInfo {
    bool Directory = false;
    // A junction or a symbolic link, opened as itself.
    bool Link = false;
};

// One name in a folder, read through the folder's handle.
struct FolderEntry {
    std::wstring Name;
};

// Who may change what a run makes: as its folder says, or only administrators and the system
// (users may read and run it), as in the programs folder.
enum class Protection { Inherited, Administrators };

enum class OpenIntent {
    // An existing file or folder, only to be asked about: shuts nobody out.
    Inspect,
    // An existing file or folder, to be asked about, deleted or renamed: none when nothing is there.
    Change,
    // An existing folder, listed and held so that it cannot be renamed or deleted meanwhile.
    Hold,
    // The same, the folder reached however its path leads (a link at its own level followed).
    HoldFollowing,
    // An existing folder held as by Hold, to be emptied and deleted through the handle.
    HoldToDelete,
    // A new file for writing, only where nothing of that name is: none when something is.
    CreateNew,
    // An existing file for writing, neither truncated nor replaced by the opening: none when no
    // file is there.
    WriteExisting,
};

class FileObject {
public:
    virtual ~FileObject() = default;
    virtual ObjectInfo Info() = 0;
    // The full path the system gives for the object now, however it was reached.
    virtual std::wstring FinalPath() = 0;
    // A folder's entries, "." and ".." left out.
    virtual std::vector<FolderEntry> List() = 0;
    // Deletes the object (read-only cleared first); a folder must be empty. A link goes as a link.
    virtual void Delete() = 0;
    // Gives the object the full path, replacing a file there if asked. `folder` is the object's
    // folder, checked and held by the caller: where the system can, the new name is made relative
    // to that handle, so that no level of the path is resolved again.
    virtual void Rename(const std::wstring& fullPath, bool replace, FileObject& folder) = 0;
    // Clears read-only, hidden, system and every other attribute.
    virtual void SetNormalAttributes() = 0;
    // Writing a file opened for it.
    virtual void Truncate() = 0;
    virtual void Write(std::span<const std::byte> bytes) = 0;
    // Flushes and closes; failures of closing are reported here. A second call does nothing.
    virtual void Close() = 0;
};

class FileObjects {
public:
    virtual ~FileObjects() = default;
    // Opens what the path names without following a link at its last level; earlier levels are
    // resolved by the system (the caller checks where the object turned out to be). A missing
    // folder on the way fails with DirectoryNotFoundException.
    // A file to write (CreateNew, WriteExisting) is opened relative to `folder`, its folder checked
    // and held by the caller, where given and where the system can: its name alone, no level of the
    // path resolved again.
    virtual std::unique_ptr<FileObject> Open(const std::wstring& path, OpenIntent intent,
                                             Protection protection = Protection::Inherited,
                                             FileObject* folder = nullptr) = 0;
    // Makes one folder whose parent exists: true when made, false when a folder or link of that
    // name is there.
    virtual bool CreateFolder(const std::wstring& path, Protection protection) = 0;

    // The machine's objects; natively none (every call refuses).
    static FileObjects& ThisMachine();
};

}  // namespace Ravenquill::FileSystem
