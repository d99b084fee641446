// SPDX-License-Identifier: Apache-2.0
#include "VELMString.h"

#include <cstdint>

namespace {
// Converts text between UTF-8, UTF-16 and wchar_t. Text is held as UTF-16, so the constructors
// encode into it and the two readers decode from it, joining surrogate pairs where needed. Input
// that is no valid character is replaced by this unit rather than reported as an error.
constexpr char16_t kReplacement = 0xFFFD;

bool IsScalarValue(std::uint32_t code) {
    // The range D800 to DFFF is reserved for surrogates and stands for no character by itself.
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

void AppendCodePoint(std::u16string& out, std::uint32_t code) {
    if (!IsScalarValue(code)) {
        out.push_back(kReplacement);
    } else if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // The 20 bits left after the subtraction are split into two halves of 10. U+1F600 leaves
        // 0xF600, which gives D83D and DE00.
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

// Decodes UTF-8; each maximal invalid subsequence becomes one U+FFFD.
std::u16string FromUTF8(const unsigned char* s) {
    std::u16string out;
    while (*s) {
        unsigned char lead = *s;
        int extra;
        std::uint32_t code;
        std::uint32_t minimum;
        if (lead < 0x80) {
            out.push_back(lead);
            ++s;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            // These bytes cannot start a character: 80 to BF are continuation bytes, C0 and C1
            // could only begin overlong forms, and F5 upward would pass U+10FFFF.
            out.push_back(kReplacement);
            ++s;
            continue;
        }
        ++s;
        int read = 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. The
        // terminating zero is not a continuation byte, so a sequence cut short stops here without
        // reading past the end.
        while (read < extra && (*s & 0xC0) == 0x80) {
            code = (code << 6) | (*s & 0x3F);
            ++s;
            ++read;
        }
        // The minimum rejects overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that three
        // bytes must reach.
        if (read < extra || code < minimum || !IsScalarValue(code)) {
            out.push_back(kReplacement);
        } else {
            AppendCodePoint(out, code);
        }
    }
    return out;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
} // namespace

// A null pointer gives an empty text.
VELMString::VELMString(const char* utf8) {
    if (utf8) {
        m_text = FromUTF8(reinterpret_cast<const unsigned char*>(utf8));
    }
}

VELMString::VELMString(const char16_t* utf16) {
    if (utf16) {
        m_text = utf16;
    }
}

VELMString::VELMString(int characterCode) {
    // A negative code is mapped to a value outside the Unicode range, so it ends up as U+FFFD.
    AppendCodePoint(m_text,
                    characterCode < 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(characterCode));
}

VELMResult VELMString::convertToWideCharacter(wchar_t* buffer, int size) const {
    if (!buffer || size < 1) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    int written = 0;
    std::size_t i = 0;
    while (i < m_text.size()) {
        char16_t unit = m_text[i];
        bool pair = IsHighSurrogate(unit) && i + 1 < m_text.size() && IsLowSurrogate(m_text[i + 1]);
        int needed = (sizeof(wchar_t) == 2 && pair) ? 2 : 1;
        // One place is kept back for the terminator, so writing it at written is always within the
        // buffer. With size 1, any text that is not empty leaves just the terminator and gives
        // FAILURE.
        if (written + needed > size - 1) {
            buffer[written] = L'\0';
            return VELM_RESULT_FAILURE;
        }
        if (sizeof(wchar_t) == 2) {
            buffer[written++] = static_cast<wchar_t>(unit);
            if (pair) {
                buffer[written++] = static_cast<wchar_t>(m_text[i + 1]);
            }
        } else if (pair) {
            std::uint32_t code = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                 (m_text[i + 1] - 0xDC00);
            buffer[written++] = static_cast<wchar_t>(code);
        } else {
            // A lone surrogate is passed on unchanged here, whereas toUTF8 replaces it.
            buffer[written++] = static_cast<wchar_t>(unit);
        }
        i += pair ? 2 : 1;
    }
    buffer[written] = L'\0';
    return VELM_RESULT_SUCCESS;
}

std::string VELMString::toUTF8() const {
    std::string out;
    // One byte per unit is exact for ASCII; other text makes the string grow.
    out.reserve(m_text.size());
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        std::uint32_t code = m_text[i];
        if (IsHighSurrogate(m_text[i]) && i + 1 < m_text.size() && IsLowSurrogate(m_text[i + 1])) {
            // Reverses the split in AppendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra increment skips the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (m_text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement; // a lone surrogate has no UTF-8 form
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // The top four bits go into the lead byte and six into each following byte, so 0x20AC
            // becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}
