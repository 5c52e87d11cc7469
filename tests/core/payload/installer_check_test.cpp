/*
 * Checks the inputs rqpack verifies: CheckInstallerInputs takes a manifest, a payload and a logo
 * path, any of them empty to skip it. It returns findings that print as a location, error or
 * warning, and a sentence on what the installer would do. Manifest findings carry a line and
 * column, while payload and logo findings carry only the path. The fixture writes one payload
 * folder and builds each manifest from four required keys plus a tested tail. The last test drives
 * the same check through RunRqpack's exit codes.
 */
#include "installer_check.h"

#include <gtest/gtest.h>

#include "core/common/path.h"
#include "payload_test_support.h"
#include "rqpack_command.h"
#include "ui/png.h"

namespace Ravenquill::Tools {
namespace {

using namespace Core::Testing;

// Keeps the findings' order, so every comparison checks order as well as text.
std::vector<std::wstring> Lines(const std::vector<CheckFinding>& findings) {
    std::vector<std::wstring> lines;
    for (const CheckFinding& f : findings) lines.push_back(f.ToString());
    return lines;
}

// A publisher's payload folder: a program, docs and an icon, data, and one empty folder.
class InstallerCheck : public ::testing::Test {
protected:
    // Names in the manifest match loosely: "all found" names app.exe for App.exe and
    // ./docs\app.ico for docs/app.ico. The nested empty logs/old gives one warning in every check
    // of this payload, which Check removes.
    InstallerCheck() {
        payload.Write("App.exe", "MZ");
        payload.Write("docs/readme.txt", "readme");
        payload.Write("docs/app.ico", "icon");
        payload.Write("docs/api/index.html", "<p>");
        payload.Write("data/words.dat", "w");
        payload.MakeFolder("logs/old");
    }

    // The manifest with the four needed keys first (lines 2 to 5), then more from line 6 on.
    std::vector<std::wstring> Check(const std::string& more) {
        work.Write("installer.json",
                   "{\n\"productId\": \"Tolvane\",\n\"productName\": \"Tolvane\",\n\"version\": "
                   "\"0.3.4\",\n\"publisher\": \"DA Dedu\"" +
                       more + "\n}");
        std::vector<std::wstring> lines =
            Lines(CheckInstallerInputs({work.Path("installer.json"), payload.Path(), {}}));
        // Only the empty-folder warning is dropped, so each case lists just the findings its own
        // tail causes.
        std::erase(lines, EmptyLogs());
        return lines;
    }
    // The location prefix that manifest findings carry, as path:line:column.
    std::wstring At(int line, int column) const {
        return work.Path("installer.json") + L":" + std::to_wstring(line) + L":" + std::to_wstring(column);
    }
    std::wstring EmptyLogs() const {
        return payload.Path() +
               L": warning: the empty folder \"logs\" is left out: a package carries files only, so it is not "
               L"installed";
    }

    TempFolder payload, work;
};

// Each row a mistake that the installer would take in silence and mishandle: errors stop the build,
// warnings are told and the build goes on.
TEST_F(InstallerCheck, NamesWhatTheInstallerWouldTakeInSilence) {
    struct Case {
        const char* Name;
        std::string More;
        // Findings are listed in the order reported, with warnings mixed among errors. The blank
        // id gives the missing-name warning at the component's brace, column 16, before the
        // missing-id error at its id key, column 17.
        std::vector<std::wstring> Findings;
    };
    // Columns point at keys or objects. The mainExecutable pair takes 27 characters, so after it,
    // a comma and a blank, iconPath's quote stands at column 30. A missing id or name points at
    // the component's opening brace, and a clashing or unnamable id at its id key. A prefix
    // finding points at the pathPrefix key, column 47 in the one-line components array.
    const std::vector<Case> cases = {
        {"all found",
         ",\n\"mainExecutable\": \"app.exe\",\n\"iconPath\": \"./docs\\\\app.ico\",\n\"components\": [{\"id\": "
         "\"docs\", \"name\": \"Docs\", \"pathPrefix\": \"docs/\"}, {\"id\": \"data\", \"name\": \"Data\", "
         "\"pathPrefix\": "
         "\"data\"}]",
         {}},
        {"main program elsewhere",
         ",\n\"mainExecutable\": \"bin/App.exe\"",
         {At(6, 1) + L": error: \"mainExecutable\" names \"bin/App.exe\", which is not in the payload"}},
        {"icon missing",
         ",\n\"mainExecutable\": \"App.exe\", \"iconPath\": \"app.ico\"",
         {At(6, 30) + L": error: \"iconPath\" names \"app.ico\", which is not in the payload"}},
        {"a prefix is a folder, not the start of a name",
         ",\n\"components\": [{\"id\": \"docs\", \"name\": \"Docs\", \"pathPrefix\": \"doc\"}]",
         {At(6, 47) + L": error: the component \"docs\" with the prefix \"doc\" matches no file in the payload"}},
        {"a component after one that takes its files",
         ",\n\"components\": [{\"id\": \"docs\", \"name\": \"Docs\", \"pathPrefix\": \"docs\"},\n{\"id\": \"api\", "
         "\"name\": \"API\", \"pathPrefix\": \"docs/api\"}]",
         {At(7, 30) +
          L": error: the component \"api\" with the prefix \"docs/api\" owns no file: a component before it "
          L"takes every file it matches"}},
        {"a component without a prefix owns nothing by design",
         ",\n\"components\": [{\"id\": \"extras\", \"name\": \"Extras\"}]",
         {}},
        {"a product id that names no single file",
         ",\n\"productId\": \"a/../b\"",
         {At(6, 1) + L": error: \"productId\" \"a/../b\" cannot name a file, which it does for the uninstall entry and "
                     L"the log: the installer refuses it (no \\ / : * ? \" < > |, control characters, \".\" or "
                     L"\"..\", nor a dot or blank at its end, no device name such as CON or nul.txt, and no longer "
                     L"than 240 characters)"}},
        {"a product id longer than the installer takes",
         ",\n\"productId\": \"" + std::string(300, 'a') + "\"",
         {At(6, 1) + L": error: \"productId\" \"" + std::wstring(300, L'a') +
          L"\" cannot name a file, which it does for the uninstall entry and the log: the installer refuses it (no "
          L"\\ / : * ? \" < > |, control characters, \".\" or \"..\", nor a dot or blank at its end, no device name "
          L"such as CON or nul.txt, and no longer "
          L"than 240 characters)"}},
        {"two components of one id, in other letters",
         R"(,
"components": [{"id": "app", "name": "Quill Pad", "pathPrefix": "App.exe"},
  {"id": "App", "name": "Docs", "pathPrefix": "docs"}])",
         {At(7, 4) + L": error: the component id \"App\" is taken by the component on line 6 already (ids compare "
                     L"ignoring letter case): \"--components=\" and the install record could not tell the two apart; "
                     L"give each component an id of its own"}},
        {"a component without an id",
         R"(,
"components": [{"name": "Documentation", "pathPrefix": "docs/"}])",
         {At(6, 16) + L": error: the component \"Documentation\" has no \"id\": the install record would list it as "
                      L"\"\" and \"--components=\" could not name it; give it an id of its own, such as \"id\": "
                      L"\"docs\""}},
        {"a blank id, and no name either",
         R"(,
"components": [{"id": " ", "pathPrefix": "data"}])",
         {At(6, 16) + L": warning: a component has no \"name\": the options page would show its row without one",
          At(6, 17) + L": error: a component has no \"id\": the install record would list it as \"\" and "
                      L"\"--components=\" could not name it; give it an id of its own, such as \"id\": \"data\""}},
        {"an id that the command line cannot name",
         R"(,
"components": [{"id": "docs, api", "name": "Docs", "pathPrefix": "docs"}])",
         {At(6, 17) + L": error: the component id \"docs, api\" cannot be named in \"--components=\", which splits its "
                      L"list at commas and trims blanks; write it without them, such as \"docs\""}},
        {"a placeholder the installer does not expand",
         R"(,
"defaultInstallDir": "%ProgramFiles%\\{Vendor}\\{productname}")",
         {At(6, 1) + L": error: \"defaultInstallDir\" holds \"{Vendor}\", which the installer does not expand: it "
                     L"would install into a folder named \"{Vendor}\"; the placeholders are {ProductName}, "
                     L"{Publisher}, {ProductId}, {Version}, or write the name itself"}},
        {"a folder template that is no full path",
         R"(,
"perUserInstallDir": "Programs\\{ProductName}")",
         {At(6, 1) + L": error: \"perUserInstallDir\" \"Programs\\{ProductName}\" is no full path: the installer "
                     L"would take it from the folder it is started in; begin it with a variable or a drive, as in "
                     L"\"%LOCALAPPDATA%\\Programs\\{ProductName}\""}},
        {"full paths of every kind",
         R"(,
"defaultInstallDir": "D:/Apps/{ProductId}-{VERSION}",
"perUserInstallDir": "\\\\server\\apps\\{ProductName}")",
         {}},
        {"an empty folder template",
         R"(,
"defaultInstallDir": " ")",
         {At(6, 1) + L": error: \"defaultInstallDir\" is empty: the installer would have no folder to install into; "
                     L"write a full path such as \"%ProgramFiles%\\{Publisher}\\{ProductName}\""}},
        {"a placeholder in the Start-menu folder, which is a name",
         R"(,
"startMenuFolder": "{Publisher}")",
         {At(6, 1) + L": error: \"startMenuFolder\" is a folder name, not a template: \"{Publisher}\" would stay as "
                     L"written in the Start menu; write the name itself, such as \"DA Dedu\""}},
        {"a variable in the Start-menu folder",
         R"(,
"startMenuFolder": "%USERNAME% Tools")",
         {At(6, 1) + L": error: \"startMenuFolder\" is a folder name, not a template: \"%USERNAME%\" would stay as "
                     L"written in the Start menu; write the name itself"}},
        {"a product name that the shortcuts cannot carry as it is",
         R"(,
"productName": "Tolvane: Video")",
         {At(6, 1) + L": warning: \"productName\" \"Tolvane: Video\" holds what no file name holds (\\ / : * ? \" "
                     L"< > | or control characters): the shortcuts are named \"Tolvane_ Video.lnk\"; write the name "
                     L"without it to name them yourself"}},
        {"a product name that names no file",
         R"(,
"productName": "..")",
         {At(6, 1) + L": warning: \"productName\" \"..\" is a step between folders, not a file name: the shortcuts "
                     L"are named \"Tolvane.lnk\"; write the name without it to name them yourself"}},
        {"a product name that ends in a dot",
         R"(,
"productName": "Tolvane Inc.")",
         {At(6, 1) + L": warning: \"productName\" \"Tolvane Inc.\" ends in a dot or a blank, which Windows drops "
                     L"from a file name: the shortcuts are named \"Tolvane Inc.lnk\"; write the name without it to "
                     L"name them yourself"}},
        {"a product name that is a device",
         R"(,
"productName": "Aux")",
         {At(6, 1) + L": warning: \"productName\" \"Aux\" is a device name on Windows: the shortcuts are named "
                     L"\"Aux_.lnk\"; write the name without it to name them yourself"}},
        {"a Start-menu folder that is no file name",
         R"(,
"startMenuFolder": "Tools...")",
         {At(6, 1) + L": warning: \"startMenuFolder\" \"Tools...\" ends in a dot or a blank, which Windows drops "
                     L"from a file name: the Start-menu folder is named \"Tools\"; write a name that is one"}},
        {"such a product name without shortcuts",
         R"(,
"productName": "A/B", "offerDesktopShortcut": false, "offerStartMenuShortcut": false)",
         {}},
        {"a theme word the installer does not know",
         R"(,
"theme": "darkk")",
         {At(6, 1) + L": warning: \"theme\" \"darkk\" is none of \"dark\", \"light\" and \"auto\": the installer would "
                     L"follow the system's setting; the nearest is \"dark\""}},
        {"theme words in any letter case, with blanks",
         R"(,
"theme": " Light ", "accent": "##4c8dff", "accentStart": "#804C8DFF")",
         {}},
        {"accents that are no colours",
         R"(,
"accent": "green",
"accentStart": "#12345")",
         {At(6, 1) + L": warning: \"accent\" \"green\" is no colour the installer reads, so the wizard keeps its own "
                     L"accent: write \"#RRGGBB\" or \"#AARRGGBB\", such as \"#4C8DFF\"",
          At(7, 1) + L": warning: \"accentStart\" \"#12345\" is no colour the installer reads: write \"#RRGGBB\" or "
                     L"\"#AARRGGBB\", such as \"#4C8DFF\""}},
        {"a main executable that is no program, an icon that is no icon file",
         R"(,
"mainExecutable": "docs\\readme.txt",
"iconPath": "docs/readme.txt")",
         {At(6, 1) + L": warning: \"mainExecutable\" \"docs\\readme.txt\" is no program the system starts (.exe, "
                     L".com, .bat or .cmd): the shortcuts and the finish page would open it as the program",
          At(7, 1) + L": warning: \"iconPath\" \"docs/readme.txt\" is no file the system takes icons from (.ico, "
                     L".exe or .dll): the shortcuts and the uninstall entry would show a blank icon"}},
        {"a component without a name",
         R"(,
"components": [{"id": "docs", "pathPrefix": "docs"}])",
         {At(6, 16) + L": warning: the component \"docs\" has no \"name\": the options page would show its row without "
                      L"one"}},
        {"a website without a scheme",
         R"(,
"website": "www.tolvane.example")",
         {At(6, 1) + L": warning: \"website\" \"www.tolvane.example\" has no scheme, so the welcome page's link would "
                     L"open nothing: write \"https://www.tolvane.example\""}},
        {"a first choice for a choice not offered",
         R"(,
"offerAddToPath": false, "addToPathByDefault": true,
"offerDesktopShortcut": false)",
         {At(6, 26) + L": warning: \"addToPathByDefault\" is true, but \"offerAddToPath\" is false: the install folder "
                      L"goes on PATH only with \"--add-to-path\"; write \"offerAddToPath\": true to offer it"}},
        {"the reader's own findings come first and stop the rest",
         ",\n\"mainExecutable\": 7",
         {At(6, 1) + L": error: \"mainExecutable\" must be a string, not a number (7)"}},
    };
    // The rows pin these rules. A prefix matches whole folders, with or without a trailing slash,
    // so doc matches nothing in docs, and an earlier component takes files first. A component
    // without a prefix is no fault. Placeholders and theme words match ignoring letter case, and
    // blanks around the theme word are trimmed. A drive, a UNC share or a variable starts a full
    // path. A type error from the reader comes alone.
    for (const Case& c : cases) EXPECT_EQ(Check(c.More), c.Findings) << c.Name;
}

TEST_F(InstallerCheck, WarnsOnlyOnceForANestOfEmptyFolders) {
    // Without a manifest only the payload is checked. logs/old is two empty folders, yet one
    // warning names only the top one, logs.
    EXPECT_EQ(Lines(CheckInstallerInputs({{}, payload.Path(), {}})), std::vector<std::wstring>{EmptyLogs()});
}

TEST(InstallerCheckPayload, APayloadOfTheWrongKindSaysWhatItGot) {
    // The payload kind comes from the bytes, not the name: a tar by "ustar" at offset 257, a zip
    // by its end record. Here that record stands alone, padded to its 22 bytes, so the archive
    // holds no entries. A package named .zip and a zip named .rqpk each get a rename hint, and a
    // file of no known kind is named by its extension.
    TempFolder folder;
    const std::vector<std::byte> package = BuildPackage({{"a.txt", Bytes("a")}}, {4096, 1});
    std::vector<std::byte> tar(512);
    std::copy_n(Bytes("ustar").begin(), 5, tar.begin() + 257);
    std::vector<std::byte> emptyZip = Bytes("PK\x05\x06");
    emptyZip.resize(22);
    folder.Write("good.rqpk", package);
    folder.Write("payload.tar", tar);
    folder.Write("payload.7z", Bytes("7z\xBC\xAF\x27\x1C rest"));
    folder.Write("notes.txt", "text");
    folder.Write("package.zip", package);
    folder.Write("archive.rqpk", emptyZip);
    folder.Write("empty.zip", emptyZip);
    folder.Write("cut.zip", Bytes("PK\x03\x04 and then the file ends"));
    folder.MakeFolder("empty");
    const auto check = [&](const std::string& name) {
        return Lines(CheckInstallerInputs({{}, folder.Path(name), {}}));
    };
    const auto error = [&](const std::string& name, const std::wstring& message) {
        return std::vector<std::wstring>{folder.Path(name) + L": error: " + message};
    };
    EXPECT_EQ(check("good.rqpk"), std::vector<std::wstring>{});
    EXPECT_EQ(check("payload.tar"), error("payload.tar",
                                          L"the payload is a tar archive, but a payload is a folder, "
                                          L"an .rqpk package or a .zip archive"));
    EXPECT_EQ(check("payload.7z"), error("payload.7z",
                                         L"the payload is a 7z archive, but a payload is a folder, an "
                                         L".rqpk package or a .zip archive"));
    EXPECT_EQ(check("notes.txt"), error("notes.txt",
                                        L"the payload is a file ending in .txt, but a payload is a "
                                        L"folder, an .rqpk package or a .zip archive"));
    EXPECT_EQ(
        check("package.zip"),
        error("package.zip", L"the payload is an RQPK2 package, not a zip archive: give it a name ending in .rqpk"));
    EXPECT_EQ(
        check("archive.rqpk"),
        error("archive.rqpk", L"the payload is a zip archive, not an RQPK2 package: give it a name ending in .zip"));
    EXPECT_EQ(check("missing"), error("missing", L"no such folder or file for the payload"));
    // A zip cut after its first local header fails to open, and the opener's own message is
    // reported as it stands.
    EXPECT_EQ(check("cut.zip"), error("cut.zip", L"Не удаётся открыть архив «" + folder.Path("cut.zip") +
                                                     L"»: это не zip-архив, или архив обрезан."));
    // A folder without files and a zip without entries get the same error, quoting the message the
    // installer would refuse with.
    const std::wstring noFiles =
        L"the payload has no files: the installer would refuse with \"В выбранных компонентах нет файлов для "
        L"установки.\"";
    EXPECT_EQ(check("empty"), error("empty", noFiles));
    EXPECT_EQ(check("empty.zip"), error("empty.zip", noFiles));
}

// Paths that name one file on Windows lose a file at install time, whatever kind of payload holds
// them; a folder of such names can only be made where names keep their letter case.
TEST(InstallerCheckPayload, NamesThatClashOnWindowsAreRefusedWithBothNames) {
    // The package's two names differ only in letter case. In made.zip, Bin/tool.exe needs a folder
    // Bin where the file bin stands. The finding gives both names, written with backslashes.
    TempFolder folder;
    folder.Write("case.rqpk",
                 Tools::BuildPackage({{"docs\\Readme.txt", Bytes("a")}, {"DOCS\\README.TXT", Bytes("b")}}, {4096, 1}));
    // ZIP_OPSYS_DOS and ZIP_CM_STORE are libzip's host-system and stored-method constants for each
    // entry.
    folder.Write("made.zip", MakeZip(folder, {{"bin", "file", ZIP_OPSYS_DOS, ZIP_CM_STORE},
                                              {"Bin/tool.exe", "MZ", ZIP_OPSYS_DOS, ZIP_CM_STORE}}));
    // An uninstall.exe in the payload is only a warning: the installer keeps it as
    // uninstall.exe.old and puts its own in its place.
    folder.Write("own/uninstall.exe", "MZ");
    folder.Write("own/App.exe", "MZ");
    const std::wstring OneFile =
        L" are one file on Windows, which ignores letter case and drops dots and blanks at a name's end: rename one "
        L"of them";
    struct Case {
        const char* Name;
        std::string Payload;
        std::wstring Finding;
    };
    std::vector<Case> cases = {
        {"a package, equal but for letter case", "case.rqpk",
         L"error: \"docs\\Readme.txt\" and \"DOCS\\README.TXT\"" + OneFile},
        {"a zip archive, a file named like a folder", "made.zip", L"error: \"bin\" and \"Bin\\tool.exe\"" + OneFile},
        {"a payload's own uninstaller", "own",
         L"warning: the payload's \"uninstall.exe\" would be replaced by the installer's own uninstaller (the "
         L"payload's kept as \"uninstall.exe.old\"): give it another name"},
    };
#ifndef _WIN32
    folder.Write("folder/Readme.txt", "a");
    folder.Write("folder/README.txt", "b");
    cases.push_back(
        {"a folder, equal but for letter case", "folder", L"error: \"README.txt\" and \"Readme.txt\"" + OneFile});
#endif
    // Each payload gives exactly one finding, prefixed by its own path, so a package, a zip and a
    // folder are held to one rule.
    for (const Case& c : cases)
        EXPECT_EQ(Lines(CheckInstallerInputs({{}, folder.Path(c.Payload), {}})),
                  std::vector<std::wstring>{folder.Path(c.Payload) + L": " + c.Finding})
            << c.Name;
}

// A PNG the installer's own decoder reads, then changed in its header or data.
std::vector<std::byte> Logo(int side, void (*change)(std::vector<std::uint8_t>&) = nullptr) {
    // Four 0xFF bytes a pixel give a white square of side by side. change edits the encoded bytes,
    // so its offsets are offsets in the PNG file.
    std::vector<std::uint8_t> png =
        Ui::Png::Encode(std::vector<std::uint8_t>(static_cast<std::size_t>(side * side * 4), 0xFF), side, side);
    if (change) change(png);
    const auto* bytes = reinterpret_cast<const std::byte*>(png.data());
    return {bytes, bytes + png.size()};
}

TEST(InstallerCheckLogo, TakesOnlyAPngTheInstallerDecodesAndNoLargerThanItShows) {
    struct Case {
        const char* Name;
        std::vector<std::byte> File;
        std::vector<std::wstring> Faults;
    };
    const std::wstring reads =
        L": the installer reads 8-bit grey, RGB, palette, grey-and-alpha and RGBA images without interlacing";
    // The changes follow PNG's fixed layout. After the 8-byte signature and IHDR's length and
    // type, width is bytes 16 to 19 and height 20 to 23, big-endian, then bit depth at 24, colour
    // type at 25 and interlace at 28. Bytes 18 and 19 set to 0x04 and 0x01 make the width 0x0401 =
    // 1025. 0x20 and 0x01 in both fields give 0x2001 = 8193 a side. Two faults of one logo are
    // both reported, in order.
    const std::vector<Case> cases = {
        {"largest side", Logo(1024), {}},
        {"one pixel too wide",
         Logo(4, [](auto& png) { png[18] = 0x04, png[19] = 0x01; }),
         {L"the logo is 1025 × 4 pixels: the installer takes at most 1024 pixels a side"}},
        {"huge, refused before it is decoded",
         Logo(4, [](auto& png) { png[18] = png[22] = 0x20, png[19] = png[23] = 0x01; }),
         {L"the logo is 8193 × 8193 pixels: the installer takes at most 1024 pixels a side"}},
        {"16 bits and interlaced",
         Logo(4, [](auto& png) { png[24] = 16, png[28] = 1; }),
         {L"the logo has 16 bits a sample" + reads, L"the logo is interlaced" + reads}},
        {"unknown colour type", Logo(4, [](auto& png) { png[25] = 5; }), {L"the logo has the colour type 5" + reads}},
        {"damaged image data",
         Logo(4, [](auto& png) { std::fill_n(png.begin() + 41, 4, 0xFF); }),
         {L"the logo cannot be decoded: its header or image data is damaged or its palette missing"}},
        {"a JPEG", Bytes("\xFF\xD8\xFF\xE0 JFIF"), {L"the logo is a JPEG image: the installer shows a PNG"}},
        {"not an image", Bytes("logo"), {L"the logo is no PNG image: the installer shows a PNG"}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        // One file is rewritten for each case, and each expected fault gets its path and "error"
        // in front.
        folder.Write("logo.png", c.File);
        std::vector<std::wstring> expected;
        for (const std::wstring& fault : c.Faults) expected.push_back(folder.Path("logo.png") + L": error: " + fault);
        EXPECT_EQ(Lines(CheckInstallerInputs({{}, {}, folder.Path("logo.png")})), expected) << c.Name;
    }
}

// RunRqpack's check returns 0 when the findings are warnings only, here the empty cache folder. It
// returns 1 when any finding is an error, and 2 for a check with neither manifest nor payload. The
// second manifest, trailing comma and all, is read and found to lack three required keys, with one
// error for each.
TEST(InstallerCheckCommand, FailsOnAnErrorAndPassesWithWarningsOnly) {
    TempFolder folder;
    folder.Write("payload/app.exe", "MZ");
    folder.MakeFolder("payload/cache");
    folder.Write("installer.json",
                 "{\"productId\": \"A\", \"productName\": \"A\", \"version\": \"1\", \"publisher\": "
                 "\"P\", \"mainExecutable\": \"app.exe\"}");
    std::vector<std::wstring> err;
    // Findings arrive through the second sink and are collected in err; the first sink drops its
    // lines.
    const CommandOutput output{[](const std::wstring&) {}, [&](const std::wstring& line) { err.push_back(line); }};
    EXPECT_EQ(
        RunRqpack({L"check", L"--manifest", folder.Path("installer.json"), L"--payload=" + folder.Path("payload")},
                  output),
        0);
    EXPECT_EQ(err.size(), 1u);
    EXPECT_NE(err.front().find(L": warning: the empty folder \"cache\""), std::wstring::npos) << err.front();

    err.clear();
    folder.Write("installer.json", "{\"productId\": \"A\",}");
    EXPECT_EQ(RunRqpack({L"check", L"--manifest", folder.Path("installer.json")}, output), 1);
    EXPECT_EQ(err.size(), 3u) << "name, version and publisher are missing";
    EXPECT_EQ(RunRqpack({L"check"}, output), 2);
}

}  // namespace
}  // namespace Ravenquill::Tools
