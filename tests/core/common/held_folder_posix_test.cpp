// The rules that keep every change inside the held folder, against a user who swaps any level of
// the path for a link at each moment of the change: before the target is opened and checked, and
// between the check and the change. Over the model of files and links (Windows paths, as the product names them).
#include "core/common/held_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "support/fake_file_objects.h"

namespace Ravenquill {
namespace {

using FileSystem::HeldFolder;
using FileSystem::Protection;
using Testing::FakeFileObjects;
using Moment = FakeFileObjects::Moment;

// The installation at /inst, and a victim tree of the same shape that a link would lead to.
void Populate(FakeFileObjects& files) {
    for (const std::wstring root : {L"C:\\inst", L"C:\\victim"}) {
        files.AddFile(root + L"\\A\\B\\f", Text::ToUtf8(root) + " f");
        files.AddFile(root + L"\\A\\B\\g", Text::ToUtf8(root) + " g");
        files.AddFolder(root + L"\\A\\B\\E");
    }
}

enum class Outcome {
    // Refused with the message of a link on the way; nothing changed.
    Refused,
    // Done on the installation's own object.
    Done,
};

struct Operation {
    const char* Name;
    // The path the change names; each level of it below /inst is swapped in turn.
    std::wstring Target;
    std::function<void(HeldFolder&)> Run;
    // When the last level itself is swapped for a link before the check.
    Outcome LastLevelSwapped;
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations{
        // A link in the file's place goes as a link.
        {"delete file", L"C:\\inst\\A\\B\\f", [](HeldFolder& f) { f.RemoveFile(L"C:\\inst\\A\\B\\f"); }, Outcome::Done},
        // A link in the folder's place stays.
        {"delete empty folder", L"C:\\inst\\A\\B\\E", [](HeldFolder& f) { f.DeleteEmptyFolder(L"C:\\inst\\A\\B\\E"); },
         Outcome::Done},
        {"delete tree", L"C:\\inst\\A\\B", [](HeldFolder& f) { f.DeleteTree(L"C:\\inst\\A\\B"); }, Outcome::Refused},
        // The link is renamed as a link.
        {"move aside", L"C:\\inst\\A\\B\\f",
         [](HeldFolder& f) { f.Move(L"C:\\inst\\A\\B\\f", L"C:\\inst\\A\\B\\f.aside", false); }, Outcome::Done},
        {"move back over", L"C:\\inst\\A\\B\\f",
         [](HeldFolder& f) { f.Move(L"C:\\inst\\A\\B\\f", L"C:\\inst\\A\\B\\g", true); }, Outcome::Done},
        {"create new file", L"C:\\inst\\A\\B\\n",
         [](HeldFolder& f) {
             auto file = f.CreateNewFile(L"C:\\inst\\A\\B\\n", Protection::Inherited);
             if (file) file->Write(std::as_bytes(std::span("new", 3)));
         },
         Outcome::Done},
        {"replace file", L"C:\\inst\\A\\B\\f",
         [](HeldFolder& f) {
             f.OpenToReplace(L"C:\\inst\\A\\B\\f", Protection::Inherited)->Write(std::as_bytes(std::span("new", 3)));
         },
         Outcome::Refused},
        {"create folder", L"C:\\inst\\A\\B\\N",
         [](HeldFolder& f) { f.CreateFolder(L"C:\\inst\\A\\B\\N", Protection::Inherited); }, Outcome::Refused},
        {"clear attributes", L"C:\\inst\\A\\B\\f", [](HeldFolder& f) { f.SetNormalAttributes(L"C:\\inst\\A\\B\\f"); },
         Outcome::Refused},
    };
    return operations;
}

// Runs the operation while the level is swapped for a link to the same place in the victim tree
// at the moment the rules reach the target. Answers the outcome; the victim tree must be as it was.
Outcome RunSwapped(const Operation& operation, const std::wstring& level, Moment moment) {
    FakeFileObjects files;
    Populate(files);
    // A new name is made where the link would lead too.
    const auto victimBefore = files.Snapshot(L"C:\\victim");
    HeldFolder folder(files, L"C:\\inst");
    bool swapped = false;
    files.OnMoment = [&](const std::wstring& path, Moment now) {
        // Before: at the first object the change opens; after: once the target itself is checked.
        const std::wstring& from = moment == Moment::BeforeOpen ? std::wstring(L"C:\\inst\\A") : operation.Target;
        if (swapped || now != moment || !path.starts_with(from)) return;
        swapped = files.SwapForLink(level, L"C:\\victim" + level.substr(7));
    };
    Outcome outcome = Outcome::Done;
    try {
        operation.Run(folder);
    } catch (const IOException& e) {
        EXPECT_NE(e.Message().find(FileSystem::ThroughLinkMessage), std::wstring::npos) << Text::ToUtf8(e.Message());
        outcome = Outcome::Refused;
    }
    EXPECT_EQ(files.Snapshot(L"C:\\victim"), victimBefore) << operation.Name << " with " << Text::ToUtf8(level);
    for (const std::wstring& deleted : files.Deleted)
        EXPECT_FALSE(deleted.starts_with(L"C:\\victim")) << operation.Name;
    return outcome;
}

// The levels below /inst on the way to the target, the target last.
std::vector<std::wstring> Levels(const std::wstring& target) {
    std::vector<std::wstring> levels;
    for (std::size_t end = target.find(L'\\', 3); end != std::wstring::npos; end = target.find(L'\\', end + 1))
        if (end > 7) levels.push_back(target.substr(0, end));
    levels.push_back(target);
    return levels;
}

TEST(HeldFolderTest, ALevelSwappedForALinkBeforeTheCheckIsNeverFollowed) {
    for (const Operation& operation : Operations()) {
        const std::vector<std::wstring> levels = Levels(operation.Target);
        for (const std::wstring& level : levels) {
            const Outcome expected = level == operation.Target ? operation.LastLevelSwapped : Outcome::Refused;
            EXPECT_EQ(RunSwapped(operation, level, Moment::BeforeOpen), expected)
                << operation.Name << " with " << Text::ToUtf8(level) << " swapped";
        }
    }
}

TEST(HeldFolderTest, ALevelSwappedBetweenTheCheckAndTheChangeLeavesTheChangeOnWhatWasChecked) {
    for (const Operation& operation : Operations())
        for (const std::wstring& level : Levels(operation.Target))
            EXPECT_EQ(RunSwapped(operation, level, Moment::AfterCheck), Outcome::Done)
                << operation.Name << " with " << Text::ToUtf8(level) << " swapped after the check";
}

TEST(HeldFolderTest, ChangesActOnTheInstallationsOwnObjects) {
    FakeFileObjects files;
    Populate(files);
    files.AddFile(L"C:\\inst\\A\\ro", "read-only", true);
    files.AddLink(L"C:\\inst\\A\\B\\link", L"C:\\victim\\A");
    HeldFolder folder(files, L"C:\\inst");
    folder.Move(L"C:\\inst\\A\\B\\f", L"C:\\inst\\A\\B\\f.aside", false);
    EXPECT_EQ(files.Content(L"C:\\inst\\A\\B\\f.aside"), "C:\\inst f");
    folder.Move(L"C:\\inst\\A\\B\\f.aside", L"C:\\inst\\A\\B\\g", true);
    EXPECT_EQ(files.Content(L"C:\\inst\\A\\B\\g"), "C:\\inst f");
    EXPECT_THROW(folder.Move(L"C:\\inst\\A\\B\\g", L"C:\\inst\\A\\g", false), ArgumentException);
    {
        auto file = folder.OpenToReplace(L"C:\\inst\\A\\ro", Protection::Administrators);
        file->Write(std::as_bytes(std::span("new", 3)));
    }
    EXPECT_EQ(files.Content(L"C:\\inst\\A\\ro"), "new");
    EXPECT_EQ(folder.CreateNewFile(L"C:\\inst\\A\\B\\g", Protection::Inherited), nullptr);
    EXPECT_TRUE(folder.CreateFolder(L"C:\\inst\\A\\N", Protection::Administrators));
    EXPECT_FALSE(folder.CreateFolder(L"C:\\inst\\A\\N", Protection::Administrators));
    EXPECT_EQ(files.Find(L"C:\\inst\\A\\N")->Protection, Protection::Administrators);
    EXPECT_THROW(folder.RemoveFile(L"C:\\victim\\A\\B\\f"), ArgumentException);
    // The tree goes with the link inside it as a link; what the link leads to stays.
    const auto victim = files.Snapshot(L"C:\\victim");
    folder.DeleteTree(L"C:\\inst\\A");
    EXPECT_TRUE(files.Snapshot(L"C:\\inst").size() == 1);
    EXPECT_EQ(files.Snapshot(L"C:\\victim"), victim);
}

TEST(HeldFolderTest, TheHeldFolderCannotBeSwappedAndAFolderThatIsALinkIsNotHeld) {
    FakeFileObjects files;
    Populate(files);
    files.AddLink(L"C:\\linked", L"C:\\victim");
    {
        HeldFolder folder(files, L"C:\\inst");
        EXPECT_FALSE(files.SwapForLink(L"C:\\inst", L"C:\\victim"));
    }
    EXPECT_TRUE(files.SwapForLink(L"C:\\inst", L"C:\\victim"));
    EXPECT_THROW(HeldFolder(files, L"C:\\linked"), IOException);
    EXPECT_THROW(HeldFolder(files, L"C:\\missing"), DirectoryNotFoundException);
}

TEST(HeldFolderTest, NothingIsRememberedFromOneChangeToTheNext) {
    FakeFileObjects files;
    Populate(files);
    HeldFolder folder(files, L"C:\\inst");
    folder.RemoveFile(L"C:\\inst\\A\\B\\f");
    // A level checked a moment ago and swapped since is refused at the next change.
    ASSERT_TRUE(files.SwapForLink(L"C:\\inst\\A", L"C:\\victim\\A"));
    EXPECT_THROW(folder.RemoveFile(L"C:\\inst\\A\\B\\g"), IOException);
    EXPECT_EQ(files.Content(L"C:\\victim\\A\\B\\g"), "C:\\victim g");
}

}  // namespace
}  // namespace Ravenquill
