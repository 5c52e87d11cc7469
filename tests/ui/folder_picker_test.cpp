#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/folder_picker.h"

namespace Ravenquill::Ui {
namespace {

TEST(FolderPicker, OpensInTheNearestExistingFolder) {
    const std::wstring root = L"C:\\Data";
    const std::wstring apps = L"C:\\Data\\Apps";
    const std::set<std::wstring> existing = {root, apps};
    const auto isDirectory = [&](const std::wstring& p) { return existing.count(p) != 0; };
    struct Case {
        std::optional<std::wstring> Path;
        std::wstring Expected;
    };
    const Case cases[] = {
        {apps, apps},
        {L"C:\\Data\\Apps\\Product\\bin", apps},  // the last two components do not exist
        {L"C:\\Data\\Apps\\Product\\", apps},
        {std::wstring(L"   \t"), L""},  // blanks: where the system chooses
        {std::wstring(L""), L""},
        {std::nullopt, L""},
        {L"C:\\Nowhere\\at all", L""},     // no parent exists
        {std::wstring(L"relative"), L""},  // a bare name has no parent
    };
    for (const Case& c : cases) EXPECT_EQ(FolderDialog::NearestExistingFolder(c.Path, isDirectory), c.Expected);
}

}  // namespace
}  // namespace Ravenquill::Ui
