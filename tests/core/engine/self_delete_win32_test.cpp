// The self-deletion's clean-up on the test prefix itself: real files and folders, real processes,
// the product's real lock. The helper's work runs in this process here (the built program runs it
// as its own process in the installer tests), for an uninstaller process that has already ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common/host.h"
#include "core/common/system_text_win32.h"
#include "core/common/text.h"
#include "core/common/unique_handle.h"
#include "core/engine/engines/self_delete.h"
#include "core/engine/engines/uninstall_rules.h"
#include "core/engine/platform/product_lock.h"
#include "core/engine/support/ended_process_win32.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace Ravenquill::Core {
namespace {

using Ravenquill::Testing::TempFolder;
using Testing::CreationOf;
using Testing::EndedProcess;

void WriteFile(const fs::path& path, const std::string& text = "data") {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string TestName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

class SelfDeleteWin32Test : public testing::Test {
protected:
    // The clean-up after an uninstaller that ran from the file and has ended.
    SelfDelete::Request RequestFor(const fs::path& folder, const fs::path& ran,
                                   const std::vector<std::wstring>& recordedParents = {}) const {
        SelfDelete::Request request;
        std::tie(request.ProcessId, request.ProcessCreated) = ended_;
        request.Folder = folder.wstring();
        request.Uninstaller = SelfDelete::IdentityOf(ran.wstring());
        EXPECT_TRUE(request.Uninstaller.has_value()) << ran;
        request.ProductId = productId_;
        request.Parents = UninstallRules::ParentsToRemove(request.Folder, recordedParents);
        return request;
    }

    SelfDelete::Outcome CleanUp(const SelfDelete::Request& request) const {
        const std::unique_ptr<SelfDelete::CleanUpSystem> machine = SelfDelete::CleanUpSystem::ThisMachine();
        return SelfDelete::CleanUp(request, *machine);
    }

    TempFolder root_;
    const std::wstring productId_ = L"RqSelfDelete." + Text::FromUtf8(TestName());
    const std::pair<std::uint32_t, std::uint64_t> ended_ = EndedProcess();
};

TEST_F(SelfDeleteWin32Test, TheUninstallerThatRanGoesAndThenItsFolderWhenEmpty) {
    const fs::path alone = root_.Get() / L"Only Uninstaller";
    const fs::path kept = root_.Get() / L"With User File";
    WriteFile(alone / L"uninstall.exe");
    WriteFile(kept / L"uninstall.exe");
    WriteFile(kept / L"notes.txt");

    EXPECT_EQ(CleanUp(RequestFor(alone, alone / L"uninstall.exe")), SelfDelete::Outcome::Done);
    EXPECT_EQ(CleanUp(RequestFor(kept, kept / L"uninstall.exe")), SelfDelete::Outcome::Done);
    EXPECT_FALSE(fs::exists(alone));
    EXPECT_FALSE(fs::exists(kept / L"uninstall.exe"));
    EXPECT_TRUE(fs::exists(kept / L"notes.txt"));

    // A read-only uninstaller goes as well; a folder that is gone already is no failure.
    const fs::path readOnly = root_.Get() / L"Read Only";
    WriteFile(readOnly / L"uninstall.exe");
    const SelfDelete::Request request = RequestFor(readOnly, readOnly / L"uninstall.exe");
    fs::permissions(readOnly / L"uninstall.exe", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(CleanUp(request), SelfDelete::Outcome::Done);
    EXPECT_FALSE(fs::exists(readOnly));
    EXPECT_EQ(CleanUp(request), SelfDelete::Outcome::Done);
}

// Only the very file that ran is deleted, under whichever of the two names it has: a newer
// installation's uninstaller, written where the one that ran was, stays with its folder.
TEST_F(SelfDeleteWin32Test, OnlyTheFileThatRanIsDeletedWhateverHasItsNameNow) {
    struct Case {
        const char* Name;
        // Changes the folder after the removal; the uninstaller that ran lies there as "uninstall.exe".
        void (*Change)(const fs::path& folder);
        std::vector<std::wstring> Left;  // the files left, relative
    };
    const Case cases[] = {
        {"nothing changed", [](const fs::path&) {}, {}},
        {"replaced by another file",
         [](const fs::path& folder) {
             fs::remove(folder / L"uninstall.exe");
             WriteFile(folder / L"uninstall.exe", "a newer one");
         },
         {L"uninstall.exe"}},
        {"renamed aside by a newer installation",
         [](const fs::path& folder) {
             fs::rename(folder / L"uninstall.exe", folder / L"uninstall.exe.old");
             WriteFile(folder / L"uninstall.exe", "a newer one");
             WriteFile(folder / L".ravenquill" / L"record.json", "{}");
         },
         {L".ravenquill\\record.json", L"uninstall.exe"}},
        {"installed again from the same window",
         [](const fs::path& folder) { WriteFile(folder / L".ravenquill" / L"record.json", "{}"); },
         {L".ravenquill\\record.json", L"uninstall.exe"}},
        {"another program's kept aside",
         [](const fs::path& folder) { WriteFile(folder / L"uninstall.exe.old", "another program's"); },
         {L"uninstall.exe.old"}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path folder = root_.Get() / std::to_wstring(++number);
        WriteFile(folder / L"uninstall.exe", "the one that ran");
        const SelfDelete::Request request = RequestFor(folder, folder / L"uninstall.exe");
        c.Change(folder);

        EXPECT_EQ(CleanUp(request), SelfDelete::Outcome::Done);
        std::vector<std::wstring> left;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                if (entry.is_regular_file()) left.push_back(fs::relative(entry.path(), folder).wstring());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.Left);
        EXPECT_EQ(fs::exists(folder), !c.Left.empty());
    }
}

// The folders the installation made above its own go after it, innermost first, each only when it
// is then empty; a recorded folder that does not contain the installation is never touched.
TEST_F(SelfDeleteWin32Test, ThenTheEmptyFoldersMadeAboveTheInstallation) {
    const fs::path publisher = root_.Get() / L"Publisher";
    const fs::path alone = publisher / L"Suite" / L"App";
    const fs::path shared = root_.Get() / L"Shared";
    const fs::path beside = root_.Get() / L"Beside";
    WriteFile(alone / L"uninstall.exe");
    WriteFile(shared / L"App" / L"uninstall.exe");
    WriteFile(shared / L"Other Product" / L"other.exe");
    fs::create_directories(beside);

    EXPECT_EQ(CleanUp(RequestFor(alone, alone / L"uninstall.exe",
                                 {publisher.wstring(), (publisher / L"Suite").wstring(), beside.wstring()})),
              SelfDelete::Outcome::Done);
    EXPECT_EQ(CleanUp(RequestFor(shared / L"App", shared / L"App" / L"uninstall.exe", {shared.wstring()})),
              SelfDelete::Outcome::Done);
    EXPECT_FALSE(fs::exists(publisher));
    EXPECT_FALSE(fs::exists(shared / L"App"));
    EXPECT_TRUE(fs::exists(shared / L"Other Product" / L"other.exe"));
    EXPECT_TRUE(fs::exists(beside)) << "not above the installation";
}

// The uninstaller started in its own folder keeps it as its working folder until the system has
// let it go, a moment after the process has ended: such a folder is removed once it is let go, as
// here, where a handle to it (what a working folder is) is closed a moment after the removal began.
TEST_F(SelfDeleteWin32Test, AFolderStillInUseForAMomentIsRemovedOnceLetGo) {
    const fs::path folder = root_.Get() / L"Working Folder";
    fs::create_directories(folder);
    UniqueFileHandle working(CreateFileW(folder.c_str(), FILE_TRAVERSE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(working);
    ASSERT_FALSE(RemoveDirectoryW(folder.c_str())) << "in use";
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        working.reset();
    });
    EXPECT_TRUE(SelfDelete::CleanUpSystem::ThisMachine()->RemoveEmptyFolder(folder.wstring()));
    letGo.join();
    EXPECT_FALSE(fs::exists(folder));
}

// A file deleted while another handle still has it open (the uninstaller's program, which the
// system lets go of a moment after its process has ended) keeps its name until that handle closes,
// where a deletion cannot drop the name at once (Wine, older Windows): the folder it leaves is
// removed once the name has gone.
TEST_F(SelfDeleteWin32Test, AFolderEmptiedOfAFileStillOpenElsewhereIsRemovedOnceTheNameGoes) {
    const fs::path folder = root_.Get() / L"Emptied Folder";
    WriteFile(folder / L"uninstall.exe");
    UniqueFileHandle open(CreateFileW((folder / L"uninstall.exe").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(open);
    ASSERT_TRUE(DeleteFileW((folder / L"uninstall.exe").c_str()));
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        open.reset();
    });
    EXPECT_TRUE(SelfDelete::CleanUpSystem::ThisMachine()->RemoveEmptyFolder(folder.wstring()));
    letGo.join();
    EXPECT_FALSE(fs::exists(folder));
}

// The uninstaller's process is known by its id and its creation time: one that runs is waited for,
// one that is gone or whose id another process has now has ended.
TEST_F(SelfDeleteWin32Test, TheUninstallersEndIsItsOwnProcesssEnd) {
    const std::unique_ptr<SelfDelete::CleanUpSystem> machine = SelfDelete::CleanUpSystem::ThisMachine();
    const std::uint64_t created = CreationOf(GetCurrentProcess());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(machine->WaitForProcessEnd(GetCurrentProcessId(), created, std::chrono::milliseconds(300)));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    EXPECT_TRUE(machine->WaitForProcessEnd(GetCurrentProcessId(), created + 1, std::chrono::minutes(5)));
    EXPECT_TRUE(machine->WaitForProcessEnd(ended_.first, ended_.second, std::chrono::minutes(5)));
}

// While another run of the product holds its lock, the clean-up waits for it; the lock of the other
// scope is another lock.
TEST_F(SelfDeleteWin32Test, TheCleanUpTakesTheProductsLock) {
    std::optional<ProductLock> held;
    std::atomic<bool> release = false;
    std::atomic<bool> taken = false;
    // Held by another thread, as another process would: a mutex is its thread's.
    std::thread holder([&] {
        held = ProductLock::Acquire(productId_, false, std::chrono::seconds(5));
        taken = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        held.reset();
    });
    while (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held.has_value());
    {
        const std::unique_ptr<SelfDelete::CleanUpSystem> machine = SelfDelete::CleanUpSystem::ThisMachine();
        EXPECT_FALSE(machine->LockProduct(productId_, false, std::chrono::milliseconds(200)));
        EXPECT_TRUE(machine->LockProduct(productId_, true, std::chrono::milliseconds(200)));
    }
    release = true;
    holder.join();
    const std::unique_ptr<SelfDelete::CleanUpSystem> machine = SelfDelete::CleanUpSystem::ThisMachine();
    EXPECT_TRUE(machine->LockProduct(productId_, false, std::chrono::milliseconds(200)));
}

// What the uninstaller tells its helper: this process, the folder in full form, the program that
// runs, the record's product and scope, and only the recorded folders above the folder.
TEST_F(SelfDeleteWin32Test, TheRequestNamesThisProcessAndTheFullFolder) {
    const fs::path folder = root_.Get() / L"Vendor" / L"App";
    WriteFile(folder / L"uninstall.exe");
    class RunningFrom final : public HostEnvironment {
    public:
        explicit RunningFrom(fs::path program) : program_(std::move(program)) {}
        std::wstring ExecutablePath() const override { return program_.wstring(); }
        std::optional<std::span<const std::byte>> FindEmbeddedResource(std::wstring_view) const override {
            return std::nullopt;
        }

    private:
        fs::path program_;
    } host(folder / L"uninstall.exe");
    const ScopedHost scope(host);
    FoundInstallation found;
    found.Record.ProductId = productId_;
    found.Record.PerMachine = true;
    found.Record.ParentDirectories = {(root_.Get() / L"Vendor").wstring(), (root_.Get() / L"Elsewhere").wstring()};
    // A relative folder is resolved in the uninstaller's working folder, not in the helper's.
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW((root_.Get() / L"Vendor").c_str()));
    found.InstallDir = L"App\\";
    const SelfDelete::Request request = SelfDelete::RequestAfterThisProcess(found);
    SetCurrentDirectoryW(previous);

    EXPECT_EQ(request.ProcessId, GetCurrentProcessId());
    EXPECT_EQ(request.ProcessCreated, CreationOf(GetCurrentProcess()));
    EXPECT_EQ(request.Folder, folder.wstring());
    EXPECT_EQ(request.Uninstaller, SelfDelete::IdentityOf((folder / L"uninstall.exe").wstring()));
    EXPECT_EQ(request.ProductId, productId_);
    EXPECT_TRUE(request.PerMachine);
    EXPECT_EQ(request.Parents, std::vector<std::wstring>{(root_.Get() / L"Vendor").wstring()});
}

// The helper mode reads its request from its environment, as the uninstaller's command processor
// passes it on; without one it does nothing.
TEST_F(SelfDeleteWin32Test, TheHelperTakesItsRequestFromTheEnvironment) {
    const fs::path folder = root_.Get() / L"AS10f %OS% x" / L"App";
    WriteFile(folder / L"uninstall.exe");
    const std::vector<std::pair<std::wstring, std::wstring>> variables =
        RequestFor(folder, folder / L"uninstall.exe", {folder.parent_path().wstring()}).ToEnvironment();
    for (const auto& [name, value] : variables) SetEnvironmentVariableW(name.c_str(), value.c_str());
    EXPECT_EQ(SelfDelete::RunHelper(), 0);
    for (const auto& variable : variables) SetEnvironmentVariableW(variable.first.c_str(), nullptr);
    EXPECT_FALSE(fs::exists(folder.parent_path()));
    EXPECT_EQ(SelfDelete::RunHelper(), 1) << "no request";
}

}  // namespace
}  // namespace Ravenquill::Core
