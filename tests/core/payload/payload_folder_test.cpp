// The payload folder's names against what Windows can hold, as the build reads them: the check and
// the packing refuse the same names with the same words, and the packing writes nothing then. Such
// names exist only in a Linux folder: Windows cannot make one.
#include "payload_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "installer_check.h"
#include "payload_test_support.h"
#include "rqpack_command.h"

namespace Ravenquill::Tools {
namespace {

using namespace Core::Testing;
namespace fs = std::filesystem;

#ifndef _WIN32

struct RqpackRun {
    int Code;
    std::vector<std::wstring> Out, Err;
};

RqpackRun Rqpack(std::vector<std::wstring> args) {
    RqpackRun run{};
    run.Code = RunRqpack(args, {[&](const std::wstring& l) { run.Out.push_back(l); },
                                [&](const std::wstring& l) { run.Err.push_back(l); }});
    return run;
}

const std::wstring RefusedCharacter =
    L"holds a character that no Windows name holds (\\ / : * ? \" < > | or a control character): rename it";
const std::wstring DotOrBlank = L"ends in a dot or a blank, which Windows drops, naming another file: rename it";
const std::wstring Device =
    L"is a device name on Windows (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension): rename it";

struct NameCase {
    std::string Name;      // as the Linux folder holds it (UTF-8 or not)
    std::wstring Finding;  // after "<folder>: error: "
};

std::vector<NameCase> RefusedNames() {
    return {
        {"what?.txt", L"\"what?.txt\" " + RefusedCharacter},
        {"star*.txt", L"\"star*.txt\" " + RefusedCharacter},
        {"lt<gt>.txt", L"\"lt<gt>.txt\" " + RefusedCharacter},
        {"a:b.txt", L"\"a:b.txt\" " + RefusedCharacter},
        {"quote\".txt", L"\"quote\".txt\" " + RefusedCharacter},
        {"pipe|.txt", L"\"pipe|.txt\" " + RefusedCharacter},
        // A '\' would make a folder of the name's first part in the package.
        {"back\\slash.txt", L"\"back\\slash.txt\" " + RefusedCharacter},
        {"bell\a.txt", L"\"bell\\u0007.txt\" " + RefusedCharacter},
        {"line\nbreak.txt", L"\"line\\u000Abreak.txt\" " + RefusedCharacter},
        {"notes.", L"\"notes.\" " + DotOrBlank},
        {"notes ", L"\"notes \" " + DotOrBlank},
        {"CON", L"\"CON\" " + Device},
        {"con.txt", L"\"con.txt\" " + Device},
        {"aux.log", L"\"aux.log\" " + Device},
        {"NUL", L"\"NUL\" " + Device},
        {"COM1.dat", L"\"COM1.dat\" " + Device},
        {"LPT1", L"\"LPT1\" " + Device},
        {"latin1-\xE9t\xE9.txt",
         L"\"latin1-\\xE9t\\xE9.txt\" is no UTF-8 text, which the installer cannot name on Windows: rename it"},
        // A folder of such a name is told once, and nothing below it.
        {"data./inner.txt", L"\"data.\" " + DotOrBlank},
        {"docs/Com9/x.txt", L"\"docs\\Com9\" " + Device},
    };
}

TEST(PayloadFolderNames, CheckAndPackRefuseEveryNameWindowsCannotHoldNamingIt) {
    for (const NameCase& c : RefusedNames()) {
        SCOPED_TRACE(c.Name);
        TempFolder tree, work;
        tree.Write("App.exe", "MZ");
        // The name's own bytes, which need be no UTF-8.
        const fs::path file = tree.Get() / fs::path(c.Name);
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        const std::wstring finding = tree.Path() + L": error: " + c.Finding;

        std::vector<std::wstring> checked;
        for (const CheckFinding& f : CheckInstallerInputs({{}, tree.Path(), {}})) checked.push_back(f.ToString());
        EXPECT_EQ(checked, std::vector<std::wstring>{finding});

        const RqpackRun pack = Rqpack({L"pack", tree.Path(), work.Path("out.rqpk")});
        EXPECT_EQ(pack.Code, 1);
        EXPECT_EQ(pack.Err, std::vector<std::wstring>{finding});
        EXPECT_FALSE(fs::exists(work.Get("out.rqpk"))) << "nothing is written";
    }
}

TEST(PayloadFolderNames, EveryBadNameIsToldAtOnceAndTheRestPacks) {
    TempFolder tree, work;
    tree.Write("App.exe", "MZ");
    tree.Write("a|b.txt", "x");
    tree.Write("docs/nul", "x");
    const RqpackRun pack = Rqpack({L"pack", tree.Path(), work.Path("out.rqpk")});
    EXPECT_EQ(pack.Code, 1);
    EXPECT_EQ(pack.Err, (std::vector<std::wstring>{tree.Path() + L": error: \"a|b.txt\" " + RefusedCharacter,
                                                   tree.Path() + L": error: \"docs\\nul\" " + Device}));
    fs::rename(tree.Get("a|b.txt"), tree.Get("a-b.txt"));
    fs::rename(tree.Get("docs/nul"), tree.Get("docs/null.txt"));
    EXPECT_EQ(Rqpack({L"pack", tree.Path(), work.Path("out.rqpk")}).Code, 0);
    EXPECT_EQ(Rqpack({L"list", work.Path("out.rqpk")}).Out,
              (std::vector<std::wstring>{L"2\tApp.exe", L"1\ta-b.txt", L"1\tdocs\\null.txt", L"3 files, 4 bytes"}));
}

// Names equal after Windows folds letter case and drops the dots and blanks at their end are one
// file there: the later would overwrite the earlier.
TEST(PayloadFolderNames, NamesThatAreOneFileOnWindowsAreRefused) {
    const std::wstring oneFile =
        L" are one file on Windows, which ignores letter case and drops dots and blanks at a name's end: rename one "
        L"of them";
    const struct {
        std::vector<std::string> names;
        std::vector<std::wstring> findings;
    } cases[] = {
        {{"notes", "Notes"}, {L"\"Notes\" and \"notes\"" + oneFile}},
        {{"notes", "notes."}, {L"\"notes.\" " + DotOrBlank}},
        {{"notes", "notes.", "notes "}, {L"\"notes \" " + DotOrBlank, L"\"notes.\" " + DotOrBlank}},
        {{"docs/a.txt", "DOCS/b.txt"}, {}},
        {{"docs", "Docs/a.txt"}, {L"\"Docs\\a.txt\" and \"docs\"" + oneFile}},
        {{"uninstall.exe/readme.txt"},
         {L"\"uninstall.exe\\readme.txt\" takes a name the installer writes itself (its uninstaller "
          L"\"uninstall.exe\" and its folder \".ravenquill\" beside the files): rename it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.names));
        TempFolder tree, work;
        for (const std::string& name : c.names) tree.Write(name, "x");
        std::vector<std::wstring> wanted;
        for (const std::wstring& finding : c.findings) wanted.push_back(tree.Path() + L": error: " + finding);
        const RqpackRun pack = Rqpack({L"pack", tree.Path(), work.Path("out.rqpk")});
        EXPECT_EQ(pack.Err, wanted);
        EXPECT_EQ(pack.Code, wanted.empty() ? 0 : 1);
        EXPECT_EQ(fs::exists(work.Get("out.rqpk")), wanted.empty());
    }
}

// One rule for links: a link to a file inside the folder is packed as that file, under the link's
// name; a link out of the folder (the build machine's file), to nowhere or to a folder is refused.
TEST(PayloadFolderLinks, OnlyALinkToAFileInsideIsPacked) {
    TempFolder outside;
    outside.Write("secret.txt", "the build machine's own");
    const struct {
        const char* name;
        fs::path target;  // relative to the link's folder, or absolute
        bool toFolder;
        std::wstring finding;  // after the link's quoted name; empty: packed
    } cases[] = {
        {"inside", "docs/readme.txt", false, L""},
        {"outside", outside.Get("secret.txt"), false, L"outside"},
        {"up and out", fs::path("..") / outside.Get().filename() / "secret.txt", false, L"outside"},
        {"dangling", "docs/missing.txt", false,
         L" is a link that leads nowhere (\"docs/missing.txt\"): remove it or make it a file"},
        {"folder inside", "docs", true,
         L" is a link to a folder, which a package cannot carry as a link: copy the folder in instead, or link each "
         L"file"},
        {"folder outside", outside.Get(), true, L"outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tree, work;
        tree.Write("docs/readme.txt", "read me");
        // Both test folders lie side by side in the temporary folder.
        if (c.toFolder)
            fs::create_directory_symlink(c.target, tree.Get("link"));
        else
            fs::create_symlink(c.target, tree.Get("link"));
        const RqpackRun pack = Rqpack({L"pack", tree.Path(), work.Path("out.rqpk")});
        std::vector<std::wstring> checked;
        for (const CheckFinding& f : CheckInstallerInputs({{}, tree.Path(), {}})) checked.push_back(f.ToString());
        if (c.finding.empty()) {
            ASSERT_EQ(pack.Code, 0);
            EXPECT_EQ(Rqpack({L"list", work.Path("out.rqpk")}).Out,
                      (std::vector<std::wstring>{L"7\tdocs\\readme.txt", L"7\tlink", L"2 files, 14 bytes"}));
            EXPECT_EQ(checked, std::vector<std::wstring>{});
            continue;
        }
        EXPECT_EQ(pack.Code, 1);
        ASSERT_EQ(pack.Err.size(), 1u);
        // Never called an empty folder: the check tells what the packing refuses, and nothing else.
        EXPECT_EQ(checked, pack.Err);
        const std::wstring start = tree.Path() + L": error: \"link\"";
        EXPECT_TRUE(pack.Err[0].starts_with(start)) << Text::ToUtf8(pack.Err[0]);
        if (c.finding == L"outside") {
            EXPECT_NE(pack.Err[0].find(L"outside the payload folder: the build machine's file would be shipped"),
                      std::wstring::npos)
                << Text::ToUtf8(pack.Err[0]);
        } else {
            EXPECT_EQ(pack.Err[0], start + c.finding);
        }
        EXPECT_FALSE(fs::exists(work.Get("out.rqpk")));
    }
}

// The build's watch on a folder lists every name a Linux folder holds, one line each, and rewrites
// its list only when a name, size or time changes, so that the steps after it run then only.
TEST(FolderWatch, ListsEveryNameAndRewritesOnlyOnAChange) {
    TempFolder tree, work;
    for (const std::string name : {"plain.txt", "say \"hi\".txt", "this|that.txt", "back\\slash.txt", "line\nbreak",
                                   "dollar$.txt", "latin1-\xE9.txt"})
        std::ofstream(tree.Get() / fs::path(name)) << "x";
    tree.Write("docs/readme.txt", "r");
    const std::wstring list = work.Path("watch/folder.files");
    ASSERT_EQ(Rqpack({L"watch", list, tree.Path(), work.Path("missing")}).Code, 0);
    const std::string first = work.Read("watch/folder.files");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 12) << first;  // two folders, 9 files and a folder
    EXPECT_NE(first.find("file say \"hi\".txt "), std::string::npos) << first;
    EXPECT_NE(first.find("file line\\x0Abreak "), std::string::npos) << first;
    EXPECT_NE(first.find("file latin1-\\xE9.txt "), std::string::npos) << first;
    EXPECT_NE(first.find("missing\n"), std::string::npos) << first;

    const auto written = fs::last_write_time(work.Get("watch/folder.files"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Rqpack({L"watch", list, tree.Path(), work.Path("missing")}).Code, 0);
    EXPECT_EQ(fs::last_write_time(work.Get("watch/folder.files")), written) << "nothing changed, nothing written";

    fs::rename(tree.Get("this|that.txt"), tree.Get("this or that.txt"));
    ASSERT_EQ(Rqpack({L"watch", list, tree.Path(), work.Path("missing")}).Code, 0);
    const std::string renamed = work.Read("watch/folder.files");
    EXPECT_EQ(renamed.find("this|that.txt"), std::string::npos);
    EXPECT_NE(renamed.find("file this or that.txt "), std::string::npos);

    std::ofstream(tree.Get("docs/readme.txt"), std::ios::app) << "more";
    ASSERT_EQ(Rqpack({L"watch", list, tree.Path(), work.Path("missing")}).Code, 0);
    EXPECT_NE(work.Read("watch/folder.files"), renamed) << "a changed file changes the list";
}

#endif

}  // namespace
}  // namespace Ravenquill::Tools
