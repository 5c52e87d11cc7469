#include <windows.h>

#include <gtest/gtest.h>

#include "core/common/path.h"
#include "core/common/text.h"
#include "full_path_cases.h"

namespace Ravenquill::Path {
namespace {

// The test's process works in the table's current directory until the test ends.
class CurrentDirectoryFor {
public:
    explicit CurrentDirectoryFor(std::wstring_view folder) {
        const DWORD length = GetCurrentDirectoryW(0, nullptr);
        saved_.resize(length);
        saved_.resize(GetCurrentDirectoryW(length, saved_.data()));
        EXPECT_TRUE(SetCurrentDirectoryW(std::wstring(folder).c_str()));
    }
    ~CurrentDirectoryFor() { SetCurrentDirectoryW(saved_.c_str()); }
    CurrentDirectoryFor(const CurrentDirectoryFor&) = delete;
    CurrentDirectoryFor& operator=(const CurrentDirectoryFor&) = delete;

private:
    std::wstring saved_;
};

// The pure rule and the system's call agree on every case of one table.
TEST(PathText, FullPathsOfTheSystemMatchThePureRule) {
    const CurrentDirectoryFor current(Testing::FullPathCurrentDirectory);
    for (const auto& c : Testing::FullPathCases) {
        const std::wstring path(c.Path);
        EXPECT_EQ(GetFullPath(path), c.Full) << "the system, " << Text::ToUtf8(c.Path);
        EXPECT_EQ(ResolveFullPath(path, Testing::FullPathCurrentDirectory), c.Full) << Text::ToUtf8(c.Path);
    }
}

}  // namespace
}  // namespace Ravenquill::Path
