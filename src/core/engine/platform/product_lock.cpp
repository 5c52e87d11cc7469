/*
 * Builds the lock's object names and the texts of its two exceptions: a namespace prefix,
 * "Ravenquill." and the upper-cased id with unusable characters replaced, cut and ended with a
 * hash when the whole would pass an object name's length.
 */
#include "product_lock.h"

#include <cstdint>

#include "core/common/text.h"

namespace Ravenquill::Core {
namespace {

// An object name is at most MAX_PATH - 1 characters, its namespace included.
constexpr std::size_t MaxObjectName = 259;
constexpr std::wstring_view Prefix = L"Ravenquill.";

// FNV-1a over the UTF-16 units: only to tell long ids apart, never for security.
std::uint64_t Hash(std::wstring_view text) noexcept {
    // 64-bit FNV offset basis and prime; each UTF-16 unit is mixed in whole.
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t c : text) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::wstring ObjectName(std::wstring name, std::wstring_view productId) {
    name += Prefix;
    std::wstring id = Text::ToUpper(productId);
    // A '\' would name a namespace of its own.
    for (wchar_t& c : id)
        if (c == L'\\' || c < 0x20) c = L'_';
    // Example: "Global\" (7) and the prefix (11) leave room for 241 characters; a longer id is cut
    // to 259 - 18 - 17 = 224, then the 17-character hash follows, 259 in all.
    if (name.size() + id.size() > MaxObjectName) {
        // Hashed from the id before replacement, so long ids that differ only in a replaced
        // character still end differently.
        const std::wstring hash = L"." + Text::PaddedHexadecimal(Hash(Text::ToUpper(productId)), 16);
        id.resize(MaxObjectName - name.size() - hash.size());
        id += hash;
    }
    return name + id;
}

// wrongKind picks the text about an object of another type holding the name; otherwise the text
// says the lock cannot be opened.
std::wstring UnusableMessage(std::wstring_view objectName, bool wrongKind) {
    const std::wstring name(objectName);
    return wrongKind ? L"Установка и удаление невозможны: имя блокировки «" + name +
                           L"» занято объектом другого типа, который создала другая программа. Закройте её или "
                           L"перезагрузите компьютер."
                     : L"Установка и удаление невозможны: блокировка «" + name +
                           L"» создана другой программой, и открыть её нельзя. Закройте эту программу или "
                           L"перезагрузите компьютер.";
}

}  // namespace

ProductLockUnusableException::ProductLockUnusableException(std::wstring_view objectName, bool wrongKind)
    : Exception(UnusableMessage(objectName, wrongKind)) {}

ProductBusyException::ProductBusyException(std::wstring_view productName)
    : Exception(ProductBusyMessage(productName)) {}

std::wstring ProductBusyMessage(std::wstring_view productName) {
    return L"Другая установка или удаление «" + std::wstring(productName) +
           L"» ещё не завершены. Дождитесь их окончания и повторите попытку.";
}

std::wstring ProductLock::Name(std::wstring_view productId, bool perMachine) {
    return ObjectName(perMachine ? L"Global\\" : L"Local\\", productId);
}

std::wstring ProductLock::AdministratorsName(std::wstring_view productId) {
    // The alias and '\' take 11 characters against the 7 of "Global\", so a long id is cut 4
    // characters shorter here.
    return ObjectName(std::wstring(AdministratorsNamespace) + L"\\", productId);
}

}  // namespace Ravenquill::Core
