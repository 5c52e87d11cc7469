#pragma once
// Argument lists that a command line must carry to a new process exactly as they are: blanks,
// quotes, backslashes before quotes and at the ends, empty arguments, and a folder whose quote
// would otherwise split it into switches of their own.
#include <string>
#include <vector>

namespace Ravenquill::Core::Testing {

inline const std::vector<std::vector<std::wstring>>& ArgumentLists() {
    static const std::vector<std::vector<std::wstring>> cases{
        {},
        {L"--elevated", L"--per-user"},
        // A folder with a quote: the rest of it must not become switches of the elevated copy.
        {L"--elevated", L"--dir=\"C:\\a\" --uninstall --silent \"b\"", L"--per-machine"},
        {L"--dir=C:\\a\" --uninstall --silent \"b"},
        {L"--dir=\"D:\\\"", L"--per-user"},
        {L"--dir=\"C:\\Program Files\\X\""},
        {L"--dir=\"\"", L"--per-user"},
        {L"C:\\Program Files\\", L"x"},
        {L"D:\\", L"\\\\server\\share", L"\\\\server\\share\\"},
        {L"a\\\\\"b", L"\\\"", L"\"\\", L"\\\\\\"},
        {L"--a", L"", L"--b", L""},
        {L"x\ty", L"line\nbreak", L"  two  blanks  "},
        {L"\"", L"\"\"", L"\"\"\"", L"\" \"", L"a\"\"b", L"\"quoted\" tail"},
        {L"Пробел в имени\\", L"--shortcuts=desktop,startmenu", L"%OS% & del x | y > z"},
    };
    return cases;
}

}  // namespace Ravenquill::Core::Testing
