// SPDX-License-Identifier: Apache-2.0
#include "readers/StepEntities.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include <Geom2d_AxisPlacement.hxx>
#include <Geom_Axis2Placement.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_Axis2Placement2d.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepToGeom.hxx>
#include <TCollection_HAsciiString.hxx>
#include <gp_Ax3.hxx>

#include "readers/StepFileText.h"
#include "readers/StepGuard.h"

namespace velmscene {
namespace step {
namespace {

// An integer of the file's text within int's range: a number past 32 bits must not wrap to
// another one. With whole, nothing may follow it.
bool ParseInt(const char* text, bool whole, int& value) {
    // strtoll would skip leading blanks, so the first character is checked here; this also refuses
    // an empty text.
    if (!std::isdigit(static_cast<unsigned char>(*text)) && *text != '-' && *text != '+') {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would look like a failure.
    errno = 0;
    char* end = nullptr;
    // Parsed wider than int and then checked against its range: 4294967297 is refused, where a
    // plain cast to 32 bits would give 1. value is written only on success.
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || (whole && *end != '\0') || parsed < INT_MIN ||
        parsed > INT_MAX) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// A parameter that holds no list where a list may be: "$" (unset) or "*" (derived).
bool IsUnsetList(const UndefinedContent& content, int param) {
    // A parameter past the end of the record counts as unset as well.
    return param > content->NbParams() || content->ParamType(param) == Interface_ParamVoid ||
           content->ParamType(param) == Interface_ParamMisc;
}

// The decimal number that starts at text[at], read within the text (a mapped file has no end
// mark after its last byte); false when there is none or it is larger than an int holds.
bool NumberAt(std::string_view text, std::size_t at, int& value) {
    long long parsed = 0;
    std::size_t k = at;
    for (; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); ++k) {
        parsed = parsed * 10 + (text[k] - '0');
        // Checked after each digit, so parsed never grows past ten times INT_MAX plus nine, which
        // a long long holds. 2147483647 passes and 2147483648 is refused.
        if (parsed > INT_MAX) {
            return false;
        }
    }
    if (k == at) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

// CAMERA_IMAGE becomes "camera image".
std::string TypeInWords(const std::string& type) {
    std::string words = type;
    for (char& c : words) {
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return words;
}

// A complex instance is a chain of parts, each with its own type and parameters, and the walk
// starts at the part it is given. An entity that Open CASCADE read into a class of its own is not
// an undefined entity, so the cast gives null and so does the result. Type names must match
// exactly, case included.
Handle(Undefined) PartOf(const Handle(Standard_Transient) & entity, const char* type) {
    for (Handle(Undefined) part = Handle(Undefined)::DownCast(entity); !part.IsNull();
         part = part->Next()) {
        if (std::strcmp(part->StepType(), type) == 0) {
            return part;
        }
    }
    return Handle(Undefined)();
}

// Follows the same chain as PartOf and stops at the first part whose type is in the set; null and
// typed entities give false.
bool HasPart(const Handle(Standard_Transient) & entity, const std::set<std::string>& types) {
    for (Handle(Undefined) part = Handle(Undefined)::DownCast(entity); !part.IsNull();
         part = part->Next()) {
        if (types.count(part->StepType())) {
            return true;
        }
    }
    return false;
}

// Open CASCADE keeps a nested list as an undefined entity whose parameters are the list's members,
// so a list is read with the same calls as a record. Null comes back for a missing parameter and
// for one that is not a list; the readers below then tell the two apart with IsUnsetList.
// Parameters count from 1.
Handle(Undefined) SubList(const UndefinedContent& content, int param) {
    if (content.IsNull() || param > content->NbParams() ||
        content->ParamType(param) != Interface_ParamSub) {
        return Handle(Undefined)();
    }
    return Handle(Undefined)::DownCast(content->ParamEntity(param));
}

// True with no values when the list is unset, false when something else stands in its place or a
// member is not an integer that fits an int. After false, values may hold the members read before
// the bad one.
bool IntList(const UndefinedContent& content, int param, std::vector<int>& values) {
    values.clear();
    Handle(Undefined) list = SubList(content, param);
    if (list.IsNull()) {
        return content.IsNull() || IsUnsetList(content, param);
    }
    const UndefinedContent& members = list->UndefinedContent();
    values.reserve(static_cast<std::size_t>(members->NbParams()));
    for (int i = 1; i <= members->NbParams(); ++i) {
        int value = 0;
        if (members->ParamType(i) != Interface_ParamInteger ||
            !ParseInt(members->ParamValue(i)->ToCString(), true, value)) {
            return false;
        }
        values.push_back(value);
    }
    return true;
}

bool IntLists(const UndefinedContent& content, int param, std::vector<std::vector<int>>& lists) {
    lists.clear();
    Handle(Undefined) outer = SubList(content, param);
    if (outer.IsNull()) {
        return content.IsNull() || IsUnsetList(content, param);
    }
    const UndefinedContent& members = outer->UndefinedContent();
    // Sized before the loop so that each inner list is read straight into its place: parameter i
    // goes to index i - 1, and ((1,2),(3)) gives {1,2} and {3}.
    lists.resize(static_cast<std::size_t>(members->NbParams()));
    for (int i = 1; i <= members->NbParams(); ++i) {
        // The type is tested first because IntList alone would accept an unset member as an empty
        // list; here each member must be a list itself.
        if (members->ParamType(i) != Interface_ParamSub ||
            !IntList(members, i, lists[static_cast<std::size_t>(i - 1)])) {
            return false;
        }
    }
    return true;
}

// Flattens the triples into one run: ((0,0,1),(1,0,0)) gives six values, and triple n starts at
// index 3n counted from zero. A triple of another length fails the whole list, which keeps that
// arithmetic valid for callers.
bool Triples(const UndefinedContent& content, int param, std::vector<double>& values) {
    values.clear();
    Handle(Undefined) outer = SubList(content, param);
    if (outer.IsNull()) {
        return content.IsNull() || IsUnsetList(content, param);
    }
    const UndefinedContent& members = outer->UndefinedContent();
    for (int i = 1; i <= members->NbParams(); ++i) {
        Handle(Undefined) triple = SubList(members, i);
        if (triple.IsNull() || triple->UndefinedContent()->NbParams() != 3) {
            return false;
        }
        for (int k = 1; k <= 3; ++k) {
            double value = 0;
            // A finite double may still be too large for a float, so the range is checked here.
            if (!Real(triple->UndefinedContent(), k, value) || !(std::fabs(value) <= FLT_MAX)) {
                return false;
            }
            values.push_back(value);
        }
    }
    return true;
}

std::string Text(const UndefinedContent& content, int param) {
    if (content.IsNull() || param > content->NbParams() ||
        content->ParamType(param) != Interface_ParamText) {
        return std::string();
    }
    std::string text = content->ParamValue(param)->ToCString();
    // Only the outer quotes go; a doubled quote inside stays doubled. The size check keeps a lone
    // quote from passing as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        text = text.substr(1, text.size() - 2);
    }
    return text;
}

bool Real(const UndefinedContent& content, int param, double& value) {
    if (content.IsNull() || param < 1 || param > content->NbParams()) {
        return false;
    }
    const Interface_ParamType type = content->ParamType(param);
    if (type == Interface_ParamReal || type == Interface_ParamInteger) {
        // Open CASCADE has checked the token's form; one beyond a double's range is refused.
        value = std::strtod(content->ParamValue(param)->ToCString(), nullptr);
        // A token such as 1E400 makes strtod return infinity, which fails here after value has
        // been overwritten. One too small for a double comes out as zero or nearly so and passes.
        return std::isfinite(value);
    }
    // A typed value, LENGTH_MEASURE(2.5), is a list of one value.
    Handle(Undefined) typed = SubList(content, param);
    // The call to itself unwraps the typed value. Asking for exactly one member keeps a real list,
    // such as a coordinate triple, from being read as a number.
    return !typed.IsNull() && typed->UndefinedContent()->NbParams() == 1 &&
           Real(typed->UndefinedContent(), 1, value);
}

// The list type is ruled out first because a nested list is stored as an entity too, as SubList
// shows, and would otherwise be returned as if it were a reference.
Handle(Standard_Transient) EntityParam(const UndefinedContent& content, int param) {
    if (content.IsNull() || param < 1 || param > content->NbParams() ||
        content->ParamType(param) == Interface_ParamSub || !content->IsParamEntity(param)) {
        return Handle(Standard_Transient)();
    }
    return content->ParamEntity(param);
}

// Members that are not references are left out, so an index in the result need not match the
// member's place in the list. A missing list and an empty one both give an empty result.
std::vector<Handle(Standard_Transient)> EntityList(const UndefinedContent& content, int param) {
    std::vector<Handle(Standard_Transient)> entities;
    Handle(Undefined) list = SubList(content, param);
    if (list.IsNull()) {
        return entities;
    }
    const UndefinedContent& members = list->UndefinedContent();
    for (int i = 1; i <= members->NbParams(); ++i) {
        if (Handle(Standard_Transient) entity = EntityParam(members, i)) {
            entities.push_back(entity);
        }
    }
    return entities;
}

// Writes frame and planar only when it returns true. A null entity fails both casts and gives
// false.
bool FrameOf(const Handle(Standard_Transient) & entity, gp_Ax3& frame, bool& planar) {
    if (auto axis = Handle(StepGeom_Axis2Placement3d)::DownCast(entity)) {
        // Open CASCADE's conversions follow the placement's references unchecked.
        Handle(Geom_Axis2Placement) placement;
        std::string fault;
        // Both a failed run and a null placement count as no frame; the fault text is dropped,
        // since the caller reports in its own words.
        if (!RunGuarded([&] { placement = StepToGeom::MakeAxis2Placement(axis); }, fault) ||
            placement.IsNull()) {
            return false;
        }
        frame = gp_Ax3(placement->Ax2());
        planar = false;
        return true;
    }
    if (auto axis = Handle(StepGeom_Axis2Placement2d)::DownCast(entity)) {
        Handle(Geom2d_AxisPlacement) placement;
        std::string fault;
        if (!RunGuarded([&] { placement = StepToGeom::MakeAxisPlacement(axis); }, fault) ||
            placement.IsNull()) {
            return false;
        }
        const gp_Pnt2d origin = placement->Location();
        const gp_Dir2d x = placement->Direction();
        // The planar frame is lifted to z = 0 with its normal along +Z, so its Y axis follows as
        // the X direction turned a quarter counterclockwise.
        frame = gp_Ax3(gp_Pnt(origin.X(), origin.Y(), 0), gp_Dir(0, 0, 1), gp_Dir(x.X(), x.Y(), 0));
        planar = true;
        return true;
    }
    return false;
}

namespace {

// The index after the quoted text that starts at at ('' stands for one quote inside).
std::size_t SkipQuoted(std::string_view text, std::size_t at) {
    // In 'a''b', with at on the first quote, the pair at 2 and 3 is stepped over, the quote at 5
    // closes the text and 6 is returned. Text that is never closed gives the end of the file,
    // which stops the callers' loops.
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\'') {
            if (i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return text.size();
}

} // namespace

// Load keeps records of the types it is given and nothing else, and a type left out shows up as an
// empty list rather than an error. The sheet view reader, for one, finds its camera images through
// the references of PRESENTATION_VIEW.
const std::set<std::string> FileRecords::kDroppedReferences = {
    "STYLED_ITEM",
    "DRAUGHTING_MODEL_ITEM_ASSOCIATION",
    "GEOMETRIC_ITEM_SPECIFIC_USAGE",
    "TESSELLATED_ANNOTATION_OCCURRENCE",
    "TESSELLATED_GEOMETRIC_SET",
    "PRESENTATION_STYLE_ASSIGNMENT",
    "PRESENTATION_LAYER_ASSIGNMENT",
    "INVISIBILITY",
    "PRESENTATION_VIEW",
    "ANNOTATION_OCCURRENCE",
    "ANNOTATION_CURVE_OCCURRENCE",
    "ANNOTATION_FILL_AREA_OCCURRENCE",
    "ANNOTATION_TEXT_OCCURRENCE",
};

// One pass over the data section that keeps the entity numbers each wanted record refers to. Both
// maps are emptied first, so a file that cannot be opened leaves no records of an earlier one
// behind.
bool FileRecords::Load(const std::string& path, const std::set<std::string>& types) {
    m_byType.clear();
    m_byId.clear();
    // Mapped, not copied: the file may be hundreds of megabytes.
    FileText file;
    if (!file.Open(path)) {
        return false;
    }
    const std::string_view text = file.Text();
    // Looked up without a copy of each record's type.
    const std::unordered_set<std::string_view> wantedTypes(types.begin(), types.end());
    const std::size_t data = text.find("DATA;");
    // Without a data section the scan starts at the end, so Load returns true with no records. The
    // 5 is the length of the marker itself.
    std::size_t i = data == std::string::npos ? text.size() : data + 5;
    while (i < text.size()) {
        // A record: #id = TYPE ( ... ) ; with blanks anywhere between its tokens.
        const char c = text[i];
        // Strings and comments are stepped over whole, so a "#12=" written inside one is not taken
        // for a record.
        if (c == '\'') {
            i = SkipQuoted(text, i);
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        if (c != '#') {
            ++i;
            continue;
        }
        int id = 0;
        const bool numbered = NumberAt(text, i + 1, id);
        std::size_t k = i + 1;
        // The digits are skipped separately because NumberAt gives no end position and stops early
        // on a number too large for an int. Such a record is then passed over as not numbered.
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
            ++k;
        }
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) {
            ++k;
        }
        if (k >= text.size() || text[k] != '=') {
            // k is at least i + 1 here, so the scan moves on even at a lone #.
            i = k; // a reference inside a record that is not wanted
            continue;
        }
        ++k;
        while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) {
            ++k;
        }
        // A complex instance opens with a parenthesis instead of a name, so its type comes out
        // empty and the record is not kept.
        std::size_t nameEnd = k;
        while (nameEnd < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == '_')) {
            ++nameEnd;
        }
        const std::string_view type = text.substr(k, nameEnd - k);
        const bool wanted = numbered && !type.empty() && wantedTypes.count(type);
        if (!wanted) {
            i = RecordEnd(text, nameEnd) + 1;
            continue;
        }
        std::vector<int> references;
        std::size_t at = nameEnd;
        // References are taken at any nesting depth, in the order written and with repeats:
        // #10=STYLED_ITEM('a',(#4,#5),#9); gives 4, 5, 9. Quoted text is skipped because it may
        // hold both # and the semicolon that ends the record.
        while (at < text.size() && text[at] != ';') {
            if (text[at] == '\'') {
                at = SkipQuoted(text, at);
                continue;
            }
            int reference = 0;
            if (text[at] == '#' && NumberAt(text, at + 1, reference)) {
                references.push_back(reference);
            }
            ++at;
        }
        // The copy for the type map must come before the move, which leaves references without its
        // content. Where a number occurs twice, the later record replaces the earlier one in
        // m_byId.
        m_byType[std::string(type)][id] = references;
        m_byId[id] = std::move(references);
        i = at + 1;
    }
    return true;
}

// An unknown number, or a record of a type that was not loaded, gives the shared empty list. The
// reference returned holds until the next Load.
const std::vector<int>& FileRecords::References(int id) const {
    static const std::vector<int> none;
    auto found = m_byId.find(id);
    return found == m_byId.end() ? none : found->second;
}

// The records come in ascending order of entity number, not in file order. A type without records
// gives an empty map.
const std::map<int, std::vector<int>>& FileRecords::OfType(const std::string& type) const {
    static const std::map<int, std::vector<int>> none;
    auto found = m_byType.find(type);
    return found == m_byType.end() ? none : found->second;
}

EntityIndex::EntityIndex(const Handle(StepData_StepModel) & model) {
    m_byId.reserve(static_cast<std::size_t>(std::max(model->NbEntities(), 0)));
    for (int number = 1; number <= model->NbEntities(); ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        // The key is the entity's number in the file, not its position in the model, so that the
        // ids collected by FileRecords can be looked up directly.
        m_byId.emplace_back(model->IdentLabel(entity), entity);
    }
    // By number, and of entities under one number the last in the model: a file's numbers
    // mostly come in order already.
    const auto byNumber = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    if (!std::is_sorted(m_byId.begin(), m_byId.end(), byNumber)) {
        // The sort has to be stable: it keeps entities under one number in model order, which Find
        // relies on to return the last of them.
        std::stable_sort(m_byId.begin(), m_byId.end(), byNumber);
    }
}

Handle(Standard_Transient) EntityIndex::Find(int id) const {
    // upper_bound gives the first entry past id, so the one before it is the last that could
    // match. With 3, 7, 7, 9, looking for 7 lands on 9 and takes the second 7; looking for 8 lands
    // there too, but the entry before is 7, so the result is null. The test against begin covers
    // an empty index and an id below all others.
    auto after =
        std::upper_bound(m_byId.begin(), m_byId.end(), id,
                         [](int value, const Entry& entry) { return value < entry.first; });
    return after == m_byId.begin() || (after - 1)->first != id ? Handle(Standard_Transient)()
                                                               : (after - 1)->second;
}

} // namespace step
} // namespace velmscene
