// SPDX-License-Identifier: Apache-2.0
#pragma once

// The records of a STEP file read from its text, for tests whose expected values come from the
// file's own entities rather than from what a reader makes of them.

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace velmscene::testing {

struct StepRecord {
    std::string type;       // upper case; empty for a complex entity
    std::string parameters; // the text between the outer parentheses
};

// Every "#N = TYPE(...);" of the data section, by N; blanks are dropped outside quoted texts.
inline std::map<int, StepRecord> StepRecords(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::map<int, StepRecord> records;
    std::size_t at = text.find("DATA;");
    while (at != std::string::npos && (at = text.find('#', at)) != std::string::npos) {
        std::size_t i = at + 1;
        int id = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            id = id * 10 + (text[i++] - '0');
        }
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i >= text.size() || text[i] != '=') {
            at = i;
            continue;
        }
        std::string body;
        bool quoted = false;
        for (++i; i < text.size() && (quoted || text[i] != ';'); ++i) {
            if (text[i] == '\'') {
                quoted = !quoted;
            }
            if (quoted || !std::isspace(static_cast<unsigned char>(text[i]))) {
                body += text[i];
            }
        }
        at = i;
        StepRecord& record = records[id];
        const std::size_t open = body.find('(');
        if (open != std::string::npos && open > 0) {
            record.type = body.substr(0, open);
            record.parameters = body.substr(open + 1, body.size() - open - 2);
        } else {
            record.parameters = body;
        }
    }
    return records;
}

// The entity references of a record's parameters, in their order, quoted texts skipped.
inline std::vector<int> StepReferences(const std::string& parameters) {
    std::vector<int> references;
    bool quoted = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i] == '\'') {
            quoted = !quoted;
        } else if (!quoted && parameters[i] == '#') {
            int id = 0;
            while (i + 1 < parameters.size() &&
                   std::isdigit(static_cast<unsigned char>(parameters[i + 1]))) {
                id = id * 10 + (parameters[++i] - '0');
            }
            references.push_back(id);
        }
    }
    return references;
}

} // namespace velmscene::testing
