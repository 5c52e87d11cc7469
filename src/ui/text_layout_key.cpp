#include "text_layout_key.h"

#include <cmath>
#include <functional>

#include "core/common/hash_combine.h"
#include "float_text.h"

namespace Ravenquill::Ui {

TextFormatKey TextFormatKey::Of(const TextStyle& s) {
    return TextFormatKey{s.Family, s.Size, s.Weight, s.Wrap, s.LineHeight, s.Ellipsis, s.Align};
}

bool operator==(const TextFormatKey& a, const TextFormatKey& b) noexcept {
    return a.Family == b.Family && Detail::SameSingle(a.Size, b.Size) && a.Weight == b.Weight && a.Wrap == b.Wrap &&
           Detail::SameSingle(a.LineHeight, b.LineHeight) && a.Ellipsis == b.Ellipsis && a.Align == b.Align;
}

TextLayoutKey TextLayoutKey::Of(std::wstring_view text, const TextStyle& style, float maxWidth) {
    return TextLayoutKey{std::wstring(text), TextFormatKey::Of(style), maxWidth};
}

bool operator==(const TextLayoutKey& a, const TextLayoutKey& b) noexcept {
    return a.Text == b.Text && a.Format == b.Format && Detail::SameSingle(a.MaxWidth, b.MaxWidth);
}

std::size_t TextFormatKeyHash::operator()(const TextFormatKey& k) const noexcept {
    std::size_t seed = std::hash<std::wstring>{}(k.Family);
    seed = CombineHash(seed, Detail::HashSingle(k.Size));
    seed = CombineHash(seed, k.Weight);
    seed = CombineHash(seed, k.Wrap);
    seed = CombineHash(seed, Detail::HashSingle(k.LineHeight));
    seed = CombineHash(seed, k.Ellipsis);
    seed = CombineHash(seed, static_cast<std::size_t>(k.Align));
    return seed;
}

std::size_t TextLayoutKeyHash::operator()(const TextLayoutKey& k) const noexcept {
    std::size_t seed = std::hash<std::wstring>{}(k.Text);
    seed = CombineHash(seed, TextFormatKeyHash{}(k.Format));
    seed = CombineHash(seed, Detail::HashSingle(k.MaxWidth));
    return seed;
}

float LayoutExtent(float extent) noexcept {
    if (std::isinf(extent) || extent > MaxLayoutExtent) return MaxLayoutExtent;
    return extent;
}

float NonNegativeLayoutExtent(float extent) noexcept {
    const float clamped = LayoutExtent(extent);
    return clamped >= 0 ? clamped : 0.0f;  // NaN too
}

std::wstring RoundedClipKey(const Rect& rect, float radius) {
    return L"rr:" + Detail::InvariantSingle(rect.Left) + L"," + Detail::InvariantSingle(rect.Top) + L"," +
           Detail::InvariantSingle(rect.Right) + L"," + Detail::InvariantSingle(rect.Bottom) + L"," +
           Detail::InvariantSingle(radius);
}

}  // namespace Ravenquill::Ui
