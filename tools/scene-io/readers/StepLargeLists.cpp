// SPDX-License-Identifier: Apache-2.0
#include "readers/StepLargeLists.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <streambuf>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "readers/StepFileText.h"

namespace velmscene {
namespace step {
namespace {

const std::string_view kFace = "COMPLEX_TRIANGULATED_FACE";
const std::string_view kCoordinates = "COORDINATES_LIST";

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One "#N = TYPE(...);" of the data section: its parameters are text[open + 1, close).
struct Record {
    int id = 0;
    std::string_view type; // empty for a complex entity
    std::size_t open = 0, close = 0;
};

// Visits the records of the data section in the file's order; quoted texts and comments
// skipped.
template <class Visit> void ForEachRecord(std::string_view text, Visit visit) {
    std::size_t at = text.find("DATA;");
    const std::size_t size = text.size();
    while (at != std::string::npos && at < size) {
        while (at < size && IsSpace(text[at])) {
            ++at;
        }
        if (text.compare(at, 2, "/*") == 0) {
            at = text.find("*/", at + 2);
            at = at == std::string::npos ? at : at + 2;
            continue;
        }
        Record record;
        const bool entity = at < size && text[at] == '#';
        if (entity) {
            const char* first = text.data() + at + 1;
            const std::from_chars_result id = std::from_chars(first, text.data() + size, record.id);
            at = static_cast<std::size_t>(id.ptr - text.data());
            while (at < size && IsSpace(text[at])) {
                ++at;
            }
            if (id.ec != std::errc() || at >= size || text[at] != '=') {
                record.id = 0;
            }
            ++at;
            while (at < size && IsSpace(text[at])) {
                ++at;
            }
            const std::size_t type = at;
            while (at < size &&
                   (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_')) {
                ++at;
            }
            record.type = std::string_view(text.data() + type, at - type);
            while (at < size && IsSpace(text[at])) {
                ++at;
            }
            record.open = at;
        } else if (text.compare(at, 7, "ENDSEC;") == 0) {
            break;
        }
        const std::size_t end = RecordEnd(text, at);
        if (end >= size) {
            break;
        }
        record.close = end;
        while (record.close > record.open && IsSpace(text[record.close - 1])) {
            --record.close;
        }
        --record.close;
        if (entity && record.id > 0 && record.open < size && text[record.open] == '(' &&
            record.close > record.open && text[record.close] == ')') {
            visit(record);
        }
        at = end + 1;
    }
}

// Visits the entity references of a record's parameters, quoted texts skipped.
template <class Visit>
void ForEachReference(std::string_view text, const Record& record, Visit visit) {
    bool quoted = false;
    const char* end = text.data() + record.close;
    for (const char* at = text.data() + record.open; at < end; ++at) {
        if (*at == '\'') {
            quoted = !quoted;
        } else if (!quoted && *at == '#') {
            int id = 0;
            if (std::from_chars(at + 1, end, id).ec == std::errc()) {
                visit(id);
            }
        }
    }
}

// Reads the parameters of one record, front to back.
class Cursor {
public:
    Cursor(const char* at, const char* end) : m_at(at), m_end(end) {}

    bool Eat(char c) {
        Skip();
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    const char* At() {
        Skip();
        return m_at;
    }

    // Passes one parameter (a text, a list, a token) up to the comma or parenthesis after it.
    bool SkipParameter() {
        Skip();
        int depth = 0;
        bool quoted = false;
        for (; m_at < m_end; ++m_at) {
            const char c = *m_at;
            if (quoted || c == '\'') {
                quoted = c == '\'' ? !quoted : quoted;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' || c == ',') {
                if (depth == 0) {
                    return true;
                }
                depth -= c == ')' ? 1 : 0;
            }
        }
        return depth == 0 && !quoted;
    }

    // An integer within int's range: no fraction, no exponent.
    bool Int(int& value) {
        Skip();
        const char* first = m_at < m_end && *m_at == '+' ? m_at + 1 : m_at;
        long long wide = 0;
        const std::from_chars_result read = std::from_chars(first, m_end, wide);
        if (read.ec != std::errc() || wide < INT_MIN || wide > INT_MAX ||
            (read.ptr < m_end && (*read.ptr == '.' || *read.ptr == 'E' || *read.ptr == 'e'))) {
            return false;
        }
        value = static_cast<int>(wide);
        m_at = read.ptr;
        return true;
    }

    // A real or an integer.
    bool Real(double& value) {
        Skip();
        const char* first = m_at < m_end && *m_at == '+' ? m_at + 1 : m_at;
        const std::from_chars_result read = std::from_chars(first, m_end, value);
        if (read.ec != std::errc()) {
            return false;
        }
        m_at = read.ptr;
        return true;
    }

    bool Reference(int& id) { return Eat('#') && Int(id); }

private:
    void Skip() {
        while (m_at < m_end && IsSpace(*m_at)) {
            ++m_at;
        }
    }

    const char* m_at;
    const char* m_end;
};

// The top-level parameters of a record as text spans.
std::vector<std::string_view> Parameters(std::string_view text, const Record& record) {
    std::vector<std::string_view> parameters;
    Cursor cursor(text.data() + record.open + 1, text.data() + record.close);
    const char* end = text.data() + record.close;
    while (cursor.At() < end) {
        const char* first = cursor.At();
        if (!cursor.SkipParameter()) {
            break;
        }
        const char* last = cursor.At();
        parameters.emplace_back(first, static_cast<std::size_t>(last - first));
        if (!cursor.Eat(',')) {
            break;
        }
    }
    return parameters;
}

Cursor CursorOf(std::string_view parameter) {
    return Cursor(parameter.data(), parameter.data() + parameter.size());
}

// The lists as the model route reads them: an unset or derived parameter ("$", "*") is an
// empty list; a parameter or member of another type makes the list malformed.
bool IntList(Cursor& cursor, std::vector<int>& values) {
    values.clear();
    if (!cursor.Eat('(')) {
        return cursor.Eat('$') || cursor.Eat('*');
    }
    if (cursor.Eat(')')) {
        return true;
    }
    do {
        int value = 0;
        if (!cursor.Int(value)) {
            return false;
        }
        values.push_back(value);
    } while (cursor.Eat(','));
    return cursor.Eat(')');
}

bool IntLists(Cursor& cursor, std::vector<std::vector<int>>& lists) {
    lists.clear();
    if (!cursor.Eat('(')) {
        return cursor.Eat('$') || cursor.Eat('*');
    }
    if (cursor.Eat(')')) {
        return true;
    }
    do {
        lists.emplace_back();
        if (!IntList(cursor, lists.back())) {
            return false;
        }
    } while (cursor.Eat(','));
    return cursor.Eat(')');
}

// A list of real triples; with `required`, the parameter must be a list.
bool Triples(Cursor& cursor, std::vector<float>& values, bool required) {
    values.clear();
    if (!cursor.Eat('(')) {
        return !required && (cursor.Eat('$') || cursor.Eat('*'));
    }
    if (cursor.Eat(')')) {
        return true;
    }
    do {
        double xyz[3];
        if (!cursor.Eat('(') || !cursor.Real(xyz[0]) || !cursor.Eat(',') || !cursor.Real(xyz[1]) ||
            !cursor.Eat(',') || !cursor.Real(xyz[2]) || !cursor.Eat(')')) {
            return false;
        }
        values.insert(values.end(), {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                                     static_cast<float>(xyz[2])});
    } while (cursor.Eat(','));
    return cursor.Eat(')');
}

// Lets Open CASCADE read a string in place.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::string& text) { setg(&text[0], &text[0], &text[0] + text.size()); }
};

class Reader {
public:
    Reader(std::string_view text, std::string& error) : m_text(text), m_error(error) {}

    bool Read(std::size_t threshold, std::map<int, TessellatedFace>& faces, std::string& copy) {
        // Only the records the route may read or rewrite are kept: a large file holds
        // millions of others.
        std::vector<Record> records;
        // Many middling lists cost Open CASCADE as much as a few long ones: what counts is
        // their total.
        std::size_t tessellated = 0;
        std::vector<std::size_t> placementLists;
        ForEachRecord(m_text, [&](const Record& record) {
            const std::size_t size = record.close - record.open;
            if (record.type == kFace || record.type == kCoordinates) {
                tessellated += size;
                if (record.type == kCoordinates) {
                    m_coordinates.emplace(record.id, records.size());
                }
                records.push_back(record);
            } else if (size > threshold && record.type == "SHAPE_REPRESENTATION") {
                placementLists.push_back(records.size());
                records.push_back(record);
            }
        });
        const bool faceRoute = tessellated > threshold;
        // The replacement parameters of the records Open CASCADE gets without their lists,
        // by record.
        std::map<std::size_t, std::string> replaced;
        if (faceRoute) {
            std::unordered_set<int> faceLists;
            for (const Record& record : records) {
                if (record.type != kFace) {
                    continue;
                }
                TessellatedFace& face = faces[record.id];
                std::string placeholder;
                int list = 0;
                if (!ReadFace(records, record, face, placeholder, list)) {
                    // A malformed face goes to Open CASCADE whole: the model's route leaves it
                    // out with the warning that says what is wrong with it.
                    faces.erase(record.id);
                    m_error.clear();
                    continue;
                }
                replaced[static_cast<std::size_t>(&record - records.data())] = placeholder;
                faceLists.insert(list);
            }
            // A coordinates list something else uses (a curve set, say) stays whole.
            ForEachRecord(m_text, [&](const Record& record) {
                if (record.type != kFace && record.type != kCoordinates) {
                    ForEachReference(m_text, record, [&](int id) { faceLists.erase(id); });
                }
            });
            for (int id : faceLists) {
                const std::size_t index = m_coordinates.at(id);
                const Record& record = records[index];
                Cursor cursor(m_text.data() + record.open + 1, m_text.data() + record.close);
                const char* first = cursor.At();
                cursor.SkipParameter();
                replaced[index] =
                    std::string(first, static_cast<std::size_t>(cursor.At() - first)) +
                    ",1,((0.,0.,0.))";
            }
        }
        // The axis placements' numbers, only for a file with a long list to check against them.
        std::unordered_set<int> placements;
        if (!placementLists.empty()) {
            ForEachRecord(m_text, [&](const Record& record) {
                if (record.type == "AXIS2_PLACEMENT_3D") {
                    placements.insert(record.id);
                }
            });
        }
        for (std::size_t index : placementLists) {
            std::string placeholder;
            if (OnlyPlacements(records[index], placements, placeholder)) {
                replaced[index] = placeholder;
            }
        }
        if (replaced.empty()) {
            return true;
        }
        copy.reserve(m_text.size());
        std::size_t from = 0;
        for (const auto& replacement : replaced) {
            const Record& record = records[replacement.first];
            copy.append(m_text, from, record.open + 1 - from);
            copy += replacement.second;
            from = record.close;
        }
        copy.append(m_text, from, std::string::npos);
        return true;
    }

private:
    // COMPLEX_TRIANGULATED_FACE(name, coordinates, pnmax, normals, geometric_link, pnindex,
    // triangle_strips, triangle_fans); the placeholder keeps the name, the coordinates list and
    // the geometric link. Errors as the model route words them.
    bool ReadFace(const std::vector<Record>& records, const Record& record, TessellatedFace& face,
                  std::string& placeholder, int& list) {
        // One pass: the lists are read where they stand, the other parameters passed over.
        Cursor cursor(m_text.data() + record.open + 1, m_text.data() + record.close);
        std::string_view parameters[8];
        FaceLists lists;
        bool named = false, read = true;
        for (int i = 0; i < 8 && read; ++i) {
            const char* first = cursor.At();
            switch (i) {
            case 1:
                named = cursor.Reference(list) && cursor.At() < m_text.data() + record.close &&
                        (*cursor.At() == ',' || *cursor.At() == ')');
                read = named || cursor.SkipParameter();
                break;
            case 3:
                read = Triples(cursor, lists.normals, false);
                break;
            case 5:
                read = IntList(cursor, lists.pnindex);
                break;
            case 6:
                read = IntLists(cursor, lists.strips);
                break;
            case 7:
                read = IntLists(cursor, lists.fans);
                break;
            default:
                read = cursor.SkipParameter();
            }
            parameters[i] = std::string_view(first, static_cast<std::size_t>(cursor.At() - first));
            read = read && (i == 7 || cursor.Eat(','));
        }
        // The errors in the model route's order: the count, the coordinates, the lists.
        const std::string where = "triangulated face #" + std::to_string(record.id);
        const std::size_t count = read ? 8 : Parameters(m_text, record).size();
        const std::vector<float>* xyz = named ? Coordinates(records, list) : nullptr;
        if (count < 8) {
            m_error = where + " has " + std::to_string(count) + " parameters, not 8";
        } else if (!xyz) {
            m_error = where + " names no coordinates list";
        } else if (!read) {
            m_error = where + " has a malformed point, strip, fan or normal list";
        } else {
            placeholder = std::string(parameters[0]) + "," + std::string(parameters[1]) + ",0,()," +
                          std::string(parameters[4]) + ",(),(),()";
            return BuildFace(record.id, where, lists, *xyz, face, m_error);
        }
        return false;
    }

    // COORDINATES_LIST(name, npoints, position_coords), read once however many faces use it;
    // null when id is no such list or the list is malformed.
    const std::vector<float>* Coordinates(const std::vector<Record>& records, int id) {
        auto read = m_points.find(id);
        if (read != m_points.end()) {
            return &read->second;
        }
        auto found = m_coordinates.find(id);
        if (found == m_coordinates.end()) {
            return nullptr;
        }
        const Record& record = records[found->second];
        Cursor cursor(m_text.data() + record.open + 1, m_text.data() + record.close);
        std::vector<float> xyz;
        if (!cursor.SkipParameter() || !cursor.Eat(',') || !cursor.SkipParameter() ||
            !cursor.Eat(',') || !Triples(cursor, xyz, true) ||
            cursor.At() != m_text.data() + record.close) {
            return nullptr;
        }
        return &m_points.emplace(id, std::move(xyz)).first->second;
    }

    // SHAPE_REPRESENTATION(name, items, context_of_items) whose items are axis placements and
    // nothing else: the placeholder keeps the first.
    bool OnlyPlacements(const Record& record, const std::unordered_set<int>& placements,
                        std::string& placeholder) const {
        const std::vector<std::string_view> parameters = Parameters(m_text, record);
        if (parameters.size() != 3) {
            return false;
        }
        Cursor items = CursorOf(parameters[1]);
        std::string_view first;
        if (!items.Eat('(')) {
            return false;
        }
        do {
            const char* at = items.At();
            int id = 0;
            if (!items.Reference(id)) {
                return false;
            }
            if (!placements.count(id)) {
                return false;
            }
            if (first.empty()) {
                first = std::string_view(at, static_cast<std::size_t>(items.At() - at));
            }
        } while (items.Eat(','));
        if (!items.Eat(')') || first.empty()) {
            return false;
        }
        placeholder = std::string(parameters[0]) + ",(" + std::string(first) + ")," +
                      std::string(parameters[2]);
        return true;
    }

    std::string_view m_text;
    std::string& m_error;
    std::unordered_map<int, std::size_t> m_coordinates; // record index by number
    std::unordered_map<int, std::vector<float>> m_points;
};

} // namespace

bool LargeLists::Read(const std::string& path, std::size_t threshold, std::string& error) {
    m_faces.clear();
    m_copy.clear();
    // The lists that count are part of the text: a file no longer than the threshold cannot
    // hold more.
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (!failed && size <= threshold) {
        return true;
    }
    FileText text;
    if (!text.Open(path)) {
        error = "cannot read it";
        return false;
    }
    return Reader(text.Text(), error).Read(threshold, m_faces, m_copy);
}

IFSelect_ReturnStatus LargeLists::Parse(STEPControl_Reader& reader, const std::string& path) {
    if (m_copy.empty()) {
        return reader.ReadFile(path.c_str());
    }
    TextBuffer buffer(m_copy);
    std::istream stream(&buffer);
    const IFSelect_ReturnStatus status = reader.ReadStream(path.c_str(), stream);
    std::string().swap(m_copy);
    return status;
}

} // namespace step
} // namespace velmscene
