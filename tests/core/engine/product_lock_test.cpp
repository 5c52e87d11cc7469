#include "core/engine/platform/product_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "core/common/text.h"

namespace Ravenquill::Core {
namespace {

TEST(ProductLockTest, OneNamePerProductAndScope) {
    struct Case {
        std::wstring productId;
        bool perMachine;
        std::wstring name;
    };
    const Case cases[] = {
        {L"Raven.Quill", true, L"Global\\Ravenquill.RAVEN.QUILL"},
        {L"Raven.Quill", false, L"Local\\Ravenquill.RAVEN.QUILL"},
        // Equal but for letter case: the same product, as its uninstall entry is.
        {L"raven.quill", false, L"Local\\Ravenquill.RAVEN.QUILL"},
        {L"Ворон", false, L"Local\\Ravenquill.ВОРОН"},
        // A '\' would name a namespace of its own; a control character is no part of a name.
        {L"Raven\\Quill\n", true, L"Global\\Ravenquill.RAVEN_QUILL_"},
        {L"", false, L"Local\\Ravenquill."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductLock::Name(c.productId, c.perMachine), c.name) << Text::ToUtf8(c.productId);
}

// An object name holds at most 259 characters: a longer id keeps its beginning and a hash of the
// whole, so two long ids that differ only at their end still name two locks.
TEST(ProductLockTest, ALongIdStaysWithinAnObjectNameAndDistinct) {
    const std::wstring first(300, L'q');
    const std::wstring second = first.substr(0, 299) + L'r';
    const std::wstring name = ProductLock::Name(first, true);
    EXPECT_EQ(name.size(), 259u);
    EXPECT_TRUE(name.starts_with(L"Global\\Ravenquill.QQQQ")) << Text::ToUtf8(name);
    EXPECT_NE(name, ProductLock::Name(second, true));
    EXPECT_EQ(name, ProductLock::Name(Text::ToUpper(first), true));
    EXPECT_EQ(ProductLock::Name(first, false).size(), 259u);
    // The longest id the installer accepts keeps its own name.
    EXPECT_EQ(ProductLock::Name(std::wstring(240, L'q'), true), L"Global\\Ravenquill." + std::wstring(240, L'Q'));
}

// The machine's lock where only administrators may make it: the alias of their namespace in place
// of "Global", within an object name's length.
TEST(ProductLockTest, TheAdministratorsLockIsNamedInTheirNamespace) {
    EXPECT_EQ(ProductLock::AdministratorsName(L"Raven\\Quill"), L"Ravenquill\\Ravenquill.RAVEN_QUILL");
    const std::wstring name = ProductLock::AdministratorsName(std::wstring(300, L'q'));
    EXPECT_EQ(name.size(), 259u);
    EXPECT_TRUE(name.starts_with(L"Ravenquill\\Ravenquill.QQQQ")) << Text::ToUtf8(name);
}

// An object that squats the lock's name is named as what it is, never taken for another run.
TEST(ProductLockTest, AnUnusableObjectIsReportedByItsName) {
    EXPECT_EQ(ProductLockUnusableException(L"Global\\Ravenquill.QUILL", true).Message(),
              L"Установка и удаление невозможны: имя блокировки «Global\\Ravenquill.QUILL» занято объектом другого "
              L"типа, который создала другая программа. Закройте её или перезагрузите компьютер.");
    EXPECT_EQ(ProductLockUnusableException(L"Local\\Ravenquill.QUILL", false).Message(),
              L"Установка и удаление невозможны: блокировка «Local\\Ravenquill.QUILL» создана другой программой, и "
              L"открыть её нельзя. Закройте эту программу или перезагрузите компьютер.");
}

TEST(ProductLockTest, TheBusyMessageNamesTheProduct) {
    EXPECT_EQ(ProductBusyException(L"Quill").Message(),
              L"Другая установка или удаление «Quill» ещё не завершены. Дождитесь их окончания и повторите попытку.");
}

}  // namespace
}  // namespace Ravenquill::Core
