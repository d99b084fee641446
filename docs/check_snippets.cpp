// SPDX-License-Identifier: Apache-2.0
// Holds the user guide to the code it shows: every block of the guide introduced by a line
//   <!-- snippet: FILE NAME -->
// must be, line for line, the region of FILE (relative to the guide's folder) between its two
// lines "// [NAME]". FILE is compiled and run with the tests, so the guide shows working code.
// Usage: check_snippets GUIDE.md. Exit status 0 when every block matches and there is one.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return in.eof() && !in.bad();
}

// The lines strictly between the two markers of name; false unless there are exactly two.
bool Region(const std::vector<std::string>& file, const std::string& name,
            std::vector<std::string>& region) {
    const std::string marker = "// [" + name + "]";
    std::vector<std::size_t> at;
    for (std::size_t line = 0; line < file.size(); ++line) {
        if (file[line] == marker) {
            at.push_back(line);
        }
    }
    if (at.size() != 2) {
        return false;
    }
    region.assign(file.begin() + static_cast<std::ptrdiff_t>(at[0]) + 1,
                  file.begin() + static_cast<std::ptrdiff_t>(at[1]));
    return true;
}

// The file and region a guide line names, when it is a snippet line.
bool SnippetLine(const std::string& line, std::string& file, std::string& name) {
    const std::string open = "<!-- snippet: ";
    const std::string close = " -->";
    if (line.size() <= open.size() + close.size() || line.compare(0, open.size(), open) != 0 ||
        line.compare(line.size() - close.size(), close.size(), close) != 0) {
        return false;
    }
    const std::string words = line.substr(open.size(), line.size() - open.size() - close.size());
    const std::size_t space = words.find(' ');
    if (space == std::string::npos || space == 0 || space + 1 == words.size() ||
        words.find(' ', space + 1) != std::string::npos) {
        return false;
    }
    file = words.substr(0, space);
    name = words.substr(space + 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_snippets GUIDE.md\n");
        return 2;
    }
    const std::string guidePath = argv[1];
    const std::string folder = guidePath.substr(0, guidePath.find_last_of('/') + 1);
    std::vector<std::string> guide;
    if (!ReadLines(guidePath, guide)) {
        std::fprintf(stderr, "%s: cannot read\n", guidePath.c_str());
        return 1;
    }
    int blocks = 0;
    int failures = 0;
    for (std::size_t line = 0; line < guide.size(); ++line) {
        std::string path;
        std::string name;
        if (!SnippetLine(guide[line], path, name)) {
            continue;
        }
        ++blocks;
        const std::string where = guidePath + ":" + std::to_string(line + 1);
        std::vector<std::string> file;
        std::vector<std::string> region;
        if (!ReadLines(folder + path, file) || !Region(file, name, region)) {
            std::fprintf(stderr, "%s: no region %s in %s\n", where.c_str(), name.c_str(),
                         path.c_str());
            ++failures;
            continue;
        }
        std::vector<std::string> block;
        std::size_t next = line + 1;
        const bool opened = next < guide.size() && guide[next] == "```cpp";
        for (++next; opened && next < guide.size() && guide[next] != "```"; ++next) {
            block.push_back(guide[next]);
        }
        if (!opened || next == guide.size()) {
            std::fprintf(stderr, "%s: a ```cpp block must follow, and end\n", where.c_str());
            ++failures;
            continue;
        }
        for (std::size_t at = 0; at < block.size() || at < region.size(); ++at) {
            const std::string shown = at < block.size() ? block[at] : "(end of block)";
            const std::string source = at < region.size() ? region[at] : "(end of region)";
            if (shown != source) {
                std::fprintf(stderr,
                             "%s: block line %zu differs from %s [%s]:\n  guide:  %s\n"
                             "  source: %s\n",
                             where.c_str(), at + 1, path.c_str(), name.c_str(), shown.c_str(),
                             source.c_str());
                ++failures;
                break;
            }
        }
    }
    if (blocks == 0) {
        std::fprintf(stderr, "%s: no snippet blocks\n", guidePath.c_str());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
