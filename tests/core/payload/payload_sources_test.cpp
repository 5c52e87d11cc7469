/*
 * Tests the payload sources: ZipPayloadSource over sample and hand-built archives, and
 * FolderPayloadSource over a temporary tree. It also tests PayloadSource::Open choosing among
 * embedded resources and files beside the fake host executable, and
 * EmbeddedUninstaller::OpenImage. Entries carry a relative path with '\\' separators, a length and
 * an Open that gives a fresh stream on each call. A zip source's streams need the source alive and
 * throw ObjectDisposedException once it is gone, while a folder source's entries keep working.
 * Open runs inside a ScopedHost so it sees the fake host's path and resources.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/common/errors.h"
#include "core/common/path.h"
#include "core/payload/embedded_uninstaller.h"
#include "core/payload/folder_payload_source.h"
#include "core/payload/packed_payload_source.h"
#include "core/payload/zip_payload_source.h"
#include "payload_test_support.h"

namespace Ravenquill::Core {
namespace {

using namespace Testing;

std::vector<std::byte> ReadAll(ReadStream& stream) { return stream.ReadToEnd(); }

// RQ_TEST_DATA overrides the data root; otherwise the relative tests/data path is resolved against
// the working directory.
std::wstring TestData(const std::wstring& name) {
    const char* root = std::getenv("RQ_TEST_DATA");
    return Path::Combine(Text::FromUtf8(root ? root : "tests/data"), L"payload", name);
}

// Sorting makes the comparisons independent of the order in which a source lists its entries.
std::vector<std::wstring> PathsOf(const PayloadSource& source) {
    std::vector<std::wstring> paths;
    for (const auto& entry : source.Entries()) paths.push_back(entry.RelativePath);
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(ZipPayloadSource, SkipsDirectoryEntriesOfAZipToolArchive) {
    ZipPayloadSource source(OpenFileForRead(TestData(L"made_by_zip.zip")));
    EXPECT_EQ(PathsOf(source), (std::vector<std::wstring>{L"bin\\tool.exe", L"docs\\readme.txt"}));
    // 12 is 8 bytes for "read me\n" plus 4 for tool.exe; the archive's directory entries add no
    // bytes.
    EXPECT_EQ(source.TotalBytes(), 12);
    for (const auto& entry : source.Entries()) {
        if (entry.RelativePath != L"docs\\readme.txt") continue;
        EXPECT_EQ(ReadAll(*entry.Open()), Bytes("read me\n"));
        EXPECT_EQ(ReadAll(*entry.Open()), Bytes("read me\n")) << "two opens, two independent streams";
    }
}

TEST(ZipPayloadSource, EmptyArchiveCorruptArchiveAndStreamAfterDispose) {
    // The end-of-directory record alone is an archive without entries.
    std::vector<std::byte> empty = Bytes("PK\x05\x06");
    // 22 bytes is the fixed size of a zip end-of-central-directory record; zero-filling after the
    // signature gives zero entries.
    empty.resize(22);
    ZipPayloadSource none(std::make_unique<MemoryReadStream>(empty));
    EXPECT_TRUE(none.Entries().empty());
    EXPECT_EQ(none.TotalBytes(), 0);
    // Text with no end record is rejected when the source is constructed, not at the first read.
    EXPECT_THROW(ZipPayloadSource(std::make_unique<MemoryReadStream>(Bytes("not a zip at all"))), InvalidDataException);

    auto source = std::make_unique<ZipPayloadSource>(OpenFileForRead(TestData(L"made_by_zip.zip")));
    const PayloadEntry entry = source->Entries()[0];
    auto stream = entry.Open();
    // The source is dropped while a stream is open. The stream's next Read then throws, and so
    // does any further Open on a copied entry.
    source.reset();
    std::vector<std::byte> buffer(16);
    EXPECT_THROW(stream->Read(buffer), ObjectDisposedException);
    EXPECT_THROW(entry.Open(), ObjectDisposedException);
}

TEST(ZipPayloadSource, NamePartRuleFollowsTheSystemThatMadeTheEntry) {
    TempFolder folder;
    const std::string text(5000, 'z');
    // The DOS-made "dos\\" and "drive:" are absent from the listing, while the Unix-made "unix\\"
    // stays as a file. So how a name is split depends on the entry's made-by system. "dir/" is a
    // directory entry and is skipped. The deflated file inflates to its full 5000 bytes, and the
    // raw UTF-8 name comes out as Cyrillic.
    const auto bytes = MakeZip(folder, {
                                           {"dos\\", "", ZIP_OPSYS_DOS, ZIP_CM_STORE},
                                           {"drive:", "", ZIP_OPSYS_DOS, ZIP_CM_STORE},
                                           {"unix\\", "u", ZIP_OPSYS_UNIX, ZIP_CM_STORE},
                                           {"dir/", "", ZIP_OPSYS_UNIX, ZIP_CM_STORE},
                                           {"dir/deflated.txt", text, ZIP_OPSYS_DOS, ZIP_CM_DEFLATE},
                                           {"\xD0\xB4\xD0\xB0.txt", "da", ZIP_OPSYS_DOS, ZIP_CM_STORE},
                                       });
    ZipPayloadSource source(std::make_unique<MemoryReadStream>(bytes));
    EXPECT_EQ(PathsOf(source), (std::vector<std::wstring>{L"dir\\deflated.txt", L"unix\\", L"да.txt"}));
    for (const auto& entry : source.Entries()) {
        if (entry.RelativePath == L"dir\\deflated.txt") {
            EXPECT_EQ(entry.Length, 5000);
            EXPECT_EQ(ReadAll(*entry.Open()), Bytes(text));
        }
    }
}

TEST(ZipPayloadSource, ContentThatFailsItsChecksumIsAnError) {
    TempFolder folder;
    // The entry is stored, not deflated, so its text appears verbatim in the archive bytes and can
    // be found and altered.
    auto bytes = MakeZip(folder, {{"a.txt", "checked content", ZIP_OPSYS_UNIX, ZIP_CM_STORE}});
    const auto needle = Bytes("checked");
    const auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    ASSERT_NE(at, bytes.end());
    *at = std::byte{'C'};
    // Only content bytes changed, so the directory still lists the entry; the fault surfaces when
    // the content is read and checked.
    ZipPayloadSource source(std::make_unique<MemoryReadStream>(bytes));
    ASSERT_EQ(source.Entries().size(), 1u);
    EXPECT_THROW(ReadAll(*source.Entries()[0].Open()), InvalidDataException);
}

TEST(FolderPayloadSource, ListsNestedAndHiddenFilesRelativeToTheRoot) {
    TempFolder folder;
    folder.Write("sub/file.txt", Bytes("abc"));
    folder.Write(".hidden", Bytes("h"));
    folder.MakeFolder("empty/deeper");
    FolderPayloadSource source(folder.Path());
    // Hidden files are listed and empty folders give no entries; TotalBytes 4 is 3 for "abc" plus
    // 1 for ".hidden".
    EXPECT_EQ(PathsOf(source), (std::vector<std::wstring>{L".hidden", L"sub\\file.txt"}));
    EXPECT_EQ(source.TotalBytes(), 4);
    for (const auto& entry : source.Entries()) {
        if (entry.RelativePath == L"sub\\file.txt") {
            EXPECT_EQ(ReadAll(*entry.Open()), Bytes("abc"));
        }
    }

    // A folder source holds nothing open: its entries still open once it is gone.
    auto owned = std::make_unique<FolderPayloadSource>(folder.Path());
    const PayloadEntry kept = owned->Entries()[0];
    owned.reset();
    // Only the length is compared, because which entry comes first is not fixed by the source.
    EXPECT_EQ(ReadAll(*kept.Open()).size(), static_cast<std::size_t>(kept.Length));

    TempFolder nothing;
    FolderPayloadSource emptySource(nothing.Path());
    EXPECT_TRUE(emptySource.Entries().empty());
    // A missing root fails as IOException, while a path with an embedded NUL is rejected as an
    // ArgumentException.
    EXPECT_THROW(FolderPayloadSource(folder.Path("missing")), IOException);
    EXPECT_THROW(FolderPayloadSource(folder.Path() + std::wstring(1, L'\0') + L"x"), ArgumentException);
}

// Sets up a fake setup.exe in a temporary folder, a one-file package and the sample zip. FirstPath
// reports the source Open chose as its sorted first path, or "(none)" or "(empty)".
class PayloadSourceOpen : public ::testing::Test {
protected:
    TempFolder folder;
    FakeHost host{folder.Path("setup.exe")};
    std::vector<std::byte> package = Tools::BuildPackage({{"from-package.txt", Bytes("p")}}, {4096, 1});
    std::vector<std::byte> zip = ReadAllBytes(TestData(L"made_by_zip.zip"));

    std::wstring FirstPath() {
        ScopedHost scoped(host);
        const auto source = PayloadSource::Open();
        if (!source) return L"(none)";
        return source->Entries().empty() ? L"(empty)" : PathsOf(*source).front();
    }
};

// From weakest to strongest the candidates are: the "payload" folder, side payload.zip, side
// payload.rqpk, an embedded zip resource, and an embedded rqpk resource. Each step adds a stronger
// candidate and expects it to take over.
TEST_F(PayloadSourceOpen, TakesTheFirstCandidateInOrder) {
    EXPECT_EQ(FirstPath(), L"(none)");
    folder.MakeFolder("payload.rqpk");  // a folder of a file's name does not count
    folder.Write("payload/from-folder.txt", Bytes("f"));
    EXPECT_EQ(FirstPath(), L"from-folder.txt");
    folder.Write("payload.zip", zip);
    EXPECT_EQ(FirstPath(), L"bin\\tool.exe");
    // The folder named payload.rqpk has to be removed before a file of that name can be written.
    std::filesystem::remove(folder.Get("payload.rqpk"));
    folder.Write("payload.rqpk", package);
    EXPECT_EQ(FirstPath(), L"from-package.txt");
    host.Embed(L"Ravenquill.Payload.zip", zip);
    EXPECT_EQ(FirstPath(), L"bin\\tool.exe") << "an embedded zip wins over a side package";
    host.Embed(L"Ravenquill.Payload.rqpk", Tools::BuildPackage({{"embedded.txt", Bytes("e")}}, {4096, 1}));
    EXPECT_EQ(FirstPath(), L"embedded.txt");
}

// The preferred payload.rqpk is corrupt, yet Open does not fall back to the valid payload.zip: the
// first candidate present is final, and its error propagates.
TEST_F(PayloadSourceOpen, TheChoiceIsFinalEvenWhenItFails) {
    folder.Write("payload.rqpk", Bytes("RQPK"));
    folder.Write("payload.zip", zip);
    ScopedHost scoped(host);
    try {
        PayloadSource::Open();
        FAIL() << "a corrupt side package must fail";
    } catch (const InvalidDataException& e) {
        EXPECT_EQ(e.Message(), L"Пакет повреждён: неверная сигнатура.");
    }
}

// The uninstaller image an installer carries installs nothing, whatever lies beside it; the plain
// program's copy is the plain program and looks beside itself; an installer renamed
// "uninstall.exe" keeps its embedded payload.
TEST_F(PayloadSourceOpen, TheUninstallerImageHasNoPayloadWhateverLiesBesideIt) {
    folder.Write("payload/from-folder.txt", Bytes("f"));
    folder.Write("payload.rqpk", package);
    // Three hosts over one folder: setup.exe marked by the Ravenquill.Uninstaller resource, an
    // unmarked Uninstall.exe, and an uninstall.exe carrying its own package.
    FakeHost marked{folder.Path("setup.exe")};
    marked.Embed(L"Ravenquill.Uninstaller", "1");
    FakeHost named{folder.Path("Uninstall.exe")};
    FakeHost renamedInstaller{folder.Path("uninstall.exe")};
    renamedInstaller.Embed(L"Ravenquill.Payload.rqpk", Tools::BuildPackage({{"embedded.txt", Bytes("e")}}, {4096, 1}));
    {
        ScopedHost scoped(marked);
        // The marker alone makes Open return null, although a payload folder and a side package
        // lie beside the host.
        EXPECT_EQ(PayloadSource::Open(), nullptr);
    }
    {
        ScopedHost scoped(named);
        // An unmarked host named like the uninstaller still looks beside itself, and finds the
        // side package ahead of the folder.
        const auto source = PayloadSource::Open();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(PathsOf(*source), std::vector<std::wstring>{L"from-package.txt"});
    }
    ScopedHost scoped(renamedInstaller);
    const auto source = PayloadSource::Open();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(PathsOf(*source), std::vector<std::wstring>{L"embedded.txt"});
}

// The uninstaller an installer carries is the one file of its package, read whole through a
// stream that keeps the package open; none when the installer carries none; a package of another
// number of files is refused.
TEST(EmbeddedUninstaller, TheImageIsTheOneFileOfItsPackage) {
    std::vector<std::byte> image(300'000);
    // A deterministic 300000-byte pattern spans several 65536-byte blocks, so the read crosses
    // block boundaries.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::byte((i * 7919) >> 5);
    FakeHost host(L"C:\\Setup\\setup.exe");
    // With no resource, OpenImage returns null rather than throwing.
    EXPECT_EQ(EmbeddedUninstaller::OpenImage(host), nullptr);
    host.Embed(L"Ravenquill.Uninstaller.rqpk", Tools::BuildPackage({{"uninstall.exe", image}}, {65536, 5}));
    const std::unique_ptr<ReadStream> stream = EmbeddedUninstaller::OpenImage(host);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Length(), static_cast<std::int64_t>(image.size()));
    EXPECT_EQ(stream->ReadToEnd(), image);

    host.Embed(L"Ravenquill.Uninstaller.rqpk",
               Tools::BuildPackage({{"uninstall.exe", image}, {"other.exe", Bytes("x")}}, {65536, 5}));
    // A package of two files, one of no files and a bare signature are all refused as
    // InvalidDataException.
    EXPECT_THROW(EmbeddedUninstaller::OpenImage(host), InvalidDataException);
    host.Embed(L"Ravenquill.Uninstaller.rqpk", Tools::BuildPackage({}, {65536, 5}));
    EXPECT_THROW(EmbeddedUninstaller::OpenImage(host), InvalidDataException);
    host.Embed(L"Ravenquill.Uninstaller.rqpk", Bytes("RQPK"));
    EXPECT_THROW(EmbeddedUninstaller::OpenImage(host), InvalidDataException);
}

// A zip that cannot be opened is named in the message, side file by its path and the embedded one
// by its resource name, in the installer's language rather than the zip layer's.
TEST_F(PayloadSourceOpen, AZipThatCannotBeOpenedIsNamedInRussian) {
    // Keeping only the first half cuts off the archive's end record, so it cannot be opened.
    const std::vector<std::byte> cut(zip.begin(), zip.begin() + static_cast<std::ptrdiff_t>(zip.size() / 2));
    const auto failure = [&] {
        ScopedHost scoped(host);
        try {
            PayloadSource::Open();
        } catch (const InvalidDataException& e) {
            return e.Message();
        }
        return std::wstring(L"(opened)");
    };
    folder.Write("payload.zip", cut);
    EXPECT_EQ(failure(),
              L"Не удаётся открыть архив «" + folder.Path("payload.zip") + L"»: это не zip-архив, или архив обрезан.");
    // This embedded zip has only an end signature and junk. It outranks the cut side file, so the
    // message now names the resource instead of a file path.
    host.Embed(L"Ravenquill.Payload.zip", Bytes("PK\x05\x06 and nothing else"));
    EXPECT_EQ(failure(), L"Не удаётся открыть архив «Ravenquill.Payload.zip»: это не zip-архив, или архив обрезан.");
}

}  // namespace
}  // namespace Ravenquill::Core
