// SPDX-License-Identifier: Apache-2.0
// Strings from any bytes: UTF-8 and UTF-16 in, UTF-8 and wide characters out, tokenizing at a
// delimiter taken from the input.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "VELMStringTokenizer.h"

namespace {
// Width of the text in wide characters, a surrogate pair counting once where wchar_t holds it.
int WideLength(const std::u16string& units) {
    int length = 0;
    for (std::size_t i = 0; i < units.size(); ++i, ++length) {
        bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        if (sizeof(wchar_t) == 4 && high && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            ++i;
        }
    }
    return length;
}

void CheckWideConversion(const VELMString& text) {
    const int needed = WideLength(text.utf16());
    for (int size = 1; size <= needed + 1; ++size) {
        // Exactly size characters, so the sanitizer sees any write past the end.
        std::vector<wchar_t> buffer(static_cast<std::size_t>(size));
        VELMResult result = text.convertToWideCharacter(buffer.data(), size);
        VELM_FUZZ_CHECK(result.IsSuccess() == (size > needed));
        VELM_FUZZ_CHECK(std::wmemchr(buffer.data(), L'\0', buffer.size()) != nullptr);
    }
}

void CheckTokens(const VELMString& text, wchar_t delimiter) {
    VELMStringTokenizer tokenizer(text, delimiter);
    VELM_FUZZ_CHECK(tokenizer.GetTokenCount() >= 1);
    // Joining the tokens with the delimiter gives the text back.
    std::u16string joined;
    const std::u16string separator = VELMString(static_cast<int>(delimiter)).utf16();
    for (int i = 0; i < tokenizer.GetTokenCount(); ++i) {
        VELMString token;
        VELM_FUZZ_CHECK(tokenizer.GetToken(i, token).IsSuccess());
        if (i > 0) {
            joined += separator;
        }
        joined += token.utf16();
    }
    // A delimiter that is no character (a surrogate, or beyond U+10FFFF where wchar_t is wide
    // enough) splits at its code unit but cannot be written back as a string of its own.
    bool character = delimiter < 0xD800 || delimiter > 0xDFFF;
#if WCHAR_MAX > 0xFFFF
    character = character && static_cast<std::uint32_t>(delimiter) <= 0x10FFFF;
#endif
    if (character) {
        VELM_FUZZ_CHECK(joined == text.utf16());
    }
    VELMString outside("x");
    VELM_FUZZ_CHECK(tokenizer.GetToken(tokenizer.GetTokenCount(), outside).IsFailure());
    VELM_FUZZ_CHECK(outside.length() == 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the delimiter; the diamond of annotation frames when both are 0.
    wchar_t delimiter = static_cast<wchar_t>(data[0] | (data[1] << 8));
    if (delimiter == 0) {
        delimiter = static_cast<wchar_t>(0x25C6);
    }
    data += 2;
    size -= 2;

    // UTF-8 in: the text is what the bytes say up to the first zero byte.
    std::string utf8(reinterpret_cast<const char*>(data), size);
    VELMString fromUtf8(utf8.c_str());
    // What comes out as UTF-8 reads back as the same text (it holds no lone surrogate).
    VELM_FUZZ_CHECK(VELMString(fromUtf8.toUTF8().c_str()).equals(fromUtf8));
    CheckWideConversion(fromUtf8);
    CheckTokens(fromUtf8, delimiter);

    // UTF-16 in, lone surrogates and all.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    VELMString fromUtf16(units);
    VELM_FUZZ_CHECK(fromUtf16.length() == static_cast<int>(units.size()));
    std::string out = fromUtf16.toUTF8();
    VELMString again(out.c_str());
    (void)again;
    CheckWideConversion(fromUtf16);
    CheckTokens(fromUtf16, delimiter);
    return 0;
}
