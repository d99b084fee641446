// SPDX-License-Identifier: Apache-2.0
#include "VELMStringTokenizer.h"

#include <cstdint>

namespace {
// The delimiter as UTF-16 units: one unit, or a surrogate pair for a code above U+FFFF.
std::u16string DelimiterUnits(wchar_t delimiter) {
    std::uint32_t code = static_cast<std::uint32_t>(delimiter);
    std::u16string units;
    if (code >= 0x10000 && code <= 0x10FFFF) {
        code -= 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(code));
    }
    return units;
}
} // namespace

VELMStringTokenizer::VELMStringTokenizer(const VELMString& text, wchar_t delimiter) {
    const std::u16string& units = text.utf16();
    const std::u16string separator = DelimiterUnits(delimiter);
    // The offset of the next delimiter at or after from, or npos. A delimiter of one unit, the
    // usual case, is looked for as a character rather than through the substring search.
    auto next = [&](std::size_t from) {
        return separator.size() == 1 ? units.find(separator[0], from) : units.find(separator, from);
    };
    // Counted first, so that the tokens are stored without regrowing.
    std::size_t count = 1;
    for (std::size_t at = next(0); at != std::u16string::npos; at = next(at + separator.size())) {
        ++count;
    }
    m_tokens.reserve(count);
    std::size_t start = 0;
    for (;;) {
        std::size_t at = next(start);
        std::size_t end = at == std::u16string::npos ? units.size() : at;
        m_tokens.emplace_back(std::u16string(units, start, end - start));
        if (at == std::u16string::npos) {
            break;
        }
        start = at + separator.size();
    }
}

VELMResult VELMStringTokenizer::GetToken(int index, VELMString& token) const {
    if (index < 0 || index >= GetTokenCount()) {
        token = VELMString();
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    token = m_tokens[static_cast<std::size_t>(index)];
    return VELM_RESULT_SUCCESS;
}
