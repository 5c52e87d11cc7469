#include "core/payload/payload_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace Ravenquill::Core {
namespace {

using Paths = std::vector<std::wstring>;
using Pair = std::pair<std::wstring, std::wstring>;

TEST(PayloadNames, FindsPathsThatNameOneFileOnWindows) {
    const struct {
        Paths paths;
        std::optional<Pair> clash;
    } cases[] = {
        {{L"Readme.txt", L"README.TXT"}, Pair{L"Readme.txt", L"README.TXT"}},
        {{L"Docs\\a.txt", L"notes.txt", L"docs\\A.TXT"}, Pair{L"Docs\\a.txt", L"docs\\A.TXT"}},
        {{L"docs/a.txt", L"DOCS\\A.txt"}, Pair{L"docs/a.txt", L"DOCS\\A.txt"}},
        // A file named like another entry's folder, in either order.
        {{L"bin", L"BIN\\tool.exe"}, Pair{L"bin", L"BIN\\tool.exe"}},
        {{L"Bin\\tool.exe", L"bin"}, Pair{L"Bin\\tool.exe", L"bin"}},
        {{L"a\\b\\c.txt", L"A\\B"}, Pair{L"a\\b\\c.txt", L"A\\B"}},
        // One folder spelt two ways holds two files: both install.
        {{L"Docs\\a.txt", L"docs\\b.txt"}, std::nullopt},
        // "app" is a folder and no file of that name exists.
        {{L"app.exe", L"app.exe.config", L"app\\x"}, std::nullopt},
        {{L"\u0416.txt", L"\u0436.TXT"}, Pair{L"\u0416.txt", L"\u0436.TXT"}},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PayloadNames::FindClash(c.paths), c.clash) << testing::PrintToString(c.paths);
    }
}

TEST(PayloadNames, MessageNamesBothPaths) {
    const std::wstring message = PayloadNames::ClashMessage({L"Readme.txt", L"README.TXT"});
    EXPECT_NE(message.find(L"«Readme.txt»"), std::wstring::npos);
    EXPECT_NE(message.find(L"«README.TXT»"), std::wstring::npos);
}

}  // namespace
}  // namespace Ravenquill::Core
