#pragma once
// One run per product at a time: an installation, a removal and the removal's clean-up of one
// product id each hold the product's named lock for their whole run, so that two of them never
// change one installation at once. A run for all users holds a lock of the whole machine, a run for
// one user a lock of the user's session. The lock is a named mutex: the system releases it when its
// holder ends in any way, and a lock left by a holder that died is simply taken by the next run.
//
// Anyone may make an object of a name in the session's or the machine's namespace. The machine's
// lock therefore lives, where the system offers it, in a private namespace that only a process
// with an administrator's rights can make or enter (its boundary is the Administrators group); a
// system without private namespaces (Wine) keeps it under "Global\". A process without those
// rights changes nothing that belongs to the machine: its lock for all users is its session's. An
// object of the lock's name that is no mutex, or that this process may not open (no run of the
// product shuts out its user or the administrators), is reported for what it is, never taken for
// another run.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/cancellation.h"
#include "core/common/errors.h"

namespace Ravenquill::Core {

// Another run of the product held its lock for longer than this run would wait.
class ProductBusyException : public Exception {
public:
    explicit ProductBusyException(std::wstring_view productName);
};

// What a run that finds the product busy tells its user.
std::wstring ProductBusyMessage(std::wstring_view productName);

// An object of the lock's name that is not the product's lock: another program made it.
class ProductLockUnusableException : public Exception {
public:
    // Of another kind than a mutex (wrongKind), or one this process may not open.
    ProductLockUnusableException(std::wstring_view objectName, bool wrongKind);
};

class ProductLock {
public:
    // How long an installation or a removal waits for another run of its product.
    static constexpr std::chrono::seconds RunWait{30};

    ProductLock(ProductLock&& other) noexcept;
    ProductLock& operator=(ProductLock&& other) noexcept;
    ProductLock(const ProductLock&) = delete;
    ProductLock& operator=(const ProductLock&) = delete;
    // Released on the thread that took it (a mutex belongs to its thread).
    ~ProductLock();

    // The lock's name: "Global\" for all users or "Local\" for one, "Ravenquill." and the
    // product id upper-cased (ids equal but for letter case name one product, as its uninstall
    // entry does), a '\' or control character as '_'; an id too long for an object name keeps its
    // beginning and ends with a hash of the whole.
    static std::wstring Name(std::wstring_view productId, bool perMachine);
    // The machine's lock in the administrators' private namespace: its alias, a '\', and the name's
    // part after "Global\" (cut to an object name's length as Name is).
    static std::wstring AdministratorsName(std::wstring_view productId);
    // The alias of the administrators' private namespace.
    static constexpr std::wstring_view AdministratorsNamespace = L"Ravenquill";

    // Takes the product's lock, waiting at most the time given: none when another run still holds
    // it then. An object of the name that is no mutex, or that this process may not open, fails at
    // once with ProductLockUnusableException. A cancellation ends the wait with
    // OperationCanceledException. The native build has no other runs: it always gets it.
    static std::optional<ProductLock> Acquire(std::wstring_view productId, bool perMachine,
                                              std::chrono::milliseconds wait, const CancellationToken& token = {});
    // Whether another run holds the lock now; nothing is kept. An object of the name that is not
    // the lock is no run: false (the run itself then reports it).
    static bool IsHeldElsewhere(std::wstring_view productId, bool perMachine);

private:
    struct Held;
    explicit ProductLock(std::unique_ptr<Held> held) noexcept;
    std::unique_ptr<Held> held_;
};

}  // namespace Ravenquill::Core
