// The SVG test trusts this checker: it has to refuse what is not XML.
#include <gtest/gtest.h>

#include "XmlCheck.h"

namespace {

struct XmlCase {
    // Names the case in the failure message, next to the parser's own error.
    const char* what;
    const char* document;
    bool wellFormed;
};

// The malformed entries reach different checks. The bare ampersand fails because no ';' follows
// it; in the invalid UTF-8 entry, E2 announces three bytes but the third is '<', not a
// continuation byte.
const XmlCase kXmlCases[] = {
    {"declaration, comment, nesting, empty elements",
     "<?xml version=\"1.0\"?>\n<!-- c --><svg a=\"1\" b='2'><g><text>A &amp; "
     "B</text><x/></g></svg>\n",
     true},
    {"character references", "<t>&#9670;&#x25C6;</t>", true},
    {"unclosed element", "<svg><g></svg>", false},
    {"end tags out of order", "<a><b></a></b>", false},
    {"two roots", "<a/><b/>", false},
    {"text after the root", "<a/>tail", false},
    {"bare ampersand", "<a>fish & chips</a>", false},
    {"unknown entity", "<a>&nbsp;</a>", false},
    {"unquoted attribute", "<a b=1/>", false},
    {"repeated attribute", "<a b=\"1\" b=\"2\"/>", false},
    {"< in an attribute", "<a b=\"<\"/>", false},
    {"unterminated comment", "<a/><!-- open", false},
    {"invalid UTF-8", "<a>\xE2\x8F</a>", false},
    {"no root", "<?xml version=\"1.0\"?>", false},
};

TEST(XmlCheck, AcceptsWellFormedAndRefusesTheRest) {
    for (const XmlCase& xmlCase : kXmlCases) {
        std::vector<XmlElement> elements;
        std::string error;
        EXPECT_EQ(ParseXml(xmlCase.document, elements, error), xmlCase.wellFormed)
            << xmlCase.what << ": " << error;
    }
}

TEST(XmlCheck, ListsElementsInOrderWithTheirOwnDecodedText) {
    std::vector<XmlElement> elements;
    std::string error;
    ASSERT_TRUE(ParseXml("<svg><text>A &lt; B</text><g><text>C</text></g></svg>", elements, error))
        << error;
    // ASSERT stops the test here on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].name, "svg");
    // The blanks around the reference are kept and "&lt;" becomes a plain '<'.
    EXPECT_EQ(elements[1].text, "A < B");
    EXPECT_EQ(elements[2].name, "g");
    // "C" belongs to the nested text element at index 3, so its parent g has no text of its own.
    EXPECT_EQ(elements[2].text, "");
    EXPECT_EQ(elements[3].text, "C");
}

} // namespace
