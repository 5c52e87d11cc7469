// The native build runs no installation of its own: the lock is always free.
#include "product_lock.h"

namespace Ravenquill::Core {

struct ProductLock::Held {};

ProductLock::ProductLock(std::unique_ptr<Held> held) noexcept : held_(std::move(held)) {}
ProductLock::ProductLock(ProductLock&& other) noexcept = default;
ProductLock& ProductLock::operator=(ProductLock&& other) noexcept = default;
ProductLock::~ProductLock() = default;

std::optional<ProductLock> ProductLock::Acquire(std::wstring_view, bool, std::chrono::milliseconds,
                                                const CancellationToken& token) {
    ThrowIfCancellationRequested(token);
    return ProductLock(std::make_unique<Held>());
}

bool ProductLock::IsHeldElsewhere(std::wstring_view, bool) { return false; }

}  // namespace Ravenquill::Core
