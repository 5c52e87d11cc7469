/*
 * Parses the rqpack command line and runs one of five commands. Each command has its own function
 * that takes the whole argument vector, with the command name at index 0 and its operands from
 * index 1. RunRqpack dispatches on args[0] and turns failures into exit codes: a UsageError prints
 * the usage text and returns 2, a refused payload prints one line per reason, and other caught
 * exceptions print their message and return 1. Options are read only after a command's fixed
 * operands, so they cannot come before them. Every line of text goes through the CommandOutput
 * callbacks.
 */
#include "rqpack_command.h"

#include <filesystem>
#include <memory>
#include <utility>

#include "block_compressor.h"
#include "core/common/errors.h"
#include "core/common/file_system.h"
#include "core/common/path.h"
#include "core/common/text.h"
#include "core/payload/packed_payload.h"
#include "extract_path.h"
#include "file_output.h"
#include "folder_watch.h"
#include "fs_path.h"
#include "installer_check.h"
#include "package_writer.h"
#include "payload_kind.h"

namespace Ravenquill::Tools {
namespace {

using namespace Ravenquill::Core;

// Each ReadSpan in Extract asks for at most this many bytes (1 MiB), so no single write to an
// output file is larger.
constexpr std::size_t WritePieceBytes = 1024 * 1024;  // the installer's own write piece

// Printed after every usage error, including the empty one raised when no command is given.
const wchar_t* const Usage =
    L"usage: rqpack pack <folder> <out.rqpk> [--block-size N] [--quality Q] [--threads T]\n"
    L"       rqpack list <payload>\n"
    L"       rqpack extract <payload> <folder> [--threads T]\n"
    L"       rqpack check [--manifest <installer.json>] [--payload <payload>] [--logo <png>]\n"
    L"       rqpack watch <list file> <folder>...\n"
    L"A payload is a folder, a .zip file, or otherwise an RQPK2 package.\n"
    L"pack: blocks of N bytes (default and most 4194304), Brotli quality Q (default 11), compressed on\n"
    L"T threads (default: one per core; the package's bytes are the same for any T).\n"
    L"extract: blocks decoded on T threads (default: one per core; 1 decodes each block when it is\n"
    L"written).\n"
    L"pack refuses a folder holding a name that Windows cannot hold (one of < > : \" | ? * \\, a control\n"
    L"character, a dot or blank at its end, a device name such as CON or nul.txt, more than 255\n"
    L"characters, no UTF-8), two paths that name one file on Windows (equal but for letter case and dots\n"
    L"and blanks at their end), a name the installer writes itself, or a link that is not to a file\n"
    L"inside the folder; a link to a file inside is packed as that file.\n"
    L"check: what the installer would pass over in silence at run time, as errors (exit code 1): the\n"
    L"manifest's syntax, kinds, unknown keys and missing product id, name, version or publisher;\n"
    L"components without an id or of one id; folder templates with an unknown placeholder or no full\n"
    L"path; with the payload, names of files that it lacks and components that own none of its files;\n"
    L"a payload of another kind, without files or with names that clash on Windows; a logo that is no\n"
    L"PNG the installer decodes or larger than 1024 pixels a side. Warnings: a theme, accent, main\n"
    L"program or icon the installer would not take as meant, empty folders of a payload folder.\n"
    L"watch: writes every file and folder below the folders, with its size and time, into the list\n"
    L"file, unless it holds that list already: a build step that depends on the list runs again when a\n"
    L"file there changes, is added, removed or renamed, whatever its name.\n"
    L"An option's value may also follow an '=' (--threads=1).";

// Caught only by RunRqpack, which returns exit code 2 for it; an empty Message prints the usage
// text alone.
struct UsageError {
    std::wstring Message;
};

// stoll's invalid_argument or out_of_range both leave used at 0, which fails the check below. A
// partial parse is also refused: "4k" stops after one of two characters. Example: "--threads" with
// "0" gives value 0 < low 1, so the message reads "--threads must be a number from 1 to 256: 0".
int ParseNumber(const std::wstring& text, const wchar_t* what, long long low, long long high) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < low || value > high)
        throw UsageError{std::wstring(what) + L" must be a number from " + std::to_wstring(low) + L" to " +
                         std::to_wstring(high) + L": " + text};
    // The inclusive range is checked on the long long before narrowing, so the cast keeps the
    // value whenever high fits in an int.
    return static_cast<int>(value);
}

// "--name value" or "--name=value" at args[i]; i ends on the option's last argument.
std::pair<std::wstring, std::wstring> TakeOption(const std::vector<std::wstring>& args, std::size_t& i) {
    std::wstring name = args[i];
    if (const auto equals = name.find(L'='); equals != std::wstring::npos) {
        std::wstring value = name.substr(equals + 1);
        name.resize(equals);
        return {name, value};
    }
    if (i + 1 >= args.size()) throw UsageError{L"missing value after " + name};
    return {name, args[++i]};
}

// args[1] is the folder and args[2] the output file. Threads is set before the options are read so
// that --threads overrides it; BlockSize and Quality keep PackageOptions' defaults unless they are
// given.
int Pack(const std::vector<std::wstring>& args, const CommandOutput& output) {
    if (args.size() < 3) throw UsageError{L"pack needs a folder and an output file"};
    PackageOptions options;
    options.Threads = DefaultPackThreads();
    for (std::size_t i = 3; i < args.size(); ++i) {
        const auto [name, value] = TakeOption(args, i);
        // The installer decodes no block past 4 MiB: a larger size would make a package it cannot read.
        if (name == L"--block-size")
            options.BlockSize = ParseNumber(value, L"--block-size", 1, PackedPayload::MaxBlockBytes);
        else if (name == L"--quality")
            options.Quality = ParseNumber(value, L"--quality", 0, 11);
        else if (name == L"--threads")
            options.Threads = ParseNumber(value, L"--threads", 1, 256);
        else
            throw UsageError{L"unknown option " + name};
    }
    // Existence is tested before packing so that a file given as the folder gets a message naming
    // its kind, and a missing path becomes DirectoryNotFoundException.
    if (!FileSystem::DirectoryExists(args[1])) {
        if (FileSystem::FileExists(args[1]))
            throw ArgumentException(args[1] + L" is " + DescribeFile(args[1]).Text +
                                    L", not a folder: only a folder is packed");
        throw DirectoryNotFoundException(L"No such folder: " + args[1]);
    }
    // WritePackage returns how many files went into the package, which is reported on Out.
    const std::size_t count = WritePackage(args[1], args[2], options);
    output.Out(std::to_wstring(count) + L" files packed into " + args[2]);
    return 0;
}

// Takes exactly one payload and no options. Prints each entry as length, tab, path, then a total
// line of file count and byte sum.
int List(const std::vector<std::wstring>& args, const CommandOutput& output) {
    if (args.size() != 2) throw UsageError{L"list needs one payload"};
    const std::unique_ptr<PayloadSource> source = OpenPayload(args[1]);
    for (const PayloadEntry& entry : source->Entries())
        output.Out(std::to_wstring(entry.Length) + L"\t" + entry.RelativePath);
    output.Out(std::to_wstring(source->Entries().size()) + L" files, " + std::to_wstring(source->TotalBytes()) +
               L" bytes");
    return 0;
}

// Reads every entry in order through the reader the installer's copy uses, and checks it delivers its length.
int Extract(const std::vector<std::wstring>& args, const CommandOutput& output) {
    if (args.size() < 3) throw UsageError{L"extract needs a payload and a folder"};
    // The thread count starts at the default and is replaced only by --threads, the one option
    // extract accepts.
    ReadAheadOptions options{DefaultReadAheadThreads(), {}};
    for (std::size_t i = 3; i < args.size(); ++i) {
        const auto [name, value] = TakeOption(args, i);
        if (name != L"--threads") throw UsageError{L"unknown option " + name};
        options.Threads = ParseNumber(value, L"--threads", 1, 256);
    }
    const std::unique_ptr<PayloadSource> source = OpenPayload(args[1]);
    // This list follows Entries order, and the loop below opens entries in that same order. The
    // pointers refer to source's entries; reader is declared after source, so it is destroyed
    // first.
    std::vector<const PayloadEntry*> order;
    for (const PayloadEntry& entry : source->Entries()) order.push_back(&entry);
    const std::unique_ptr<EntryReader> reader = source->ReadInOrder(order, options);
    for (const PayloadEntry& entry : source->Entries()) {
        // Parent folders are created before the file, since an entry's path may hold levels that
        // do not yet exist under args[2].
        const std::wstring target = ExtractTargetPath(args[2], entry.RelativePath);
        FileSystem::CreateDirectories(Path::GetDirectoryName(target));
        const std::unique_ptr<EntryStream> in = reader->Open(entry);
        const std::unique_ptr<FileOutput> out = CreateOutputFile(target);
        std::int64_t copied = 0;
        // The loop ends on the first empty span, and copied sums the bytes actually written.
        for (std::span<const std::byte> piece; !(piece = in->ReadSpan(WritePieceBytes)).empty();
             copied += static_cast<std::int64_t>(piece.size()))
            out->Write(piece);
        out->Close();
        // The file is closed before the length test, so a short entry leaves its truncated file on
        // disk. Example: 100 bytes read of a 4096-byte entry gives "delivered 100 of 4096 bytes".
        // Extra bytes are caught the same way.
        if (copied != entry.Length)
            throw InvalidDataException(L"«" + entry.RelativePath + L"» delivered " + std::to_wstring(copied) + L" of " +
                                       std::to_wstring(entry.Length) + L" bytes.");
    }
    output.Out(std::to_wstring(source->Entries().size()) + L" files extracted into " + args[2]);
    return 0;
}

// Check has no positional operands: options start at index 1, and a repeated option keeps its last
// value.
int Check(const std::vector<std::wstring>& args, const CommandOutput& output) {
    InstallerInputs inputs;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto [name, value] = TakeOption(args, i);
        if (name == L"--manifest")
            inputs.Manifest = value;
        else if (name == L"--payload")
            inputs.Payload = value;
        else if (name == L"--logo")
            inputs.Logo = value;
        else
            throw UsageError{L"unknown option " + name};
    }
    if (!inputs.Manifest && !inputs.Payload && !inputs.Logo) throw UsageError{L"check needs something to check"};
    bool failed = false;
    // Every finding goes to Err, but only errors set the exit code to 1; warnings alone return 0.
    for (const CheckFinding& finding : CheckInstallerInputs(inputs)) {
        output.Err(finding.ToString());
        failed = failed || finding.IsError;
    }
    return failed ? 1 : 0;
}

// args[1] is the list file and every later argument is a folder. Watch parses no options, so an
// argument such as "--x" is taken as a folder.
int Watch(const std::vector<std::wstring>& args) {
    if (args.size() < 3) throw UsageError{L"watch needs a list file and a folder"};
    std::vector<std::filesystem::path> folders;
    for (std::size_t i = 2; i < args.size(); ++i) folders.push_back(ToFsPath(args[i]));
    WriteIfChanged(ToFsPath(args[1]), FolderListing(folders));
    return 0;
}

}  // namespace

// Handler order matters: filesystem_error derives from std::exception and must come before it, or
// its UTF-8 what() text would never be converted by Text::FromUtf8. Exceptions not derived from
// std::exception are not caught here.
int RunRqpack(const std::vector<std::wstring>& args, const CommandOutput& output) {
    try {
        if (args.empty()) throw UsageError{L""};
        if (args[0] == L"pack") return Pack(args, output);
        if (args[0] == L"list") return List(args, output);
        if (args[0] == L"extract") return Extract(args, output);
        if (args[0] == L"check") return Check(args, output);
        if (args[0] == L"watch") return Watch(args);
        throw UsageError{L"unknown command " + args[0]};
    } catch (const UsageError& e) {
        if (!e.Message.empty()) output.Err(L"rqpack: " + e.Message);
        output.Err(Usage);
        return 2;
    } catch (const PayloadRefused& e) {
        for (const std::wstring& reason : e.Reasons) output.Err(e.Folder + L": error: " + reason);
        return 1;
    } catch (const std::filesystem::filesystem_error& e) {
        output.Err(Text::FromUtf8(e.what()));
        return 1;
    } catch (const std::exception& e) {
        output.Err(MessageOf(e));
        return 1;
    }
}

}  // namespace Ravenquill::Tools
