#pragma once
// How Windows makes a path full, against the current directory C:\windows (which a Wine prefix has
// too): the table the pure rule is held to natively and GetFullPathNameW is held to under Wine.
#include <string_view>

namespace Ravenquill::Testing {

inline constexpr std::wstring_view FullPathCurrentDirectory = L"C:\\windows";

struct FullPathCase {
    std::wstring_view Path;
    std::wstring_view Full;
};

inline constexpr FullPathCase FullPathCases[] = {
    {L"C:\\a\\b\\..\\c\\.\\d", L"C:\\a\\c\\d"},
    {L"C:/a/b", L"C:\\a\\b"},
    {L"C:\\a\\\\b//c", L"C:\\a\\b\\c"},
    {L"C:\\..", L"C:\\"},
    {L"C:\\a\\..\\..\\..\\b", L"C:\\b"},
    {L"C:\\a\\", L"C:\\a\\"},
    {L"C:\\a\\.", L"C:\\a"},
    {L"C:\\a\\b\\..", L"C:\\a"},
    {L"C:\\a\\.\\", L"C:\\a\\"},
    {L"x\\y", L"C:\\windows\\x\\y"},
    {L"..\\x", L"C:\\x"},
    {L".", L"C:\\windows"},
    {L"\\x", L"C:\\x"},
    {L"\\x/y", L"C:\\x\\y"},
    {L"C:", L"C:\\windows\\"},
    {L"c:\\Apps\\", L"c:\\Apps\\"},
    {L"C:x", L"C:\\windows\\x"},
    {L"C:..\\x", L"C:\\x"},
    {L"Q:x", L"Q:\\x"},
    {L"\\\\server\\share\\a\\..\\..\\b", L"\\\\server\\share\\b"},
    {L"//server/share/a", L"\\\\server\\share\\a"},
    {L"C:\\a\\name. . ", L"C:\\a\\name"},
    {L"C:\\a\\name. .\\", L"C:\\a\\name. \\"},
    {L"C:\\a.\\b", L"C:\\a\\b"},
    {L"C:\\a\\...", L"C:\\a\\"},
    {L"C:\\a \\b", L"C:\\a \\b"},
};

}  // namespace Ravenquill::Testing
