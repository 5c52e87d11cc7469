#include "core/model/product_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ravenquill::Core {
namespace {

// Installing takes only an id that also names the log file; the registry finds and removes an
// entry under any id that is one key of its own, so the two rules answer apart on purpose.
TEST(ProductIdTest, InstallingAndTheRegistryEachTakeTheIdsTheyCanName) {
    struct Case {
        std::wstring id;
        bool usable;
        bool entryName;
    };
    const std::vector<Case> cases = {
        {L"Tolvane", true, true},
        {std::wstring(ProductId::MaxLength, L'a'), true, true},
        {std::wstring(ProductId::MaxLength + 1, L'a'), false, true},
        {std::wstring(ProductId::MaxEntryNameLength, L'a'), false, true},
        {std::wstring(ProductId::MaxEntryNameLength + 1, L'a'), false, false},
        {std::wstring(300, L'a'), false, false},
        {L"a/../b", false, true},
        {L"a\\b", false, false},
        {L"Tolvane.", false, true},
        {L"CON", false, true},
        {L"   ", false, false},
        {L"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProductId::IsUsable(c.id), c.usable) << c.id.size();
        EXPECT_EQ(ProductId::IsEntryName(c.id), c.entryName) << c.id.size();
    }
}

}  // namespace
}  // namespace Ravenquill::Core
