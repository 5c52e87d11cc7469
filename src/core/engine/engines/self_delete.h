#pragma once
// What is left of an installation after its removal: the uninstaller that ran it cannot delete its
// own file while it runs, and the folder (with the folders the installation made above it) cannot
// go while that file is in it. Once the removal is done, the uninstaller copies its own program
// (an installer: the uninstaller it carries) to the temporary folder and starts that copy, through
// a hidden command processor, as the clean-up helper; the command processor deletes the copy once
// the helper has ended. The helper waits for
// the uninstaller's process itself to end, takes the product's lock (no installation of the product
// runs meanwhile), and only then deletes: "uninstall.exe" only while it is still the very file that
// ran and no newer installation's record lies beside it (or "uninstall.exe.old", where a newer
// installation renamed that very file), then each folder only when it is empty.
//
// The copy lies in a folder made for it alone. A removal with an administrator's rights starts the
// helper with those rights, so its folder is made in the system's own temporary folder (where
// standard users may make things but neither rename nor delete what others made) with permissions
// that let only administrators and SYSTEM change it; and the copy is held open, shared for neither
// writing nor deleting, from the moment it is made until the helper runs from it. A removal with a
// user's rights makes the folder in the user's temporary folder, as the user's.
//
// No folder's name is ever read by the command processor: its command is fixed text naming the
// copy relative to its working folder, the one that holds the copy's folder (the names of both are
// this program's own, of letters, digits and '-'), and the helper takes everything
// else from the environment it is given (Request), read by this program alone: no variable of the
// helper's names comes from the environment the removal inherited. A path is not passed to the
// command processor through a variable either: Wine's expands "%...%" and "!...!" inside a
// variable's value under delayed expansion. Nor does any process keep the copy's folder as its
// working folder, so the command processor can remove it once the helper has ended.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/file_identity.h"
#include "uninstall_engine.h"

namespace Ravenquill::Core::SelfDelete {

// The argument that makes the program the clean-up helper: its first and only one. Never listed in
// the usage text.
inline constexpr std::wstring_view HelperSwitch = L"--rq-clean-up";
// The start of the names of the helper copy's folder and file.
inline constexpr std::wstring_view HelperFilePrefix = L"Ravenquill-cleanup-";

// How long the helper waits for the uninstaller to end, and then for another run of the product.
inline constexpr std::chrono::minutes UninstallerWait{5};
inline constexpr std::chrono::minutes ProductWait{10};

// What the helper is told, through environment variables of its own.
struct Request {
    // The uninstaller's process: its id and its creation time (FILETIME ticks), so that another
    // process given the same id later is never taken for it.
    std::uint32_t ProcessId = 0;
    std::uint64_t ProcessCreated = 0;
    // The install folder, a full path without a trailing separator.
    std::wstring Folder;
    // The uninstaller's program file; none when it could not be told, and then no file is deleted.
    // The same identity is the same file, unchanged, whatever its name is now.
    std::optional<FileSystem::FileIdentity> Uninstaller;
    std::wstring ProductId;
    bool PerMachine = false;
    // The folders above Folder to remove after it when empty, innermost first
    // (UninstallRules::ParentsToRemove).
    std::vector<std::wstring> Parents;

    bool operator==(const Request&) const = default;

    // The variables that carry the request: name and value each. A parent that holds a '|' (which no
    // folder name on Windows can) is left out, as the list is joined with it.
    std::vector<std::pair<std::wstring, std::wstring>> ToEnvironment() const;
    // The request the variables carry; none when one is missing or malformed, or the folder is no
    // full path. The function gives a variable's value, none for a missing one.
    static std::optional<Request> FromEnvironment(
        const std::function<std::optional<std::wstring>(const std::wstring& name)>& variable);
    // The helper's environment block: the inherited block (each variable ended by a NUL, the block
    // by another) without any variable of the helper's names, whatever the user set there, and then
    // this request's variables. A variable this request does not set is therefore absent: none.
    std::wstring EnvironmentBlock(std::wstring_view inherited) const;
};

// What the helper does to the machine; the machine itself on Windows, a fake in native tests.
class CleanUpSystem {
public:
    virtual ~CleanUpSystem() = default;
    // Whether the process has ended within the wait. A process that is gone, or a process that now
    // has the id but was created at another time, has ended.
    virtual bool WaitForProcessEnd(std::uint32_t processId, std::uint64_t created, std::chrono::milliseconds wait) = 0;
    // Takes the product's lock (ProductLock), held until the machine goes; false when another run
    // held it for the whole wait.
    virtual bool LockProduct(const std::wstring& productId, bool perMachine, std::chrono::milliseconds wait) = 0;
    // Whether an installation's record lies in the folder (".ravenquill\record.json").
    virtual bool RecordExists(const std::wstring& folder) = 0;
    // Deletes the file only when, opened, it is the file of that identity: true when it was deleted.
    // A missing file, another file and a file that cannot be deleted all stay (false).
    virtual bool DeleteIfSameFile(const std::wstring& path, const FileSystem::FileIdentity& identity) = 0;
    // Removes the folder only when it is empty: true when it was removed. A folder that is not
    // empty yet is tried again for a moment, as a name just deleted may stay until let go.
    virtual bool RemoveEmptyFolder(const std::wstring& path) = 0;

    // Windows: this computer as the helper's machine.
    static std::unique_ptr<CleanUpSystem> ThisMachine();
};

enum class Outcome {
    Done,
    // The uninstaller still ran after UninstallerWait: nothing was touched.
    UninstallerStillRunning,
    // Another run of the product held its lock after ProductWait: nothing was touched.
    ProductBusy,
};

// The helper's work, in order: the uninstaller's end, the product's lock, the uninstaller's file,
// the empty folders.
Outcome CleanUp(const Request& request, CleanUpSystem& machine);

// Who may change the copy's folder.
enum class FolderAccess {
    // As the parent folder gives it: the user's own temporary folder, for a removal with the user's
    // rights.
    Inherited,
    // Administrators and SYSTEM alone (AdministratorsOnlySddl), whatever the parent gives.
    AdministratorsOnly,
};

// What starting the helper asks of the system: the system itself on Windows, a fake in native tests.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Whether this process, and so the helper, runs with an administrator's rights.
    virtual bool Elevated() = 0;
    // The system's own temporary folder, asked of the system (never of a variable a user can set).
    virtual std::wstring SystemTemporaryFolder() = 0;
    // The user's temporary folder.
    virtual std::wstring UserTemporaryFolder() = 0;
    // A number nobody can guess, for a name nobody has taken beforehand.
    virtual std::uint64_t UnguessableNumber() = 0;
    // Makes the folder, new, with that access, and holds it against renaming and deletion until the
    // launcher goes: false when anything has its name already. Other failures are raised.
    virtual bool MakeFolder(const std::wstring& path, FolderAccess access) = 0;
    // Writes a copy of this program there as a new file and holds it open, shared for reading only,
    // until the launcher goes; the copy held is checked to be this program's very bytes. A failure is
    // raised.
    virtual void MakeHeldCopy(const std::wstring& path) = 0;
    // The environment block this process's children inherit.
    virtual std::wstring InheritedEnvironment() = 0;
    // Starts the command processor of the system folder, hidden, with these arguments, working
    // folder and environment block; returns once the program it starts from the copy runs (or the
    // command processor has ended). A refused start is raised.
    virtual void StartCommandProcessor(const std::wstring& arguments, const std::wstring& workingFolder,
                                       std::wstring environment) = 0;
    // After a failed start: the copy and its folder deleted, as far as they can be.
    virtual void Remove(const std::wstring& copy, const std::wstring& folder) noexcept = 0;
};

// The helper for the request started through the launcher: its folder and held copy made, the
// command processor started in that folder. A failure is raised, and nothing is left then.
void StartHelper(const Request& request, Launcher& launcher);

// Windows: the identity of the file at the path (not of a link's target); none when it cannot be
// opened.
std::optional<FileSystem::FileIdentity> IdentityOf(const std::wstring& path);
// Windows: the request for the found installation's clean-up once this process has ended: this
// process, the found folder in full form, this program's file (Host().ExecutablePath()), the
// record's product id and scope and the folders it made above the folder.
Request RequestAfterThisProcess(const FoundInstallation& found);

// Windows: starts the helper for the found installation's folder (StartHelper with this system's
// launcher; returns once the helper runs); a failure to start it is raised, and nothing is left in
// the temporary folder then. Nothing in the native build.
void Schedule(const FoundInstallation& found);
// Windows: the helper mode, with its request from the environment; its exit code (0 done, 1 not).
int RunHelper() noexcept;

}  // namespace Ravenquill::Core::SelfDelete
