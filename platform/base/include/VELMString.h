// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <utility>

#include "VELMBaseExport.h"
#include "VELMResult.h"

// UTF-16 text. Built from UTF-8 (invalid sequences become U+FFFD), from UTF-16, or from one
// character code; read back as UTF-8 or as wide characters.
class VELM_BASE_API VELMString {
public:
    VELMString() = default;
    VELMString(const char* utf8);
    VELMString(const char16_t* utf16);
    explicit VELMString(const std::u16string& utf16) : m_text(utf16) {}
    // One character; a code above U+FFFF becomes a surrogate pair, an invalid code U+FFFD.
    explicit VELMString(int characterCode);
    VELMString(const VELMString&) = default;
    VELMString(VELMString&&) noexcept = default;
    VELMString& operator=(const VELMString&) = default;
    VELMString& operator=(VELMString&&) noexcept = default;
    ~VELMString() = default;

    // Length in UTF-16 units.
    int length() const { return static_cast<int>(m_text.size()); }
    // The lengths first: the standard comparison of wide strings walks the characters of both
    // before it looks at their lengths.
    bool equals(const VELMString& other) const {
        return m_text.size() == other.m_text.size() && m_text == other.m_text;
    }

    // Writes the text and a terminator into buffer, which holds size wide characters. Where
    // wchar_t is 32 bits wide, a surrogate pair becomes one character. A text that does not fit
    // is cut before the first character that does not (never inside a surrogate pair), still
    // terminated, and reported as FAILURE. A null buffer or size < 1 gives INVALID_ARGUMENT and
    // writes nothing.
    VELMResult convertToWideCharacter(wchar_t* buffer, int size) const;

    std::string toUTF8() const;
    const std::u16string& utf16() const { return m_text; }

private:
    std::u16string m_text;
};
