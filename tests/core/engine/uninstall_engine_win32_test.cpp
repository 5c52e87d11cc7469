// The uninstall engine on the test prefix itself: real folders, links, shortcuts, the user's PATH,
// the uninstall entry and the roaming folder. Each test has its own product id, name and folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/file_system.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/common/unique_handle.h"
#include "core/engine/engines/engine_system_win32.h"
#include "core/engine/engines/uninstall_engine.h"
#include "core/engine/platform/path_variable.h"
#include "core/engine/platform/shortcut.h"
#include "core/engine/platform/uninstall_registry.h"
#include "core/engine/support/host_socket_win32.h"

namespace fs = std::filesystem;

namespace Ravenquill::Core {
namespace {

// Returns the known folder's path. If the lookup yields nothing, it records a non-fatal
// expectation failure and returns an empty string, so SetUp goes on instead of aborting.
std::wstring KnownFolder(FileSystem::KnownFolder folder) {
    const std::optional<std::wstring> path = FileSystem::KnownFolderPath(folder);
    EXPECT_TRUE(path.has_value());
    return path.value_or(L"");
}

// Creates any missing parent folders first, then writes the text in binary mode, replacing any
// existing content; the default content is "data".
void WriteFile(const fs::path& path, const std::string& text = "data") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Opens the entry's key for reading in the 64-bit registry view. A missing key and a refused open
// both count as absent. UniqueHKey closes the handle on return.
bool KeyExists(HKEY hive, const std::wstring& productId) {
    UniqueHKey key;
    const auto path = UninstallRegistry::EntryKeyPath(productId);
    return RegOpenKeyExW(hive, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.put()) == ERROR_SUCCESS;
}

// RegDeleteTreeW empties the key of subkeys and values, then RegDeleteKeyExW removes the key
// itself from the 64-bit view. Both results are ignored, so tidying an entry that was never made
// does not fail the test.
void DeleteKey(HKEY hive, const std::wstring& productId) {
    RegDeleteTreeW(hive, UninstallRegistry::EntryKeyPath(productId).c_str());
    RegDeleteKeyExW(hive, UninstallRegistry::EntryKeyPath(productId).c_str(), KEY_WOW64_64KEY, 0);
}

// Reads the user's PATH in two calls: the first, with a null buffer, only reports the size in
// bytes, and the second fills the buffer. RRF_NOEXPAND keeps %VAR% references as stored. Returns
// nullopt when the value cannot be read, which SetUserPath treats as "delete PATH".
std::optional<std::wstring> UserPath() {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Environment", L"PATH", RRF_RT_ANY | RRF_NOEXPAND, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The size is in bytes and includes the terminator: 12 bytes give 6 wchar_t slots. The resize
    // below cuts the text at the first null, dropping the terminator.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    RegGetValueW(HKEY_CURRENT_USER, L"Environment", L"PATH", RRF_RT_ANY | RRF_NOEXPAND, nullptr, text.data(), &size);
    text.resize(wcslen(text.c_str()));
    return text;
}

// Puts back a value saved by UserPath. The value is written as REG_SZ, or deleted when nothing was
// saved. An ASSERT failure here only ends this helper, not the calling TearDown.
void SetUserPath(const std::optional<std::wstring>& value) {
    UniqueHKey key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr),
        ERROR_SUCCESS);
    if (value) {
        // The byte count includes the terminator: a 4-character path is written as (4 + 1) * 2 =
        // 10 bytes.
        RegSetValueExW(key.get(), L"PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteValueW(key.get(), L"PATH");
    }
}

// Everything under the folder, relative with '\', directories included.
std::set<std::wstring> Tree(const fs::path& root) {
    std::set<std::wstring> entries;
    // A missing root gives an empty set, the same as an empty folder, so tests can compare either
    // against an empty set.
    if (!fs::exists(root)) return entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::wstring rel = entry.path().lexically_relative(root).wstring();
        // Paths are normalised to '\' so that expected sets can be written in Windows form
        // whatever separator the iterator produced.
        std::replace(rel.begin(), rel.end(), L'/', L'\\');
        entries.insert(rel);
    }
    return entries;
}

std::wstring TestName() {
    // Widens each char by value, which keeps ASCII test names unchanged. The result names this
    // test's folders, registry entries and product.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    return std::wstring(name.begin(), name.end());
}

// The running program's manifest, as the installed uninstaller carries it.
InstallManifest Running(const std::wstring& productId, const std::wstring& productName) {
    InstallManifest manifest;
    manifest.ProductId = productId;
    manifest.ProductName = productName;
    return manifest;
}

// The fixture derives every name and folder from the current test's name, so tests do not see each
// other's leftovers. TearDown undoes everything MakeInstallation can create, whether or not the
// uninstall ran or succeeded.
class UninstallEngineWin32Test : public testing::Test {
protected:
    void SetUp() override {
        // Any leftover from an earlier run of the same test is cleared before the root is
        // recreated.
        root_ = fs::temp_directory_path() / (L"RqUninstall-" + TestName());
        Clear(root_);
        fs::create_directories(root_);
        installDir_ = (root_ / L"App").wstring();
        roamingFolder_ = Path::Combine(KnownFolder(FileSystem::KnownFolder::RoamingAppData), productName_);
        menuFolder_ = Path::Combine(KnownFolder(FileSystem::KnownFolder::Programs), productName_);
        desktopLink_ = Path::Combine(KnownFolder(FileSystem::KnownFolder::Desktop), productName_ + L".lnk");
        // PATH is captured before any installation adds to it; TearDown writes this exact value
        // back.
        savedPath_ = UserPath();
        // Every log line the engine emits is collected in order, so tests can compare the whole
        // log or search it for one line.
        engine_.Log.Subscribe([this](UninstallEngine&, const std::wstring& line) { log_.push_back(line); });
    }

    void TearDown() override {
        SetUserPath(savedPath_);
        // Both hives are cleaned because the per-machine test writes under HKEY_LOCAL_MACHINE.
        DeleteKey(HKEY_CURRENT_USER, productId_);
        DeleteKey(HKEY_LOCAL_MACHINE, productId_);
        Clear(roamingFolder_);
        Clear(menuFolder_);
        DeleteFileW(desktopLink_.c_str());
        Clear(root_);
    }

    // Removes a folder for the test's own tidying; links inside are removed, never entered.
    static void Clear(const fs::path& path) {
        // A linked directory is removed with RemoveDirectoryW, which deletes only the link, so the
        // target's contents are never reached.
        if (FileSystem::IsLinkedDirectory(path.wstring())) {
            RemoveDirectoryW(path.c_str());
            return;
        }
        if (FileSystem::DirectoryExists(path.wstring())) FileSystem::DeleteTree(path.wstring());
    }

    // An installation as the installer leaves it: files, folders, links, PATH entry, uninstall entry,
    // record and the user's data.
    InstallRecord MakeInstallation(bool perMachine = false) {
        InstallRecord record;
        record.ProductName = productName_;
        record.ProductId = productId_;
        record.Version = L"1.4.2";
        record.Publisher = L"Rq Tests";
        record.InstallDir = installDir_;
        record.PerMachine = perMachine;
        // Five files in three nested folders, including uninstall.exe, which the third shortcut
        // and the uninstall entry point at.
        record.Files = {L"app.exe", L"bin\\core.dll", L"bin\\plugins\\extra.dll", L"docs\\readme.txt",
                        L"uninstall.exe"};
        record.Directories = {L"bin", L"bin\\plugins", L"docs"};
        for (const auto& file : record.Files) WriteFile(fs::path(installDir_) / file);
        // core.dll is made read-only; the tests that expect an empty install folder therefore also
        // require the read-only file to be removed.
        SetFileAttributesW((fs::path(installDir_) / L"bin\\core.dll").c_str(), FILE_ATTRIBUTE_READONLY);

        const std::wstring exe = Path::Combine(installDir_, L"app.exe");
        Shortcut::Create(desktopLink_, exe);
        Shortcut::Create(Path::Combine(menuFolder_, productName_ + L".lnk"), exe);
        // This shortcut targets uninstall.exe with the --uninstall argument, and its name holds
        // non-ASCII text, so shortcut removal is exercised with a Unicode file name.
        Shortcut::Create(Path::Combine(menuFolder_, L"Удалить " + productName_ + L".lnk"),
                         Path::Combine(installDir_, L"uninstall.exe"), std::nullopt, std::nullopt, std::nullopt,
                         std::wstring(L"--uninstall"));
        record.Shortcuts = {desktopLink_, Path::Combine(menuFolder_, productName_ + L".lnk"),
                            Path::Combine(menuFolder_, L"Удалить " + productName_ + L".lnk")};
        record.StartMenuDirectory = menuFolder_;

        // PATH is touched only for per-user installations; the record keeps Add's result in
        // PathEntryAdded.
        if (!perMachine) record.PathEntryAdded = PathVariable::Add(installDir_, false);
        UninstallRegistry::Write(record, Path::Combine(installDir_, L"uninstall.exe"), 4096, std::nullopt,
                                 std::nullopt);
        // The record is saved inside the install folder, at InstallRecord::PathFor(installDir_),
        // which later tests check for and hold open.
        InstallRecord::Save(record, installDir_);
        // The user's data lives outside the install folder, in the roaming folder named after the
        // product.
        WriteFile(fs::path(roamingFolder_) / L"settings.json", "{}");
        return record;
    }

    // Matches a whole log line exactly; a prefix or substring does not count.
    bool Logged(const std::wstring& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

    fs::path root_;
    std::wstring installDir_;
    std::wstring productId_ = L"RqUninstallTest-" + TestName();
    std::wstring productName_ = L"Rq Uninstall " + TestName();
    std::wstring roamingFolder_;
    std::wstring menuFolder_;
    std::wstring desktopLink_;
    std::optional<std::wstring> savedPath_;
    // Members are initialised in declaration order, so productId_ and productName_ already hold
    // their values when engine_ is constructed with them.
    UninstallEngine engine_{Running(productId_, productName_)};
    std::vector<std::wstring> log_;
};

TEST_F(UninstallEngineWin32Test, UninstallTakesAwayExactlyWhatTheInstallationPutThere) {
    const std::optional<std::wstring> pathBefore = UserPath();
    MakeInstallation();
    // This file is not in the record. The test expects it to survive and to keep its folder, docs.
    WriteFile(fs::path(installDir_) / L"docs\\notes.txt", "the user's own");
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, productId_));
    InstallManifest manifest;
    manifest.ProductId = productId_;
    // The manifest carries only the product id; the folder passed in is where the search looks for
    // the record.
    const auto found = UninstallEngine::FindInstallation(manifest, installDir_);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->InstallDir, installDir_);

    const auto started = std::chrono::steady_clock::now();
    // get() blocks until the asynchronous run ends and rethrows any exception it raised.
    engine_.UninstallAsync(found->Record, false).get();
    // The test requires the asynchronous run to take at least 1200 ms of wall time.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1200));

    // The folder a user file keeps stays, without a line; the install directory itself stays too.
    EXPECT_EQ(Tree(installDir_), (std::set<std::wstring>{L"docs", L"docs\\notes.txt"}));
    EXPECT_FALSE(fs::exists(desktopLink_));
    EXPECT_FALSE(fs::exists(menuFolder_));
    EXPECT_FALSE(fs::exists(roamingFolder_));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, productId_));
    // PATH after the uninstall equals PATH before the installation: the added entry is gone and
    // nothing else was changed.
    EXPECT_EQ(UserPath(), pathBefore);
    // The whole log is exactly three lines in this order, so no line is written per removed file
    // or for the kept folder.
    EXPECT_EQ(log_, (std::vector<std::wstring>{L"Удаление «" + productName_ + L"» 1.4.2", L"Каталог удалён из PATH",
                                               L"Удаление завершено"}));
}

TEST_F(UninstallEngineWin32Test, KeepingUserDataLeavesTheRoamingFolder) {
    const InstallRecord record = MakeInstallation();
    // With true as the second argument the roaming folder stays, while the record file is still
    // removed.
    engine_.Uninstall(record, true);
    EXPECT_TRUE(fs::exists(fs::path(roamingFolder_) / L"settings.json"));
    EXPECT_FALSE(fs::exists(InstallRecord::PathFor(installDir_)));
}

TEST_F(UninstallEngineWin32Test, ARecordNamingThingsOutsideTheInstallationTouchesNoneOfThem) {
    InstallRecord record = MakeInstallation();
    const fs::path outside = root_ / L"Outside";
    // App2's name begins with the install folder's name App, so it checks that a sibling whose
    // name only starts with the install path is still treated as outside.
    const fs::path sibling = root_ / L"App2";
    WriteFile(outside / L"victim.txt");
    WriteFile(outside / L"deep\\victim.txt");
    WriteFile(sibling / L"victim.txt");
    WriteFile(outside / L"document.txt");
    // The test prefix can make neither junctions nor directory links, so the rule that nothing is
    // removed through one is tested against a stand-in machine instead.
    record.Files.insert(record.Files.end(), {L"..\\Outside\\victim.txt", (outside / L"victim.txt").wstring(),
                                             L"..\\Outside\\deep\\victim.txt", L"..\\App2\\victim.txt"});
    // ".." on its own names root_, the parent of the install folder.
    record.Directories.insert(record.Directories.end(), {L"..\\Outside\\deep", L"..", L"..\\Outside"});
    record.Shortcuts.push_back((outside / L"document.txt").wstring());

    engine_.Uninstall(record, false);

    // Every outside file and folder is still there, including the non-.lnk file listed as a
    // shortcut.
    EXPECT_EQ(Tree(outside), (std::set<std::wstring>{L"deep", L"deep\\victim.txt", L"victim.txt", L"document.txt"}));
    EXPECT_TRUE(fs::exists(sibling / L"victim.txt"));
    EXPECT_TRUE(Logged(L"Пропущено (..\\Outside\\victim.txt): Путь ведёт за пределы каталога установки."));
    EXPECT_TRUE(Logged(L"Пропущено (ярлык document.txt): Путь не является полным путём к файлу ярлыка (.lnk)."));
    // What the record rightly names is still removed.
    EXPECT_FALSE(fs::exists(fs::path(installDir_) / L"app.exe"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, productId_));
}

// Stop is requested when progress reports the file-removal status. The expectations then fix the
// order of the steps: shortcuts are already gone, while every file and the uninstall entry remain,
// and the completion line is never logged.
TEST_F(UninstallEngineWin32Test, ACancelledRunStopsBeforeTheNextFile) {
    const InstallRecord record = MakeInstallation();
    CancellationTokenSource source;
    engine_.Progress.Subscribe([&](UninstallEngine&, const InstallProgress& p) {
        if (p.Status() == L"Удаление файлов") source.request_stop();
    });
    // Cancellation surfaces as OperationCanceledException, rethrown by get() on the returned
    // future.
    EXPECT_THROW(engine_.UninstallAsync(record, false, source.get_token()).get(), OperationCanceledException);
    for (const auto& file : record.Files) EXPECT_TRUE(fs::exists(fs::path(installDir_) / file)) << fs::path(file);
    EXPECT_FALSE(fs::exists(desktopLink_));  // the shortcuts went before the cancellation
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, productId_));
    EXPECT_FALSE(Logged(L"Удаление завершено"));
}

// The machine as a process without administrator rights sees it: removing the per-machine entry
// silently does nothing. (The test prefix always runs as an administrator.)
// The machine, but the registry's delete is refused in silence, as for a user without the rights
// a machine's key needs.
class WithoutRightsForTheEntry final : public EngineSystemOfThisMachine<UninstallSystem> {
public:
    void DeleteUninstallEntry(const std::wstring&, bool) override {}
    std::optional<InstallRecord> ReadRecord(const std::wstring& folder) override {
        return machine_->ReadRecord(folder);
    }
    bool IsSameDirectory(const std::wstring& a, const std::wstring& b) override {
        return machine_->IsSameDirectory(a, b);
    }
    bool UninstallEntryExists(const std::wstring& id, bool m) override { return machine_->UninstallEntryExists(id, m); }
    std::optional<std::wstring> FindInstalledLocation(const std::wstring& id) override {
        return machine_->FindInstalledLocation(id);
    }
    std::optional<std::wstring> InstalledLocationIn(const std::wstring& id, bool m) override {
        return machine_->InstalledLocationIn(id, m);
    }

private:
    std::shared_ptr<UninstallSystem> machine_ = UninstallSystem::ThisMachine();
};

TEST_F(UninstallEngineWin32Test, PerMachineEntryLeftForLackOfRightsIsAFailureAndKeepsTheRecord) {
    const InstallRecord record = MakeInstallation(true);
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, productId_));

    UninstallEngine unprivileged(Running(productId_, productName_), std::make_shared<WithoutRightsForTheEntry>());
    // An entry left in place is a failure: the run throws UnauthorizedAccessException and keeps
    // both the machine key and the record.
    EXPECT_THROW(unprivileged.Uninstall(record, false), UnauthorizedAccessException);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, productId_));
    EXPECT_TRUE(fs::exists(InstallRecord::PathFor(installDir_)));

    // The same record, run again with the real system, completes the removal, so a failed run can
    // be repeated.
    engine_.Uninstall(record, false);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, productId_));
    EXPECT_FALSE(fs::exists(InstallRecord::PathFor(installDir_)));
}

TEST_F(UninstallEngineWin32Test, FindInstallationFallsBackToTheRegisteredLocationAndTriesEachFolderOnce) {
    MakeInstallation();
    InstallManifest manifest;
    manifest.ProductId = productId_;
    // No record exists in this folder, so the search falls back to the location registered under
    // the product id.
    const auto viaRegistry = UninstallEngine::FindInstallation(manifest, (root_ / L"Nothing Here").wstring());
    ASSERT_TRUE(viaRegistry);
    EXPECT_EQ(viaRegistry->InstallDir, installDir_);
    EXPECT_EQ(viaRegistry->Record.ProductId, productId_);

    DeleteKey(HKEY_CURRENT_USER, productId_);
    // With the registry entry gone too, no folder is left to try and the search yields nothing.
    EXPECT_FALSE(UninstallEngine::FindInstallation(manifest, (root_ / L"Nothing Here").wstring()));
}

// A recorded file whose folder is gone is simply gone; a shortcut whose folder is gone cannot be
// deleted and is reported.
TEST_F(UninstallEngineWin32Test, AFileInAMissingFolderIsGoneQuietlyAShortcutThereIsSkipped) {
    InstallRecord record = MakeInstallation();
    // The docs folder and its files disappear before the uninstall runs.
    fs::remove_all(fs::path(installDir_) / L"docs");
    const std::wstring lostLink = (root_ / L"No Such Menu" / L"x.lnk").wstring();
    record.Shortcuts.push_back(lostLink);

    engine_.Uninstall(record, true);

    // No log line may mention docs: files under the missing folder count as removed, without any
    // message.
    for (const std::wstring& line : log_) EXPECT_EQ(line.find(L"docs"), std::wstring::npos) << Text::ToUtf8(line);
    const auto skipped = std::count_if(log_.begin(), log_.end(),
                                       [](const std::wstring& line) { return line.starts_with(L"Пропущено ("); });
    // Exactly one step is skipped, the shortcut in the missing folder, and the run still
    // completes.
    EXPECT_EQ(skipped, 1);
    EXPECT_TRUE(std::any_of(log_.begin(), log_.end(),
                            [](const std::wstring& line) { return line.starts_with(L"Пропущено (ярлык x.lnk): "); }));
    EXPECT_TRUE(Logged(L"Удаление завершено"));
    EXPECT_TRUE(Tree(installDir_).empty());
}

// A path through a device names no file the platform can look at: it answers with a code that names
// no file error of its own (ERROR_BAD_DEV_TYPE). That step is skipped like any input/output failure,
// and the rest of the removal goes on.
TEST_F(UninstallEngineWin32Test, AStepFailingWithAnUnnamedErrorIsSkippedAndTheRestGoesOn) {
    InstallRecord record = MakeInstallation();
    // The device path is placed first so it is handled before every other shortcut; the checks
    // below show that the later steps still run.
    record.Shortcuts.insert(record.Shortcuts.begin(), L"\\\\.\\nul\\device.lnk");

    engine_.Uninstall(record, false);

    EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [](const std::wstring& line) {
        return line.starts_with(L"Пропущено (ярлык device.lnk): ");
    })) << Text::ToUtf8(log_.empty() ? L"" : log_.back());
    EXPECT_TRUE(Logged(L"Удаление завершено"));
    EXPECT_FALSE(fs::exists(desktopLink_));
    EXPECT_FALSE(fs::exists(menuFolder_));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, productId_));
    EXPECT_FALSE(fs::exists(roamingFolder_));
    EXPECT_TRUE(Tree(installDir_).empty());
}

// A copied (or moved) installation still holds a record that names the original folder: removing
// the copy must take the copy's files and never the original's.
TEST_F(UninstallEngineWin32Test, ARecordFoundInACopiedFolderRemovesTheCopyAndLeavesTheOriginal) {
    MakeInstallation();
    const fs::path copy = root_ / L"Copy";
    // The copy includes the record file, which still names the original folder as InstallDir.
    fs::copy(installDir_, copy, fs::copy_options::recursive);
    const std::set<std::wstring> original = Tree(installDir_);
    ASSERT_EQ(Tree(copy), original);

    // The explicit folder comes before the registered location, which is the original's.
    const auto found = UninstallEngine::FindInstallation(Running(productId_, productName_), copy.wstring());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->InstallDir, copy.wstring());
    // The record's InstallDir is replaced by the folder where the record was found.
    EXPECT_EQ(found->Record.InstallDir, copy.wstring());

    engine_.Uninstall(found->Record, true);
    // The original folder is unchanged; the copy is emptied but the folder itself stays.
    EXPECT_EQ(Tree(installDir_), original);
    EXPECT_TRUE(Tree(copy).empty());
    EXPECT_TRUE(fs::exists(copy));
}

// Only a missing record means that nothing is installed there: one that is there but cannot be
// read fails the search, with the reason, instead of passing for no installation at all.
TEST_F(UninstallEngineWin32Test, FindInstallationFailsForARecordThatIsThereButCannotBeRead) {
    MakeInstallation();
    InstallManifest manifest;
    manifest.ProductId = productId_;
    const std::wstring path = InstallRecord::PathFor(installDir_);
    const std::wstring prefix = L"Не удалось прочитать сведения об установке, поэтому ничего не удалено: ";
    {
        // Share mode 0 keeps the file open exclusively, so the search's attempt to read the record
        // is refused while this handle lives. The scope closes the handle before the file is
        // removed.
        UniqueFileHandle held(
            CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held);
        // The try/catch checks both that the call throws an IOException and that its message
        // starts with the expected prefix.
        try {
            UninstallEngine::FindInstallation(manifest, installDir_);
            ADD_FAILURE() << "a held record was taken for no installation";
        } catch (const IOException& e) {
            EXPECT_TRUE(e.Message().starts_with(prefix)) << Text::ToUtf8(e.Message());
        }
    }
    ASSERT_TRUE(fs::remove(path));
    // This case runs only if a host socket can be made at the record's path; a socket there is a
    // record the search cannot read for a reason other than a missing file.
    if (Testing::MakeHostSocket(path)) {
        try {
            UninstallEngine::FindInstallation(manifest, installDir_);
            ADD_FAILURE() << "a record refused for an unnamed reason was taken for no installation";
        } catch (const IOException& e) {
            EXPECT_TRUE(e.Message().starts_with(prefix)) << Text::ToUtf8(e.Message());
        }
        Testing::RemoveHostSocket(path);
    }
    // Once the record file is gone, the search returns nothing instead of throwing.
    EXPECT_FALSE(UninstallEngine::FindInstallation(manifest, installDir_)) << "a missing record is no installation";
}

}  // namespace
}  // namespace Ravenquill::Core
