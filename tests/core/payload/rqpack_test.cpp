/*
 * Tests the rqpack tool through Tools::RunRqpack, which takes arguments and two line sinks and
 * returns an exit code. As the cases show, 0 means success, 1 a fault in the data or tree, and 2
 * bad usage. The tests round-trip a tree through pack, list and extract, and check that package
 * bytes do not depend on the thread count. They drive BlockCompressor directly for its ordering
 * and in-flight bound, and check what extract and pack refuse.
 */
#include <gtest/gtest.h>

#include "block_compressor.h"
#include "core/common/path.h"
#include "payload_test_support.h"
#include "rqpack_command.h"

namespace Ravenquill::Core {
namespace {

using namespace Testing;

struct RqpackRun {
    int Code;
    std::vector<std::wstring> Out, Err;
};

// Each sink appends one line per call, so Out and Err keep the order the tool wrote them in.
RqpackRun Rqpack(std::vector<std::wstring> args) {
    RqpackRun run{};
    run.Code = Tools::RunRqpack(args, {[&](const std::wstring& l) { run.Out.push_back(l); },
                                       [&](const std::wstring& l) { run.Err.push_back(l); }});
    return run;
}

std::wstring TestData(const std::wstring& name) {
    const char* root = std::getenv("RQ_TEST_DATA");
    return Path::Combine(Text::FromUtf8(root ? root : "tests/data"), L"payload", name);
}

TEST(Rqpack, PackThenExtractRoundTripsATreeByteForByte) {
    TempFolder tree, work;
    // Random, empty, repetitive and multi-block content, with a non-ASCII name; 12288 is three
    // 4096-byte blocks.
    const std::map<std::string, std::vector<std::byte>> files = {
        {"app.exe", RandomBytes(70000, 11)},
        {"empty.txt", {}},
        {"docs/readme.txt", Bytes(std::string(50000, 'r'))},
        {"docs/deep/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.dat", RandomBytes(4096 * 3, 12)},
    };
    for (const auto& [path, bytes] : files) tree.Write(path, bytes);
    const std::wstring package = work.Path("out.rqpk");
    ASSERT_EQ(Rqpack({L"pack", tree.Path(), package, L"--block-size", L"4096", L"--quality", L"4"}).Code, 0);

    const RqpackRun list = Rqpack({L"list", package});
    ASSERT_EQ(list.Code, 0);
    // Entries come out in path order with '\\' separators, and the total 132288 is 70000 + 12288 +
    // 50000 + 0.
    EXPECT_EQ(list.Out,
              (std::vector<std::wstring>{L"70000\tapp.exe", L"12288\tdocs\\deep\\файл.dat", L"50000\tdocs\\readme.txt",
                                         L"0\tempty.txt", L"4 files, 132288 bytes"}));

    ASSERT_EQ(Rqpack({L"extract", package, work.Path("x")}).Code, 0);
    for (const auto& [path, bytes] : files) EXPECT_EQ(ReadAllBytes(work.Path("x/" + path)), bytes) << path;
}

// Enough blocks for every thread to hold several, of compressible and incompressible content (the
// latter kept from the quick pass), with empty files and files of one short block between them.
std::map<std::string, std::vector<std::byte>> ManyBlockTree() {
    std::map<std::string, std::vector<std::byte>> files;
    for (int i = 0; i < 24; ++i) {
        const std::string name = "dir" + std::to_string(i % 3) + "/file" + std::to_string(i) + ".bin";
        // Files with i = 3, 7, 11 and so on are empty. The rest grow by 1531 bytes from 700, so i
        // = 22 gives 34382 bytes, nine blocks of 4096. Odd files repeat one letter and end with
        // their index, so they compress well yet differ.
        const std::size_t size = static_cast<std::size_t>(i % 4 == 3 ? 0 : 700 + i * 1531);
        if (i % 2 == 0)
            files[name] = RandomBytes(size, 100 + static_cast<unsigned>(i));
        else
            files[name] = Bytes(std::string(size, static_cast<char>('a' + i)) + std::to_string(i));
    }
    return files;
}

TEST(Rqpack, PackWritesTheSameBytesOnOneThreadAndOnMany) {
    TempFolder tree, work;
    const auto files = ManyBlockTree();
    for (const auto& [path, bytes] : files) tree.Write(path, bytes);
    const auto pack = [&](const std::wstring& name, std::vector<std::wstring> threads) {
        std::vector<std::wstring> args = {L"pack",      tree.Path(), work.Path(Utf8(name)), L"--block-size=4096",
                                          L"--quality", L"9"};
        args.insert(args.end(), threads.begin(), threads.end());
        EXPECT_EQ(Rqpack(args).Code, 0) << Utf8(name);
        return ReadAllBytes(work.Path(Utf8(name)));
    };
    // One thread, three, sixteen and the default must all give the same bytes, so block order in
    // the output cannot depend on which thread finishes first.
    const std::vector<std::byte> single = pack(L"one.rqpk", {L"--threads=1"});
    EXPECT_EQ(pack(L"three.rqpk", {L"--threads", L"3"}), single);
    EXPECT_EQ(pack(L"many.rqpk", {L"--threads=16"}), single);
    EXPECT_EQ(pack(L"default.rqpk", {}), single);

    // Extracted with the blocks decoded as they are written, and ahead on many threads.
    for (const wchar_t* threads : {L"--threads=1", L"--threads=16"}) {
        const std::string folder = "x" + Utf8(threads);
        ASSERT_EQ(Rqpack({L"extract", work.Path("many.rqpk"), work.Path(folder), threads}).Code, 0);
        for (const auto& [path, bytes] : files) EXPECT_EQ(ReadAllBytes(work.Path(folder + "/" + path)), bytes) << path;
    }
    // extract treats --threads=0, a --quality option and --threads with no value as usage errors,
    // with code 2.
    for (const wchar_t* bad : {L"--threads=0", L"--quality=1", L"--threads"})
        EXPECT_EQ(Rqpack({L"extract", work.Path("many.rqpk"), work.Path("y"), bad}).Code, 2) << Utf8(bad);

    // pack rejects a zero, a non-number and a missing thread count the same way.
    for (const wchar_t* bad : {L"--threads=0", L"--threads=many", L"--threads"})
        EXPECT_EQ(Rqpack({L"pack", tree.Path(), work.Path("bad.rqpk"), bad}).Code, 2) << Utf8(bad);
}

TEST(BlockCompressor, HandsTheBlocksBackInTheOrderTheyCame) {
    std::vector<std::vector<std::byte>> blocks;
    for (unsigned i = 0; i < 40; ++i)
        blocks.push_back(i % 3 == 0 ? RandomBytes(3000 + i * 97, i) : Bytes(std::string(5000 + i * 211, 'q')));
    std::vector<std::vector<std::byte>> serial;
    // CompressBlock at the same quality gives the serial reference that the threaded output must
    // match byte for byte.
    for (const auto& block : blocks) serial.push_back(Tools::CompressBlock(block, 9));

    std::vector<std::vector<std::byte>> delivered;
    Tools::BlockCompressor compressor(4, 9, [&](std::span<const std::byte> compressed) {
        delivered.emplace_back(compressed.begin(), compressed.end());
    });
    std::size_t added = 0;
    for (const auto& block : blocks) {
        // Each buffer from TakeBuffer starts empty; it is filled and then moved back in through
        // Add.
        std::vector<std::byte> buffer = compressor.TakeBuffer();
        EXPECT_TRUE(buffer.empty());
        buffer.assign(block.begin(), block.end());
        compressor.Add(std::move(buffer));
        ++added;
        EXPECT_LE(added - delivered.size(), 8u) << "at most two blocks per thread in flight";
    }
    EXPECT_LT(delivered.size(), blocks.size()) << "a few blocks are still in flight before Finish";
    // Finish delivers the blocks still in flight, so the full list is compared only after it.
    compressor.Finish();
    EXPECT_EQ(delivered, serial);
}

TEST(Rqpack, ListsAZipToolArchiveAndAFolder) {
    const RqpackRun zip = Rqpack({L"list", TestData(L"made_by_zip.zip")});
    ASSERT_EQ(zip.Code, 0);
    // The zip listing keeps the archive's own order, docs before bin, with directory entries left
    // out.
    EXPECT_EQ(zip.Out, (std::vector<std::wstring>{L"8\tdocs\\readme.txt", L"4\tbin\\tool.exe", L"2 files, 12 bytes"}));

    TempFolder folder;
    folder.Write("a/b.txt", Bytes("12345"));
    const RqpackRun list = Rqpack({L"list", folder.Path()});
    ASSERT_EQ(list.Code, 0);
    EXPECT_EQ(list.Out, (std::vector<std::wstring>{L"5\ta\\b.txt", L"1 files, 5 bytes"}));
}

// Only a file system that keeps letter case can hold such a folder; Windows cannot make one.
TEST(Rqpack, PackRefusesAFolderWhoseNamesClashOnWindowsWithBothNames) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows cannot hold two names equal but for letter case";
#else
    // On a case-keeping file system, the folder Docs and the file docs can coexist. Pack must exit
    // 1, name both paths in one error line, and write no package.
    TempFolder tree, work;
    tree.Write("app.exe", Bytes("MZ"));
    tree.Write("Docs/readme.txt", Bytes("a"));
    tree.Write("docs", Bytes("a file named like the folder"));
    const RqpackRun run = Rqpack({L"pack", tree.Path(), work.Path("out.rqpk")});
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Err, std::vector<std::wstring>{tree.Path() +
                                                 L": error: \"Docs\\readme.txt\" and \"docs\" are one file "
                                                 L"on Windows, which ignores letter case and drops dots and blanks "
                                                 L"at a name's end: rename one of them"});
    EXPECT_FALSE(std::filesystem::exists(work.Get("out.rqpk"))) << "nothing is written";
#endif
}

TEST(Rqpack, ExtractReportsFaultsAndRefusesPathsOutsideTheFolder) {
    TempFolder work;
    // A header that fails the signature check gives exit 1 and exactly the package layer's message
    // as the single error line.
    work.Write("bad.rqpk", Bytes("RQPK3\n"));
    const RqpackRun bad = Rqpack({L"extract", work.Path("bad.rqpk"), work.Path("x")});
    EXPECT_EQ(bad.Code, 1);
    EXPECT_EQ(bad.Err, std::vector<std::wstring>{L"Пакет повреждён: неверная сигнатура."});

    // Parent escapes with either separator, an absolute path, a drive-relative path and a name
    // with an embedded NUL are each refused. The explicit length 11 keeps the NUL, which a plain
    // literal would cut off.
    for (const std::string& path : std::vector<std::string>{"../evil.txt", "a\\..\\..\\evil.txt", "/abs.txt",
                                                            "c:evil.txt", std::string("nul\0cut.txt", 11)}) {
        SCOPED_TRACE(path);
        work.Write("p.rqpk", Tools::BuildPackage({{path, Bytes("x")}}, {4096, 1}));
        const RqpackRun run = Rqpack({L"extract", work.Path("p.rqpk"), work.Path("x")});
        EXPECT_EQ(run.Code, 1);
        ASSERT_EQ(run.Err.size(), 1u);
        EXPECT_NE(run.Err[0].find(L"Entry path refused"), std::wstring::npos) << Utf8(run.Err[0]);
    }
    // Neither the escaping file nor a "nul" file cut at the NUL was created.
    EXPECT_FALSE(std::filesystem::exists(work.Get("evil.txt")));
    EXPECT_FALSE(std::filesystem::exists(work.Get("x/nul")));

    // Announces 100 bytes, its one block holds 10: fewer bytes than its length is an error.
    std::vector<std::byte> shortPackage;
    Tools::AppendHeader(shortPackage, 1, 4096);
    const auto block = Tools::CompressBlock(Bytes("0123456789"), 1);
    const std::vector<std::int32_t> sizes = {static_cast<std::int32_t>(block.size())};
    // The index record claims 100 bytes, but its single block decodes to 10, so extract reports
    // the shortfall with exit 1.
    Tools::AppendIndexRecord(shortPackage, "short.bin", 100, sizes);
    shortPackage.insert(shortPackage.end(), block.begin(), block.end());
    work.Write("short.rqpk", shortPackage);
    const RqpackRun shortRun = Rqpack({L"extract", work.Path("short.rqpk"), work.Path("y")});
    EXPECT_EQ(shortRun.Code, 1);
    EXPECT_EQ(shortRun.Err, std::vector<std::wstring>{L"«short.bin» delivered 10 of 100 bytes."});

    // An unknown command is a usage error.
    EXPECT_EQ(Rqpack({L"frobnicate"}).Code, 2);
    // Blocks past 4 MiB would make a package the installer cannot decode.
    TempFolder tree;
    tree.Write("a.txt", Bytes("a"));
    // 4194304 is exactly 4 MiB and is accepted; one byte more is refused as usage with code 2.
    EXPECT_EQ(Rqpack({L"pack", tree.Path(), work.Path("big.rqpk"), L"--block-size", L"4194305"}).Code, 2);
    EXPECT_EQ(Rqpack({L"pack", tree.Path(), work.Path("ok.rqpk"), L"--block-size", L"4194304"}).Code, 0);
}

}  // namespace
}  // namespace Ravenquill::Core
