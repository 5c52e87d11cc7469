/*
 * Packs files into one package: a header (magic, file count, block size), one index record per
 * file (path, length, the compressed length of each block), then every compressed block in file
 * order. Each file is cut into blocks of the block size, and each block is compressed as a Brotli
 * stream of its own. BuildPackage does all of this in memory on one thread. WritePackage first
 * lists the folder and refuses bad names, then writes the index with zero sizes, streams the
 * blocks through BlockCompressor, and finally seeks back to rewrite the index with the real sizes.
 */
#include "package_writer.h"

#include <brotli/encode.h>

#include <algorithm>
#include <bit>

#include "block_compressor.h"
#include "core/common/errors.h"
#include "core/common/read_stream.h"
#include "core/common/text.h"
#include "core/payload/packed_payload.h"
#include "file_output.h"
#include "fs_path.h"
#include "payload_folder.h"

namespace Ravenquill::Tools {
namespace {

// A window as large as a block (within Brotli's limits) lets a block refer back to all of itself.
int WindowBitsFor(std::size_t blockSize) {
    // With a 4 MiB block, bit_width(2^22 - 1) is 22, so the window covers exactly the block; a
    // block size of 0 or 1 gives 1, which the clamp raises to Brotli's minimum.
    const int bits = blockSize <= 1 ? 1 : std::bit_width(blockSize - 1);
    return std::clamp(bits, BROTLI_MIN_WINDOW_BITS, BROTLI_MAX_WINDOW_BITS);
}

std::int32_t BlockCountFor(std::int64_t length, std::int32_t blockSize) {
    // Rounds up, so 10 MiB at 4 MiB blocks makes 3 blocks and an empty file makes none; the block
    // size must be positive, as WritePackage checks first.
    const std::int64_t count = (length + blockSize - 1) / blockSize;
    if (count > INT32_MAX) throw ArgumentException(L"The file is too large for this block size.");
    return static_cast<std::int32_t>(count);
}

// Blocks that a quick pass cannot shrink by even 1% (images, archives, media that are compressed
// already) gain nothing from the slow qualities, which spend seconds on each such block to find
// nothing: the quick pass's stream is kept for them.
constexpr int ProbeQuality = 5;

std::vector<std::byte> CompressAt(std::span<const std::byte> input, int quality) {
    // Sized to Brotli's worst case for this input, with slack on top, so the one-shot call cannot
    // run out of room; size goes in as the capacity and comes back as the bytes written.
    std::vector<std::byte> out(BrotliEncoderMaxCompressedSize(input.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, WindowBitsFor(input.size()), BROTLI_MODE_GENERIC, input.size(),
                               reinterpret_cast<const std::uint8_t*>(input.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        throw InvalidOperationException(L"Brotli compression failed.");
    out.resize(size);
    return out;
}

// A file still to be streamed: its length is the one the listing saw, and exactly that many bytes
// are read from SourcePath.
struct PendingFile {
    std::wstring SourcePath;
    std::string PackagePath;  // UTF-8, '\' separators
    std::int64_t Length;
};

}  // namespace

void AppendInt32(std::vector<std::byte>& out, std::int32_t value) {
    // Little-endian, low byte first: 0x01020304 is written as 04 03 02 01, and a negative value as
    // its two's complement bits.
    for (int i = 0; i < 4; ++i) out.push_back(std::byte((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
}

void AppendInt64(std::vector<std::byte>& out, std::int64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(std::byte((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
}

void AppendPathLength(std::vector<std::byte>& out, std::uint32_t value) {
    // Seven bits per byte, low group first, with the high bit set on every byte but the last: 300
    // becomes 0xAC 0x02, and any value below 128 takes one byte.
    while (value >= 0x80) {
        out.push_back(std::byte((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(std::byte(value));
}

void AppendHeader(std::vector<std::byte>& out, std::int32_t fileCount, std::int32_t blockSize) {
    out.insert(out.end(), Core::PackedPayload::Magic.begin(), Core::PackedPayload::Magic.end());
    AppendInt32(out, fileCount);
    AppendInt32(out, blockSize);
}

void AppendIndexRecord(std::vector<std::byte>& out, const std::string& path, std::int64_t length,
                       std::span<const std::int32_t> blockLengths) {
    // The length counts the path's UTF-8 bytes, not its characters.
    AppendPathLength(out, static_cast<std::uint32_t>(path.size()));
    const auto* bytes = reinterpret_cast<const std::byte*>(path.data());
    out.insert(out.end(), bytes, bytes + path.size());
    AppendInt64(out, length);
    AppendInt32(out, static_cast<std::int32_t>(blockLengths.size()));
    for (const std::int32_t size : blockLengths) AppendInt32(out, size);
}

std::vector<std::byte> CompressBlock(std::span<const std::byte> input, int quality) {
    // A probe pays off only above its own quality; at quality 5 or below the block is compressed
    // just once.
    if (quality > ProbeQuality) {
        std::vector<std::byte> quick = CompressAt(input, ProbeQuality);
        // For 1,000,000 bytes the bar is 990,000: a quick stream of that size or more is kept.
        // Below 100 bytes the division gives 0, so the quick stream is kept unless it is smaller
        // than the input at all.
        if (quick.size() >= input.size() - input.size() / 100) return quick;
    }
    return CompressAt(input, quality);
}

std::vector<std::byte> BuildPackage(const std::vector<PackageFile>& files, const PackageOptions& options) {
    std::vector<std::byte> index;
    std::vector<std::byte> data;
    // The blocks gather in a separate buffer and are appended after the last record, because the
    // records must carry the block lengths.
    AppendHeader(index, static_cast<std::int32_t>(files.size()), options.BlockSize);
    for (const PackageFile& file : files) {
        std::vector<std::int32_t> sizes;
        std::span<const std::byte> rest(file.Content);
        while (!rest.empty()) {
            // Only the last block of a file can be shorter than the block size, and blocks never
            // span two files.
            const std::size_t take = std::min<std::size_t>(rest.size(), static_cast<std::size_t>(options.BlockSize));
            const std::vector<std::byte> block = CompressBlock(rest.first(take), options.Quality);
            sizes.push_back(static_cast<std::int32_t>(block.size()));
            data.insert(data.end(), block.begin(), block.end());
            rest = rest.subspan(take);
        }
        // Records and blocks both go file by file, so the index order matches the order of the
        // data.
        AppendIndexRecord(index, file.Path, static_cast<std::int64_t>(file.Content.size()), sizes);
    }
    index.insert(index.end(), data.begin(), data.end());
    return index;
}

std::size_t WritePackage(const std::wstring& folder, const std::wstring& packagePath, const PackageOptions& options) {
    // Checked before anything else, because BlockCountFor divides by the block size and the read
    // loop would never advance with zero.
    if (options.BlockSize <= 0) throw ArgumentException(L"The block size must be positive.");
    const PayloadFolder listing = ReadPayloadFolder(folder);
    std::vector<PendingFile> files;
    for (const FolderFile& file : listing.Files)
        files.push_back(PendingFile{FromFsPath(file.Source), Text::ToUtf8(file.PackagePath), file.Length});
    // The header holds the file count as an int32.
    if (files.size() > INT32_MAX) throw ArgumentException(L"Too many files for one package.");
    // Checked before the output is made: a package that Windows cannot install as it is is never
    // written.
    std::vector<std::wstring> paths;
    for (const FolderFile& file : listing.Files) paths.push_back(file.PackagePath);
    // The listing's own problems (names, links, special files) come first, then the checks across
    // all the paths.
    std::vector<std::wstring> reasons = listing.Problems;
    for (std::wstring& refusal : PathRefusals(paths)) reasons.push_back(std::move(refusal));
    // Thrown before CreateOutputFile, so nothing is created at packagePath.
    if (!reasons.empty()) throw PayloadRefused(folder, std::move(reasons));

    // Block counts follow from the lengths, so the index's size is known before anything is
    // compressed: it is written with zero sizes first and rewritten once the blocks are out.
    auto writeIndex = [&](const std::vector<std::vector<std::int32_t>>& sizes) {
        std::vector<std::byte> index;
        AppendHeader(index, static_cast<std::int32_t>(files.size()), options.BlockSize);
        for (std::size_t i = 0; i < files.size(); ++i)
            AppendIndexRecord(index, files[i].PackagePath, files[i].Length, sizes[i]);
        return index;
    };
    std::vector<std::vector<std::int32_t>> sizes;
    // One zero per block: a 9 MiB file at 4 MiB blocks gets three.
    for (const PendingFile& file : files) sizes.emplace_back(BlockCountFor(file.Length, options.BlockSize), 0);

    const std::unique_ptr<FileOutput> out = CreateOutputFile(packagePath);
    out->Write(writeIndex(sizes));
    // The compressed blocks come back in block order: each fills the next size of the index.
    std::vector<std::int32_t*> slots;
    for (std::vector<std::int32_t>& fileSizes : sizes)
        for (std::int32_t& size : fileSizes) slots.push_back(&size);
    // Because at() is used, a block beyond the counted ones throws instead of writing past the
    // slots.
    std::size_t delivered = 0;
    // A thread count of 0 or below falls back to DefaultPackThreads.
    const int threads = options.Threads > 0 ? options.Threads : DefaultPackThreads();
    BlockCompressor compressor(threads, options.Quality, [&](std::span<const std::byte> compressed) {
        *slots.at(delivered++) = static_cast<std::int32_t>(compressed.size());
        out->Write(compressed);
    });
    for (const PendingFile& file : files) {
        const std::unique_ptr<ReadStream> in = OpenFileForRead(file.SourcePath);
        for (std::int64_t left = file.Length; left > 0;) {
            // Blocks are cut exactly as BlockCountFor counted them, each file on its own, so the
            // count of blocks delivered matches the number of slots.
            const auto take = static_cast<std::size_t>(std::min<std::int64_t>(left, options.BlockSize));
            std::vector<std::byte> block = compressor.TakeBuffer();
            block.resize(take);
            in->ReadExactly(block);
            compressor.Add(std::move(block));
            left -= static_cast<std::int64_t>(take);
        }
    }
    // Finish must come before the seek: only then has every block been written and every slot
    // filled.
    compressor.Finish();
    out->Seek(0);
    out->Write(writeIndex(sizes));
    out->Close();
    return files.size();
}

}  // namespace Ravenquill::Tools
