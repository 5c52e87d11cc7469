// Reading a package's entries in order with their blocks decoded ahead on other threads: what the
// reader sees is what one thread, or each entry's own stream, gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <typeinfo>

#include "core/common/errors.h"
#include "core/payload/packed_payload_source.h"
#include "payload_test_support.h"
#include "support/allocation_failure.h"

namespace Ravenquill::Core {
namespace {

using namespace Testing;
using Ravenquill::Testing::AllocationChoice;
using Ravenquill::Testing::ScopedAllocationFailure;

// The "many" thread count every test sets against one thread, so work is spread over more decoders
// than a fixture has entries.
constexpr int ManyThreads = 8;

// Every entry decoded ahead, however small: the fixtures' entries are of a few blocks of 4 KiB.
ReadAheadOptions Ahead(int threads, CancellationToken token = {}, std::int64_t leastLength = 0) {
    // The options are built in aggregate order: thread count, token, least length. Tests that
    // cancel pass their source's token here. Tests that keep small entries on the reading thread
    // pass a least length of 10000, 8000 or 1 << 30.
    return ReadAheadOptions{threads, std::move(token), leastLength};
}

// One file of a hand-made package: its declared length and its blocks as raw bytes.
struct HandFile {
    std::string Path;
    // Written to the index as it stands, so it may be shorter than the blocks decode to (a cut
    // last block) or longer than they hold (blocks that run out), as the cases below use.
    std::int64_t Length;
    // Each block goes into the package byte for byte, so a test can swap one for damaged bytes
    // after Packed has built it.
    std::vector<std::vector<std::byte>> Blocks;
    // The index's compressed sizes, when they are not the blocks' own.
    std::vector<std::int32_t> DeclaredSizes = {};
};

std::vector<std::byte> HandMade(const std::vector<HandFile>& files) {
    std::vector<std::byte> bytes;
    Tools::AppendHeader(bytes, static_cast<std::int32_t>(files.size()), 4096);
    for (const HandFile& file : files) {
        // Declared sizes win over the blocks' real sizes. With none declared, blocks of 812 and
        // 640 bytes give sizes {812, 640}; a declared {size, -4} makes the index say what the
        // bytes do not.
        std::vector<std::int32_t> sizes = file.DeclaredSizes;
        if (sizes.empty())
            for (const auto& block : file.Blocks) sizes.push_back(static_cast<std::int32_t>(block.size()));
        Tools::AppendIndexRecord(bytes, file.Path, file.Length, sizes);
    }
    // All records come first, then all blocks in the same file order. One file's blocks therefore
    // sit between the previous file's and the next's, which the test of unread ranges relies on.
    for (const HandFile& file : files)
        for (const auto& block : file.Blocks) bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

// A file's content cut into compressed blocks of 4096 bytes, as the packer cuts it.
HandFile Packed(std::string path, const std::vector<std::byte>& content) {
    // The declared length is the content's own byte count, so the length never cuts or outruns the
    // blocks.
    HandFile file{std::move(path), static_cast<std::int64_t>(content.size()), {}};
    // Cutting 5 * 4096 + 100 bytes gives five full blocks and one of 100. Empty content gives no
    // blocks at all, as for "small/0".
    for (std::size_t at = 0; at < content.size(); at += 4096)
        file.Blocks.push_back(
            Tools::CompressBlock(std::span(content).subspan(at, std::min<std::size_t>(4096, content.size() - at)), 5));
    return file;
}

std::vector<std::byte> Damaged(std::vector<std::byte> block) {
    // Flips bits in the middle byte and drops the last three bytes. Because HandMade measures
    // blocks, the index records the shortened size, so the package stays readable up to this
    // block.
    block[block.size() / 2] ^= std::byte{0x55};
    block.resize(block.size() - 3);
    return block;
}

std::vector<std::byte> Text(std::size_t size, unsigned seed) {
    // Seeded, so the same seed gives the same text in every run and every reading of a case
    // compares equal.
    std::mt19937 random(seed);
    static const char* const Words[] = {"block ", "stream ", "entry ", "folder ", "= 1;\n", "payload "};
    std::string text;
    while (text.size() < size) text += Words[random() % std::size(Words)];
    // Whole words are appended until the size is reached, then the last word is cut, so the result
    // is exactly size bytes.
    text.resize(size);
    return Bytes(text);
}

// What a run that copies the entries one after another ends with: each entry finished, with its
// bytes, then the failure that stopped it (kind and message), if any.
struct Transcript {
    // Only entries read to their end are listed. The entry that fails is left out, because the
    // break comes before the emplace.
    std::vector<std::pair<std::wstring, std::vector<std::byte>>> Entries;
    // Empty when the run ends without failure. Otherwise it holds Describe's text, which is
    // compared whole between readings, so the exception's type and message must both match.
    std::string Failure;

    // Entries are compared in order, then the failure. A reader passes only if it fails on the
    // same entry, with the same kind and message, as the reference does.
    bool operator==(const Transcript&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Transcript& t) {
    // Prints sizes, not bytes, so a mismatch in a case of 120 entries still gives a readable
    // message.
    for (const auto& [path, bytes] : t.Entries) out << Utf8(path) << " (" << bytes.size() << " bytes) ";
    return out << "| " << (t.Failure.empty() ? "no failure" : t.Failure);
}

// The type name is implementation-defined, so cases check their expected failure with find, as a
// substring, rather than with equality.
std::string Describe(const Exception& e) { return std::string(typeid(e).name()) + ": " + Text::ToUtf8(e.Message()); }

// Through a reader of the order, lent piece by piece as the installation writes.
Transcript CopyThroughReader(const PayloadSource& source, const std::vector<const PayloadEntry*>& order,
                             const ReadAheadOptions& options, std::size_t piece) {
    // One reader is made for the whole order before any entry is opened; the entries are then
    // opened in that same order.
    const auto reader = source.ReadInOrder(order, options);
    Transcript transcript;
    for (const PayloadEntry* entry : order) {
        std::vector<std::byte> bytes;
        try {
            const auto stream = reader->Open(*entry);
            // Each lent span is copied before the next piece is asked for. An empty span ends the
            // entry.
            for (std::span<const std::byte> p; !(p = stream->ReadSpan(piece)).empty();) {
                // A piece of 1000 is smaller than a 4096-byte block, so one block is lent in
                // several pieces; 1 << 20 is larger than any block.
                EXPECT_LE(p.size(), piece);
                bytes.insert(bytes.end(), p.begin(), p.end());
            }
        } catch (const Exception& e) {
            transcript.Failure = Describe(e);
            break;
        }
        transcript.Entries.emplace_back(entry->RelativePath, std::move(bytes));
    }
    return transcript;
}

// Through each entry's own stream: the reader of old.
Transcript CopyOneByOne(const std::vector<const PayloadEntry*>& order) {
    Transcript transcript;
    for (const PayloadEntry* entry : order) {
        // One buffer is reused for every Read of the entry; Read returns 0 at the entry's end.
        std::vector<std::byte> bytes, buffer(81920);
        try {
            const auto stream = entry->Open();
            for (std::size_t n; (n = stream->Read(buffer)) != 0;)
                bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
        } catch (const Exception& e) {
            transcript.Failure = Describe(e);
            break;
        }
        transcript.Entries.emplace_back(entry->RelativePath, std::move(bytes));
    }
    return transcript;
}

std::unique_ptr<PackedPayloadSource> SourceOf(std::vector<std::byte> bytes) {
    // The whole package is held in memory, and the source owns the stream.
    return std::make_unique<PackedPayloadSource>(std::make_unique<MemoryReadStream>(std::move(bytes)));
}

std::vector<const PayloadEntry*> All(const PayloadSource& source) {
    std::vector<const PayloadEntry*> order;
    // Pointers into source.Entries(); they stay usable only while the source lives.
    for (const PayloadEntry& entry : source.Entries()) order.push_back(&entry);
    return order;
}

TEST(PackageReadAhead, DeliversWhatOneThreadAndEachEntrysOwnStreamDeliver) {
    const auto big = RandomBytes(50000, 1), text = Text(30000, 2), third = Text(9000, 3);
    // A single compressed block of 5000 random bytes, reused by the hand-made entries whose
    // lengths and sizes differ from their blocks.
    const auto good = Tools::CompressBlock(RandomBytes(5000, 4), 5);
    const HandFile multi = Packed("app/multi.bin", RandomBytes(5 * 4096 + 100, 5));
    HandFile damaged = multi;
    // The copy's third block (index 2) is damaged; the two blocks before it still decode.
    damaged.Blocks[2] = Damaged(damaged.Blocks[2]);
    std::vector<HandFile> manySmall;
    // Entries of i * 37 % 3000 bytes, from 0 up to 2997: each has one block or none.
    for (int i = 0; i < 120; ++i)
        manySmall.push_back(Packed("small/" + std::to_string(i), Text(static_cast<std::size_t>(i * 37 % 3000), 9 + i)));
    std::vector<std::byte> truncated = HandMade({Packed("a", big), Packed("b", text)});
    // Blocks are written last, so cutting 10 bytes takes them from the last block of "b".
    truncated.resize(truncated.size() - 10);

    struct Case {
        const char* name;
        std::vector<std::byte> package;
        std::string failure;  // what the run ends with, beside the equality of all three readings
    };
    // "cut" has a length of 1234, inside good's 5000 bytes, so its damaged second block is never
    // needed. "short" declares 20000 bytes with one block. "ends" starts with a block that decodes
    // to nothing. "past" declares 5000, exactly good's size, so its damaged block is never read.
    const std::vector<Case> cases = {
        {"blocks of several files, an empty one between",
         Tools::BuildPackage({{"big.bin", big}, {"empty", {}}, {"t.txt", text}, {"x", Bytes("x")}}, {4096, 5}), ""},
        {"many small files", HandMade(manySmall), ""},
        {"a damaged block in the middle of a multi-block entry",
         HandMade({Packed("first.txt", text), damaged, Packed("after.txt", third)}),
         "Пакет повреждён: не удалось распаковать «app\\multi.bin»."},
        {"the package cut short in the last block", truncated, "EndOfStream"},
        {"a negative block size in the second entry",
         HandMade({Packed("first.txt", text),
                   HandFile{"neg", 20000, {good}, {static_cast<std::int32_t>(good.size()), -4}},
                   Packed("after", third)}),
         "Non-negative number required"},
        {"the length cuts the last block, then blocks run out, then one decodes to nothing",
         HandMade({{"cut", 1234, {good, Damaged(good)}},
                   {"short", 20000, {good}},
                   {"ends", 9000, {Tools::CompressBlock({}, 5), good}},
                   Packed("after", third)}),
         ""},
        {"a length of 0 loads none of its blocks", HandMade({{"zero", 0, {Bytes("garbage")}}, Packed("after", text)}),
         ""},
        {"a damaged block past the length is never met", HandMade({{"past", 5000, {good, Damaged(good)}}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh source for each case, so no case sees another's readers.
        const auto source = SourceOf(c.package);
        const auto order = All(*source);
        // The reference is built by each entry's own stream; every threaded reading must equal it
        // exactly.
        const Transcript reference = CopyOneByOne(order);
        // find of an empty string returns 0, so this holds when no failure is expected; the next
        // line then requires that the reference has none.
        EXPECT_NE(reference.Failure.find(c.failure), std::string::npos) << reference;
        EXPECT_EQ(reference.Failure.empty(), c.failure.empty()) << reference;
        for (const std::size_t piece : {std::size_t{1000}, std::size_t{1 << 20}}) {
            EXPECT_EQ(CopyThroughReader(*source, order, Ahead(1), piece), reference) << "1 thread, piece " << piece;
            EXPECT_EQ(CopyThroughReader(*source, order, Ahead(ManyThreads), piece), reference)
                << ManyThreads << " threads, piece " << piece;
            // With 10000 as the least length, "big.bin" and "t.txt" are decoded ahead while "x"
            // and "empty" stay on the reading thread, so one run mixes both paths.
            EXPECT_EQ(CopyThroughReader(*source, order, Ahead(ManyThreads, {}, 10000), piece), reference)
                << ManyThreads << " threads, the entries below 10000 bytes on the reading thread, piece " << piece;
        }
        // Each CopyThroughReader has destroyed its reader by now, so no decoding thread may
        // remain.
        EXPECT_EQ(LiveReadAheadThreads(), 0u);
    }
}

TEST(PackageReadAhead, ADamagedBlockFailsItsEntryAfterTheEntriesBeforeItAndNothingAfterIt) {
    const auto first = Text(20000, 11), after = Text(9000, 12);
    // Six full blocks; damaging index 3 leaves three whole blocks of 4096 before the damage.
    HandFile damaged = Packed("app/multi.bin", RandomBytes(6 * 4096, 13));
    damaged.Blocks[3] = Damaged(damaged.Blocks[3]);
    const auto source = SourceOf(HandMade({Packed("first.txt", first), damaged, Packed("after.txt", after)}));
    const auto reader = source->ReadInOrder(All(*source), Ahead(ManyThreads));
    // The first entry is read whole before the damaged one is opened; its bytes must not suffer
    // from the later failure.
    EXPECT_EQ(reader->Open(source->Entries()[0])->ReadToEnd(), first);
    const auto stream = reader->Open(source->Entries()[1]);
    std::vector<std::byte> buffer(4096);
    // A buffer of one block gets exactly one block per Read, so three reads deliver blocks 0 to 2.
    for (int block = 0; block < 3; ++block) EXPECT_EQ(stream->Read(buffer), 4096u) << "blocks before the damage";
    try {
        // The fourth Read meets the damaged block and must throw rather than return bytes.
        stream->Read(buffer);
        ADD_FAILURE() << "the damaged block was delivered";
    } catch (const InvalidDataException& e) {
        EXPECT_EQ(e.Message(), L"Пакет повреждён: не удалось распаковать «app\\multi.bin».");
    }
    // The failure is kept: reading the stream again throws the same kind.
    EXPECT_THROW(stream->Read(buffer), InvalidDataException) << "and again when asked again";
}

// The package stream, recording which bytes were read from it.
std::unique_ptr<ReadStream> RecordingStream(std::vector<std::byte> bytes,
                                            std::shared_ptr<std::vector<std::pair<std::int64_t, std::size_t>>> log) {
    // The callback logs the offset and count of each read. The log is shared so the test still
    // holds it after the stream has moved into the source.
    return std::make_unique<WatchedStream>(
        std::move(bytes), [log = std::move(log)](std::int64_t at, std::size_t n) { log->emplace_back(at, n); });
}

TEST(PackageReadAhead, NothingIsReadForEntriesLeftOutOfTheOrder) {
    const auto a = RandomBytes(20000, 21), b = Text(40000, 22), c = RandomBytes(12000, 23);
    const auto bytes = HandMade({Packed("a", a), Packed("b", b), Packed("c", c)});
    auto log = std::make_shared<std::vector<std::pair<std::int64_t, std::size_t>>>();
    PackedPayloadSource source(RecordingStream(bytes, log));
    const auto& entries = source.Entries();
    // Cleared after the index was read by the constructor and Entries, so only reads made by the
    // reader are checked.
    log->clear();
    {
        // The order leaves out "b". The reader's scope ends before the log is checked, so its
        // threads have finished reading.
        const auto reader = source.ReadInOrder({&entries[0], &entries[2]}, Ahead(ManyThreads));
        EXPECT_EQ(reader->Open(entries[0])->ReadToEnd(), a);
        EXPECT_EQ(reader->Open(entries[2])->ReadToEnd(), c);
    }
    MemoryReadStream indexStream(bytes);
    const auto index = PackedPayload::ReadIndex(indexStream);
    // Because HandMade writes blocks in file order, "b" occupies the range from its own offset up
    // to the offset of "c".
    const std::int64_t begin = index[1].Offset, end = index[2].Offset;
    ASSERT_LT(begin, end);
    for (const auto& [at, n] : *log)
        EXPECT_TRUE(at + static_cast<std::int64_t>(n) <= begin || at >= end) << "read " << n << " bytes at " << at;
}

TEST(PackageReadAhead, ACancellationEndsTheReadingWithinOneBlock) {
    const auto large = Text(64 * 4096, 31);
    const auto source = SourceOf(HandMade({Packed("large.txt", large), Packed("next", Text(5000, 32))}));
    // Decoded ahead on one thread and on many, and on the reading thread as a small entry is.
    for (const auto& [threads, least] : {std::pair{1, 0}, std::pair{ManyThreads, 0}, std::pair{ManyThreads, 1 << 30}}) {
        SCOPED_TRACE(threads);
        // A least length of 1 << 30 exceeds every entry, so that round decodes all of them on the
        // reading thread.
        SCOPED_TRACE(least);
        // A fresh source each round, since the previous round's has been stopped.
        CancellationTokenSource cancel;
        {
            const auto reader = source->ReadInOrder(All(*source), Ahead(threads, cancel.get_token(), least));
            const auto stream = reader->Open(source->Entries()[0]);
            std::vector<std::byte> delivered, buffer(1000);
            // Reading in pieces of 1000 stops past 12788 bytes, inside the fourth block, which
            // spans 12288 to 16384.
            while (delivered.size() < 3 * 4096 + 500) {
                const std::size_t n = stream->Read(buffer);
                delivered.insert(delivered.end(), buffer.begin(), buffer.begin() + n);
            }
            cancel.request_stop();
            try {
                for (std::size_t n; (n = stream->Read(buffer)) != 0;)
                    delivered.insert(delivered.end(), buffer.begin(), buffer.begin() + n);
                ADD_FAILURE() << "the cancellation was not seen";
            } catch (const OperationCanceledException&) {
            }
            // 4 * 4096 = 16384: the rest of the fourth block is still delivered, then the
            // cancellation is thrown before any of the fifth.
            EXPECT_EQ(delivered.size(), 4u * 4096) << "the block being read is delivered to its end, no further";
            EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), large.begin()));
            // Later entries are refused too; a cancelled reader does not start on them.
            EXPECT_THROW(reader->Open(source->Entries()[1])->ReadToEnd(), OperationCanceledException);
        }
        EXPECT_EQ(LiveReadAheadThreads(), 0u);
    }
}

TEST(PackageReadAhead, NoThreadOutlivesItsReaderHoweverTheReadingEnds) {
    std::vector<HandFile> files;
    for (int i = 0; i < 6; ++i) files.push_back(Packed("f" + std::to_string(i), Text(12 * 4096, 40 + i)));
    // The fifth file's sixth block is damaged, so threads reading ahead can meet the damage before
    // the reader asks for it.
    files[4].Blocks[5] = Damaged(files[4].Blocks[5]);
    const auto source = SourceOf(HandMade(files));
    const auto order = All(*source);
    const std::vector<std::pair<const char*, std::function<void(EntryReader&)>>> endings = {
        {"nothing opened", [](EntryReader&) {}},
        {"left in the middle of an entry",
         [&](EntryReader& reader) {
             std::vector<std::byte> buffer(5000);
             // Reads up to 5000 bytes of the second entry, then drops the stream, so the reader is
             // destroyed while its threads are still working.
             reader.Open(*order[1])->Read(buffer);
         }},
        {"failed at the damaged block",
         [&](EntryReader& reader) {
             const auto all = [&] {
                 for (const PayloadEntry* entry : order) reader.Open(*entry)->ReadToEnd();
             };
             // Entries 0 to 3 read whole, then "f4" throws at its damaged block.
             EXPECT_THROW(all(), InvalidDataException);
         }},
        {"read to the end",
         [&](EntryReader& reader) {
             // Stops before "f4" and "f5", whose blocks may already be decoding ahead when the
             // reader goes.
             for (std::size_t i = 0; i < 4; ++i) reader.Open(*order[i])->ReadToEnd();
         }},
    };
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        {
            // The reader is scoped so that it is destroyed, however the ending left it, before
            // threads are counted.
            const auto reader = source->ReadInOrder(order, Ahead(ManyThreads));
            ending(*reader);
        }
        EXPECT_EQ(LiveReadAheadThreads(), 0u);
    }
}

TEST(PackageReadAhead, EntriesOpenedOutOfTurnGetTheirOwnBytes) {
    const auto a = Text(30000, 51), b = RandomBytes(30000, 52), c = Text(30000, 53);
    const auto source = SourceOf(HandMade({Packed("a", a), Packed("b", b), Packed("c", c)}));
    const auto& entries = source->Entries();
    for (const int threads : {1, ManyThreads}) {
        SCOPED_TRACE(threads);
        const auto reader = source->ReadInOrder(All(*source), Ahead(threads));
        // A stream left open while a later entry is read, an entry skipped, one opened again.
        const auto first = reader->Open(entries[0]);
        // Exactly half of "a" is read, and the stream stays open while other entries are read.
        std::vector<std::byte> half(15000);
        first->ReadExactly(half);
        // "c" is read out of turn, skipping "b", while "a" is still half read.
        EXPECT_EQ(reader->Open(entries[2])->ReadToEnd(), c);
        std::vector<std::byte> rest = first->ReadToEnd();
        half.insert(half.end(), rest.begin(), rest.end());
        EXPECT_EQ(half, a);
        EXPECT_EQ(reader->Open(entries[1])->ReadToEnd(), b);
        // "a" is opened a second time and must start again from its first byte.
        EXPECT_EQ(reader->Open(entries[0])->ReadToEnd(), a);
        // Two streams read by turns.
        const auto again = reader->Open(entries[2]);
        const auto other = reader->Open(entries[1]);
        const auto [gotC, gotB] = ReadByTurns(*again, *other, 3000);
        EXPECT_EQ(gotC, c);
        EXPECT_EQ(gotB, b);
    }
}

// Reading the order through a reader while one allocation of the process fails: how many entries
// were read to their end (their bytes in `bytes`) and what the reading failed with, if anything.
// While the allocations are counted nothing is allocated here but by the reader and its threads.
struct Outcome {
    // Entries read to their end. The entry at this index may hold part of its bytes when the
    // reading failed.
    std::size_t Finished = 0;
    std::exception_ptr Failure;
    // With no failure chosen, this is the total a full run counts, which bounds the allocations a
    // test makes fail.
    std::size_t Counted = 0;
};

Outcome ReadWhileAllocationFails(const PayloadSource& source, const std::vector<const PayloadEntry*>& order,
                                 const ReadAheadOptions& options, AllocationChoice choice,
                                 std::vector<std::vector<std::byte>>& bytes) {
    bytes.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        bytes[i].clear();
        // Each entry's full length is reserved before the failure scope, so the inserts below
        // allocate nothing and only the reader's allocations are counted.
        bytes[i].reserve(static_cast<std::size_t>(order[i]->Length));
    }
    Outcome outcome;
    // The scope starts after the reservations. Counted is read at the end, before the scope ends
    // on return.
    const ScopedAllocationFailure failure(choice);
    try {
        // The reader is made inside the try, so an allocation failing in ReadInOrder is caught
        // too. The reader is destroyed before the catch, ending its threads first.
        const auto reader = source.ReadInOrder(order, options);
        for (; outcome.Finished < order.size(); ++outcome.Finished) {
            std::vector<std::byte>& into = bytes[outcome.Finished];
            const auto stream = reader->Open(*order[outcome.Finished]);
            for (std::span<const std::byte> p; !(p = stream->ReadSpan(1 << 20)).empty();)
                into.insert(into.end(), p.begin(), p.end());
        }
    } catch (...) {
        // Everything is caught so that a bad_alloc can be told apart from a library Exception
        // afterwards.
        outcome.Failure = std::current_exception();
    }
    outcome.Counted = failure.Counted();
    return outcome;
}

// A package read from a file rather than from memory: its blocks are read in pieces.
std::unique_ptr<PackedPayloadSource> FileSourceOf(std::vector<std::byte> bytes) {
    auto log = std::make_shared<std::vector<std::pair<std::int64_t, std::size_t>>>();
    // The log is kept only by the stream; nothing checks it in this test.
    return std::make_unique<PackedPayloadSource>(RecordingStream(std::move(bytes), log));
}

TEST(PackageReadAhead, AnAllocationThatFailsAnywhereFailsTheReadingOnTheReadingThread) {
    const std::vector<std::byte> package =
        HandMade({Packed("first.bin", RandomBytes(9 * 4096 + 17, 71)), Packed("small.txt", Text(900, 72)),
                  Packed("text.txt", Text(14 * 4096, 73)), Packed("last.bin", RandomBytes(5000, 74))});
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "package in memory" : "package read from a file");
        const auto source = inMemory ? SourceOf(package) : FileSourceOf(package);
        const auto order = All(*source);
        std::vector<std::vector<std::byte>> reference;
        // The reference is read by each entry's own stream before any failure scope.
        for (const PayloadEntry* entry : order) reference.push_back(entry->Open()->ReadToEnd());
        // Decoded on the reading thread, ahead on many (the scheduling of blocks, the start of
        // each thread, each slot's first blocks), and with the small entries on the reading thread.
        for (const auto& [threads, least] :
             {std::pair{1, 0}, std::pair{ManyThreads, 0}, std::pair{ManyThreads, 8000}}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, entries below " + std::to_string(least) +
                         " bytes on the reading thread");
            const ReadAheadOptions options = Ahead(threads, {}, least);
            std::vector<std::vector<std::byte>> bytes;
            // The empty choice only counts: the run must finish, and its count sets how many runs
            // follow.
            const Outcome counting = ReadWhileAllocationFails(*source, order, options, {}, bytes);
            ASSERT_FALSE(counting.Failure);
            ASSERT_GT(counting.Counted, 0u);
            // Each allocation from 1 to the count fails in turn; a count of 40 gives 40 runs.
            for (std::size_t failAt = 1; failAt <= counting.Counted; ++failAt) {
                const Outcome outcome = ReadWhileAllocationFails(*source, order, options, {failAt}, bytes);
                // No thread may remain, even when the failure came from a decoding thread.
                EXPECT_EQ(LiveReadAheadThreads(), 0u) << "allocation " << failAt;
                // Entries finished before the failure must be exact, not merely the right length.
                for (std::size_t i = 0; i < outcome.Finished; ++i)
                    EXPECT_TRUE(bytes[i] == reference[i]) << "allocation " << failAt << ", entry " << i;
                if (!outcome.Failure) {
                    // The allocation was not needed this time (threads take their turns differently)
                    // or was for a block no entry needed.
                    EXPECT_EQ(outcome.Finished, order.size()) << "allocation " << failAt;
                    continue;
                }
                // What failed is memory, not the package.
                try {
                    // A bad_alloc is the expected ending. A library Exception is reported, and
                    // anything else escapes and fails the test.
                    std::rethrow_exception(outcome.Failure);
                } catch (const std::bad_alloc&) {
                } catch (const Exception& e) {
                    ADD_FAILURE() << "allocation " << failAt << ": " << Describe(e);
                }
            }
        }
    }
}

TEST(PackageReadAhead, DecodingAsksForBlockSizedMemoryOnlyUntilEveryDecoderHasItsOwn) {
    // Forty blocks of 64 KiB in two entries: each decoder's window is as large as a block.
    constexpr std::size_t Block = 64 * 1024;
    // Content is exactly 20 blocks of 64 KiB, so every subspan is full and no block is short.
    std::vector<HandFile> files;
    for (int f = 0; f < 2; ++f) {
        const std::vector<std::byte> content = Text(20 * Block, 81 + f);
        HandFile file{"large" + std::to_string(f), static_cast<std::int64_t>(content.size()), {}};
        for (std::size_t at = 0; at < content.size(); at += Block)
            file.Blocks.push_back(Tools::CompressBlock(std::span(content).subspan(at, Block), 5));
        files.push_back(std::move(file));
    }
    const std::vector<std::byte> package = HandMade(files);
    // The same choice is used for the read-ahead runs and for the one-by-one runs, so both counts
    // are measured alike.
    const AllocationChoice blockSized{0, Block / 2};
    for (const bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "package in memory" : "package read from a file");
        const auto source = inMemory ? SourceOf(package) : FileSourceOf(package);
        const auto order = All(*source);
        std::vector<std::vector<std::byte>> bytes;
        for (const int threads : {1, ManyThreads}) {
            // Forty blocks are decoded in each run, so a count that grew with the blocks would
            // exceed the bound below.
            const Outcome outcome = ReadWhileAllocationFails(*source, order, Ahead(threads), blockSized, bytes);
            ASSERT_FALSE(outcome.Failure);
            // A window as large as the block may be written over before the block ends: each slot
            // also keeps a block's room to gather it in.
            EXPECT_LE(outcome.Counted, 2u * static_cast<std::size_t>(threads)) << threads << " threads";
        }
        // Each entry's own stream, one after another, again and again: one decoder for all of them.
        std::vector<std::byte> into(20 * Block);
        // The scope starts after "into" is allocated; only allocations made by the entries'
        // streams are counted.
        const ScopedAllocationFailure counting(blockSized);
        // Three rounds of both entries, 120 blocks in all, must still stay within two counted
        // allocations.
        for (int round = 0; round < 3; ++round)
            for (const PayloadEntry* entry : order) entry->Open()->ReadExactly(into);
        EXPECT_LE(counting.Counted(), 2u) << "the window, and the block gathered from it";
    }
}

TEST(PackageReadAhead, AfterTheSourceIsGoneTheNextBlockFails) {
    // Not const, so the helper can release the source while the reader and stream still live.
    auto source = SourceOf(HandMade({Packed("a", Text(9 * 4096, 61))}));
    const auto reader = source->ReadInOrder(All(*source), Ahead(ManyThreads));
    const auto stream = reader->Open(source->Entries()[0]);
    // The stream was opened while the source lived, and the helper is handed the owning pointer
    // itself.
    ExpectTheDecodedBlockAloneOnceTheSourceIsGone(*stream, source);
}

}  // namespace
}  // namespace Ravenquill::Core
