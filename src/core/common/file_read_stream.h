#pragma once
// What a file's read stream is on either build: a known length, a position that reads advance and
// seeks set, a negative position refused. Each build supplies only the two calls on its file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "errors.h"
#include "read_stream.h"

namespace Ravenquill {

class FileReadStream : public ReadStream {
public:
    explicit FileReadStream(std::int64_t length) noexcept : length_(length) {}

    std::size_t Read(std::span<std::byte> buffer) final {
        const std::size_t n = ReadFromFile(buffer);
        position_ += static_cast<std::int64_t>(n);
        return n;
    }
    std::int64_t Length() const final { return length_; }
    std::int64_t Position() const final { return position_; }
    bool CanSeek() const noexcept final { return true; }
    void Seek(std::int64_t position) final {
        if (position < 0)
            throw ArgumentException(L"An attempt was made to move the position before the beginning of the stream.");
        SeekFile(position);
        position_ = position;
    }

protected:
    // Up to buffer.size() bytes from the file's current position; 0 only at its end.
    virtual std::size_t ReadFromFile(std::span<std::byte> buffer) = 0;
    virtual void SeekFile(std::int64_t position) = 0;

private:
    std::int64_t length_;
    std::int64_t position_ = 0;
};

}  // namespace Ravenquill
