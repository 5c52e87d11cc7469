// The program with its real modes.
#include "app/program.h"
#include "app/screenshot_mode.h"
#include "app/silent_run.h"
#include "app/wizard_startup.h"
#include "core/engine/engines/self_delete.h"

namespace Ravenquill::Program {

// Binds each Modes slot to its real Windows implementation and forwards to the table-driven Main.
int Main(const CommandLine& commandLine) {
    // RenderScreenshots, ShowWizard and RunsAsUninstaller are passed as they are; the other slots
    // wrap their calls in lambdas.
    const Modes modes{
        .LoadManifest = [] { return Core::InstallManifest::Load(); },
        .PrintUsage = [] { PrintUsage(); },
        .RenderScreenshots = RenderScreenshots,
        .RunSilent = [](ManifestPtr manifest,
                        const Core::CommandLineOptions& options) { return SilentRun::Run(manifest, options); },
        .ShowWizard = ShowWizard,
        .CleanUp = [] { return Core::SelfDelete::RunHelper(); },
        .IsUninstaller = RunsAsUninstaller,
    };
    return Main(commandLine, modes);
}

// Parses first, then runs with the real modes.
int Main(std::span<const std::wstring> arguments) { return Main(ParseCommandLine(arguments)); }

}  // namespace Ravenquill::Program
