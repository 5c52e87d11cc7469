#pragma once
// What makes a program an uninstaller, and the uninstaller an installer carries. A publisher's
// installer with its package embedded carries, besides the package, the same program without it
// (the manifest and the logo only), compressed as a package of one file: the installation writes
// that out as "uninstall.exe", so the installed uninstaller is small and holds no package. That
// image carries a mark of its own, which makes it an uninstaller wherever it lies and whatever
// lies beside it. A program without an embedded package (the plain program, with its payload
// beside it) is copied as it is, and its copy is told by its name.
#include <memory>
#include <string_view>

#include "core/common/host.h"
#include "core/common/read_stream.h"
#include "core/model/install_layout.h"

namespace Ravenquill::Core::EmbeddedUninstaller {

// The resource that marks a program as an uninstaller: what it holds does not matter.
inline constexpr std::wstring_view MarkName = L"Ravenquill.Uninstaller";
// The uninstaller an installer carries: a package of one file, the program image.
inline constexpr std::wstring_view ImageName = L"Ravenquill.Uninstaller.rqpk";
// The installed uninstaller's file name in the install folder.
inline constexpr std::wstring_view FileName = InstallLayout::UninstallerName;

// Whether the program removes its product and never installs it: one that carries the mark is an
// uninstaller; one that carries a package (or a zip payload) is an installer whatever its name;
// any other is an uninstaller when its file is named "uninstall.exe" (in any letter case), the name
// under which an installation copies it. Nothing beside the program takes part.
bool IsUninstaller(const HostEnvironment& host);

// The uninstaller image the program carries: a stream over the one file of its embedded
// "Ravenquill.Uninstaller.rqpk"; none when it carries none. A package that is not exactly one
// file fails with InvalidDataException, a damaged one with the package reader's errors.
std::unique_ptr<ReadStream> OpenImage(const HostEnvironment& host);

}  // namespace Ravenquill::Core::EmbeddedUninstaller
