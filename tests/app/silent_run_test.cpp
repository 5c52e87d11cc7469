/*
 * Tests SilentRun::Run and its log helpers against a fake machine. FakeLogSource writes every log
 * line and every fake engine step into one journal, so each test can compare the exact order of
 * log opening, header, relaunch, install, uninstall and self-deletion. RunWith parses a command
 * line and runs it with a fresh default manifest. The cases change the fake's flags
 * (administrator, elevation needed, product busy, installation found) or swap its callbacks to
 * throw at a chosen point. The log tests check how the file name is cleaned, how the header is
 * formatted, and that a log which fails to open or write never stops the install or uninstall.
 */
#include "app/silent_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "support/fake_engine_services.h"

namespace Ravenquill::SilentRun {
namespace {

using Core::CommandLineOptions;
using Core::InstallManifest;
using Lines = std::vector<std::wstring>;
using Dirs = std::vector<std::optional<std::wstring>>;

// The fake clock below gives 21:05:09.75 at +03:00, so the header shows that local time to the
// second, with the fraction dropped and the offset not shown.
const std::wstring Header = L"--- 2025-03-14 21:05:09 ---";
// These are the exact lines the run logs when it asks for elevation, when the elevated relaunch
// never starts, and when an uninstall finds nothing; the tests compare whole lines.
const std::wstring AskingRights = L"Требуются права администратора — перезапуск с повышением прав";
const std::wstring Refused = L"Повышение прав отклонено";
const std::wstring NothingToRemove = L"Установленная версия не найдена — нечего удалять";

// Every log line and every step of the engines, in the order they happened: log lines as they
// are, steps in brackets. The log comes from here; the engines are the shared fake, whose steps
// write to the same journal.
class FakeLogSource final : public LogSource {
public:
    // This is the single ordered record: log lines appear as written, and engine steps appear as
    // bracketed markers pushed by the callbacks wired in the constructor.
    Lines journal;
    Testing::FakeEngineServices engines;
    // OpenLog calls this factory after journalling the open, and tests replace it with one that
    // throws.
    std::function<std::unique_ptr<LogWriter>()> openLog;
    // Fails the log's writes from this line on (counting the header as 0).
    std::optional<std::size_t> failWritesFrom;
    // The fake relaunch returns this value. Nullopt stands for a copy that never started, and the
    // run then logs the refusal and ends with 1; a number is passed on as the run's exit code.
    std::optional<std::uint32_t> elevatedExitCode;
    // Holds the options of each install call, so tests can check the resolved folder, scope,
    // shortcuts and components.
    std::vector<Core::InstallOptions> installs;
    // The default logs the completion line through the engine's log event, so it lands in the
    // journal right after the install marker.
    std::function<void(const LogLine&)> installRun = [](const LogLine& log) { log(L"Установка завершена"); };
    // What a failing write throws.
    std::function<void()> writeFailure = [] { throw IOException(L"disk full"); };
    std::function<void(const LogLine&)> uninstallRun = [](const LogLine& log) { log(L"Удаление завершено"); };
    // Runs when the fake loads the payload; a test throws from it to fail before the engine
    // starts.
    std::function<void()> summaryRun = [] {};

    // Writes into the owner's journal, and can be made to fail from a chosen write on.
    class Writer final : public LogWriter {
    public:
        explicit Writer(FakeLogSource& machine) : machine_(machine) {}
        void WriteLine(const std::wstring& line) override {
            // The counter advances on every attempt, including the one that fails. A line is
            // journalled only if no throw happened. With failWritesFrom 2, the header (write 0)
            // and the first engine line (write 1) are kept, and write 2 throws.
            if (machine_.failWritesFrom && written_++ >= *machine_.failWritesFrom) machine_.writeFailure();
            machine_.journal.push_back(line);
        }

    private:
        FakeLogSource& machine_;
        std::size_t written_ = 0;
    };

    // All callbacks capture this, so each FakeLogSource is used where it was built and is never
    // copied.
    FakeLogSource() {
        openLog = [this] { return std::make_unique<Writer>(*this); };
        // HasPayload is set so the run goes on as if a package were present.
        engines.Payload.HasPayload = true;
        engines.OnLoadPayload = [this] { summaryRun(); };
        // Journals the relaunch and hands back the configured outcome; the arguments are not
        // recorded here, and tests read them from engines.Relaunches.
        engines.OnRelaunch = [this](std::span<const std::wstring>) {
            journal.push_back(L"[relaunch]");
            return elevatedExitCode;
        };
        // Journals the step, keeps the options, then runs installRun with the engine's log event,
        // so lines it writes follow the marker. The returned record is empty.
        engines.OnInstall = [this](const Core::InstallOptions& options, const Core::EngineEvents& events, auto&,
                                   CancellationToken) {
            journal.push_back(L"[install]");
            installs.push_back(options);
            installRun(events.Log);
            return Core::InstallRecord{};
        };
        // The marker shows the folder and ends with " keep" when data is kept, so cases can tell
        // the --keep-data path apart.
        engines.OnUninstall = [this](const Core::InstallRecord& record, bool keepData, const Core::EngineEvents& events,
                                     CancellationToken) {
            journal.push_back(L"[uninstall " + record.InstallDir + (keepData ? L" keep" : L"") + L"]");
            uninstallRun(events.Log);
        };
        // The marker lists the install folder and then each parent folder the record made, in
        // record order.
        engines.OnScheduleSelfDelete = [this](const Core::FoundInstallation& found) {
            std::wstring parents;
            for (const std::wstring& parent : found.Record.ParentDirectories) parents += L" " + parent;
            journal.push_back(L"[self-delete " + found.InstallDir + parents + L"]");
        };
    }

    // The open is journalled before the factory runs, so the attempt shows even when opening
    // throws.
    std::unique_ptr<LogWriter> OpenLog(const std::wstring& fileName) override {
        journal.push_back(L"[open " + fileName + L"]");
        return openLog();
    }
    // This is a fixed moment, so the expected header is always the same.
    Core::OffsetDateTime Now() override { return *Core::OffsetDateTime::ParseIso(L"2025-03-14T21:05:09.75+03:00"); }
};

// Converts the journal to UTF-8 text, one line each, for readable failure messages.
std::string Narrow(const Lines& lines) {
    std::string text;
    for (const std::wstring& line : lines) text += Text::ToUtf8(line) + "\n";
    return text;
}

// A fresh manifest for each call, with two components. The tests show that a plain silent install
// selects only core. Since ProductName is left at its default, the per-user folder resolves to
// C:\User\RQ Demo App.
std::shared_ptr<const InstallManifest> Manifest() {
    auto manifest = std::make_shared<InstallManifest>();
    manifest->ProductId = L"Quill";
    manifest->DefaultInstallDir = L"C:\\Machine\\{ProductName}";
    manifest->PerUserInstallDir = L"C:\\User\\{ProductName}";
    manifest->Components = {Core::ComponentDefinition{L"core", L"Core", std::nullopt, L"bin", true, true},
                            Core::ComponentDefinition{L"docs", L"Docs", std::nullopt, L"docs", false, false}};
    return manifest;
}

// Sets the fake's administrator flag, then runs with parsed arguments. The default manifest
// argument is built anew for each call.
int RunWith(FakeLogSource& machine, std::initializer_list<std::wstring> arguments, bool administrator = false,
            std::shared_ptr<const InstallManifest> manifest = Manifest()) {
    machine.engines.Administrator = administrator;
    return SilentRun::Run(manifest, CommandLineOptions::Parse(std::vector<std::wstring>(arguments)), machine.engines,
                          machine);
}

// The open marker expected for product id Quill.
const std::wstring OpenLine = L"[open Ravenquill-Quill.log]";

TEST(SilentRunLog, FileNameAndHeader) {
    InstallManifest manifest;
    manifest.ProductId = L"Acme.Tool";
    EXPECT_EQ(LogFileName(manifest), L"Ravenquill-Acme.Tool.log");
    struct Case {
        const wchar_t* moment;
        const wchar_t* header;
    };
    // The time is shown as written, with the offset ignored. The fraction is cut, not rounded:
    // .9999999 keeps 23:59:59. Year 1 is padded to four digits.
    const Case cases[] = {
        {L"2025-03-14T09:26:53.9+03:00", L"--- 2025-03-14 09:26:53 ---"},
        {L"2024-12-31T23:59:59.9999999-08:00", L"--- 2024-12-31 23:59:59 ---"},
        {L"2000-02-29T00:00:00Z", L"--- 2000-02-29 00:00:00 ---"},
        {L"1969-07-20T20:17:40.5+00:00", L"--- 1969-07-20 20:17:40 ---"},
        {L"0001-01-01T00:00:00+00:00", L"--- 0001-01-01 00:00:00 ---"},
    };
    for (const Case& c : cases) {
        const std::optional<Core::OffsetDateTime> moment = Core::OffsetDateTime::ParseIso(c.moment);
        ASSERT_TRUE(moment) << Text::ToUtf8(c.moment);
        EXPECT_EQ(HeaderLine(*moment), c.header) << Text::ToUtf8(c.moment);
    }
}

TEST(SilentRunLog, TheLogsNameStaysOneFileNameWhateverTheProductId) {
    struct Case {
        std::wstring id;
        std::wstring name;
    };
    const Case cases[] = {
        {L"a/../../evil", L"Ravenquill-a_.._.._evil.log"},
        {L"..\\up", L"Ravenquill-.._up.log"},
        {L"C:\\x", L"Ravenquill-C__x.log"},
        {L"*?\"<>|", L"Ravenquill-______.log"},
        {L"tab\there", L"Ravenquill-tab_here.log"},
        {L"..", L"Ravenquill-...log"},
        {L"dot.", L"Ravenquill-dot..log"},
        // Cut to one name's 255 units, so that even an id too long to install has its refusal logged.
        {std::wstring(240, L'q'), L"Ravenquill-" + std::wstring(240, L'q') + L".log"},
        {std::wstring(300, L'q'), L"Ravenquill-" + std::wstring(240, L'q') + L".log"},
        {std::wstring(239, L'q') + L"\xD83D\xDE00", L"Ravenquill-" + std::wstring(239, L'q') + L".log"},
    };
    for (const Case& c : cases) {
        InstallManifest manifest;
        manifest.ProductId = c.id;
        EXPECT_EQ(LogFileName(manifest), c.name) << Text::ToUtf8(c.id);
    }
}

// The fake says the target needs elevation, yet the bad id is refused first. The log still opens
// under the cleaned name, and no relaunch or install follows.
TEST(SilentRunInstall, AProductIdThatIsNoFileNameIsRefusedBeforeAnythingElseAndLogged) {
    auto manifest = std::make_shared<InstallManifest>(*Manifest());
    manifest->ProductId = L"a/../../evil";
    FakeLogSource machine;
    machine.engines.TargetNeedsElevation = true;
    EXPECT_EQ(RunWith(machine, {L"/S"}, false, manifest), 1);
    ASSERT_EQ(machine.journal.size(), 3u) << Narrow(machine.journal);
    EXPECT_EQ(machine.journal[0], L"[open Ravenquill-a_.._.._evil.log]");
    EXPECT_EQ(machine.journal[1], Header);
    EXPECT_TRUE(
        machine.journal[2].starts_with(L"ОШИБКА: Идентификатор продукта «a/../../evil» не может служить "
                                       L"именем файла"))
        << Narrow(machine.journal);
    EXPECT_TRUE(machine.engines.Relaunches.empty());
    EXPECT_TRUE(machine.installs.empty());
}

// Refused before the write probe or a relaunch: the elevated copy would be handed a folder it
// cannot make as named.
TEST(SilentRunInstall, AFolderWindowsCannotMakeIsRefusedBeforeAnythingStartsAndLogged) {
    // These folders have a name ending in a space, a reserved character, a tab, a name ending in a
    // dot, or a reserved device name.
    for (const std::wstring dir : {L"C:\\x\\b \\App", L"C:\\what?", L"C:\\a|b", L"C:\\lt<", L"C:\\gt>", L"C:\\star*",
                                   L"C:\\q\"uote", L"C:\\tab\tname", L"C:\\dot.\\App", L"C:\\CON\\App"}) {
        FakeLogSource machine;
        machine.engines.TargetNeedsElevation = true;
        EXPECT_EQ(RunWith(machine, {L"/S", L"--dir=" + dir}), 1) << Text::ToUtf8(dir);
        ASSERT_EQ(machine.journal.size(), 3u) << Narrow(machine.journal);
        // Control characters in the folder are escaped in the message, so the tab case is expected
        // through Text::EscapeControls.
        EXPECT_TRUE(machine.journal[2].starts_with(L"ОШИБКА: Каталог установки «" + Text::EscapeControls(dir) +
                                                   L"» не может быть создан в Windows: «"))
            << Narrow(machine.journal);
        EXPECT_TRUE(machine.journal[2].ends_with(L". Выберите другой каталог.")) << Narrow(machine.journal);
        EXPECT_TRUE(machine.engines.Relaunches.empty());
        // No write probe was made, so the refusal comes before the elevation check too.
        EXPECT_TRUE(machine.engines.ElevationProbes.empty());
        EXPECT_TRUE(machine.installs.empty());
    }
}

TEST(SilentRunInstall, AnUpdateGoesWhereTheEarlierInstallationOfItsScopeIs) {
    struct Case {
        const char* name;
        std::initializer_list<std::wstring> arguments;
        bool bothScopes;  // an installation for all users in C:\E1 as well
        std::wstring dir;
        bool perMachine;
    };
    // An earlier per-user install is used when no scope or folder is given. /D overrides it.
    // Naming the other scope falls back to that scope's default folder. When both exist and
    // nothing is given, the machine-wide one wins; --per-user picks the user one.
    const Case cases[] = {
        {"found", {L"/S"}, false, L"C:\\RQCustom\\Place", false},
        {"directory given", {L"/S", L"/D=E:\\Elsewhere"}, false, L"E:\\Elsewhere", false},
        {"other scope given", {L"/S", L"--per-machine"}, false, L"C:\\Machine\\RQ Demo App", true},
        {"both, the machine's first", {L"/S"}, true, L"C:\\E1", true},
        {"both, per user", {L"/S", L"--per-user"}, true, L"C:\\RQCustom\\Place", false},
    };
    for (const Case& c : cases) {
        FakeLogSource machine;
        Core::EarlierInstallations found;
        found.PerUser = Core::EarlierInstallation{L"C:\\RQCustom\\Place", false, std::nullopt};
        if (c.bothScopes) found.PerMachine = Core::EarlierInstallation{L"C:\\E1", true, std::nullopt};
        machine.engines.Earlier = found;
        EXPECT_EQ(RunWith(machine, c.arguments, true), 0) << c.name;
        // The search for earlier installations runs exactly once, keyed by the product id.
        EXPECT_EQ(machine.engines.EarlierLookups, (Lines{L"Quill"})) << c.name;
        ASSERT_EQ(machine.installs.size(), 1u) << c.name;
        EXPECT_EQ(machine.installs[0].InstallDir, c.dir) << c.name;
        EXPECT_EQ(machine.installs[0].PerMachine, c.perMachine) << c.name;
    }
}

// The fake's default target needs no elevation, so the install runs at once, without a relaunch.
TEST(SilentRunInstall, WritableTargetInstallsAtOnceWithoutMinimumDuration) {
    FakeLogSource machine;
    EXPECT_EQ(RunWith(machine, {L"/S", L"--per-user", L"--shortcuts=startmenu", L"--add-to-path"}), 0);
    EXPECT_EQ(machine.journal, (Lines{OpenLine, Header, L"[install]", L"Установка завершена"}))
        << Narrow(machine.journal);
    ASSERT_EQ(machine.installs.size(), 1u);
    const Core::InstallOptions& options = machine.installs[0];
    EXPECT_EQ(options.MinimumDuration, Core::TickDuration::zero());
    EXPECT_EQ(options.InstallDir, L"C:\\User\\RQ Demo App");
    EXPECT_FALSE(options.PerMachine);
    // --shortcuts=startmenu names only the start menu, so the desktop shortcut is off.
    EXPECT_FALSE(options.DesktopShortcut);
    EXPECT_TRUE(options.StartMenuShortcut);
    EXPECT_TRUE(options.AddToPath);
    EXPECT_EQ(options.SelectedComponentIds, (Lines{L"core"}));
    EXPECT_EQ(options.Manifest->ProductId, L"Quill");
    EXPECT_TRUE(machine.engines.Relaunches.empty());
}

TEST(SilentRunInstall, ElevationOutcomes) {
    struct Case {
        const char* label;
        std::vector<std::wstring> arguments;
        bool administrator;
        bool probeRefuses;
        std::optional<std::uint32_t> elevatedExitCode;
        int exitCode;
        Lines journal;
    };
    // Only a nullopt copy outcome adds the refusal line. 1223 and 1 from the copy become the run's
    // exit code unchanged, with nothing more logged. With --elevated the probe's answer is ignored
    // and the install runs here.
    const Case cases[] = {
        {"probe refuses, consent declined",
         {L"/S", L"--per-user"},
         false,
         true,
         std::nullopt,
         1,
         {OpenLine, Header, AskingRights, L"[relaunch]", Refused}},
        {"probe refuses, copy succeeds",
         {L"/S", L"--per-user"},
         false,
         true,
         0u,
         0,
         {OpenLine, Header, AskingRights, L"[relaunch]"}},
        {"copy cancelled", {L"/S"}, true, true, 1223u, 1223, {OpenLine, Header, AskingRights, L"[relaunch]"}},
        {"copy failed", {L"/S"}, false, true, 1u, 1, {OpenLine, Header, AskingRights, L"[relaunch]"}},
        // Per-machine without rights fails on the machine-wide parts even in a writable folder.
        {"per-machine, not administrator, writable",
         {L"/S", L"--per-machine"},
         false,
         false,
         0u,
         0,
         {OpenLine, Header, AskingRights, L"[relaunch]"}},
        {"per-machine, administrator, writable",
         {L"/S", L"--per-machine"},
         true,
         false,
         0u,
         0,
         {OpenLine, Header, L"[install]", L"Установка завершена"}},
        // The elevated copy never relaunches again; what fails is logged.
        {"elevated copy",
         {L"--elevated", L"/S", L"--per-machine"},
         false,
         true,
         0u,
         0,
         {OpenLine, Header, L"[install]", L"Установка завершена"}},
    };
    for (const Case& c : cases) {
        FakeLogSource machine;
        machine.engines.TargetNeedsElevation = c.probeRefuses;
        machine.elevatedExitCode = c.elevatedExitCode;
        machine.engines.Administrator = c.administrator;
        auto manifest = std::make_shared<InstallManifest>(*Manifest());
        manifest->ProductName = L"Quill";
        const int code = SilentRun::Run(manifest, CommandLineOptions::Parse(c.arguments), machine.engines, machine);
        EXPECT_EQ(code, c.exitCode) << c.label;
        EXPECT_EQ(machine.journal, c.journal) << c.label << "\n" << Narrow(machine.journal);
    }
}

TEST(SilentRunInstall, RelaunchCarriesTheEffectiveChoicesAndTheSilentSwitch) {
    FakeLogSource machine;
    machine.engines.TargetNeedsElevation = true;
    machine.elevatedExitCode = 0;
    EXPECT_EQ(RunWith(machine, {L"--silent", L"/D=D:\\Quill Apps", L"--components=DOCS", L"--no-shortcuts"}), 0);
    ASSERT_EQ(machine.engines.Relaunches.size(), 1u);
    // --elevated comes first, then the silent switch as typed. The folder is quoted for its space
    // and the resolved scope is added. --no-shortcuts becomes an empty --shortcuts= list. DOCS is
    // lower-cased, with core added in front.
    EXPECT_EQ(machine.engines.Relaunches[0], (Lines{L"--elevated", L"--silent", L"--dir=\"D:\\Quill Apps\"",
                                                    L"--per-user", L"--shortcuts=", L"--components=core,docs"}));
    EXPECT_TRUE(machine.installs.empty());
}

// The manifest would add to PATH by default, so the explicit opt-out must reach the elevated copy
// as the last argument.
TEST(SilentRunInstall, RelaunchKeepsPathOffAgainstTheManifestsDefault) {
    auto manifest = std::make_shared<InstallManifest>(*Manifest());
    manifest->OfferAddToPath = true;
    manifest->AddToPathByDefault = true;
    FakeLogSource machine;
    machine.engines.TargetNeedsElevation = true;
    machine.elevatedExitCode = 0;
    SilentRun::Run(manifest, CommandLineOptions::Parse(Lines{L"/S", L"--no-add-to-path"}), machine.engines, machine);
    ASSERT_EQ(machine.engines.Relaunches.size(), 1u);
    EXPECT_EQ(machine.engines.Relaunches[0].back(), L"--no-add-to-path");
}

TEST(SilentRunInstall, FailuresAndCancellation) {
    struct Case {
        const char* label;
        std::function<void(const LogLine&)> run;
        int exitCode;
        Lines tail;
    };
    // Each thrown message is logged with the error prefix and the run ends with 1. A cancellation
    // instead ends with 1223 and no line, after any lines logged before it.
    const Case cases[] = {
        {"engine failure",
         [](const LogLine& log) {
             log(L"Копирование файлов");
             throw Core::InstallFailedException(L"Файл занят другим процессом: app.exe");
         },
         1,
         {L"[install]", L"Копирование файлов", L"ОШИБКА: Файл занят другим процессом: app.exe"}},
        {"platform failure",
         [](const LogLine&) { throw UnauthorizedAccessException(L"Отказано в доступе."); },
         1,
         {L"[install]", L"ОШИБКА: Отказано в доступе."}},
        {"standard failure",
         [](const LogLine&) { throw std::runtime_error("bad allocation"); },
         1,
         {L"[install]", L"ОШИБКА: bad allocation"}},
        // A cancellation ends without a line of its own.
        {"cancelled",
         [](const LogLine& log) {
             log(L"Копирование файлов");
             throw OperationCanceledException();
         },
         1223,
         {L"[install]", L"Копирование файлов"}},
    };
    for (const Case& c : cases) {
        FakeLogSource machine;
        machine.installRun = c.run;
        EXPECT_EQ(RunWith(machine, {L"/S"}), c.exitCode) << c.label;
        // Every run starts the journal with the open marker and the header; only the tail differs.
        Lines expected{OpenLine, Header};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(machine.journal, expected) << c.label << "\n" << Narrow(machine.journal);
    }
}

// Another run of the product held it for the whole wait: the run ends with 1618 and the reason,
// and the installation never ran.
TEST(SilentRunInstall, AProductHeldByAnotherRunEndsWith1618) {
    FakeLogSource machine;
    // The fake never grants the product lock, so the run reports 1618 and no install marker
    // appears.
    machine.engines.ProductBusy = true;
    auto manifest = std::make_shared<InstallManifest>(*Manifest());
    manifest->ProductName = L"Quill";
    EXPECT_EQ(RunWith(machine, {L"/S"}, false, manifest), 1618);
    EXPECT_EQ(machine.journal, (Lines{OpenLine, Header,
                                      L"ОШИБКА: Другая установка или удаление «Quill» ещё не завершены. Дождитесь их "
                                      L"окончания и повторите попытку."}))
        << Narrow(machine.journal);
    EXPECT_TRUE(machine.installs.empty());
}

TEST(SilentRunInstall, AFailureBeforeTheEngineIsLoggedToo) {
    FakeLogSource machine;
    // A damaged package fails while the payload loads. The message is logged with the same prefix
    // as engine failures, and the run ends with 1.
    machine.summaryRun = [] { throw InvalidDataException(L"Пакет повреждён: неверная сигнатура."); };
    EXPECT_EQ(RunWith(machine, {L"/S"}), 1);
    EXPECT_EQ(machine.journal, (Lines{OpenLine, Header, L"ОШИБКА: Пакет повреждён: неверная сигнатура."}));
}

TEST(SilentRunLog, ALogThatCannotBeOpenedOrWrittenCostsOnlyTheLog) {
    // Failures of these three kinds while opening cost only the log. The run still installs and
    // ends with 0, and the journal holds just the open and install markers.
    const std::function<std::unique_ptr<LogWriter>()> failures[] = {
        []() -> std::unique_ptr<LogWriter> { throw IOException(L"The process cannot access the file."); },
        []() -> std::unique_ptr<LogWriter> { throw UnauthorizedAccessException(L"Access is denied."); },
        []() -> std::unique_ptr<LogWriter> { throw DirectoryNotFoundException(L"No temporary directory."); },
    };
    for (const auto& failure : failures) {
        FakeLogSource machine;
        machine.openLog = failure;
        EXPECT_EQ(RunWith(machine, {L"/S"}), 0);
        EXPECT_EQ(machine.journal, (Lines{OpenLine, L"[install]"})) << Narrow(machine.journal);
    }
    // The header cannot be written: no log at all.
    FakeLogSource headerFails;
    // Write 0 is the header, so the writer fails at once and no later line is journalled.
    headerFails.failWritesFrom = 0;
    EXPECT_EQ(RunWith(headerFails, {L"/S"}), 0);
    EXPECT_EQ(headerFails.journal, (Lines{OpenLine, L"[install]"}));
    // A write that fails later ends the log there, not the installation.
    FakeLogSource laterFails;
    // The header and "первая" are written, "вторая" throws and nothing after it is written, yet
    // the install still ends with 0.
    laterFails.failWritesFrom = 2;
    laterFails.installRun = [](const LogLine& log) {
        log(L"первая");
        log(L"вторая");
        log(L"третья");
    };
    EXPECT_EQ(RunWith(laterFails, {L"/S"}), 0);
    EXPECT_EQ(laterFails.journal, (Lines{OpenLine, Header, L"[install]", L"первая"}));
    // Whatever the write fails with: a failure thrown back into the engine's log event would end
    // the installation for the sake of a log line.
    const std::function<void()> otherFailures[] = {
        [] { throw PlatformException(L"The device does not recognize the command.", 22); },
        [] { throw InvalidOperationException(L"closed"); },
        [] { throw std::bad_alloc(); },
    };
    // Failing at write 1 loses the first engine line. The exception does not reach the engine,
    // whose one install is still recorded.
    for (const auto& failure : otherFailures) {
        FakeLogSource machine;
        machine.failWritesFrom = 1;
        machine.writeFailure = failure;
        machine.installRun = [](const LogLine& log) {
            log(L"первая");
            log(L"вторая");
        };
        EXPECT_EQ(RunWith(machine, {L"/S"}), 0);
        EXPECT_EQ(machine.journal, (Lines{OpenLine, Header, L"[install]"})) << Narrow(machine.journal);
        ASSERT_EQ(machine.installs.size(), 1u);
    }
}

TEST(SilentRunLog, OtherFailuresOfOpeningEndTheRun) {
    FakeLogSource machine;
    machine.openLog = []() -> std::unique_ptr<LogWriter> { throw ArgumentException(L"Null character in path."); };
    // Only the opening failures listed above are absorbed; this kind propagates out of Run before
    // any install.
    EXPECT_THROW(RunWith(machine, {L"/S"}), ArgumentException);
    EXPECT_TRUE(machine.installs.empty());
}

// Sets both the found folder and the record's folder to the same path, with the scope on the
// record.
Core::FoundInstallation Found(const std::wstring& dir, bool perMachine = false) {
    Core::FoundInstallation found;
    found.InstallDir = dir;
    found.Record.InstallDir = dir;
    found.Record.PerMachine = perMachine;
    return found;
}

TEST(SilentRunUninstall, Outcomes) {
    struct Case {
        const char* label;
        std::vector<std::wstring> arguments;
        std::optional<Core::FoundInstallation> found;
        std::function<void(const LogLine&)> run;
        int exitCode;
        Lines tail;
        std::function<void(FakeLogSource&)> prepare = [](FakeLogSource&) {};
    };
    const auto completes = [](const LogLine& log) { log(L"Удаление завершено"); };
    // The uninstall marker, the completion line and the self-delete marker follow the header in
    // that order. Busy and "removed meanwhile" cases show no uninstall marker, and a failed
    // uninstall or a cancellation shows no self-delete.
    const Case cases[] = {
        {"nothing found", {L"/S", L"--uninstall"}, std::nullopt, completes, 0, {NothingToRemove}},
        {"found",
         {L"/S", L"--uninstall"},
         Found(L"C:\\Apps\\Quill"),
         completes,
         0,
         {L"[uninstall C:\\Apps\\Quill]", L"Удаление завершено", L"[self-delete C:\\Apps\\Quill]"}},
        // The folders the installation made above its own go after it, when they are empty.
        {"folders made above",
         {L"/S", L"--uninstall"},
         [] {
             Core::FoundInstallation found = Found(L"C:\\Vendor\\Quill");
             found.Record.ParentDirectories = {L"C:\\Vendor"};
             return found;
         }(),
         completes,
         0,
         {L"[uninstall C:\\Vendor\\Quill]", L"Удаление завершено", L"[self-delete C:\\Vendor\\Quill C:\\Vendor]"}},
        {"keep data",
         {L"/S", L"--uninstall", L"--keep-data"},
         Found(L"C:\\Apps\\Quill"),
         completes,
         0,
         {L"[uninstall C:\\Apps\\Quill keep]", L"Удаление завершено", L"[self-delete C:\\Apps\\Quill]"}},
        // Per-machine without rights: the engine refuses, and nothing is reported as done.
        {"per-machine without rights",
         {L"/S", L"--uninstall"},
         Found(L"C:\\Program Files\\Quill", true),
         [](const LogLine&) {
             throw UnauthorizedAccessException(L"Недостаточно прав для удаления записи об установке.");
         },
         1,
         {L"[uninstall C:\\Program Files\\Quill]", L"ОШИБКА: Недостаточно прав для удаления записи об установке."}},
        {"cancelled",
         {L"/S", L"--uninstall"},
         Found(L"C:\\Apps\\Quill"),
         [](const LogLine&) { throw OperationCanceledException(); },
         1223,
         {L"[uninstall C:\\Apps\\Quill]"}},
        // Another run of the product held it for the whole wait: nothing is removed, nor deleted
        // afterwards.
        {"product busy",
         {L"/S", L"--uninstall"},
         Found(L"C:\\Apps\\Quill"),
         completes,
         1618,
         {L"ОШИБКА: Другая установка или удаление «Quill» ещё не завершены. Дождитесь их окончания и повторите "
          L"попытку."},
         [](FakeLogSource& machine) { machine.engines.ProductBusy = true; }},
        // Another removal of the product took the installation while this one waited for its lock:
        // found again under the lock, nothing is there, and nothing is removed or deleted.
        {"removed meanwhile",
         {L"/S", L"--uninstall"},
         Found(L"C:\\Apps\\Quill"),
         completes,
         0,
         {NothingToRemove},
         [](FakeLogSource& machine) { machine.engines.FoundUnderLock = std::optional<Core::FoundInstallation>(); }},
        // The removal is done: a self-deletion that cannot start is logged and costs only the
        // uninstaller and its folder.
        {"self-deletion not started",
         {L"/S", L"--uninstall"},
         Found(L"C:\\Apps\\Quill"),
         completes,
         0,
         {L"[uninstall C:\\Apps\\Quill]", L"Удаление завершено",
          L"Не удалось запустить удаление деинсталлятора и папки установки: Отказано в доступе."},
         [](FakeLogSource& machine) {
             // Throwing here happens after the uninstall finished, so the run logs a line and
             // still ends with 0.
             machine.engines.OnScheduleSelfDelete = [](const Core::FoundInstallation&) {
                 throw UnauthorizedAccessException(L"Отказано в доступе.");
             };
         }},
    };
    for (const Case& c : cases) {
        FakeLogSource machine;
        machine.engines.Found = c.found;
        machine.uninstallRun = c.run;
        c.prepare(machine);
        // An uninstall never asks for elevation, however the machine would answer.
        machine.engines.TargetNeedsElevation = true;
        auto manifest = std::make_shared<InstallManifest>(*Manifest());
        manifest->ProductName = L"Quill";
        const int code = SilentRun::Run(manifest, CommandLineOptions::Parse(c.arguments), machine.engines, machine);
        EXPECT_EQ(code, c.exitCode) << c.label;
        Lines expected{OpenLine, Header};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(machine.journal, expected) << c.label << "\n" << Narrow(machine.journal);
        EXPECT_TRUE(machine.engines.Relaunches.empty()) << c.label;
        // The search for the installation ran once, with no folder given.
        EXPECT_EQ(machine.engines.Recorded().ExplicitDirs, Dirs{std::nullopt}) << c.label;
    }
}

TEST(SilentRunUninstall, SearchesTheCommandLinesDirectory) {
    FakeLogSource machine;
    EXPECT_EQ(SilentRun::Run(Manifest(), CommandLineOptions::Parse(Lines{L"/S", L"/U", L"/D=E:\\Quill"}),
                             machine.engines, machine),
              0);
    // /D is passed to the search as its explicit folder.
    EXPECT_EQ(machine.engines.Recorded().ExplicitDirs, Dirs{L"E:\\Quill"});
}

}  // namespace
}  // namespace Ravenquill::SilentRun
