// The product's lock as a named mutex of the session or, for all users, of the machine: in the
// administrators' private namespace where the system has one.
#include <windows.h>
// after windows.h, which it needs
#include <namespaceapi.h>

#include <algorithm>
#include <chrono>

#include "core/common/admin_only_security_win32.h"
#include "core/common/retry.h"
#include "core/common/unique_handle.h"
#include "core/common/win32_error.h"
#include "elevation.h"
#include "product_lock.h"

namespace Ravenquill::Core {
namespace {

struct NamespaceTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { ClosePrivateNamespace(h, 0); }
};
struct BoundaryTraits {
    using Handle = HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle h) noexcept { DeleteBoundaryDescriptor(h); }
};
using UniqueNamespace = UniqueAny<NamespaceTraits>;
using UniqueBoundary = UniqueAny<BoundaryTraits>;

// The namespace and the mutex in it are the administrators' and the system's alone. A lock of the
// session may be waited for and released by its users too, elevated or not (an elevated run's
// mutex is otherwise the administrators' alone, and a plain run of the same user could not open
// it).
constexpr wchar_t AdministratorsSddl[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";
constexpr wchar_t SessionSddl[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100001;;;AU)";

// The administrators' private namespace, made or entered: none where the system has no private
// namespaces (Wine's stubs give no boundary and leave no error). Only a process with an
// administrator's rights asks for it.
std::optional<UniqueNamespace> AdministratorsNamespace() {
    SetLastError(ERROR_SUCCESS);
    UniqueBoundary boundary(CreateBoundaryDescriptorW(ProductLock::AdministratorsNamespace.data(), 0));
    if (!boundary) {
        const DWORD error = GetLastError();
        if (error == ERROR_SUCCESS || error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_NOT_SUPPORTED)
            return std::nullopt;
        ThrowWin32ProcessError(error, L"CreateBoundaryDescriptorW");
    }
    DWORD size = SECURITY_MAX_SID_SIZE;
    unsigned char administrators[SECURITY_MAX_SID_SIZE];
    ThrowLastWin32ProcessErrorIf(!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size),
                                 L"CreateWellKnownSid");
    HANDLE descriptor = boundary.get();
    ThrowLastWin32ProcessErrorIf(!AddSIDToBoundaryDescriptor(&descriptor, administrators),
                                 L"AddSIDToBoundaryDescriptor");
    // The call may move the descriptor.
    boundary.release();
    boundary.reset(descriptor);
    const wchar_t* alias = ProductLock::AdministratorsNamespace.data();
    // A namespace lasts while a handle to it is open: one that went between the two calls is made
    // again at once, five tries in all.
    HANDLE space = TryRepeatedly(
        EvenPauses<4>(std::chrono::milliseconds(0)),
        [&] {
            HANDLE made =
                CreatePrivateNamespaceW(SecurityFromText(AdministratorsSddl).Attributes(), boundary.get(), alias);
            if (!made && GetLastError() == ERROR_ALREADY_EXISTS) made = OpenPrivateNamespaceW(boundary.get(), alias);
            return made;
        },
        [] {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        });
    ThrowLastWin32ProcessErrorIf(!space, L"CreatePrivateNamespaceW");
    return UniqueNamespace(space);
}

// The mutex of the name, made or opened with the rights to wait for and release it. Any other
// object of the name is reported for what it is.
UniqueHandle MutexNamed(const std::wstring& name, const wchar_t* sddl) {
    SecurityFromText security(sddl);
    UniqueHandle mutex(CreateMutexExW(security.Attributes(), name.c_str(), 0, SYNCHRONIZE | MUTEX_MODIFY_STATE));
    if (mutex) return mutex;
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_HANDLE) throw ProductLockUnusableException(name, true);
    if (error == ERROR_ACCESS_DENIED) throw ProductLockUnusableException(name, false);
    ThrowWin32ProcessError(error, L"CreateMutexExW " + name);
}

// The product's mutex, made or opened, with the namespace it lives in: kept open while the mutex
// is held, as a namespace that went would let the next run make another.
struct OpenedLock {
    std::optional<UniqueNamespace> Space;
    UniqueHandle Mutex;
};

OpenedLock OpenLock(std::wstring_view productId, bool perMachine) {
    if (perMachine && Elevation::IsAdministrator()) {
        if (std::optional<UniqueNamespace> space = AdministratorsNamespace()) {
            UniqueHandle mutex = MutexNamed(ProductLock::AdministratorsName(productId), AdministratorsSddl);
            return OpenedLock{std::move(space), std::move(mutex)};
        }
        return OpenedLock{std::nullopt, MutexNamed(ProductLock::Name(productId, true), AdministratorsSddl)};
    }
    return OpenedLock{std::nullopt, MutexNamed(ProductLock::Name(productId, false), SessionSddl)};
}

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// How often a wait looks at its cancellation.
constexpr milliseconds WaitSlice{50};

DWORD Milliseconds(Clock::duration duration) {
    const auto count = std::chrono::duration_cast<milliseconds>(duration).count();
    return static_cast<DWORD>(std::clamp<decltype(count)>(count, 0, WaitSlice.count()));
}

}  // namespace

struct ProductLock::Held {
    explicit Held(OpenedLock lock) noexcept : Lock(std::move(lock)) {}
    ~Held() { ReleaseMutex(Lock.Mutex.get()); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    OpenedLock Lock;
};

ProductLock::ProductLock(std::unique_ptr<Held> held) noexcept : held_(std::move(held)) {}
ProductLock::ProductLock(ProductLock&& other) noexcept = default;
ProductLock& ProductLock::operator=(ProductLock&& other) noexcept = default;
ProductLock::~ProductLock() = default;

std::optional<ProductLock> ProductLock::Acquire(std::wstring_view productId, bool perMachine, milliseconds wait,
                                                const CancellationToken& token) {
    const Clock::time_point deadline = Clock::now() + wait;
    ThrowIfCancellationRequested(token);
    OpenedLock lock = OpenLock(productId, perMachine);
    for (;;) {
        const DWORD result = WaitForSingleObject(lock.Mutex.get(), Milliseconds(deadline - Clock::now()));
        // A mutex whose holder ended without releasing it is handed over as abandoned: the run that
        // held it is gone, so the lock is this one's.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
            return ProductLock(std::make_unique<Held>(std::move(lock)));
        ThrowLastWin32ProcessErrorIf(result == WAIT_FAILED, L"WaitForSingleObject");
        if (Clock::now() >= deadline) return std::nullopt;
        ThrowIfCancellationRequested(token);
    }
}

bool ProductLock::IsHeldElsewhere(std::wstring_view productId, bool perMachine) {
    OpenedLock lock;
    try {
        lock = OpenLock(productId, perMachine);
    } catch (const ProductLockUnusableException&) {
        return false;
    }
    const DWORD result = WaitForSingleObject(lock.Mutex.get(), 0);
    ThrowLastWin32ProcessErrorIf(result == WAIT_FAILED, L"WaitForSingleObject");
    if (result == WAIT_TIMEOUT) return true;
    ReleaseMutex(lock.Mutex.get());
    return false;
}

}  // namespace Ravenquill::Core
