#pragma once

#include <string>
#include <vector>

// A small well-formedness check of XML 1.0, enough to judge the documents the examples write:
// valid UTF-8, one root element, every element closed in order, quoted attributes without
// '<' or a repeated name, references that are the five predefined entities or character
// references, and only comments, processing instructions and blanks outside the root. No
// DOCTYPE, no CDATA sections.
struct XmlElement {
    std::string name;
    // The element's own character data, references decoded (children's text left out).
    std::string text;
};

// true for a well-formed document, with its elements in document order; false, with error
// saying what is wrong and where, otherwise.
bool ParseXml(const std::string& document, std::vector<XmlElement>& elements, std::string& error);
