/*
 * Checks a whole text in two passes: the first decodes each byte sequence and refuses bad UTF-8 or
 * forbidden characters, the second is a recursive descent over the same bytes. The descent shares
 * one cursor, which each step moves past what it has accepted, so a step relies on being called
 * with the cursor on its opening character. The first failure writes its message with a byte
 * offset and returns false through all callers, which stops the parse. Elements are recorded as
 * their start tags are met, so the list is in document order.
 */
#include "XmlCheck.h"

#include <cstdint>
#include <set>

namespace {

bool ValidUtf8(const std::string& text, std::size_t& bad) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // There is no increment here: the end of the body moves i on by the length of the whole
    // sequence.
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        // Length 0 means a stray continuation byte or an impossible lead byte. The size test must
        // come before the loop below, which reads bytes up to i + length - 1.
        if (length == 0 || i + length > size) {
            bad = i;
            return false;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. E2 97 86 gives 0x2, then 0x97, then 0x25C6.
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                bad = i;
                return false;
            }
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length, to refuse overlong
        // forms: C1 81 decodes to 0x41, below 0x80, and fails.
        const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        const bool control = code < 0x20 && code != 0x9 && code != 0xA && code != 0xD;
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
            control) {
            bad = i;
            return false;
        }
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool NameStart(char c) {
    // Bytes from 0x80 up all count as name characters, so a byte-by-byte scan never splits a
    // multi-byte character. The cast is needed because char may be signed.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool NameChar(char c) {
    return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class Parser {
public:
    Parser(const std::string& text, std::vector<XmlElement>& elements, std::string& error)
        : m_text(text), m_elements(elements), m_error(error) {}

    bool Document() {
        std::size_t bad = 0;
        // Must run first: the name scan takes high bytes on trust.
        if (!ValidUtf8(m_text, bad)) {
            return Fail("invalid UTF-8 or a character XML does not allow", bad);
        }
        bool rootSeen = false;
        while (m_at < m_text.size()) {
            if (Blank(m_text[m_at])) {
                ++m_at;
            } else if (Starts("<?")) {
                if (!Skip("?>", "unterminated processing instruction")) {
                    return false;
                }
            } else if (Starts("<!--")) {
                if (!Comment()) {
                    return false;
                }
            } else if (Starts("<") && !Starts("</") && !Starts("<!")) {
                if (rootSeen) {
                    return Fail("a second root element", m_at);
                }
                rootSeen = true;
                if (!Element()) {
                    return false;
                }
            } else {
                return Fail("content outside the root element", m_at);
            }
        }
        return rootSeen || Fail("no root element", m_at);
    }

private:
    bool Fail(const char* what, std::size_t at) {
        m_error = std::string(what) + " at byte " + std::to_string(at);
        return false;
    }
    bool Starts(const char* prefix) const {
        // compare clips the range at the end of the text, so a prefix longer than what is left is
        // just unequal. The cursor may equal the size but must not pass it, or compare throws.
        return m_text.compare(m_at, std::char_traits<char>::length(prefix), prefix) == 0;
    }
    bool Skip(const char* end, const char* what) {
        const std::size_t found = m_text.find(end, m_at);
        if (found == std::string::npos) {
            return Fail(what, m_at);
        }
        m_at = found + std::char_traits<char>::length(end);
        return true;
    }
    bool Comment() {
        const std::size_t start = m_at + 4;
        // The first "--" after the opening must already be part of "-->", as XML forbids a double
        // hyphen within a comment. In "<!-- a -- b -->" the search stops at the middle pair and
        // fails.
        const std::size_t end = m_text.find("--", start);
        if (end == std::string::npos || m_text.compare(end, 3, "-->") != 0) {
            return Fail("unterminated comment, or -- inside one", m_at);
        }
        m_at = end + 3;
        return true;
    }
    bool Name(std::string& name) {
        if (m_at >= m_text.size() || !NameStart(m_text[m_at])) {
            return Fail("a name expected", m_at);
        }
        const std::size_t start = m_at;
        while (m_at < m_text.size() && NameChar(m_text[m_at])) {
            ++m_at;
        }
        name = m_text.substr(start, m_at - start);
        return true;
    }
    void Blanks() {
        while (m_at < m_text.size() && Blank(m_text[m_at])) {
            ++m_at;
        }
    }
    // A reference after '&': appended decoded to out.
    bool Reference(std::string& out) {
        // The cursor stays on the '&' until the reference is accepted, so failures point at it.
        const std::size_t end = m_text.find(';', m_at);
        if (end == std::string::npos) {
            return Fail("unterminated reference", m_at);
        }
        const std::string name = m_text.substr(m_at + 1, end - m_at - 1);
        static const std::pair<const char*, const char*> predefined[] = {
            {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        for (const auto& entity : predefined) {
            if (name == entity.first) {
                out += entity.second;
                m_at = end + 1;
                return true;
            }
        }
        // A bare "#x" is too short to be hex, so it is taken as decimal, where the 'x' is not a
        // digit and it is refused.
        const bool hex = name.size() > 2 && name[0] == '#' && name[1] == 'x';
        const bool decimal = name.size() > 1 && name[0] == '#' && !hex;
        const std::string digits = name.substr(hex ? 2 : 1);
        if ((hex || decimal) &&
            digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") ==
                std::string::npos &&
            digits.size() <= 6) {
            out += '?'; // the character itself is not needed
            m_at = end + 1;
            return true;
        }
        return Fail("unknown reference", m_at);
    }
    // Reads from just after the element's name through the closing '>' or "/>"; empty tells the
    // caller whether content and an end tag follow.
    bool Attributes(bool& empty) {
        std::set<std::string> names;
        for (;;) {
            const std::size_t before = m_at;
            Blanks();
            if (Starts("/>")) {
                m_at += 2;
                empty = true;
                return true;
            }
            if (Starts(">")) {
                m_at += 1;
                empty = false;
                return true;
            }
            // Checked after both tag ends, since "<a>" and "<a/>" need no blank, while b="1"c="2"
            // does between the two attributes.
            if (m_at == before) {
                return Fail("blank expected before an attribute", m_at);
            }
            std::string name;
            if (!Name(name)) {
                return false;
            }
            // The set is local to one call, so only names within the same tag clash.
            if (!names.insert(name).second) {
                return Fail("repeated attribute", m_at);
            }
            Blanks();
            if (!Starts("=")) {
                return Fail("= expected", m_at);
            }
            ++m_at;
            Blanks();
            if (m_at >= m_text.size() || (m_text[m_at] != '"' && m_text[m_at] != '\'')) {
                return Fail("quoted attribute value expected", m_at);
            }
            const char quote = m_text[m_at++];
            // Serves only as a target for Reference and is then dropped; plain characters are
            // checked but not stored.
            std::string value;
            while (m_at < m_text.size() && m_text[m_at] != quote) {
                if (m_text[m_at] == '<') {
                    return Fail("< inside an attribute value", m_at);
                }
                if (m_text[m_at] == '&') {
                    if (!Reference(value)) {
                        return false;
                    }
                } else {
                    ++m_at;
                }
            }
            if (m_at >= m_text.size()) {
                return Fail("unterminated attribute value", m_at);
            }
            ++m_at;
        }
    }
    // An element from its '<' to the end of its end tag.
    bool Element() {
        ++m_at;
        std::string name;
        if (!Name(name)) {
            return false;
        }
        // An index, not a reference: nested elements push to the same vector, which may reallocate
        // it.
        const std::size_t index = m_elements.size();
        m_elements.push_back({name, ""});
        bool empty = false;
        if (!Attributes(empty)) {
            return false;
        }
        if (empty) {
            return true;
        }
        while (m_at < m_text.size()) {
            if (Starts("</")) {
                m_at += 2;
                std::string end;
                if (!Name(end)) {
                    return false;
                }
                Blanks();
                // Each call compares with its own start tag, so recursion enforces the nesting: in
                // "<a><b></a></b>" the call for b meets "a" and fails.
                if (end != name || !Starts(">")) {
                    return Fail("end tag does not match its start tag", m_at);
                }
                ++m_at;
                return true;
            }
            // Longer prefixes are tested first; with "<" or "<!" ahead, a comment would be taken
            // for an element or a declaration.
            if (Starts("<!--")) {
                if (!Comment()) {
                    return false;
                }
            } else if (Starts("<?")) {
                if (!Skip("?>", "unterminated processing instruction")) {
                    return false;
                }
            } else if (Starts("<!")) {
                return Fail("declarations and CDATA are not expected", m_at);
            } else if (Starts("<")) {
                if (!Element()) {
                    return false;
                }
            } else if (m_text[m_at] == '&') {
                if (!Reference(m_elements[index].text)) {
                    return false;
                }
            } else if (Starts("]]>")) {
                return Fail("]]> in character data", m_at);
            } else {
                // Text on both sides of a child joins up, blanks included: "<a>x<b/>y</a>" gives a
                // the text "xy".
                m_elements[index].text += m_text[m_at++];
            }
        }
        return Fail("element not closed", m_at);
    }

    // These refer to the caller's objects, which must outlive the parser.
    const std::string& m_text;
    std::vector<XmlElement>& m_elements;
    std::string& m_error;
    std::size_t m_at = 0;
};

} // namespace

// After a failure, elements still holds those met before the error; after success, error is empty.
bool ParseXml(const std::string& document, std::vector<XmlElement>& elements, std::string& error) {
    elements.clear();
    error.clear();
    Parser parser(document, elements, error);
    return parser.Document();
}
