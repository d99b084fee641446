// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "VELMBaseExport.h"
#include "VELMResult.h"
#include "VELMString.h"

// Splits a text at every occurrence of one delimiter character. Empty tokens are kept: n
// delimiters always give n + 1 tokens, so "" gives one empty token and "◆A◆◆" gives
// "", "A", "", "".
class VELM_BASE_API VELMStringTokenizer {
public:
    VELMStringTokenizer(const VELMString& text, wchar_t delimiter);

    int GetTokenCount() const { return static_cast<int>(m_tokens.size()); }
    // Token index counts from 0; outside 0..GetTokenCount()-1 gives INVALID_ARGUMENT and an
    // empty token.
    VELMResult GetToken(int index, VELMString& token) const;

private:
    std::vector<VELMString> m_tokens;
};
