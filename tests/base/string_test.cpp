// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "TestSupport.h"
#include "VELMStringTokenizer.h"

namespace {
// Checks how the string class is built, converts between UTF-8, UTF-16 and `wchar_t`, and splits
// into tokens. Lengths and expected values count UTF-16 units, so a character above U+FFFF counts
// as two. The tokenizer tests build on the string class and use U+25C6 as the delimiter, except
// for one with a delimiter above U+FFFF. Where an expectation depends on the width of `wchar_t`,
// the test branches on its size.
const char16_t kDiamond = 0x25C6;

TEST(VELMString, BuildsFromEveryForm) {
    EXPECT_EQ(VELMString().length(), 0);
    // The literal is split because a hex escape takes every hex digit after it: `\x86B` would be
    // read as one escape.
    VELMString fromUtf8("A\xE2\x97\x86"
                        "B"); // A, U+25C6, B
    EXPECT_EQ(fromUtf8.length(), 3);
    EXPECT_EQ(fromUtf8.utf16()[1], kDiamond);
    EXPECT_TRUE(fromUtf8.equals(VELMString(u"A\u25C6B")));
    EXPECT_TRUE(VELMString(9670).equals(VELMString(u"\u25C6")));
    EXPECT_EQ(VELMString(0x1F600).length(), 2); // surrogate pair
    EXPECT_EQ(VELMString(static_cast<const char*>(nullptr)).length(), 0);
    VELMString copy(fromUtf8);
    EXPECT_TRUE(copy.equals(fromUtf8));
    EXPECT_FALSE(copy.equals(VELMString("A")));
}

TEST(VELMString, Utf8RoundTripsAndReplacesInvalidInput) {
    const std::string text = "x\xC3\xA9\xE2\x97\x86\xF0\x9F\x98\x80y"; // x é ◆ 😀 y
    EXPECT_EQ(VELMString(text.c_str()).toUTF8(), text);
    struct Case {
        const char* input;
        std::u16string expected;
    } cases[] = {
        {"\xC3", u"\uFFFD"},             // truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},   // overlong lead byte
        {"\xED\xA0\x80", u"\uFFFD"},     // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"}, // beyond U+10FFFF
        {"a\x80z", u"a\uFFFDz"},         // stray continuation byte
    };
    // Malformed bytes are replaced per rejected sequence, not per byte: the three bytes of an
    // encoded surrogate give one U+FFFD, while C0 AF gives two.
    for (const Case& c : cases) {
        EXPECT_EQ(VELMString(c.input).utf16(), c.expected) << c.input;
    }
    // A lone surrogate has no UTF-8 form.
    EXPECT_EQ(VELMString(std::u16string(1, char16_t(0xD800))).toUTF8(), "\xEF\xBF\xBD");
}

TEST(VELMString, ConvertToWideCharacterIntoEveryBufferSize) {
    const VELMString text(u"ab\U0001F600c");
    const int units = sizeof(wchar_t) == 2 ? 5 : 4; // the pair is one wchar_t on 32-bit wchar_t
    // Success needs room for the terminator, so with 5 units size 5 fails and size 6 succeeds. The
    // largest size is 7, which keeps `buffer[size]` inside the 8 elements.
    for (int size = 1; size <= units + 2; ++size) {
        wchar_t buffer[8];
        std::wmemset(buffer, L'#', 8);
        VELMResult result = text.convertToWideCharacter(buffer, size);
        EXPECT_EQ(result.IsSuccess(), size > units) << size;
        int length = static_cast<int>(std::wcslen(buffer));
        EXPECT_LT(length, size);
        EXPECT_EQ(buffer[size], L'#') << "wrote past the buffer at size " << size;
        // With 16-bit units, size 4 has room for a, b and half of the pair; the conversion must
        // stop after b, at length 2.
        if (sizeof(wchar_t) == 2 && length == 3) {
            FAIL() << "split a surrogate pair";
        }
    }
    wchar_t buffer[2];
    EXPECT_EQ(VELMString(9670).convertToWideCharacter(buffer, 2), VELM_RESULT_SUCCESS);
    EXPECT_EQ(buffer[0], static_cast<wchar_t>(0x25C6));
    EXPECT_EQ(text.convertToWideCharacter(nullptr, 4), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(text.convertToWideCharacter(buffer, 0), VELM_RESULT_INVALID_ARGUMENT);
}

// N delimiters give N + 1 tokens, so two in a row enclose an empty one and an empty text is one
// empty token.
TEST(VELMStringTokenizer, SplitsAtEveryDelimiterKeepingEmptyTokens) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> tokens;
    } cases[] = {
        {u"A\u25C6B\u25C6C", {u"A", u"B", u"C"}},
        {u"\u25C6A", {u"", u"A"}},
        {u"A\u25C6", {u"A", u""}},
        {u"A\u25C6\u25C6B", {u"A", u"", u"B"}},
        {u"ABC", {u"ABC"}},
        {u"", {u""}},
    };
    for (const Case& c : cases) {
        VELMStringTokenizer tokenizer(VELMString(c.text), static_cast<wchar_t>(0x25C6));
        ASSERT_EQ(tokenizer.GetTokenCount(), static_cast<int>(c.tokens.size()));
        for (int i = 0; i < tokenizer.GetTokenCount(); ++i) {
            // The old content shows that an empty token is really written, not just left alone.
            VELMString token("stale");
            EXPECT_EQ(tokenizer.GetToken(i, token), VELM_RESULT_SUCCESS);
            EXPECT_EQ(token.utf16(), c.tokens[i]);
        }
        VELMString token("stale");
        EXPECT_EQ(tokenizer.GetToken(tokenizer.GetTokenCount(), token),
                  VELM_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(tokenizer.GetToken(-1, token), VELM_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(token.length(), 0);
    }
}

TEST(VELMStringTokenizer, DelimiterOutsideTheBasicPlane) {
    // The text stores this delimiter as two units; both must be matched and dropped to leave a and
    // b.
    VELMStringTokenizer tokenizer(VELMString(u"a\U0001F600b"), static_cast<wchar_t>(0x1F600));
    if (sizeof(wchar_t) == 2) {
        GTEST_SKIP() << "a 16-bit wchar_t cannot hold the delimiter";
    }
    ASSERT_EQ(tokenizer.GetTokenCount(), 2);
}
} // namespace
