#include "text_style.h"

#include <functional>

#include "core/common/hash_combine.h"
#include "core/common/number_format.h"
#include "core/common/text.h"
#include "float_text.h"

namespace Ravenquill::Ui {
std::wstring ToString(TextAlign align) {
    switch (align) {
        case TextAlign::Left:
            return L"Left";
        case TextAlign::Center:
            return L"Center";
        case TextAlign::Right:
            return L"Right";
    }
    return Text::Decimal(static_cast<int>(align));
}

bool operator==(const TextStyle& a, const TextStyle& b) noexcept {
    return a.Family == b.Family && Detail::SameSingle(a.Size, b.Size) && a.Weight == b.Weight && a.Color == b.Color &&
           a.Wrap == b.Wrap && Detail::SameSingle(a.LineHeight, b.LineHeight) && a.Ellipsis == b.Ellipsis &&
           a.Align == b.Align;
}

std::wstring TextStyle::ToString() const {
    return L"TextStyle { Family = " + Family + L", Size = " + FormatSingle(Size) + L", Weight = " +
           Text::Decimal(Weight) + L", Color = " + Text::Decimal(Color) + L", Wrap = " + Text::FlagText(Wrap) +
           L", LineHeight = " + FormatSingle(LineHeight) + L", Ellipsis = " + Text::FlagText(Ellipsis) + L", Align = " +
           Ui::ToString(Align) + L" }";
}

std::size_t TextStyleHash::operator()(const TextStyle& s) const noexcept {
    std::size_t seed = std::hash<std::wstring>{}(s.Family);
    seed = CombineHash(seed, Detail::HashSingle(s.Size));
    seed = CombineHash(seed, s.Weight);
    seed = CombineHash(seed, s.Color);
    seed = CombineHash(seed, s.Wrap);
    seed = CombineHash(seed, Detail::HashSingle(s.LineHeight));
    seed = CombineHash(seed, s.Ellipsis);
    seed = CombineHash(seed, static_cast<std::size_t>(s.Align));
    return seed;
}

}  // namespace Ravenquill::Ui
