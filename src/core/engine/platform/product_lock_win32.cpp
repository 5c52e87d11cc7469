// The product's lock as a named mutex of the session or, for all users, of the machine.
#include <windows.h>

#include <algorithm>

#include "core/common/unique_handle.h"
#include "core/common/win32_error.h"
#include "product_lock.h"

namespace Ravenquill::Core {

struct ProductLock::Held {
    explicit Held(UniqueHandle mutex) noexcept : Mutex(std::move(mutex)) {}
    ~Held() { ReleaseMutex(Mutex.get()); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    UniqueHandle Mutex;
};

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// How often a wait looks at its cancellation and at a lock it could not open.
constexpr milliseconds WaitSlice{50};

// The product's mutex, made or opened; none when it exists and this process may not use it (made
// by a run with other rights, or squatted by an object of another kind): that counts as held.
std::optional<UniqueHandle> OpenLock(std::wstring_view productId, bool perMachine) {
    const std::wstring name = ProductLock::Name(productId, perMachine);
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (mutex) return mutex;
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        // Making or opening asks for all access; waiting and releasing need less.
        mutex.reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()));
        if (mutex) return mutex;
        error = GetLastError();
        // Not there, yet not to be made: a process without the right to make objects for every
        // session. The lock of its own session is the one it can hold.
        if (error == ERROR_FILE_NOT_FOUND && perMachine) return OpenLock(productId, false);
    }
    if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE) return std::nullopt;
    ThrowWin32ProcessError(error, L"CreateMutexW " + name);
}

DWORD Milliseconds(Clock::duration duration) {
    const auto count = std::chrono::duration_cast<milliseconds>(duration).count();
    return static_cast<DWORD>(std::clamp<decltype(count)>(count, 0, WaitSlice.count()));
}

}  // namespace

ProductLock::ProductLock(std::unique_ptr<Held> held) noexcept : held_(std::move(held)) {}
ProductLock::ProductLock(ProductLock&& other) noexcept = default;
ProductLock& ProductLock::operator=(ProductLock&& other) noexcept = default;
ProductLock::~ProductLock() = default;

std::optional<ProductLock> ProductLock::Acquire(std::wstring_view productId, bool perMachine, milliseconds wait,
                                                const CancellationToken& token) {
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        ThrowIfCancellationRequested(token);
        std::optional<UniqueHandle> mutex = OpenLock(productId, perMachine);
        if (!mutex) {
            // A lock that cannot be opened is looked at again until the wait is over.
            if (Clock::now() >= deadline) return std::nullopt;
            if (!WaitFor(std::min<Clock::duration>(WaitSlice, deadline - Clock::now()), token))
                throw OperationCanceledException();
            continue;
        }
        for (;;) {
            const DWORD result = WaitForSingleObject(mutex->get(), Milliseconds(deadline - Clock::now()));
            // A mutex whose holder ended without releasing it is handed over as abandoned: the run
            // that held it is gone, so the lock is this one's.
            if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
                return ProductLock(std::make_unique<Held>(std::move(*mutex)));
            ThrowLastWin32ProcessErrorIf(result == WAIT_FAILED, L"WaitForSingleObject");
            if (Clock::now() >= deadline) return std::nullopt;
            ThrowIfCancellationRequested(token);
        }
    }
}

bool ProductLock::IsHeldElsewhere(std::wstring_view productId, bool perMachine) {
    const std::wstring name = Name(productId, perMachine);
    const UniqueHandle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str()));
    if (!mutex) return GetLastError() != ERROR_FILE_NOT_FOUND;
    const DWORD result = WaitForSingleObject(mutex.get(), 0);
    ThrowLastWin32ProcessErrorIf(result == WAIT_FAILED, L"WaitForSingleObject");
    if (result == WAIT_TIMEOUT) return true;
    ReleaseMutex(mutex.get());
    return false;
}

}  // namespace Ravenquill::Core
