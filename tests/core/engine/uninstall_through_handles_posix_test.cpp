// The uninstall over a machine whose removals go through the held-folder rules, as the Windows
// machine's do, on a model of files and links with a user who swaps folders for links while the
// run goes on: what the record names is removed, and nothing the links lead to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/held_folder.h"
#include "core/engine/engines/uninstall_engine.h"
#include "core/model/install_manifest.h"
#include "support/fake_file_objects.h"

namespace Ravenquill::Core {
namespace {

using Testing::FakeFileObjects;

// The removals of the machine, as EngineSystemOfThisMachine routes them; the rest answers "nothing there".
class ThroughHandles final : public UninstallSystem {
public:
    FakeFileObjects Files;

    std::wstring ExecutablePath() override { return L"C:\\elsewhere\\uninstall.exe"; }
    bool DirectoryExists(const std::wstring& path) override { return Files.Find(path) != nullptr; }
    std::unique_ptr<FolderHold> HoldFolder(const std::wstring& folder, FileSystem::Protection madeInside) override {
        return folders_.HoldFolder(folder, madeInside);
    }
    void DeleteFileIfExists(const std::wstring& path) override { folders_.DeleteFileIfExists(path); }
    void DeleteDirectoryIfEmpty(const std::wstring& path) override { folders_.DeleteDirectoryIfEmpty(path); }
    void DeleteTree(const std::wstring& path) override { folders_.DeleteTree(path); }
    std::optional<std::wstring> KnownFolderPath(FileSystem::KnownFolder) override { return std::nullopt; }
    void RemovePathEntry(const std::wstring&, bool) override {}
    void DeleteUninstallEntry(const std::wstring&, bool) override {}
    void Wait(std::chrono::nanoseconds, const CancellationToken&) override {}
    std::optional<InstallRecord> ReadRecord(const std::wstring&) override { return std::nullopt; }
    bool IsSameDirectory(const std::wstring&, const std::wstring&) override { return false; }
    bool UninstallEntryExists(const std::wstring&, bool) override { return false; }
    std::optional<std::wstring> FindInstalledLocation(const std::wstring&) override { return std::nullopt; }
    std::optional<std::wstring> InstalledLocationIn(const std::wstring&, bool) override { return std::nullopt; }

private:
    FileSystem::HeldFolders folders_{Files};
};

TEST(UninstallThroughHandlesTest, FoldersSwappedForLinksDuringTheRunLeadTheRemovalNowhere) {
    auto machine = std::make_shared<ThroughHandles>();
    FakeFileObjects& files = machine->Files;
    for (const std::wstring root : {L"C:\\inst", L"C:\\victim"}) {
        files.AddFile(root + L"\\app.exe", "app");
        files.AddFile(root + L"\\data\\a.txt", "a");
        files.AddFile(root + L"\\data\\b.txt", "b");
        files.AddFile(root + L"\\data\\deep\\c.txt", "c");
        files.AddFile(root + L"\\.ravenquill\\record.json", "{}");
    }
    const auto victim = files.Snapshot(L"C:\\victim");
    // Once the first file of the folder is gone, the user swaps the folder for a link to the victim's,
    // and the record folder too.
    files.OnMoment = [&](const std::wstring& path, FakeFileObjects::Moment moment) {
        if (moment != FakeFileObjects::Moment::AfterCheck || path != L"C:\\inst\\data\\a.txt") return;
        EXPECT_TRUE(files.SwapForLink(L"C:\\inst\\data", L"C:\\victim\\data"));
        EXPECT_TRUE(files.SwapForLink(L"C:\\inst\\.ravenquill", L"C:\\victim\\.ravenquill"));
    };
    InstallManifest running;
    running.ProductName = L"App";
    running.ProductId = L"RqApp";
    UninstallEngine engine(running, machine);
    std::vector<std::wstring> log;
    engine.Log.Subscribe([&](UninstallEngine&, const std::wstring& line) { log.push_back(line); });
    InstallRecord record;
    record.ProductName = L"App";
    record.ProductId = L"RqApp";
    record.InstallDir = L"C:\\inst";
    record.Files = {L"data/a.txt", L"data/b.txt", L"data/deep/c.txt", L"app.exe"};
    record.Directories = {L"data/deep", L"data"};

    engine.Uninstall(record, true);

    EXPECT_EQ(files.Snapshot(L"C:\\victim"), victim);
    EXPECT_EQ(files.Find(L"C:\\inst\\app.exe"), nullptr);
    // The file checked before the swap went; it was the installation's own.
    EXPECT_EQ(files.Find(L"C:\\inst\\data.moved\\a.txt"), nullptr);
    EXPECT_EQ(files.Content(L"C:\\inst\\data.moved\\b.txt"), "b");
    const auto skipped = std::count_if(log.begin(), log.end(), [](const std::wstring& line) {
        return line.find(FileSystem::ThroughLinkMessage) != std::wstring::npos;
    });
    // b.txt, deep/c.txt, deep and the record folder.
    EXPECT_EQ(skipped, 4);
}

}  // namespace
}  // namespace Ravenquill::Core
