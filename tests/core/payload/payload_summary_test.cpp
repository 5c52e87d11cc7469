/*
 * Tests PayloadSummary, which sizes each manifest component by summing the lengths of the entries
 * its PathPrefix owns; the remainder goes to UnassignedBytes. Each entry goes to the first
 * component, in manifest order, whose prefix names it as a whole file or folder. Every component
 * keeps a key in ComponentBytes, and keys are looked up ignoring case. SumOf checks that the
 * component sums plus the unassigned bytes equal TotalBytes. Load applies the same summary to
 * whatever PayloadSource::Open finds, and passes Open's exceptions on.
 */
#include "core/payload/payload_summary.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/common/errors.h"
#include "payload_test_support.h"

namespace Ravenquill::Core {
namespace {

using namespace Testing;

// Entries with paths and lengths only: the summary never opens a file.
class ListedSource final : public PayloadSource {
public:
    // Each entry's opener is left null, so the summary is exercised on paths and lengths alone.
    explicit ListedSource(std::vector<std::pair<std::wstring, std::int64_t>> files) {
        for (auto& [path, length] : files) entries_.push_back(PayloadEntry{std::move(path), length, nullptr});
    }
    const std::vector<PayloadEntry>& Entries() const override { return entries_; }

private:
    std::vector<PayloadEntry> entries_;
};

ComponentDefinition Component(std::wstring id, std::optional<std::wstring> prefix) {
    ComponentDefinition c;
    c.Id = std::move(id);
    c.PathPrefix = std::move(prefix);
    return c;
}

// Starts from UnassignedBytes and adds every component's sum, so a byte counted twice or lost
// shows as a mismatch with TotalBytes.
std::int64_t SumOf(const PayloadSummary& s) {
    return std::accumulate(s.ComponentBytes.begin(), s.ComponentBytes.end(), s.UnassignedBytes,
                           [](std::int64_t sum, const auto& item) { return sum + item.second; });
}

// The sizes follow the rule the install selects files by: a prefix is a folder or one file, never
// the start of a name.
TEST(PayloadSummary, SumsEachComponentAsTheInstallSelectsItsFiles) {
    // These entries total 142 bytes: 100 + 10 + 20 + 5 + 7.
    const ListedSource source({{L"QuillPad.exe", 100},
                               {L"docs\\readme.txt", 10},
                               {L"docs\\api\\index.html", 20},
                               {L"docs-old\\a.txt", 5},
                               {L"Data\\words.dat", 7}});
    struct Case {
        const char* Name;
        std::vector<ComponentDefinition> Components;
        std::vector<std::pair<std::wstring, std::int64_t>> Bytes;
        std::int64_t Unassigned;
    };
    // Worked folder case: "docs" takes docs\\readme.txt (10) and docs\\api\\index.html (20) but
    // not docs-old\\a.txt, so 30 is assigned and 142 - 30 = 112 is not. In the first-owner case,
    // docs takes 30 before api can, and app takes 100, so 142 - 130 = 12 remains. Prefixes that
    // are blank, separators only, absent or led by a blank own nothing but still get a zero entry.
    const std::vector<Case> cases = {
        {"a prefix naming one file", {Component(L"app", L"QuillPad.exe")}, {{L"app", 100}}, 42},
        {"that file in other letters, with a separator after it",
         {Component(L"app", L"quillpad.EXE/")},
         {{L"app", 100}},
         42},
        {"a folder, not the start of a name", {Component(L"docs", L"docs")}, {{L"docs", 30}}, 112},
        {"a folder ending in a separator, in other letters", {Component(L"data", L"data\\")}, {{L"data", 7}}, 135},
        {"'/' between the parts, before its parent",
         {Component(L"api", L"docs/api"), Component(L"docs", L"docs")},
         {{L"api", 20}, {L"docs", 10}},
         112},
        {"the first owner takes the file",
         {Component(L"docs", L"docs"), Component(L"api", L"docs/api"), Component(L"app", L"QuillPad.exe")},
         {{L"docs", 30}, {L"api", 0}, {L"app", 100}},
         12},
        {"a name's start owns nothing",
         {Component(L"app", L"Quill"), Component(L"doc", L"doc")},
         {{L"app", 0}, {L"doc", 0}},
         142},
        {"blank, separators only, no prefix, a blank before the name",
         {Component(L"blank", L"  "), Component(L"root", L"\\/"), Component(L"none", std::nullopt),
          Component(L"spaced", L" docs")},
         {{L"blank", 0}, {L"root", 0}, {L"none", 0}, {L"spaced", 0}},
         142},
    };
    for (const Case& c : cases) {
        InstallManifest manifest;
        manifest.Components = c.Components;
        const PayloadSummary s = PayloadSummary::FromSource(source, manifest);
        EXPECT_EQ(s.ComponentBytes.size(), c.Bytes.size()) << c.Name;
        for (const auto& [id, bytes] : c.Bytes) EXPECT_EQ(s.ComponentBytes.at(id), bytes) << c.Name << " " << id;
        EXPECT_EQ(s.UnassignedBytes, c.Unassigned) << c.Name;
        EXPECT_EQ(SumOf(s), s.TotalBytes) << c.Name;
    }
}

TEST(PayloadSummary, EachEntryGoesToTheFirstComponentThatOwnsIt) {
    // The entry "app" equals the "core" prefix and belongs to it. So core gets 100 + 20 + 4 = 124,
    // and only readme.txt's 3 bytes remain.
    const ListedSource source({{L"app\\main.exe", 100}, {L"app\\extras\\x.dat", 20}, {L"readme.txt", 3}, {L"app", 4}});
    InstallManifest manifest;
    manifest.Components = {Component(L"core", L"app"), Component(L"extras", L"app/extras"), Component(L"blank", L"  "),
                           Component(L"none", std::nullopt)};
    PayloadSummary s = PayloadSummary::FromSource(source, manifest);
    EXPECT_TRUE(s.HasPayload);
    EXPECT_EQ(s.FileCount, 4);
    EXPECT_EQ(s.TotalBytes, 127);
    EXPECT_EQ(s.ComponentBytes.at(L"core"), 124);
    EXPECT_EQ(s.ComponentBytes.at(L"extras"), 0);
    EXPECT_EQ(s.ComponentBytes.at(L"blank"), 0) << "a blank prefix owns nothing but keeps its key";
    EXPECT_EQ(s.ComponentBytes.at(L"none"), 0);
    EXPECT_EQ(s.UnassignedBytes, 3) << "a path equal to the prefix is the prefix's file";
    EXPECT_EQ(s.ComponentBytes.at(L"CORE"), 124) << "ids compare ignoring case";

    // Once extras comes first it claims app\\extras\\x.dat's 20 bytes, leaving core 100 + 4 = 104.
    std::swap(manifest.Components[0], manifest.Components[1]);
    s = PayloadSummary::FromSource(source, manifest);
    EXPECT_EQ(s.ComponentBytes.at(L"extras"), 20);
    EXPECT_EQ(s.ComponentBytes.at(L"core"), 104);
    EXPECT_EQ(SumOf(s), s.TotalBytes);
}

TEST(PayloadSummary, WithoutComponentsEveryByteIsUnassigned) {
    // With no components the map stays empty and all 5 + 6 = 11 bytes are unassigned; HasPayload
    // is still true because a source exists.
    const ListedSource source({{L"a", 5}, {L"b\\c", 6}});
    const PayloadSummary s = PayloadSummary::FromSource(source, InstallManifest());
    EXPECT_TRUE(s.HasPayload);
    EXPECT_TRUE(s.ComponentBytes.empty());
    EXPECT_EQ(s.UnassignedBytes, 11);
    EXPECT_EQ(s.TotalBytes, 11);
}

// Ids equal but for letter case share one size; the manifest is taken as it comes, without a crash.
TEST(PayloadSummary, ComponentsWhoseIdsDifferOnlyInCaseShareOneSize) {
    // "Dup" and "dup" share one key, 1 + 2 = 3 bytes. The empty id is a second key that owns
    // nothing, so c's 4 bytes stay unassigned.
    const ListedSource source({{L"a\\1", 1}, {L"b\\2", 2}, {L"c", 4}});
    InstallManifest manifest;
    manifest.Components = {Component(L"Dup", L"a"), Component(L"dup", L"b"), Component(L"", L"zzz")};
    const PayloadSummary s = PayloadSummary::FromSource(source, manifest);
    ASSERT_EQ(s.ComponentBytes.size(), 2u);
    EXPECT_EQ(s.ComponentBytes.at(L"DUP"), 3);
    EXPECT_EQ(s.UnassignedBytes, 4);
    EXPECT_EQ(SumOf(s), s.TotalBytes);
}

class PayloadSummaryLoad : public ::testing::Test {
protected:
    TempFolder folder;
    FakeHost host{folder.Path("setup.exe")};
    // scoped is declared after host, so it is built from an already constructed host and points
    // Open at setup.exe in the empty temporary folder.
    ScopedHost scoped{host};
};

TEST_F(PayloadSummaryLoad, NoPayloadGivesTheEmptySummary) {
    InstallManifest manifest;
    manifest.Components = {Component(L"core", L"app")};
    // With nothing beside the host, Load gives the all-zero summary and, unlike FromSource, no
    // keys even for the manifest's components.
    const PayloadSummary s = PayloadSummary::Load(manifest);
    EXPECT_FALSE(s.HasPayload);
    EXPECT_EQ(s.FileCount, 0);
    EXPECT_EQ(s.TotalBytes, 0);
    EXPECT_EQ(s.UnassignedBytes, 0);
    EXPECT_TRUE(s.ComponentBytes.empty());
}

TEST_F(PayloadSummaryLoad, SummarisesTheSourceThatOpenFindsAndPassesItsFailuresOn) {
    // The payload folder gives two files; the "app/" prefix owns main.exe's 5 bytes, and
    // notes.txt's 2 stay unassigned.
    folder.Write("payload/app/main.exe", Bytes("12345"));
    folder.Write("payload/notes.txt", Bytes("12"));
    InstallManifest manifest;
    manifest.Components = {Component(L"core", L"app/")};
    const PayloadSummary s = PayloadSummary::Load(manifest);
    EXPECT_TRUE(s.HasPayload);
    EXPECT_EQ(s.FileCount, 2);
    EXPECT_EQ(s.ComponentBytes.at(L"core"), 5);
    EXPECT_EQ(s.UnassignedBytes, 2);

    // A side package outranks the folder, so its corrupt bytes reach Load as an exception rather
    // than being skipped.
    folder.Write("payload.rqpk", Bytes("RQPK2\n\xff\xff\xff\xff"));
    EXPECT_THROW(PayloadSummary::Load(manifest), InvalidDataException);
}

}  // namespace
}  // namespace Ravenquill::Core
