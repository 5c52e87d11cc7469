/*
 * Tests how an earlier installation of a product is recognised from uninstall-registry entries.
 * RecordBelongsToEntry decides whether an install record matches an entry by product id,
 * per-machine scope and folder. EarlierInstallationOf turns one entry into an EarlierInstallation:
 * it takes its scope from the entry and keeps the record only when the record belongs.
 * FindEarlierInstallations gathers the per-user and per-machine results for a product id. A fake
 * install system supplies the folders, files, read failures and entries, and a Windows-only test
 * repeats the record cases against the real disk.
 */
#include "core/engine/engines/earlier_installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/engine/support/fake_install_system.h"
#include "support/temp_folder.h"

namespace Ravenquill::Core {
namespace {

using Testing::FakeInstallSystem;
using Testing::FakeMachine;
using UninstallRegistry::InstalledEntry;

// Every case starts from this record: product RqQuill, version 1.0, components core and extras.
// Only the folder and scope vary, and those are what the belonging rules compare.
InstallRecord RecordOf(const std::wstring& dir, bool perMachine) {
    InstallRecord record;
    record.ProductName = L"Quill";
    record.ProductId = L"RqQuill";
    record.Version = L"1.0";
    record.InstallDir = dir;
    record.PerMachine = perMachine;
    record.Components = {L"core", L"extras"};
    return record;
}

// Each case changes one property of the record against a fixed per-user entry in C:\Apps\Quill, so
// a mismatch points to the id, the scope or the folder.
TEST(EarlierInstallation, ARecordBelongsToTheEntryOnlyWithItsProductScopeAndFolder) {
    struct Case {
        const char* Name;
        std::wstring RecordId;
        bool RecordPerMachine;
        std::wstring RecordDir;
        bool Belongs;
    };
    // The entry's third field is its per-machine flag; false here, so only a per-user record can
    // belong to it.
    const InstalledEntry entry{L"C:\\Apps\\Quill", L"1.0", false};
    const Case cases[] = {
        {"the same installation", L"RqQuill", false, L"C:\\Apps\\Quill", true},
        // Registry keys and Windows paths ignore letter case; a trailing separator names the same folder.
        {"another spelling", L"RQQUILL", false, L"c:\\apps\\quill\\", true},
        {"edited to all users", L"RqQuill", true, L"C:\\Apps\\Quill", false},
        {"another product's record", L"RqOther", false, L"C:\\Apps\\Quill", false},
        {"copied from another folder", L"RqQuill", false, L"C:\\Apps\\Elsewhere", false},
    };
    for (const Case& c : cases) {
        // RecordOf always sets the id to RqQuill, so the case's id replaces it afterwards while
        // the expected product id passed in stays RqQuill.
        InstallRecord record = RecordOf(c.RecordDir, c.RecordPerMachine);
        record.ProductId = c.RecordId;
        EXPECT_EQ(RecordBelongsToEntry(record, entry, L"RqQuill"), c.Belongs) << c.Name;
    }
    // A per-user record in the machine's entry is just as foreign.
    EXPECT_FALSE(RecordBelongsToEntry(RecordOf(L"C:\\Apps\\Quill", false),
                                      InstalledEntry{L"C:\\Apps\\Quill", L"1.0", true}, L"RqQuill"));
}

// These paths exist only on the fake machine; Dir is C:\RqFake\Quill.
const std::wstring Root = L"C:\\RqFake";
const std::wstring Dir = Path::Combine(Root, L"Quill");

// The record is always written at the record location for Dir, whatever folder the record itself
// names.
void PutRecord(FakeMachine& machine, const InstallRecord& record) {
    machine.AddFile(InstallRecord::PathFor(Dir), InstallRecord::FileBytes(record));
}

// Each case gets a fresh machine with Dir present. The found scope must equal the entry's scope
// whatever the record says, and the record survives only when its scope matches the entry's.
TEST(EarlierInstallation, TheScopeIsTheHivesAndOnlyARecordThatBelongsIsKept) {
    struct Case {
        const char* Name;
        bool EntryPerMachine;
        std::optional<bool> RecordPerMachine;  // none: no record in the folder
        bool Kept;
    };
    const Case cases[] = {
        {"per user", false, false, true},
        {"per machine", true, true, true},
        {"a per-user record edited to all users", false, true, false},
        {"a machine's record in the user's entry", true, false, false},
        {"no record", false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto machine = std::make_shared<FakeMachine>();
        machine->AddFolder(Dir);
        // An empty optional writes no record file at all; otherwise the value is the record's
        // scope.
        if (c.RecordPerMachine) PutRecord(*machine, RecordOf(Dir, *c.RecordPerMachine));
        FakeInstallSystem system(machine);
        const std::optional<EarlierInstallation> found =
            EarlierInstallationOf(InstalledEntry{Dir, L"1.0", c.EntryPerMachine}, L"RqQuill", system);
        // The folder exists in every case, so an installation is always found and only the record
        // differs.
        ASSERT_TRUE(found) << c.Name;
        EXPECT_EQ(found->InstallDir, Dir) << c.Name;
        EXPECT_EQ(found->PerMachine, c.EntryPerMachine) << c.Name;
        // ASSERT rather than EXPECT, so the dereference below never runs on an empty record.
        ASSERT_EQ(found->Record.has_value(), c.Kept) << c.Name;
        if (c.Kept) {
            EXPECT_EQ(found->Record->Components, (std::vector<std::wstring>{L"core", L"extras"})) << c.Name;
        }
    }

    // A record that is no JSON, or that cannot be read at all, tells nothing; the installation is
    // still there to update.
    const auto machine = std::make_shared<FakeMachine>();
    // The damaged and denied cases share one machine, and at first its record file holds text that
    // is not JSON.
    FakeInstallSystem system(machine);
    machine->AddFile(InstallRecord::PathFor(Dir), "{ not json");
    const std::optional<EarlierInstallation> damaged =
        EarlierInstallationOf(InstalledEntry{Dir, L"1.0", false}, L"RqQuill", system);
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->Record);
    // The valid record written here replaces the broken one. The read failure registered next then
    // makes this read fail, so an empty record comes from the failure and not from the content.
    PutRecord(*machine, RecordOf(Dir, false));
    machine->ReadFailures[FakeMachine::Key(InstallRecord::PathFor(Dir))] =
        std::make_exception_ptr(UnauthorizedAccessException(L"Отказано в доступе."));
    const std::optional<EarlierInstallation> denied =
        EarlierInstallationOf(InstalledEntry{Dir, L"1.0", false}, L"RqQuill", system);
    ASSERT_TRUE(denied);
    EXPECT_FALSE(denied->Record);
    // A folder on a drive that is gone can be updated no more: the scope's default stands in.
    EXPECT_FALSE(EarlierInstallationOf(InstalledEntry{L"Q:\\Apps\\Quill", L"1.0", false}, L"RqQuill", system));
    // The length 8 keeps the embedded null character in the string, and a path with an embedded
    // null also yields no installation.
    EXPECT_FALSE(
        EarlierInstallationOf(InstalledEntry{std::wstring(L"bad\0path", 8), L"1.0", false}, L"RqQuill", system));
}

#ifdef _WIN32
// On this machine the record and the drive are asked of the disk itself.
TEST(EarlierInstallation, OnThisMachineTheRecordAndTheDriveAreTheDisks) {
    const Ravenquill::Testing::TempFolder temp;
    const std::wstring dir = temp.Path("Quill");
    InstallSystem& machine = *InstallSystem::ThisMachine();
    // Save writes the record into dir on the real disk, so the lookup below reads an actual file.
    InstallRecord::Save(RecordOf(dir, false), dir);
    const std::optional<EarlierInstallation> found =
        EarlierInstallationOf(InstalledEntry{dir, L"1.0", false}, L"RqQuill", machine);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->Record);
    EXPECT_EQ(found->Record->Components, (std::vector<std::wstring>{L"core", L"extras"}));
    // This relative path must match where Save put the record, otherwise the broken text would go
    // unread and the record would still come back.
    temp.Write("Quill/.ravenquill/record.json", "{ not json");
    const std::optional<EarlierInstallation> damaged =
        EarlierInstallationOf(InstalledEntry{dir, L"1.0", false}, L"RqQuill", machine);
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->Record);
    // Drive letters B to Y are tried in turn. The first letter with no root is checked, then the
    // loop stops; if every letter exists, the check is silently skipped.
    for (wchar_t letter = L'B'; letter < L'Z'; ++letter) {
        const std::wstring root = std::wstring(1, letter) + L":\\";
        if (std::filesystem::exists(std::filesystem::path(root))) continue;
        EXPECT_FALSE(EarlierInstallationOf(InstalledEntry{root + L"Apps\\Quill", L"1.0", false}, L"RqQuill", machine))
            << Text::ToUtf8(root);
        break;
    }
}
#endif

// The entries are the machine's: each hive's whose install location is there, with the record in
// it where the record is that entry's.
TEST(EarlierInstallation, EachHivesEntryIsFoundWithItsOwnRecord) {
    // other is a folder with no record in it.
    const std::wstring other = Path::Combine(Root, L"Other");
    const auto machine = std::make_shared<FakeMachine>();
    FakeInstallSystem system(machine);
    // With no entries at all, neither scope yields an installation.
    EXPECT_FALSE(FindEarlierInstallations(L"RqQuill", system).PerMachine);
    EXPECT_FALSE(FindEarlierInstallations(L"RqQuill", system).PerUser);

    // The per-user entry points at Dir, which holds a per-user record. The per-machine entry
    // points at other, which holds none. The RqInk entry belongs to another product and must not
    // be picked up.
    PutRecord(*machine, RecordOf(Dir, false));
    machine->AddFolder(other);
    machine->AddEntry(L"RqQuill", false, Dir);
    machine->AddEntry(L"RqQuill", true, other);
    machine->AddEntry(L"RqInk", false, Path::Combine(Root, L"Ink"));
    // Registry keys ignore letter case.
    const EarlierInstallations found = FindEarlierInstallations(L"RQQUILL", system);
    ASSERT_TRUE(found.PerUser);
    EXPECT_EQ(found.PerUser->InstallDir, Dir);
    EXPECT_FALSE(found.PerUser->PerMachine);
    ASSERT_TRUE(found.PerUser->Record);
    EXPECT_EQ(found.PerUser->Record->InstallDir, Dir);
    ASSERT_TRUE(found.PerMachine);
    EXPECT_EQ(found.PerMachine->InstallDir, other);
    EXPECT_TRUE(found.PerMachine->PerMachine);
    // other holds no record, so the machine's installation comes back without one.
    EXPECT_FALSE(found.PerMachine->Record);

    // An entry that names no install location is no installation to update.
    machine->AddEntry(L"RqQuill", true, std::nullopt);
    EXPECT_FALSE(FindEarlierInstallations(L"RqQuill", system).PerMachine);
}

}  // namespace
}  // namespace Ravenquill::Core
