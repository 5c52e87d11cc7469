#pragma once
// Package and zip bytes for the payload tests, beside the shared temporary folder and fake executable.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/read_stream.h"
#include "core/common/text.h"
#include "package_writer.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace Ravenquill::Core::Testing {

inline std::vector<std::byte> Bytes(std::string_view text) {
    const auto* p = reinterpret_cast<const std::byte*>(text.data());
    return {p, p + text.size()};
}

inline std::vector<std::byte> RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::byte> out(n);
    for (auto& b : out) b = std::byte(random() & 0xFF);
    return out;
}

// Bytes in memory read through a hook that hears of each read: where it began and what it gave, so
// that a test can tell which reads reached the file.
class WatchedStream final : public ReadStream {
public:
    using Hook = std::function<void(std::int64_t at, std::size_t read)>;
    WatchedStream(std::vector<std::byte> bytes, Hook onRead) : inner_(std::move(bytes)), onRead_(std::move(onRead)) {}
    std::size_t Read(std::span<std::byte> buffer) override {
        const std::int64_t at = inner_.Position();
        const std::size_t n = inner_.Read(buffer);
        onRead_(at, n);
        return n;
    }
    std::int64_t Length() const override { return inner_.Length(); }
    std::int64_t Position() const override { return inner_.Position(); }
    bool CanSeek() const noexcept override { return true; }
    void Seek(std::int64_t position) override { inner_.Seek(position); }

private:
    MemoryReadStream inner_;
    Hook onRead_;
};

// Two streams read by turns, a piece at a time, until both have ended: what each gave.
template <class Stream>
std::pair<std::vector<std::byte>, std::vector<std::byte>> ReadByTurns(Stream& first, Stream& second,
                                                                      std::size_t piece) {
    std::pair<std::vector<std::byte>, std::vector<std::byte>> got;
    std::vector<std::byte> buffer(piece);
    for (bool more = true; more;) {
        const std::size_t a = first.Read(buffer);
        got.first.insert(got.first.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(a));
        const std::size_t b = second.Read(buffer);
        got.second.insert(got.second.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(b));
        more = a + b > 0;
    }
    return got;
}

// The stream's source dropped after its first 100 bytes, of a block of 4096: the rest of the block,
// decoded already, still comes, and the next read fails.
template <class Stream, class Source>
void ExpectTheDecodedBlockAloneOnceTheSourceIsGone(Stream& stream, Source& source) {
    std::vector<std::byte> buffer(100);
    EXPECT_EQ(stream.Read(buffer), 100u);
    source.reset();
    std::vector<std::byte> rest(4096);
    EXPECT_EQ(stream.Read(rest), 3996u) << "what is already decoded is still delivered";
    EXPECT_THROW(stream.Read(rest), ObjectDisposedException);
}

// The shared fixtures, under the names these tests use.
using Ravenquill::Testing::FakeHost;
using Ravenquill::Testing::TempFolder;

inline std::string Utf8(const std::wstring& text) { return Text::ToUtf8(text); }

struct ZipItem {
    std::string Name;
    std::string Data;
    zip_uint8_t System;  // the "made by" system of the entry
    zip_int32_t Method;
};

// An archive written by the zip layer itself, so that each entry's "made by" system can be chosen.
inline std::vector<std::byte> MakeZip(const TempFolder& folder, const std::vector<ZipItem>& items) {
    // The zip layer takes the system's own path, in UTF-8.
    const std::u8string system = folder.Get("made.zip").u8string();
    const std::string path(system.begin(), system.end());
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const ZipItem& item : items) {
        zip_source_t* data = zip_source_buffer(archive, item.Data.data(), item.Data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, item.Name.c_str(), data, ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0) << item.Name;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), item.Method, 0);
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, item.System, 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return ReadAllBytes(folder.Path("made.zip"));
}

}  // namespace Ravenquill::Core::Testing
