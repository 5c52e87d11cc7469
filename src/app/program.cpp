/*
 * Turns the raw argument list into a CommandLine, then runs one mode through a Modes table that
 * the caller supplies. ParseCommandLine reads the same list three ways: through the options
 * parser, through the self-test directory scan and through an exact check for the helper switch.
 * ChooseMode ranks the results. Main asks ChooseMode first and loads the manifest for every mode
 * except clean-up. For an uninstaller's silent or wizard run it turns on the removal before
 * dispatching.
 */
#include "app/program.h"

#include "core/common/errors.h"
#include "core/common/host.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/engine/engines/self_delete.h"
#include "core/payload/embedded_uninstaller.h"

namespace Ravenquill::Program {
namespace {

// The key is compared against input lowered to match it, so the key must stay all lowercase.
constexpr std::wstring_view SelfTestKey = L"self-test=";

// The key's letters match in either case; its '-' and '=' only as themselves.
bool StartsWithSelfTestKey(std::wstring_view rest) {
    if (rest.size() < SelfTestKey.size()) return false;
    for (std::size_t i = 0; i < SelfTestKey.size(); ++i) {
        wchar_t c = rest[i];
        // Only ASCII capitals are folded, so "SELF-TEST=x" matches; any other character must match
        // exactly.
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != SelfTestKey[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::wstring> FindSelfTestDir(std::span<const std::wstring> arguments) {
    for (const std::wstring& argument : arguments) {
        std::wstring_view rest = argument;
        while (!rest.empty() && (rest.front() == L'-' || rest.front() == L'/')) rest.remove_prefix(1);
        if (!StartsWithSelfTestKey(rest)) continue;
        std::wstring_view value = rest.substr(SelfTestKey.size());
        // Quotes are stripped from both ends whenever either end has one. For example
        // "\"C:\shots\"" gives C:\shots, and "\"\"" gives an empty value that still counts as a
        // directory.
        if (!value.empty() && (value.front() == L'"' || value.back() == L'"')) {
            while (!value.empty() && value.front() == L'"') value.remove_prefix(1);
            while (!value.empty() && value.back() == L'"') value.remove_suffix(1);
        }
        // The first matching argument wins, and any later self-test argument is ignored.
        return std::wstring(value);
    }
    return std::nullopt;
}

std::wstring_view UsageText() noexcept {
    return L"Ravenquill — установщик приложения.\r\n"
           L"\r\n"
           L"  /S, --silent           Тихая установка без интерфейса\r\n"
           L"  /D=PATH, --dir=PATH    Каталог установки\r\n"
           L"  --per-machine          Установить для всех пользователей (нужны права администратора)\r\n"
           L"  --per-user             Установить только для текущего пользователя\r\n"
           L"  --components=a,b       Список устанавливаемых компонентов\r\n"
           L"  --shortcuts=desktop,startmenu\r\n"
           L"                         Какие ярлыки создавать (пустое значение — никаких)\r\n"
           L"  --no-shortcuts         Не создавать ярлыки\r\n"
           L"  --add-to-path          Добавить каталог установки в PATH\r\n"
           L"  --uninstall            Удалить установленное приложение\r\n"
           L"  --keep-data            При удалении сохранить пользовательские данные\r\n"
           L"  -h, --help             Показать эту справку";
}

// The CR LF is added here because UsageText ends without one.
std::string UsageBytes() { return Text::ToUtf8(UsageText()) + "\r\n"; }

CommandLine ParseCommandLine(std::span<const std::wstring> arguments) {
    // The screenshot mode is chosen from the raw arguments alone; the parsed options give its key
    // no meaning.
    const bool helper = arguments.size() == 1 && arguments[0] == Core::SelfDelete::HelperSwitch;
    return CommandLine{Core::CommandLineOptions::Parse(arguments), FindSelfTestDir(arguments), helper};
}

Mode ChooseMode(const CommandLine& commandLine) noexcept {
    // The checks run in rank order, so "--help --self-test=x" gives Usage, not Screenshots.
    if (commandLine.CleanUpHelper) return Mode::CleanUp;
    if (commandLine.Options.ShowHelp) return Mode::Usage;
    if (commandLine.SelfTestDir) return Mode::Screenshots;
    if (commandLine.Options.Silent) return Mode::Silent;
    return Mode::Wizard;
}

bool RunsAsUninstaller() { return Core::EmbeddedUninstaller::IsUninstaller(Host()); }

int Main(const CommandLine& commandLine, const Modes& modes) {
    const Mode mode = ChooseMode(commandLine);
    // The helper runs from a copy in the temporary folder, beside which no manifest lies.
    if (mode == Mode::CleanUp) return modes.CleanUp();
    Core::CommandLineOptions options = commandLine.Options;
    const ManifestPtr manifest = std::make_shared<const Core::InstallManifest>(modes.LoadManifest());
    // An empty IsUninstaller is skipped by the first test and counts as not an uninstaller. Usage
    // and Screenshots keep options.Uninstall as the command line gave it.
    if ((mode == Mode::Silent || mode == Mode::Wizard) && !options.Uninstall && modes.IsUninstaller &&
        modes.IsUninstaller())
        options.Uninstall = true;
    switch (mode) {
        // Never reached after the early return, but listed so the switch names every Mode.
        case Mode::CleanUp:
            return modes.CleanUp();
        case Mode::Usage:
            modes.PrintUsage();
            return 0;
        case Mode::Screenshots:
            return modes.RenderScreenshots(manifest, options, *commandLine.SelfTestDir);
        case Mode::Silent:
            return modes.RunSilent(manifest, options);
        // Wizard breaks out so that the call after the switch is also the function's final return.
        case Mode::Wizard:
            break;
    }
    return modes.ShowWizard(manifest, options);
}

int Main(std::span<const std::wstring> arguments, const Modes& modes) {
    return Main(ParseCommandLine(arguments), modes);
}

}  // namespace Ravenquill::Program
