#pragma once
// What the tests of the built installer share: the programs under test and their inputs, the test
// payload's files, and a setup folder for one test with the test payload's product (the one the
// embedded manifest describes) and what that product may leave on the machine taken away before
// and after.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/installer/installed_product_win32.h"
#include "app/installer/installer_process_win32.h"
#include "core/engine/install_test_support.h"

namespace Ravenquill::Core::Testing {

using Args = std::vector<std::wstring>;

inline fs::path PlainProgram() { return FromEnvironment("RQ_INSTALLER_PLAIN"); }
inline fs::path EmbeddedProgram() { return FromEnvironment("RQ_INSTALLER_EMBEDDED"); }
// The uninstaller that the embedded installer carries, as its build linked it.
inline fs::path EmbeddedUninstaller() { return FromEnvironment("RQ_INSTALLER_UNINSTALLER"); }
inline fs::path Fixtures() { return FromEnvironment("RQ_INSTALLER_FIXTURES"); }
inline fs::path TestPayload() { return FromEnvironment("RQ_TEST_DATA") / "app" / "payload"; }

inline bool WaitUntilGone(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !fs::exists(path);
}

// The files below a folder, without the ones every installation adds.
inline std::vector<std::wstring> PayloadFiles(const fs::path& root) {
    std::vector<std::wstring> files;
    for (const auto& [path, content] : Tree(root)) {
        if (content == "<dir>" || path == L"uninstall.exe" || path == L"installer.json" ||
            path.starts_with(L".ravenquill"))
            continue;
        files.push_back(path);
    }
    return files;
}

inline const std::vector<std::wstring> DefaultSelection = {L"app\\core.txt", L"app\\rqtest.cmd", L"docs\\guide.txt",
                                                           L"notes.txt"};

// The sandbox's manifest named as the test payload's product, whose installer the tests run.
inline void NameAsTheTestProduct(InstallSandbox& sandbox) {
    InstallManifest& manifest = sandbox.Manifest();
    manifest.ProductId = L"RQInstallerTest";
    manifest.ProductName = L"RQ Installer Test";
    manifest.StartMenuFolder = L"RQ Installer Test";
}

class InstallerTest : public testing::Test {
protected:
    InstallerTest() : sandbox_(TestName()) { NameAsTheTestProduct(sandbox_); }

    void SetUp() override {
        Forget();
        // The folders above the target exist already: an uninstall never takes those.
        fs::create_directories(sandbox_.Target().parent_path());
    }
    void TearDown() override {
        // What the silent runs logged goes with the clean-up: a failed test shows it first.
        if (HasFailure() && fs::exists(LogPath())) std::printf("The silent log:\n%s\n", ReadText(LogPath()).c_str());
        Forget();
    }

    // The setup folder's program, copied there from the build.
    fs::path Place(const fs::path& built) const {
        const fs::path setup = sandbox_.Setup() / "setup.exe";
        fs::copy_file(built, setup, fs::copy_options::overwrite_existing);
        return setup;
    }
    fs::path PlacePlainWithSideManifest() const {
        fs::copy_file(FromEnvironment("RQ_TEST_DATA") / "app" / "installer.json", sandbox_.Setup() / "installer.json",
                      fs::copy_options::overwrite_existing);
        return Place(PlainProgram());
    }

    fs::path Target() const { return sandbox_.Target(); }
    std::wstring DirArgument(const fs::path& target) const { return L"--dir=" + target.wstring(); }
    fs::path LogPath() const { return fs::temp_directory_path() / L"Ravenquill-RQInstallerTest.log"; }
    // The silent run's last log line, without its line end.
    std::string LastLogLine() const {
        std::string log = ReadText(LogPath());
        EXPECT_TRUE(log.ends_with("\r\n")) << log;
        if (log.ends_with("\r\n")) log.resize(log.size() - 2);
        const std::size_t before = log.rfind("\r\n");
        return before == std::string::npos ? log : log.substr(before + 2);
    }
    fs::path UserData() const { return KnownFolderDir(FileSystem::KnownFolder::RoamingAppData) / L"RQ Installer Test"; }
    bool StartMenuLink(const std::wstring& name) const { return fs::exists(sandbox_.StartMenuFolder() / name); }

    // Removes an installation through its own copy, as the list of installed programs does, and
    // waits for its clean-up to end.
    void UninstallThroughInstalledCopy(const fs::path& target, const Args& extra = {}) const {
        Args arguments{L"--uninstall", L"--silent"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const Finished uninstalled = RunProgram(target / "uninstall.exe", arguments);
        EXPECT_EQ(uninstalled.ExitCode, 0u) << uninstalled.Err;
        EXPECT_TRUE(WaitForProcessesStartedBy(uninstalled)) << "the clean-up did not end";
    }

    void Forget() const {
        std::error_code ignored;
        fs::remove(LogPath(), ignored);
        fs::remove_all(UserData(), ignored);
        fs::remove(sandbox_.DesktopLink(), ignored);
        fs::remove_all(sandbox_.StartMenuFolder(), ignored);
        ForgetEntries();
    }

    InstallSandbox sandbox_;
};

}  // namespace Ravenquill::Core::Testing
