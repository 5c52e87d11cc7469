// The clean-up helper's side of the self-deletion: this computer as its machine, and the helper
// mode, which reads its request from the environment the uninstaller gave it.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "core/common/file_identity_win32.h"
#include "core/common/file_system.h"
#include "core/common/joined_words_win32.h"
#include "core/common/long_path.h"
#include "core/common/retry.h"
#include "core/common/unique_handle.h"
#include "core/engine/platform/product_lock.h"
#include "core/model/install_record.h"
#include "self_delete_win32.h"

namespace Ravenquill::Core::SelfDelete {
namespace {

// How long a file that ran, or a folder that was a process's working folder, is given to be let go
// by the system once the process has ended: 25 tries, 200 ms apart.
constexpr auto InUsePauses = EvenPauses<24>(std::chrono::milliseconds(200));

bool InUse(DWORD error) noexcept { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

DWORD Milliseconds(std::chrono::milliseconds wait) {
    return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INFINITE - 1));
}

std::optional<std::wstring> EnvironmentVariable(const std::wstring& name) {
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

class CleanUpSystemOfThisMachine final : public CleanUpSystem {
public:
    bool WaitForProcessEnd(std::uint32_t processId, std::uint64_t created, std::chrono::milliseconds wait) override {
        // A process that is gone cannot be opened, nor can another user's that has its id now; the
        // uninstaller itself can, as it ran with the rights it gave this helper.
        const UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (!process) return true;
        const std::optional<std::uint64_t> started = ProcessCreationTicks(process.get());
        if (started && *started != created) return true;
        return WaitForSingleObject(process.get(), Milliseconds(wait)) == WAIT_OBJECT_0;
    }

    bool LockProduct(const std::wstring& productId, bool perMachine, std::chrono::milliseconds wait) override {
        lock_ = ProductLock::Acquire(productId, perMachine, wait);
        return lock_.has_value();
    }

    bool RecordExists(const std::wstring& folder) override {
        return FileSystem::FileExists(InstallRecord::PathFor(folder));
    }

    bool DeleteIfSameFile(const std::wstring& path, const FileSystem::FileIdentity& identity) override {
        // A program's file stays mapped for a moment after its process has ended; any other
        // failure, a file that is not there or another file, ends the deletion at once.
        bool inUse = false;
        return TryRepeatedly(
            InUsePauses,
            [&] {
                inUse = false;
                // The identity is read from the handle the deletion goes through: whatever takes the
                // name meanwhile is another file, and stays.
                const UniqueFileHandle file(CreateFileW(LongPath(path).c_str(),
                                                        DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
                if (!file) return false;
                if (FileSystem::IdentityOfOpenFile(file.get()) != identity) return false;
                FILE_BASIC_INFO basic{};
                if (GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof(basic)) &&
                    (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
                    // The times given as zero stay as they are.
                    basic = FILE_BASIC_INFO{};
                    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
                    SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof(basic));
                }
                FILE_DISPOSITION_INFO disposition{TRUE};
                if (SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof(disposition)))
                    return true;
                inUse = InUse(GetLastError());
                return false;
            },
            [&] { return inUse; });
    }

    bool RemoveEmptyFolder(const std::wstring& path) override {
        // A link put in the folder's place is not the folder the installation made.
        const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
        // The working folder of a process that has just ended (the uninstaller started in its own
        // folder) stays in use for a moment. So does the uninstaller's name, just deleted, where a
        // deletion cannot drop a name at once (Wine, older Windows): it stays until the system lets
        // go of the program's file, and the folder holding it is "not empty" until then. A folder
        // that still holds anything else is tried as long before it stays.
        return TryRepeatedly(
            InUsePauses, [&] { return RemoveDirectoryW(LongPath(path).c_str()) != FALSE; },
            [] {
                const DWORD error = GetLastError();
                return InUse(error) || error == ERROR_DIR_NOT_EMPTY;
            });
    }

private:
    std::optional<ProductLock> lock_;
};

}  // namespace

std::unique_ptr<CleanUpSystem> CleanUpSystem::ThisMachine() { return std::make_unique<CleanUpSystemOfThisMachine>(); }

int RunHelper() noexcept {
    try {
        const std::optional<Request> request = Request::FromEnvironment(EnvironmentVariable);
        if (!request) return 1;
        const std::unique_ptr<CleanUpSystem> machine = CleanUpSystem::ThisMachine();
        return CleanUp(*request, *machine) == Outcome::Done ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

}  // namespace Ravenquill::Core::SelfDelete
