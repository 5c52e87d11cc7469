/*
 * Checks the FileNames rules that decide whether a text can be one Windows file name, and which
 * single fault is reported when it cannot. FindNameFault judges one name, and IsSingleName must
 * agree with it in every case. FindPathFault and FindFolderPathFault split a path at either
 * separator and return the first level that is not a name, along with that level's own text.
 * NameKey gives the form under which two names count as the same file.
 */
#include "core/model/file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/text.h"

namespace Ravenquill::Core {
namespace {

using FileNames::NameFault;

TEST(FileNames, TellsWhatKeepsATextFromBeingOneWindowsName) {
    // The cases show the edges of each fault. "." and ".." count as Empty. A device name faults
    // with any extension ("Prn.tar.gz") or a blank before the dot ("lpt5 .txt"), while COM0,
    // COM10, LPT and CONSOLE are ordinary names. 255 characters pass and 256 are TooLong. A lone
    // surrogate half is NotUnicode, but a whole pair passes.
    const struct {
        std::wstring name;
        std::optional<NameFault> fault;
    } cases[] = {
        {L"notes.txt", std::nullopt},
        {L"Моя программа", std::nullopt},
        {L".hidden", std::nullopt},
        {L" leading blank", std::nullopt},
        {L"a..b", std::nullopt},
        {L"", NameFault::Empty},
        {L".", NameFault::Empty},
        {L"..", NameFault::Empty},
        {L"what?.txt", NameFault::RefusedCharacter},
        {L"star*.txt", NameFault::RefusedCharacter},
        {L"lt<gt>.txt", NameFault::RefusedCharacter},
        {L"a:b.txt", NameFault::RefusedCharacter},
        {L"quote\".txt", NameFault::RefusedCharacter},
        {L"pipe|.txt", NameFault::RefusedCharacter},
        {L"back\\slash.txt", NameFault::RefusedCharacter},
        {L"slash/.txt", NameFault::RefusedCharacter},
        {L"bell\a.txt", NameFault::RefusedCharacter},
        {L"line\nbreak", NameFault::RefusedCharacter},
        {L"del\x7F", NameFault::RefusedCharacter},
        {L"c1\x85", NameFault::RefusedCharacter},
        {L"notes.", NameFault::TrailingDotOrBlank},
        {L"notes ", NameFault::TrailingDotOrBlank},
        {L"notes. .", NameFault::TrailingDotOrBlank},
        {L"CON", NameFault::DeviceName},
        {L"con.txt", NameFault::DeviceName},
        {L"aux.log", NameFault::DeviceName},
        {L"NUL", NameFault::DeviceName},
        {L"Prn.tar.gz", NameFault::DeviceName},
        {L"COM1.dat", NameFault::DeviceName},
        {L"com9", NameFault::DeviceName},
        {L"LPT1", NameFault::DeviceName},
        {L"lpt5 .txt", NameFault::DeviceName},
        {L"COM\u00B9", NameFault::DeviceName},
        {L"COM0", std::nullopt},
        {L"COM10", std::nullopt},
        {L"LPT", std::nullopt},
        {L"CONSOLE", std::nullopt},
        {L"icon", std::nullopt},
        {L"nul_.txt", std::nullopt},
        {std::wstring(255, L'x'), std::nullopt},
        {std::wstring(256, L'x'), NameFault::TooLong},
        {L"half\xD800", NameFault::NotUnicode},
        {L"\xDC00half", NameFault::NotUnicode},
        {L"pair\xD83D\xDE00", std::nullopt},
    };
    for (const auto& c : cases) {
        // The escaped form keeps control characters such as the bell, the line break or DEL
        // readable in a failure message.
        EXPECT_EQ(FileNames::FindNameFault(c.name), c.fault) << Text::ToUtf8(Text::EscapeControls(c.name));
        // A text is a single name exactly when no fault is found, so the two functions are checked
        // against the same expectation.
        EXPECT_EQ(FileNames::IsSingleName(c.name), !c.fault) << Text::ToUtf8(Text::EscapeControls(c.name));
    }
}

TEST(FileNames, FindsTheFirstLevelOfAPathThatIsNoName) {
    const struct {
        // For a relative path the fault carries the offending level's text, so a caller can name
        // it. "a\\\\b" yields an empty level, and ".." is refused as Empty rather than taken as a
        // step upward.
        std::wstring path;
        std::optional<FileNames::PathFault> fault;
    } cases[] = {
        {L"bin\\app.exe", std::nullopt},
        {L"docs/readme.txt", std::nullopt},
        {L"docs\\CON\\readme.txt", FileNames::PathFault{L"CON", NameFault::DeviceName}},
        {L"data.\\x.txt", FileNames::PathFault{L"data.", NameFault::TrailingDotOrBlank}},
        {L"a\\b \\c.txt", FileNames::PathFault{L"b ", NameFault::TrailingDotOrBlank}},
        {L"a\\what?.txt", FileNames::PathFault{L"what?.txt", NameFault::RefusedCharacter}},
        {L"a\\\\b", FileNames::PathFault{L"", NameFault::Empty}},
        {L"..\\up.txt", FileNames::PathFault{L"..", NameFault::Empty}},
    };
    for (const auto& c : cases) EXPECT_EQ(FileNames::FindPathFault(c.path), c.fault) << Text::ToUtf8(c.path);
}

TEST(FileNames, AFoldersPathIsMadeOnlyWhenEachLevelIsOneName) {
    const struct {
        // Unlike a relative path, a folder path may carry a drive root, a share prefix, a trailing
        // separator, doubled separators and "." or ".." steps. None of these is reported. A level
        // that ends in a blank or dot is still reported, even when it is the last one. So is a
        // level holding a refused character, such as a tab or a colon after the drive.
        std::wstring path;
        std::optional<FileNames::PathFault> fault;
    } cases[] = {
        {L"C:\\Program Files\\Quill", std::nullopt},
        {L"C:\\", std::nullopt},
        {L"d:/apps/quill/", std::nullopt},
        {L"\\\\server\\share\\Quill", std::nullopt},
        // Steps the system resolves when it makes the full path.
        {L"C:\\Apps\\..\\Quill\\.", std::nullopt},
        {L"C:\\Apps\\\\Quill", std::nullopt},
        {L"C:\\x\\b \\App", FileNames::PathFault{L"b ", NameFault::TrailingDotOrBlank}},
        {L"C:\\x\\b.\\App", FileNames::PathFault{L"b.", NameFault::TrailingDotOrBlank}},
        {L"C:\\Apps\\Quill ", FileNames::PathFault{L"Quill ", NameFault::TrailingDotOrBlank}},
        {L"C:\\a\"b", FileNames::PathFault{L"a\"b", NameFault::RefusedCharacter}},
        {L"C:\\a<b", FileNames::PathFault{L"a<b", NameFault::RefusedCharacter}},
        {L"C:\\a>b", FileNames::PathFault{L"a>b", NameFault::RefusedCharacter}},
        {L"C:\\a|b", FileNames::PathFault{L"a|b", NameFault::RefusedCharacter}},
        {L"C:\\a?b", FileNames::PathFault{L"a?b", NameFault::RefusedCharacter}},
        {L"C:\\a*b", FileNames::PathFault{L"a*b", NameFault::RefusedCharacter}},
        {L"C:\\a\tb", FileNames::PathFault{L"a\tb", NameFault::RefusedCharacter}},
        {L"C:\\a:b", FileNames::PathFault{L"a:b", NameFault::RefusedCharacter}},
        {L"C:\\Apps\\aux\\Quill", FileNames::PathFault{L"aux", NameFault::DeviceName}},
        {L"C:\\Apps\\x\xD800", FileNames::PathFault{L"x\xD800", NameFault::NotUnicode}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNames::FindFolderPathFault(c.path), c.fault) << Text::ToUtf8(Text::EscapeControls(c.path));
}

TEST(FileNames, KeysFoldLetterCaseAndWhatWindowsDropsFromTheEnd) {
    // "Notes", "NOTES.", "notes " and "notes. . " all give the key of "notes", because letter case
    // and trailing dots and blanks are dropped. A leading dot and a real extension keep the key
    // apart.
    const std::wstring key = FileNames::NameKey(L"notes");
    for (const wchar_t* name : {L"Notes", L"NOTES.", L"notes ", L"notes. . "})
        EXPECT_EQ(FileNames::NameKey(name), key) << Text::ToUtf8(name);
    EXPECT_NE(FileNames::NameKey(L".notes"), key);
    EXPECT_NE(FileNames::NameKey(L"notes.txt"), key);
}

}  // namespace
}  // namespace Ravenquill::Core
