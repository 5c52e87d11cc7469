// The self-deletion's request as the helper's environment carries it, and the helper's decisions
// over a machine that records what it is asked.
#include "core/engine/engines/self_delete.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"

namespace Ravenquill::Core::SelfDelete {
namespace {

using FileSystem::FileIdentity;

// Sample sets each field near an edge of its written form: the largest 32-bit process id, a volume
// whose top bits are set, an all-ones 64-bit field, and folder and product text holding '%', '!',
// '^' and '&', which the Windows command processor treats specially.
Request Sample() {
    Request request;
    request.ProcessId = 4294967295u;
    request.ProcessCreated = 133'800'000'000'000'000ull;
    request.Folder = L"C:\\Program Files\\AS10f %OS% x\\App";
    // 0x5A000000 is 1509949440 in decimal, the form RQ_CLEANUP_FILE is checked for below.
    request.Uninstaller = FileIdentity{0x5A000000u, 0xFFFF'FFFF'FFFF'FFFFull, 133'800'000'000'000'001ull, 1234};
    request.ProductId = L"Raven.Quill !OS! ^&";
    request.PerMachine = true;
    // The parents are listed from the inner folder outward.
    request.Parents = {L"C:\\Program Files\\AS10f %OS% x", L"C:\\Program Files"};
    return request;
}

// Read adapts the map to the lookup FromEnvironment takes: a name missing from the map answers
// nullopt, as an unset variable would. The map compares names by exact case.
std::optional<Request> Read(const std::map<std::wstring, std::wstring>& variables) {
    return Request::FromEnvironment([&](const std::wstring& name) -> std::optional<std::wstring> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    });
}

// Written gathers ToEnvironment's pairs into a map, so the request's order is lost and a repeated
// name would keep its last value.
std::map<std::wstring, std::wstring> Written(const Request& request) {
    std::map<std::wstring, std::wstring> variables;
    for (const auto& [name, value] : request.ToEnvironment()) variables[name] = value;
    return variables;
}

TEST(SelfDeleteRequestTest, TheEnvironmentCarriesTheRequestAsItIs) {
    // The second request drops the file identity and the parents and takes the user scope, so the
    // round trip also covers a request without its optional parts.
    Request withoutFile = Sample();
    withoutFile.Uninstaller.reset();
    withoutFile.Parents.clear();
    withoutFile.PerMachine = false;
    for (const Request& request : {Sample(), withoutFile}) {
        const std::map<std::wstring, std::wstring> variables = Written(request);
        EXPECT_EQ(Read(variables), request);
        // Every variable carries the RQ_CLEANUP_ prefix, the one EnvironmentBlock clears from the
        // inherited block below.
        for (const auto& [name, value] : variables) EXPECT_TRUE(name.starts_with(L"RQ_CLEANUP_")) << Text::ToUtf8(name);
    }
    const std::map<std::wstring, std::wstring> variables = Written(Sample());
    // The id and the creation time are written in decimal, joined by ':', without padding or sign.
    EXPECT_EQ(variables.at(L"RQ_CLEANUP_PROCESS"), L"4294967295:133800000000000000");
    EXPECT_EQ(variables.at(L"RQ_CLEANUP_SCOPE"), L"machine");
    // The four identity fields are written in order, each in decimal.
    EXPECT_EQ(variables.at(L"RQ_CLEANUP_FILE"), L"1509949440:18446744073709551615:133800000000000001:1234");
    // A parent with the list's separator names no folder on Windows: it is left out.
    Request odd = Sample();
    odd.Parents = {L"C:\\A|B", L"C:\\A"};
    EXPECT_EQ(Read(Written(odd))->Parents, std::vector<std::wstring>{L"C:\\A"});
}

// Each case starts from a valid written request and changes or removes a single variable; the
// whole request must then be refused, never read in part.
TEST(SelfDeleteRequestTest, AMissingOrMalformedVariableIsNoRequest) {
    struct Case {
        const char* label;
        const wchar_t* name;
        std::optional<std::wstring> value;  // none: left out
    };
    // 4294967296 is one past the largest 32-bit value and 18446744073709551616 one past the
    // largest 64-bit value, so parsing must reject an overflow rather than wrap. Signs and blanks
    // are refused, as is "Machine", so the scope is compared by exact case. The file and the
    // parents may be absent, but when present they must be well formed.
    const Case cases[] = {
        {"no process", L"RQ_CLEANUP_PROCESS", std::nullopt},
        {"no folder", L"RQ_CLEANUP_FOLDER", std::nullopt},
        {"no product", L"RQ_CLEANUP_PRODUCT", std::nullopt},
        {"no scope", L"RQ_CLEANUP_SCOPE", std::nullopt},
        {"process without its time", L"RQ_CLEANUP_PROCESS", L"12"},
        {"process id too large", L"RQ_CLEANUP_PROCESS", L"4294967296:1"},
        {"time too large", L"RQ_CLEANUP_PROCESS", L"1:18446744073709551616"},
        {"a sign", L"RQ_CLEANUP_PROCESS", L"+1:2"},
        {"a third number", L"RQ_CLEANUP_PROCESS", L"1:2:3"},
        {"an empty number", L"RQ_CLEANUP_PROCESS", L"1:"},
        {"blanks", L"RQ_CLEANUP_PROCESS", L" 1:2"},
        {"relative folder", L"RQ_CLEANUP_FOLDER", L"App"},
        {"empty folder", L"RQ_CLEANUP_FOLDER", L""},
        {"another scope", L"RQ_CLEANUP_SCOPE", L"Machine"},
        {"file with three numbers", L"RQ_CLEANUP_FILE", L"1:2:3"},
        {"file volume too large", L"RQ_CLEANUP_FILE", L"4294967296:2:3:4"},
        {"relative parent", L"RQ_CLEANUP_PARENTS", L"C:\\Program Files|Vendor"},
        {"empty parent", L"RQ_CLEANUP_PARENTS", L"C:\\Program Files|"},
    };
    for (const Case& c : cases) {
        std::map<std::wstring, std::wstring> variables = Written(Sample());
        // A value replaces the written variable; none removes it.
        if (c.value)
            variables[c.name] = *c.value;
        else
            variables.erase(c.name);
        EXPECT_EQ(Read(variables), std::nullopt) << c.label;
    }
}

// The machine as the helper meets it: what it answers, and each step it is asked for, in order.
class RecordingCleanUpSystem final : public CleanUpSystem {
public:
    // By default the process ends, the lock is free and no record exists, which leads to a full
    // clean-up.
    bool ProcessEnds = true;
    bool LockFree = true;
    // RecordExists answers this for any path. In DecisionsInOrder a record keeps "uninstall.exe"
    // even when it is the file that ran, and only "uninstall.exe.old" may go.
    bool Record = false;
    // The identity each file has now; a file not listed is missing.
    std::map<std::wstring, FileIdentity> Files;
    // The folders there, holding nothing but the files above and each other.
    std::set<std::wstring> Folders;
    // Only waits, locks and actual changes are logged. A refused deletion or removal leaves no
    // step, and RecordExists never logs.
    std::vector<std::wstring> Steps;

    // The wait is logged in whole seconds, truncated, which is why DecisionsInOrder expects "300s"
    // and "600s".
    bool WaitForProcessEnd(std::uint32_t processId, std::uint64_t created, std::chrono::milliseconds wait) override {
        Steps.push_back(L"wait " + std::to_wstring(processId) + L":" + std::to_wstring(created) + L" " +
                        std::to_wstring(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + L"s");
        return ProcessEnds;
    }
    bool LockProduct(const std::wstring& productId, bool perMachine, std::chrono::milliseconds wait) override {
        Steps.push_back(L"lock " + productId + (perMachine ? L" machine " : L" user ") +
                        std::to_wstring(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + L"s");
        return LockFree;
    }
    bool RecordExists(const std::wstring&) override { return Record; }
    // A file is deleted only when its current identity equals the one asked for, so a different
    // file under the same name stays.
    bool DeleteIfSameFile(const std::wstring& path, const FileIdentity& identity) override {
        const auto found = Files.find(path);
        if (found == Files.end() || found->second != identity) return false;
        Files.erase(found);
        Steps.push_back(L"delete " + std::wstring(Path::GetFileName(path)));
        return true;
    }
    bool RemoveEmptyFolder(const std::wstring& path) override {
        // inside holds only for paths strictly below the folder: the character after the prefix
        // must be a separator, so "C:\Vendor2" is not inside "C:\Vendor".
        const auto inside = [&](const std::wstring& other) {
            return other.size() > path.size() && other.starts_with(path) && Path::IsSeparator(other[path.size()]);
        };
        // A folder that is unknown, or that still holds any listed file or folder, stays. This is
        // why "another file under its name" removes neither App nor Vendor.
        if (!Folders.contains(path) ||
            std::any_of(Files.begin(), Files.end(), [&](auto& f) { return inside(f.first); }) ||
            std::any_of(Folders.begin(), Folders.end(), inside))
            return false;
        Folders.erase(path);
        Steps.push_back(L"remove " + path);
        return true;
    }
};

TEST(SelfDeleteCleanUpTest, DecisionsInOrder) {
    // The two identities differ in their second and third fields, and the whole identity is
    // compared.
    const FileIdentity ran{7, 100, 5, 9};
    const FileIdentity newer{7, 200, 6, 9};
    const std::wstring folder = L"C:\\Vendor\\App";
    const std::wstring vendor = L"C:\\Vendor";
    const std::wstring exe = Path::Combine(folder, L"uninstall.exe");
    const std::wstring old = Path::Combine(folder, L"uninstall.exe.old");
    // "42:99" comes from the request built below; the waits are the durations CleanUp passes,
    // shown in whole seconds.
    const std::wstring wait = L"wait 42:99 300s";
    // "user" because the request leaves PerMachine unset.
    const std::wstring lock = L"lock Quill user 600s";
    struct Case {
        const char* label;
        bool processEnds;
        bool lockFree;
        bool record;
        std::map<std::wstring, FileIdentity> files;
        Outcome outcome;
        std::vector<std::wstring> steps;
    };
    // The wait always comes first; if it fails, nothing else is asked. The lock comes next; if it
    // fails, the outcome is ProductBusy and nothing is deleted. Deletion precedes folder removal,
    // and the folder goes before the vendor folder above it.
    const Case cases[] = {
        {"the file that ran",
         true,
         true,
         false,
         {{exe, ran}},
         Outcome::Done,
         {wait, lock, L"delete uninstall.exe", L"remove " + folder, L"remove " + vendor}},
        {"another file under its name", true, true, false, {{exe, newer}}, Outcome::Done, {wait, lock}},
        {"renamed aside by a newer installation",
         true,
         true,
         true,
         {{exe, newer}, {old, ran}},
         Outcome::Done,
         {wait, lock, L"delete uninstall.exe.old"}},
        {"the same file, now a newer installation's", true, true, true, {{exe, ran}}, Outcome::Done, {wait, lock}},
        {"already gone", true, true, false, {}, Outcome::Done, {wait, lock, L"remove " + folder, L"remove " + vendor}},
        {"the uninstaller still runs", false, true, false, {{exe, ran}}, Outcome::UninstallerStillRunning, {wait}},
        {"the product stays busy", true, false, false, {{exe, ran}}, Outcome::ProductBusy, {wait, lock}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh machine, so steps and files do not carry over between cases.
        RecordingCleanUpSystem machine;
        machine.ProcessEnds = c.processEnds;
        machine.LockFree = c.lockFree;
        machine.Record = c.record;
        machine.Files = c.files;
        // Neither folder holds anything but the case's files, so whether a folder goes depends on
        // those files alone.
        machine.Folders = {folder, vendor};
        Request request;
        request.ProcessId = 42;
        request.ProcessCreated = 99;
        request.Folder = folder;
        request.Uninstaller = ran;
        request.ProductId = L"Quill";
        request.Parents = {vendor};
        EXPECT_EQ(CleanUp(request, machine), c.outcome) << c.label;
        EXPECT_EQ(machine.Steps, c.steps) << c.label;
    }
}

// Without the uninstaller's identity no file is deleted; the folders still go when empty.
TEST(SelfDeleteCleanUpTest, WithoutTheFileThatRanOnlyEmptyFoldersGo) {
    RecordingCleanUpSystem machine;
    const std::wstring folder = L"C:\\App";
    // The request carries no identity, so this file stays whatever its identity is.
    machine.Files = {{Path::Combine(folder, L"uninstall.exe"), FileIdentity{}}};
    machine.Folders = {folder};
    Request request;
    request.Folder = folder;
    request.ProductId = L"Quill";
    EXPECT_EQ(CleanUp(request, machine), Outcome::Done);
    // The file remains, and because of it the folder remains too.
    EXPECT_EQ(machine.Files.size(), 1u);
}

// The entries of an environment block, in order.
std::vector<std::wstring> Entries(std::wstring_view block) {
    // The block is a sequence of NUL-terminated entries ended by an empty one. The loop stops at
    // that empty entry or at the end of the view.
    std::vector<std::wstring> entries;
    while (!block.empty() && block.front() != L'\0') {
        const std::wstring_view entry = block.substr(0, block.find(L'\0'));
        entries.emplace_back(entry);
        // min covers a last entry without a trailing NUL. There find gives npos, substr takes the
        // rest, and size+1 would pass the end; for "A=1" alone the prefix removed is 3.
        block.remove_prefix(std::min(block.size(), entry.size() + 1));
    }
    return entries;
}

// A variable of the block, found as the system finds it (letter case aside).
std::optional<std::wstring> Lookup(const std::vector<std::wstring>& entries, const std::wstring& name) {
    // The first entry whose name is followed directly by '=' wins, with letter case ignored.
    // "RQ_CLEANUPX=kept" therefore never answers for "RQ_CLEANUP".
    for (const std::wstring& entry : entries)
        if (entry.size() > name.size() && entry[name.size()] == L'=' &&
            Text::EqualsIgnoreCase(std::wstring_view(entry).substr(0, name.size()), name))
            return entry.substr(name.size() + 1);
    return std::nullopt;
}

// What the user set before the removal (through HKCU\Environment, among others) never reaches the
// helper under the helper's names: a request without parents or without the file means none.
TEST(SelfDeleteRequestTest, TheHelperIsGivenOnlyTheRequestsOwnVariables) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NULs inside the string. The block mixes letter cases under
    // the helper's prefix and adds a look-alike name, RQ_CLEANUPX.
    const std::wstring inherited =
        L"=C:=C:\\Users\\u\0PATH=C:\\Windows\0RQ_CLEANUP_PARENTS=C:\\victim\\inner|C:\\victim\0"
        L"rq_cleanup_file=1:2:3:4\0RQ_CLEANUP_FOLDER=C:\\victim\0Rq_CleanUp_Later=x\0RQ_CLEANUPX=kept\0\0"s;
    // With no parents and no file, those variables are not written at all. The inherited
    // RQ_CLEANUP_PARENTS and rq_cleanup_file must still be dropped rather than read in their
    // place.
    Request request = Sample();
    request.Parents.clear();
    request.Uninstaller.reset();
    const std::vector<std::wstring> entries = Entries(request.EnvironmentBlock(inherited));

    // Inherited entries outside the prefix are kept in order, including the "=C:" entry and
    // RQ_CLEANUPX, since the prefix includes its underscore. "Rq_CleanUp_Later" goes, so the match
    // ignores letter case and covers names the request does not write. The request's variables
    // follow in ToEnvironment's order.
    std::vector<std::wstring> expected{L"=C:=C:\\Users\\u", L"PATH=C:\\Windows", L"RQ_CLEANUPX=kept"};
    for (const auto& [name, value] : request.ToEnvironment()) expected.push_back(name + L"=" + value);
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(Request::FromEnvironment([&](const std::wstring& name) { return Lookup(entries, name); }), request);

    // The whole request, over an empty inherited block.
    const std::vector<std::wstring> whole = Entries(Sample().EnvironmentBlock(L"\0"s));
    EXPECT_EQ(Request::FromEnvironment([&](const std::wstring& name) { return Lookup(whole, name); }), Sample());
}

// The array's own end is the block's last NUL.
constexpr wchar_t InheritedBlock[] = L"PATH=C:\\Windows\0RQ_CLEANUP_PARENTS=C:\\victim\0";

// The system as starting the helper meets it: what it answers, and each step it is asked for.
class RecordingLauncher final : public Launcher {
public:
    // By default the launcher is elevated and the start succeeds.
    bool Administrator = true;
    bool RefuseStart = false;
    // Paths that something has already (a user may make folders in either temporary folder).
    std::set<std::wstring> Taken;
    // std::size counts the literal's implicit NUL as well, so the copy keeps both the separator
    // and the two NULs that end the block.
    std::wstring Inherited = std::wstring(InheritedBlock, std::size(InheritedBlock));
    std::vector<std::wstring> Steps;
    std::wstring Environment;

    bool Elevated() override { return Administrator; }
    std::wstring SystemTemporaryFolder() override { return L"C:\\Windows\\Temp"; }
    std::wstring UserTemporaryFolder() override { return L"C:\\Users\\u\\AppData\\Local\\Temp\\"; }
    // The numbers run 0xA1, 0xA2 and so on, so each drawn folder name can be predicted.
    std::uint64_t UnguessableNumber() override { return number_++; }
    // A taken path fails without a step, as a folder that already exists would, so the log shows
    // only folders actually made.
    bool MakeFolder(const std::wstring& path, FolderAccess access) override {
        if (Taken.contains(path)) return false;
        Steps.push_back(L"folder " + path +
                        (access == FolderAccess::AdministratorsOnly ? L" for administrators" : L" as its parent"));
        return true;
    }
    void MakeHeldCopy(const std::wstring& path) override { Steps.push_back(L"held copy " + path); }
    std::wstring InheritedEnvironment() override { return Inherited; }
    // The start is logged before the refusal is thrown, so ARefusedStartLeavesNothing sees the
    // attempt that precedes the removal.
    void StartCommandProcessor(const std::wstring& arguments, const std::wstring& workingFolder,
                               std::wstring environment) override {
        Steps.push_back(L"start " + arguments + L" in " + workingFolder);
        Environment = environment;
        if (RefuseStart) throw IOException(L"refused", 5);
    }
    void Remove(const std::wstring& copy, const std::wstring& folder) noexcept override {
        Steps.push_back(L"remove " + copy + L" and " + folder);
    }

private:
    std::uint64_t number_ = 0xA1;
};

// The copy and its folder are named relative to the working folder: the copy is run with
// --rq-clean-up, then deleted, and its folder removed.
std::wstring CommandFor(const std::wstring& stem) {
    const std::wstring copy = L".\\" + stem + L"\\" + stem + L".exe";
    return L"start /d /c " + copy + L" --rq-clean-up & del /f /q " + copy + L" & rd " + stem;
}

// An elevated removal's helper runs with the administrator's rights: its program is made in a folder
// of its own that only administrators may change, in the system's temporary folder, and held from
// its making until it runs; the command processor names it only relative to that folder.
TEST(SelfDeleteStartTest, AnElevatedRemovalsHelperRunsFromAHeldCopyInAFolderOfTheAdministrators) {
    RecordingLauncher launcher;
    StartHelper(Sample(), launcher);
    // FFFFFFFF is Sample's process id 4294967295 in hexadecimal, and A1 is the first number drawn.
    // The program inside takes the folder's name.
    const std::wstring folder = L"C:\\Windows\\Temp\\Ravenquill-cleanup-FFFFFFFF-A1";
    // The folder is made first, then the held copy inside it, then the start, with the system
    // temporary folder itself as the working folder.
    EXPECT_EQ(launcher.Steps, (std::vector<std::wstring>{
                                  L"folder " + folder + L" for administrators",
                                  L"held copy " + Path::Combine(folder, L"Ravenquill-cleanup-FFFFFFFF-A1.exe"),
                                  CommandFor(L"Ravenquill-cleanup-FFFFFFFF-A1") + L" in C:\\Windows\\Temp",
                              }));
    // The helper's environment: the request's, never the user's variables of its names.
    const std::vector<std::wstring> entries = Entries(launcher.Environment);
    EXPECT_EQ(Lookup(entries, L"PATH"), L"C:\\Windows");
    // The inherited RQ_CLEANUP_PARENTS is replaced by the request's own value, while PATH passes
    // through unchanged.
    EXPECT_EQ(Lookup(entries, L"RQ_CLEANUP_PARENTS"), Written(Sample()).at(L"RQ_CLEANUP_PARENTS"));
}

TEST(SelfDeleteStartTest, AUsersRemovalsHelperRunsFromTheUsersTemporaryFolder) {
    RecordingLauncher launcher;
    launcher.Administrator = false;
    StartHelper(Sample(), launcher);
    // The user temporary folder's trailing backslash is not doubled in the folder name, and the
    // working folder is given without it.
    const std::wstring folder = L"C:\\Users\\u\\AppData\\Local\\Temp\\Ravenquill-cleanup-FFFFFFFF-A1";
    ASSERT_EQ(launcher.Steps.size(), 3u);
    EXPECT_EQ(launcher.Steps[0], L"folder " + folder + L" as its parent");
    EXPECT_EQ(launcher.Steps[2],
              CommandFor(L"Ravenquill-cleanup-FFFFFFFF-A1") + L" in C:\\Users\\u\\AppData\\Local\\Temp");
}

// A folder made beforehand under the name (by a user who guessed it) is never used: another name
// is drawn; with every name taken, nothing is made and the start fails.
TEST(SelfDeleteStartTest, ANameTakenBeforehandIsNeverUsed) {
    RecordingLauncher launcher;
    const std::wstring temp = L"C:\\Windows\\Temp";
    // A1 and A2 are taken, so the third number, A3, names the folder.
    launcher.Taken = {Path::Combine(temp, L"Ravenquill-cleanup-FFFFFFFF-A1"),
                      Path::Combine(temp, L"Ravenquill-cleanup-FFFFFFFF-A2")};
    StartHelper(Sample(), launcher);
    ASSERT_FALSE(launcher.Steps.empty());
    EXPECT_EQ(launcher.Steps[0],
              L"folder " + Path::Combine(temp, L"Ravenquill-cleanup-FFFFFFFF-A3") + L" for administrators");

    // Sixteen names are drawn before the start gives up.
    for (const int taken : {15, 16, 64}) {
        SCOPED_TRACE(taken);
        RecordingLauncher full;
        for (std::uint64_t number = 0xA1; number < 0xA1 + static_cast<std::uint64_t>(taken); ++number)
            full.Taken.insert(Path::Combine(temp, L"Ravenquill-cleanup-FFFFFFFF-" + Text::Hexadecimal(number)));
        if (taken < 16) {
            StartHelper(Sample(), full);
            ASSERT_FALSE(full.Steps.empty());
            EXPECT_EQ(full.Steps[0],
                      L"folder " + Path::Combine(temp, L"Ravenquill-cleanup-FFFFFFFF-B0") + L" for administrators");
        } else {
            EXPECT_THROW(StartHelper(Sample(), full), IOException);
            // No folder was made, so there is nothing to remove and no step is logged.
            EXPECT_EQ(full.Steps, std::vector<std::wstring>{});
        }
    }
}

TEST(SelfDeleteStartTest, ARefusedStartLeavesNothing) {
    RecordingLauncher launcher;
    launcher.RefuseStart = true;
    EXPECT_THROW(StartHelper(Sample(), launcher), IOException);
    const std::wstring folder = L"C:\\Windows\\Temp\\Ravenquill-cleanup-FFFFFFFF-A1";
    // The steps are the folder, the held copy, the refused start, and then one removal of both the
    // copy and its folder, made before the IOException reaches the caller.
    ASSERT_EQ(launcher.Steps.size(), 4u);
    EXPECT_EQ(launcher.Steps[3],
              L"remove " + Path::Combine(folder, L"Ravenquill-cleanup-FFFFFFFF-A1.exe") + L" and " + folder);
}

}  // namespace
}  // namespace Ravenquill::Core::SelfDelete
