// The product's lock as other runs meet it on the test prefix: held by another thread (as by
// another process: a mutex is its thread's), left by a holder that ended, or squatted by an object
// of its name that is no lock of the product's.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "core/common/errors.h"
#include "core/common/text.h"
#include "core/common/unique_handle.h"
#include "core/engine/platform/product_lock.h"

namespace Ravenquill::Core {
namespace {

using std::chrono::milliseconds;

std::wstring TestProduct() {
    return L"RqLock." + Text::FromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Holds the product's lock on a thread of its own until it goes.
class OtherRun {
public:
    OtherRun(std::wstring productId, bool perMachine) {
        thread_ = std::thread([this, productId, perMachine] {
            std::optional<ProductLock> lock = ProductLock::Acquire(productId, perMachine, std::chrono::seconds(5));
            held_ = lock.has_value();
            ready_ = true;
            while (!done_) std::this_thread::sleep_for(milliseconds(5));
        });
        while (!ready_) std::this_thread::sleep_for(milliseconds(5));
    }
    ~OtherRun() {
        done_ = true;
        thread_.join();
    }
    bool Held() const { return held_; }

private:
    std::atomic<bool> ready_ = false;
    std::atomic<bool> held_ = false;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

TEST(ProductLockWin32Test, AHeldLockIsWaitedForUpToTheWaitAndTakenOnceReleased) {
    const std::wstring id = TestProduct();
    {
        const OtherRun other(id, false);
        ASSERT_TRUE(other.Held());
        EXPECT_TRUE(ProductLock::IsHeldElsewhere(id, false));
        // Letter case names the same product; the other scope is another lock.
        EXPECT_TRUE(ProductLock::IsHeldElsewhere(Text::ToLower(id), false));
        EXPECT_FALSE(ProductLock::IsHeldElsewhere(id, true));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(ProductLock::Acquire(id, false, milliseconds(300)).has_value());
        EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds(250));
        EXPECT_TRUE(ProductLock::Acquire(id, true, milliseconds(0)).has_value());
    }
    EXPECT_FALSE(ProductLock::IsHeldElsewhere(id, false));
    std::optional<ProductLock> mine = ProductLock::Acquire(id, false, milliseconds(0));
    ASSERT_TRUE(mine.has_value());
    // Asked from another thread, the lock this one holds is held elsewhere.
    bool heldForOthers = false;
    std::thread([&] { heldForOthers = ProductLock::IsHeldElsewhere(id, false); }).join();
    EXPECT_TRUE(heldForOthers);
    mine.reset();
    std::thread([&] { heldForOthers = ProductLock::IsHeldElsewhere(id, false); }).join();
    EXPECT_FALSE(heldForOthers);
}

TEST(ProductLockWin32Test, ALockWhoseHolderEndedWithoutReleasingItIsTaken) {
    const std::wstring id = TestProduct();
    const std::wstring name = ProductLock::Name(id, false);
    UniqueHandle kept;
    std::thread([&] {
        kept.reset(CreateMutexW(nullptr, FALSE, name.c_str()));
        WaitForSingleObject(kept.get(), 0);
    }).join();  // the thread ends holding it: the mutex is abandoned
    ASSERT_TRUE(kept);
    EXPECT_TRUE(ProductLock::Acquire(id, false, milliseconds(1000)).has_value());
}

// Anyone may make an object of the lock's name: one that is no mutex, or one this process may not
// open, is reported at once for what it is, by its name, and is no run of the product (no wait, no
// blame on another installation). Under "Global\\" too, where this system keeps the machine's lock
// (it has no private namespaces).
TEST(ProductLockWin32Test, AnObjectSquattingTheNameIsReportedByItsNameAtOnce) {
    struct Case {
        const char* Name;
        bool PerMachine;
        HANDLE (*Make)(const std::wstring& name);
        bool WrongKind;
    };
    const Case cases[] = {
        {"a lock nobody may open", false,
         [](const std::wstring& name) {
             SECURITY_DESCRIPTOR descriptor{};
             InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
             ACL empty{};
             InitializeAcl(&empty, sizeof(empty), ACL_REVISION);
             SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE);
             SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
             return CreateMutexW(&attributes, FALSE, name.c_str());
         },
         false},
        {"an event", false, [](const std::wstring& name) { return CreateEventW(nullptr, TRUE, FALSE, name.c_str()); },
         true},
        {"a semaphore of the machine", true,
         [](const std::wstring& name) { return CreateSemaphoreW(nullptr, 0, 1, name.c_str()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::wstring id = TestProduct() + Text::FromUtf8(c.Name);
        const std::wstring name = ProductLock::Name(id, c.PerMachine);
        const UniqueHandle squatter(c.Make(name));
        ASSERT_TRUE(squatter);
        EXPECT_FALSE(ProductLock::IsHeldElsewhere(id, c.PerMachine));
        try {
            (void)ProductLock::Acquire(id, c.PerMachine, std::chrono::seconds(30));
            ADD_FAILURE() << "the squatter was taken for a lock";
        } catch (const ProductLockUnusableException& e) {
            EXPECT_EQ(e.Message(), ProductLockUnusableException(name, c.WrongKind).Message());
            EXPECT_NE(e.Message().find(L"«" + name + L"»"), std::wstring::npos);
        }
    }
}

TEST(ProductLockWin32Test, ACancellationEndsTheWait) {
    const std::wstring id = TestProduct();
    const OtherRun other(id, true);
    ASSERT_TRUE(other.Held());
    std::stop_source cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(200));
        cancel.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(ProductLock::Acquire(id, true, std::chrono::seconds(30), cancel.get_token()),
                 OperationCanceledException);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    canceller.join();
}

}  // namespace
}  // namespace Ravenquill::Core
