/*
 * Tests PayloadNames against tables of path lists, each row pairing an input with its expected
 * result. FindClash returns the first pair of paths that Windows would resolve to one file or
 * folder. FindInstallerName returns the path that lands where the installer writes its own files.
 * FindRefusal returns the message the installer shows. ClashMessage is checked only for quoting
 * both paths.
 */
#include "core/payload/payload_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace Ravenquill::Core {
namespace {

using Paths = std::vector<std::wstring>;
using Pair = std::pair<std::wstring, std::wstring>;

// Each row shows one rule. The pair comes back in list order. A file clashes with another path's
// folder part, in either order. '/' and '\\' are one separator. Case folding covers Cyrillic as
// well as Latin. Trailing dots and blanks are stripped from each part of a path, while inner and
// leading dots stay.
TEST(PayloadNames, FindsPathsThatNameOneFileOnWindows) {
    const struct {
        Paths paths;
        // Empty when no two paths collide; otherwise the earlier path of the pair, then the later
        // one.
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
        // Windows drops dots and blanks from the end of a name: these are one file there.
        {{L"notes", L"notes."}, Pair{L"notes", L"notes."}},
        {{L"notes", L"x.txt", L"notes "}, Pair{L"notes", L"notes "}},
        {{L"Notes. .", L"NOTES"}, Pair{L"Notes. .", L"NOTES"}},
        {{L"docs.\\a.txt", L"Docs\\A.txt"}, Pair{L"docs.\\a.txt", L"Docs\\A.txt"}},
        {{L"bin \\tool.exe", L"BIN"}, Pair{L"bin \\tool.exe", L"BIN"}},
        // A dot inside a name is part of it.
        {{L"notes", L".notes", L"no.tes", L"notes.txt"}, std::nullopt},
        {{}, std::nullopt},
    };
    // The cases carry no labels, so the printed path list is what identifies a failing row.
    for (const auto& c : cases) {
        EXPECT_EQ(PayloadNames::FindClash(c.paths), c.clash) << testing::PrintToString(c.paths);
    }
}

// Only the package root counts. A root file named exactly uninstall.exe is allowed, but using that
// name as a folder is found. Any path naming or under .ravenquill is found too. Case and trailing
// dots are ignored when matching. The same names under docs are not found.
TEST(PayloadNames, APathWhereTheInstallerWritesItsOwnIsFound) {
    const struct {
        Paths paths;
        std::optional<std::wstring> found;
    } cases[] = {
        {{L"app.exe", L"uninstall.exe"}, std::nullopt},
        {{L"app.exe", L"uninstall.exe\\x.txt"}, L"uninstall.exe\\x.txt"},
        {{L"Uninstall.EXE.\\x.txt"}, L"Uninstall.EXE.\\x.txt"},
        {{L".ravenquill\\record.json"}, L".ravenquill\\record.json"},
        {{L".RavenQuill"}, L".RavenQuill"},
        {{L"docs\\uninstall.exe\\x.txt", L"docs\\.ravenquill"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PayloadNames::FindInstallerName(c.paths), c.found) << testing::PrintToString(c.paths);
}

TEST(PayloadNames, TheInstallersRefusalNamesThePathAndWhatToRename) {
    const struct {
        Paths paths;
        std::optional<std::wstring> refusal;
    } cases[] = {
        {{L"bin\\app.exe", L"docs\\readme.txt"}, std::nullopt},
        // Left to the check of where each entry goes, which refuses it as a damaged package.
        {{L"..\\up.txt"}, std::nullopt},
        {{L"ok.txt", L"docs\\what?.txt"},
         L"Путь «docs\\what?.txt» в пакете не может быть создан в Windows: «what?.txt» — символ, недопустимый в "
         L"именах файлов (\\ / : * ? \" < > | или управляющий символ). Переименуйте его."},
        {{L"aux.log"},
         L"Путь «aux.log» в пакете не может быть создан в Windows: «aux.log» — имя устройства Windows (CON, PRN, "
         L"AUX, NUL, COM1–COM9, LPT1–LPT9). Переименуйте его."},
        {{L"tab\tname"},
         L"Путь «tab\\u0009name» в пакете не может быть создан в Windows: «tab\\u0009name» — символ, недопустимый "
         L"в именах файлов (\\ / : * ? \" < > | или управляющий символ). Переименуйте его."},
        {{L"notes", L"notes."},
         L"Путь «notes.» в пакете не может быть создан в Windows: «notes.» — точка или пробел в конце имени, "
         L"которые Windows отбрасывает. Переименуйте его."},
        {{L"uninstall.exe\\x"},
         L"Путь «uninstall.exe\\x» в пакете занимает место, куда установщик записывает свои файлы (деинсталлятор "
         L"«uninstall.exe» или папку «.ravenquill»). Переименуйте его."},
        {{L"Readme.txt", L"README.TXT"},
         L"В пакете есть пути, которые в Windows означают один и тот же файл или папку: «Readme.txt» и «README.TXT». "
         L"Переименуйте один из них."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PayloadNames::FindRefusal(c.paths), c.refusal) << testing::PrintToString(c.paths);
}

// Only the presence of both quoted paths is checked, so the rest of the wording can change freely.
TEST(PayloadNames, MessageNamesBothPaths) {
    const std::wstring message = PayloadNames::ClashMessage({L"Readme.txt", L"README.TXT"});
    EXPECT_NE(message.find(L"«Readme.txt»"), std::wstring::npos);
    EXPECT_NE(message.find(L"«README.TXT»"), std::wstring::npos);
}

}  // namespace
}  // namespace Ravenquill::Core
