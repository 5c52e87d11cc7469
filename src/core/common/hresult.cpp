/*
 * Turns HRESULT codes into hexadecimal text and carries them in exceptions.
 */
#include "hresult.h"

#include "text.h"

namespace Ravenquill {

// The cast to unsigned keeps a negative failure code from reaching the hex formatter as a negative
// number.
std::wstring HResultText(std::int32_t hr) { return Text::PaddedHexadecimal(static_cast<std::uint32_t>(hr), 8); }

// The message is the subject, ": 0x" and the code, and the raw code is kept in hr_ as well.
HResultException::HResultException(std::wstring_view subject, std::int32_t hr)
    : InvalidOperationException(std::wstring(subject) + L": 0x" + HResultText(hr)), hr_(hr) {}

}  // namespace Ravenquill
