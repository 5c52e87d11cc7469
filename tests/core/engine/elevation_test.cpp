/*
 * Tests two pure helpers of the elevation code. One builds the probe file name from a 16-byte id;
 * the other searches up a path for the nearest existing directory, using an existence check passed
 * in so the disk is never touched.
 */
#include "core/engine/platform/elevation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Ravenquill::Core::Elevation {
namespace {

TEST(ElevationTest, ProbeNameIsThePrefixAndThirtyTwoLowerCaseHexDigits) {
    std::array<std::uint8_t, 16> guid{};
    // The bytes are i*17, giving 00, 11, … ee, ff; the last byte is then set to ab. The expected
    // name shows all 16 bytes in array order as lower-case hex with no separators.
    for (std::size_t i = 0; i < guid.size(); ++i) guid[i] = static_cast<std::uint8_t>(i * 17);
    guid[15] = 0xAB;
    EXPECT_EQ(ProbeFileName(guid), L".rq-write-probe-00112233445566778899aabbccddeeab");
}

TEST(ElevationTest, NearestExistingAncestorIsTheFirstDirectoryUpTheChain) {
    const std::set<std::wstring> existing{L"C:\\", L"C:\\Users", L"C:\\Users\\me"};
    const auto exists = [&](const std::wstring& path) { return existing.count(path) != 0; };
    const struct {
        std::wstring path;
        std::optional<std::wstring> expected;
    } cases[] = {
        {L"C:\\Users\\me", L"C:\\Users\\me"},      {L"C:\\Users\\me\\new\\deeper", L"C:\\Users\\me"},
        {L"C:\\Program Files\\X", L"C:\\"},        {L"C:\\", L"C:\\"},
        {L"Q:\\Missing\\Dir", std::nullopt},       {L"Q:\\", std::nullopt},
        {L"\\\\server\\share\\dir", std::nullopt},
    };
    // An absent drive root or a UNC share not in the set gives nullopt rather than any fallback
    // directory.
    for (const auto& c : cases) EXPECT_EQ(FindExistingAncestor(c.path, exists), c.expected) << c.path;
}

}  // namespace
}  // namespace Ravenquill::Core::Elevation
