// SPDX-License-Identifier: Apache-2.0
// The drawn PMI of STEP files against the files' own entities, read from their text by a small
// parser of its own: repositioned tessellated annotations with their curve sets and filled
// triangle sets, annotation curve occurrences and text literals of an AP214 drawing placed
// through its views, and odd items left out with a warning naming them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <gtest/gtest.h>

#include "RunTool.h"
#include "SceneWalk.h"
#include "StepFiles.h"
#include "readers/StepAnnotations.h"
#include "readers/StepDrawnPmi.h"
#include "readers/StepReader.h"
#include "readers/StepTessellated.h"

namespace {

using velmscene::testing::ReadStepScene;
using velmscene::testing::StepPath;

using Node = VELMVisualizationSceneGraphNode;

// Reads the bytes unchanged, since binary mode leaves line endings alone. A file that cannot be
// opened gives an empty string, not an error.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// One parameter of a STEP record: a number, a reference, a text, a list, or a typed value or
// part of a complex record (a keyword with its list).
struct Value {
    // An enumeration such as .RIGHT. has no kind of its own: it is kOther, like $ and *, but with
    // its text set.
    enum Kind { kNumber, kReference, kText, kList, kKeyword, kOther } kind = kOther;
    // Also holds the id of a reference, so #5010 is kept as 5010.0 and turned back into an int by
    // Ref().
    double number = 0;
    // An enumeration keeps its dots here, and a text has its doubled apostrophes already made
    // single.
    std::string text; // the text, the keyword
    std::vector<Value> list;
};

// The records of a STEP file's data section: each a simple record (keyword and parameters) or
// a complex one (a list of keyword values, its parts).
class StepText {
public:
    // Jumps from one '#' to its '=' and parses the whole record before looking for the ';'.
    // References, and any '#' or ';' inside a text, are eaten by the parser that way and are not
    // taken for a new record or an end.
    explicit StepText(const std::string& path) {
        const std::string text = FileText(path);
        // The 5 is the length of "DATA;", so the header section before it is not searched for
        // records.
        std::size_t at = text.find("DATA;") + 5;
        while ((at = text.find('#', at)) != std::string::npos) {
            const int id = std::atoi(text.c_str() + at + 1);
            at = text.find('=', at) + 1;
            Skip(text, at);
            // An opening parenthesis right after the '=' marks a complex record. It is kept as a
            // kList whose entries are its keyword parts, while a simple record is itself a
            // kKeyword; Part() tells the two apart by that kind.
            m_records[id] = text[at] == '(' ? ParseList(text, at) : ParseKeyword(text, at);
            at = text.find(';', at);
        }
    }

    const std::map<int, Value>& Records() const { return m_records; }
    // Throws std::out_of_range when the file has no record of this id, which ends the running test
    // as a failure.
    const Value& At(int id) const { return m_records.at(id); }

    // The part of record id named keyword (the record itself when simple); null when none.
    const Value* Part(int id, const std::string& keyword) const {
        const Value& record = At(id);
        // A simple record matches only its own keyword. Supertypes are not known here, so a simple
        // DRAUGHTING_MODEL is not found under REPRESENTATION and callers have to ask for both.
        if (record.kind == Value::kKeyword) {
            return record.text == keyword ? &record : nullptr;
        }
        for (const Value& part : record.list) {
            if (part.text == keyword) {
                // The pointer leads into m_records and is good for as long as this StepText lives.
                return &part;
            }
        }
        return nullptr;
    }

    // Gives the ids in ascending order, as the map is sorted. Complex records count too when one
    // of their parts has the keyword, so one record can be listed under several keywords.
    std::vector<int> OfType(const std::string& keyword) const {
        std::vector<int> ids;
        for (const auto& record : m_records) {
            if (Part(record.first, keyword)) {
                ids.push_back(record.first);
            }
        }
        return ids;
    }

    // The coordinates of a CARTESIAN_POINT or DIRECTION.
    std::vector<double> Coordinates(int id) const {
        std::vector<double> xyz;
        // Parameter 0 is the name and parameter 1 the list of numbers, as in
        // CARTESIAN_POINT('',(10.,0.,0.)).
        for (const Value& v : At(id).list.at(1).list) {
            xyz.push_back(v.number);
        }
        return xyz;
    }

private:
    // Records may be wrapped over several lines, so line breaks are passed over like blanks.
    static void Skip(const std::string& text, std::size_t& at) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
    }
    // Expects at to be on the opening parenthesis and leaves it just past the closing one. An
    // empty list gives a kList with no entries.
    static Value ParseList(const std::string& text, std::size_t& at) {
        Value list;
        list.kind = Value::kList;
        ++at; // (
        Skip(text, at);
        while (text[at] != ')') {
            list.list.push_back(ParseValue(text, at));
            Skip(text, at);
            // The comma is optional, which lets the same loop read parameters, split by commas,
            // and the parts of a complex record, which follow each other with nothing between
            // them.
            if (text[at] == ',') {
                ++at;
                Skip(text, at);
            }
        }
        ++at;
        return list;
    }
    // Reads a record's keyword, a part of a complex record or a typed value such as
    // BOX_HEIGHT(3.5), each followed by a list in parentheses.
    static Value ParseKeyword(const std::string& text, std::size_t& at) {
        Value value;
        value.kind = Value::kKeyword;
        while (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_') {
            value.text += text[at++];
        }
        Skip(text, at);
        value.list = ParseList(text, at).list;
        return value;
    }
    // Decides by the first character what follows and leaves at on the first character after the
    // value, which the loop in ParseList relies on to make progress.
    static Value ParseValue(const std::string& text, std::size_t& at) {
        Value value;
        const char c = text[at];
        if (c == '(') {
            return ParseList(text, at);
        }
        if (c == '\'') {
            value.kind = Value::kText;
            // Ends at an apostrophe that is not followed by another one. Of a doubled pair one is
            // kept and the other skipped, so 'it''s' reads as it's, and '' is an empty text.
            for (++at; !(text[at] == '\'' && text[at + 1] != '\''); ++at) {
                value.text += text[at];
                at += text[at] == '\'' ? 1 : 0;
            }
            ++at;
        } else if (c == '#') {
            value.kind = Value::kReference;
            value.number = std::strtod(text.c_str() + at + 1, nullptr);
            // The empty body is meant: the id is already read, and this only moves past its
            // digits.
            for (++at; std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
            }
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            return ParseKeyword(text, at);
        } else if (c == '-' || c == '+' || c == '.' ||
                   std::isdigit(static_cast<unsigned char>(c))) {
            // A dot followed by a letter opens an enumeration, a dot followed by a digit a number.
            // For .RIGHT. the substring takes seven characters, both dots included.
            if (c == '.' && std::isalpha(static_cast<unsigned char>(text[at + 1]))) {
                value.text = text.substr(at, text.find('.', at + 1) + 1 - at); // .ENUM.
                at += value.text.size();
                return value;
            }
            char* end = nullptr;
            value.kind = Value::kNumber;
            // Lets strtod find where the number ends, which covers forms such as "0." and
            // exponents.
            value.number = std::strtod(text.c_str() + at, &end);
            at = static_cast<std::size_t>(end - text.c_str());
        } else {
            // Stays kOther with no text, but keeps its place in the list, so the positions of
            // later parameters do not shift.
            ++at; // $ or *
        }
        return value;
    }

    // Filled by the constructor only. The pointers and references handed out by Part() and At()
    // stay valid because nothing is added or removed afterwards.
    std::map<int, Value> m_records;
};

// Gives the id of a reference, and equally a plain number as an int, as for the point indices of a
// curve.
int Ref(const Value& value) {
    return static_cast<int>(value.number);
}

// What a tessellated annotation draws, as the file says: from its item's repositioned set, the
// curve sets' curves and points and the triangles of its triangulated surface sets, and the
// first curve's first point placed in the model.
struct ExpectedTessellated {
    // A point used by two curves is counted in both, to match polylines that each carry their own
    // points.
    int curves = 0, points = 0, triangles = 0;
    double firstPoint[3] = {0, 0, 0};
};

ExpectedTessellated ExpectTessellated(const StepText& step, int occurrence) {
    ExpectedTessellated expected;
    // The item is the last parameter of the occurrence, after its name and its styles.
    const int item = Ref(step.At(occurrence).list.back());
    const Value* set = step.Part(item, "TESSELLATED_GEOMETRIC_SET");
    const Value* placement = step.Part(item, "REPOSITIONED_TESSELLATED_ITEM");
    // ASSERT macros need a function returning void, so the failure is recorded with EXPECT and the
    // zeroed counts are returned below.
    EXPECT_NE(set, nullptr) << occurrence;
    EXPECT_NE(placement, nullptr) << occurrence;
    if (!set || !placement) {
        return expected;
    }
    // The placement's parameters are its name, its origin, its z direction and its x direction.
    // The directions are used as written, so they have to be perpendicular and of length one.
    const Value& axis = step.At(Ref(placement->list.at(0)));
    const std::vector<double> origin = step.Coordinates(Ref(axis.list.at(1)));
    const std::vector<double> z = step.Coordinates(Ref(axis.list.at(2)));
    const std::vector<double> x = step.Coordinates(Ref(axis.list.at(3)));
    // y is z cross x, as in a right-handed frame. With z (0, 0, 1) and x (0, 1, 0) this gives y
    // (-1, 0, 0).
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                         z[0] * x[1] - z[1] * x[0]};
    bool first = true;
    for (const Value& member : set->list.at(0).list) {
        const Value& record = step.At(Ref(member));
        if (record.text == "TESSELLATED_CURVE_SET") {
            // Parameter 1 of the curve set refers to its coordinates list, whose points are
            // parameter 2, after the name and the point count.
            const Value& coordinates = step.At(Ref(record.list.at(1))).list.at(2);
            for (const Value& curve : record.list.at(2).list) {
                ++expected.curves;
                expected.points += static_cast<int>(curve.list.size());
                if (first) {
                    // STEP counts points from 1 and the parsed list from 0, hence the minus one.
                    const Value& p = coordinates.list.at(Ref(curve.list.at(0)) - 1);
                    for (int k = 0; k < 3; ++k) {
                        // Moves the point from the placement's frame into the model: the origin
                        // plus each coordinate along its axis. Checking a single point per
                        // annotation is enough to show whether the placement was applied.
                        expected.firstPoint[k] = origin[k] + p.list[0].number * x[k] +
                                                 p.list[1].number * y[k] + p.list[2].number * z[k];
                    }
                    first = false;
                }
            }
        } else if (record.text == "COMPLEX_TRIANGULATED_SURFACE_SET") {
            // Strips and fans of n points make n - 2 triangles, less those with a point twice.
            for (int list : {5, 6}) {
                // Parameter 5 holds the strips and parameter 6 the fans. Lists of fewer than three
                // points add nothing, since k starts at 2.
                for (const Value& strip : record.list.at(static_cast<std::size_t>(list)).list) {
                    for (std::size_t k = 2; k < strip.list.size(); ++k) {
                        // A fan's triangles all share its first point, a strip's use the last
                        // three points. The strip 1, 2, 3, 3, 4, 5 gives (1,2,3), (2,3,3), (3,3,4)
                        // and (3,4,5), of which the middle two repeat a point, so it counts 2.
                        const double a =
                            list == 6 ? strip.list[0].number : strip.list[k - 2].number;
                        const double b = strip.list[k - 1].number, c = strip.list[k].number;
                        expected.triangles += a != b && b != c && a != c ? 1 : 0;
                    }
                }
            }
        } else {
            // A kind of member that is not counted here fails the test, as otherwise the expected
            // numbers would silently be too low.
            ADD_FAILURE() << "#" << Ref(member) << " is a " << record.text;
        }
    }
    return expected;
}

// Loads the file's entities only; no shape is transferred. The result is checked with EXPECT
// because a constructor cannot use the ASSERT macros.
struct OcctModel {
    explicit OcctModel(const std::string& path) {
        EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
    }
    STEPControl_Reader reader;
};

// The parameter is the name of a STEP test file, which StepPath turns into a path.
class TessellatedFiles : public ::testing::TestWithParam<const char*> {};

// Every tessellated annotation occurrence of the file (all repositioned): its curves point for
// point, its filled triangles, its placement applied, its PID; read from the entities alone, as
// one file's B-rep is not read yet.
TEST_P(TessellatedFiles, RepositionedAnnotationsArriveWithTheirStrokesAndFills) {
    const std::string path = StepPath(GetParam());
    // The same file is read twice, by the small parser and by OCCT. The two sides are matched by
    // the record's number in the file, which fileId carries.
    const StepText step(path);
    OcctModel occt(path);
    velmscene::step::TessellatedContent content;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(
        velmscene::step::ReadTessellated(occt.reader.StepModel(), path, content, warnings, error))
        << error;
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const std::vector<int> occurrences = step.OfType("TESSELLATED_ANNOTATION_OCCURRENCE");
    ASSERT_FALSE(occurrences.empty());
    ASSERT_EQ(content.annotations.size(), occurrences.size());
    int filled = 0;
    for (const velmscene::step::DrawnAnnotation& annotation : content.annotations) {
        SCOPED_TRACE(velmscene::step::DrawnPID(annotation.fileId));
        ASSERT_TRUE(std::count(occurrences.begin(), occurrences.end(), annotation.fileId));
        EXPECT_EQ(annotation.name, step.At(annotation.fileId).list.at(0).text);
        const ExpectedTessellated expected = ExpectTessellated(step, annotation.fileId);
        // One polyline per curve, in number; the points are compared as a sum over all curves.
        ASSERT_EQ(static_cast<int>(annotation.polylines.size()), expected.curves);
        int points = 0;
        for (const std::vector<float>& polyline : annotation.polylines) {
            points += static_cast<int>(polyline.size() / 3);
        }
        EXPECT_EQ(points, expected.points);
        for (int k = 0; k < 3; ++k) {
            // The polylines hold floats and the expected point doubles, hence a tolerance instead
            // of equality.
            EXPECT_NEAR(annotation.polylines.front()[k], expected.firstPoint[k], 1e-4);
        }
        EXPECT_EQ(static_cast<int>(annotation.fillTriangles.size() / 3), expected.triangles);
        for (int vertex : annotation.fillTriangles) {
            // Vertex v uses the floats 3v to 3v + 2, so the last of them has to be inside the
            // array. With 4 points, 12 floats, vertex 3 reaches float 11 and passes while vertex 4
            // does not.
            ASSERT_LT(3 * vertex + 2, static_cast<int>(annotation.fillXyz.size()));
        }
        filled += expected.triangles > 0 ? 1 : 0;
        EXPECT_TRUE(annotation.hasColor);
    }
    // Without a filled annotation in the file the triangle checks above would only have compared
    // zero with zero.
    EXPECT_GT(filled, 0);

    // Each view shows the occurrences of the callouts its draughting model lists.
    int views = 0;
    for (int drawing : step.OfType("DRAUGHTING_MODEL")) {
        // A complex record's representation part, or the simple record, lists the items.
        const Value* representation = step.Part(drawing, "REPRESENTATION");
        representation = representation ? representation : step.Part(drawing, "DRAUGHTING_MODEL");
        std::string camera;
        std::vector<int> shown;
        // The name comes first and the items second, both in the REPRESENTATION part and in a
        // simple DRAUGHTING_MODEL.
        for (const Value& item : representation->list.at(1).list) {
            const Value* model = step.Part(Ref(item), "CAMERA_MODEL_D3");
            model = model ? model : step.Part(Ref(item), "CAMERA_MODEL_D3_MULTI_CLIPPING");
            if (model) {
                camera = model->list.at(0).text;
            } else if (const Value* callout = step.Part(Ref(item), "DRAUGHTING_CALLOUT")) {
                // A simple callout has its name at 0 and its contents at 1. In a complex record
                // the name sits in another part, and the contents move to 0.
                for (const Value& element : callout->list.at(1).list) {
                    shown.push_back(Ref(element));
                }
            }
        }
        if (!camera.empty()) {
            // The ids have to agree in order as well, as they stand in the callouts.
            EXPECT_EQ(content.viewAnnotations[camera], shown) << camera;
            views += shown.empty() ? 0 : 1;
        }
    }
    // Holds for each of the two files. Models without a camera, or with one that shows no
    // annotations, are not counted.
    EXPECT_EQ(views, 2);
}

INSTANTIATE_TEST_SUITE_P(Step, TessellatedFiles,
                         ::testing::Values("bug32745_pmi1.stp", "bug29241.stp"));

Node* RootOf(velmscene::StepScene& scene) {
    VELMVisualizationExporter& consumer = scene.merged;
    Node* root = nullptr;
    consumer.GetSceneRoot(root);
    return root;
}

// The annotation nodes of a read scene by the PID of their PMI body.
std::map<std::string, Node*> AnnotationNodes(Node& node) {
    // Walks the tree with a stack of its own instead of recursion. Nodes without a PMI body are
    // not entered in the map, but their children are still visited.
    std::map<std::string, Node*> nodes;
    std::vector<Node*> stack{&node};
    while (!stack.empty()) {
        Node* next = stack.back();
        stack.pop_back();
        VELMVisualizationPMIBody* body = nullptr;
        VELMString pid;
        // The order matters: body is used only once it has been fetched.
        if (next->GetVisualizationPMIBody(body).IsSuccess() && body->GetPID(pid).IsSuccess()) {
            // A later node with the same PID replaces the earlier one, so a count of 1 in this map
            // says that an annotation is there, not how many nodes carry its PID.
            nodes[pid.toUTF8()] = next;
        }
        for (Node* child : velmscene::ChildrenOf(*next)) {
            stack.push_back(child);
        }
    }
    return nodes;
}

// The node must have a PMI body, as those listed by AnnotationNodes do.
VELMVisualizationPMIBody& BodyOf(Node& node) {
    VELMVisualizationPMIBody* body = nullptr;
    node.GetVisualizationPMIBody(body);
    return *body;
}

// Copies the points of one wire as flat x, y, z floats. When any step fails the result is empty,
// which the callers' comparisons and size checks then report.
std::vector<float> WirePoints(VELMVisualizationPMIBody& body, int index) {
    VELMVisualizationWire* wire = nullptr;
    VELMVisualizationPointsArray* array = nullptr;
    const float* xyz = nullptr;
    int count = 0;
    if (body.GetWire(index, wire).IsFailure() || wire->GetPoints(array).IsFailure() ||
        array->GetPoints(xyz, count).IsFailure()) {
        return {};
    }
    // count is in points, three floats each.
    return std::vector<float>(xyz, xyz + 3 * count);
}

// Gives the strings in the body's own order, so a comparison with the file's literals checks the
// order of a composite text too.
std::vector<std::string> Strings(VELMVisualizationPMIBody& body) {
    std::vector<std::string> strings;
    int count = 0;
    body.GetTextCount(count);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationText* text = nullptr;
        VELMString string;
        VELMVisualizationTextProperties* properties = nullptr;
        VELMVisualizationColor* color = nullptr;
        body.GetText(i, text);
        text->GetText(string, properties, color);
        strings.push_back(string.toUTF8());
    }
    return strings;
}

// The filled triangles beside an annotation's strokes: the node's mesh body, under the
// annotation's PID.
TEST(StepDrawnPmi, FillsAreTheAnnotationNodesMeshUnderItsPid) {
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(StepPath("bug32745_pmi1.stp"));
    ASSERT_TRUE(scene);
    const StepText step(StepPath("bug32745_pmi1.stp"));
    const std::map<std::string, Node*> nodes = AnnotationNodes(*RootOf(*scene));
    for (int occurrence : step.OfType("TESSELLATED_ANNOTATION_OCCURRENCE")) {
        const std::string pid = velmscene::step::DrawnPID(occurrence);
        SCOPED_TRACE(pid);
        ASSERT_EQ(nodes.count(pid), 1u);
        const ExpectedTessellated expected = ExpectTessellated(step, occurrence);
        int wires = 0;
        BodyOf(*nodes.at(pid)).GetWireCount(wires);
        EXPECT_EQ(wires, expected.curves);
        VELMVisualizationMeshBody* fills = nullptr;
        // Required of each occurrence, as this file draws every one of its tessellated annotations
        // with a fill.
        ASSERT_TRUE(nodes.at(pid)->GetVisualizationMeshBody(fills).IsSuccess());
        VELMString fillsPid;
        fills->GetPID(fillsPid);
        EXPECT_EQ(fillsPid.toUTF8(), pid);
        EXPECT_EQ(velmscene::CountBody(fills).triangles, expected.triangles);
    }
}

// The literals of a text occurrence's item: a text literal, a dimension text (simple, or a
// complex record with a literal part), each literal of a composite text.
void Literals(const StepText& step, int item, std::vector<std::string>& strings) {
    // Composite texts are followed member by member in file order, so a composite inside a
    // composite is flattened into the same list.
    if (const Value* composite = step.Part(item, "COMPOSITE_TEXT")) {
        for (const Value& member : composite->list.at(1).list) {
            Literals(step, Ref(member), strings);
        }
    } else if (const Value* literal = step.Part(item, "TEXT_LITERAL")) {
        // A simple literal has its name at 0 and its text at 1, as in TEXT_LITERAL('','NOTE',...).
        // In a complex record the name belongs to another part and the text is at 0. Asking for
        // TEXT_LITERAL before the dimension text matters: a complex dimension text has both parts,
        // and its string is in the literal one.
        strings.push_back(literal->list.at(step.At(item).kind == Value::kList ? 0 : 1).text);
    } else if (const Value* dimension = step.Part(item, "DIMENSION_TEXT_ASSOCIATIVITY")) {
        strings.push_back(dimension->list.at(1).text);
    } else {
        ADD_FAILURE() << "#" << item << " is no text";
    }
}

// Adds up the segments between neighbouring points; no point or a single one gives 0. For (0,0,5),
// (2,0,5), (2,2,5) it is 2 + 2 = 4.
double Length(const std::vector<float>& xyz) {
    double length = 0;
    for (std::size_t k = 3; k + 2 < xyz.size(); k += 3) {
        length +=
            std::sqrt(std::pow(xyz[k] - xyz[k - 3], 2) + std::pow(xyz[k + 1] - xyz[k - 2], 2) +
                      std::pow(xyz[k + 2] - xyz[k - 1], 2));
    }
    return length;
}

// The AP214 drawing: every curve occurrence and text occurrence arrives with its strings, each
// shown by one view; every linear dimension's dimension line, drawn on the sheet at its view's
// scale, is in the model as long as the value its dimension text gives.
TEST(StepDrawnPmi, DrawingSheetAnnotationsArriveInTheModelThroughTheirViews) {
    const std::string path = StepPath("trj5_d3-tc-214.stp");
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(path);
    ASSERT_TRUE(scene);
    const StepText step(path);
    const std::map<std::string, Node*> nodes = AnnotationNodes(*RootOf(*scene));

    const std::vector<int> curves = step.OfType("ANNOTATION_CURVE_OCCURRENCE");
    const std::vector<int> texts = step.OfType("ANNOTATION_TEXT_OCCURRENCE");
    // Includes curves written as a part of a complex record, such as dimension curves, since
    // OfType looks into the parts.
    EXPECT_EQ(curves.size(), 24u);
    int literals = 0;
    for (int curve : curves) {
        const std::string pid = velmscene::step::DrawnPID(curve);
        ASSERT_EQ(nodes.count(pid), 1u) << pid;
        // Six floats are two points, the least that makes a line.
        EXPECT_GE(WirePoints(BodyOf(*nodes.at(pid)), 0).size(), 6u) << pid;
    }
    for (int text : texts) {
        const std::string pid = velmscene::step::DrawnPID(text);
        ASSERT_EQ(nodes.count(pid), 1u) << pid;
        std::vector<std::string> strings;
        // The STYLED_ITEM part of a complex record holds the styles and then the item, without a
        // name in front.
        Literals(step, Ref(step.Part(text, "STYLED_ITEM")->list.at(1)), strings);
        EXPECT_EQ(Strings(BodyOf(*nodes.at(pid))), strings) << pid;
        literals += static_cast<int>(strings.size());
    }
    EXPECT_GT(literals, static_cast<int>(texts.size())); // a composite text holds several

    // Each occurrence is shown by exactly one view.
    VELMVisualizationExporter& consumer = scene->merged;
    VELMVisualizationCaptureArray* captures = nullptr;
    ASSERT_TRUE(consumer.GetCaptures(captures).IsSuccess());
    int captureCount = 0;
    captures->GetCaptureCount(captureCount);
    std::map<std::string, int> shown;
    for (int i = 0; i < captureCount; ++i) {
        VELMVisualizationCapture* capture = nullptr;
        VELMVisualizationPIDArray* pids = nullptr;
        captures->GetCapture(i, capture);
        ASSERT_TRUE(capture->GetAnnotationPIDs(pids).IsSuccess());
        int count = 0;
        pids->GetPIDCount(count);
        for (int k = 0; k < count; ++k) {
            VELMString pid;
            pids->GetPID(k, pid);
            // Counts over all captures, so an annotation listed by two views reaches 2. One that
            // no view lists reads as 0 below, and both fail the check for 1.
            ++shown[pid.toUTF8()];
        }
    }
    for (int id : curves) {
        EXPECT_EQ(shown[velmscene::step::DrawnPID(id)], 1) << id;
    }
    for (int id : texts) {
        EXPECT_EQ(shown[velmscene::step::DrawnPID(id)], 1) << id;
    }

    int dimensions = 0;
    for (int callout : step.OfType("LINEAR_DIMENSION")) {
        double value = -1, length = -1;
        // These callouts are complex records, so the contents are the first parameter of the
        // DRAUGHTING_CALLOUT part.
        for (const Value& member : step.Part(callout, "DRAUGHTING_CALLOUT")->list.at(0).list) {
            const int id = Ref(member);
            if (step.Part(id, "DIMENSION_CURVE")) {
                length = Length(WirePoints(BodyOf(*nodes.at(velmscene::step::DrawnPID(id))), 0));
            }
            const int item = Ref(step.Part(id, "STYLED_ITEM")->list.at(1));
            if (step.Part(item, "DIMENSION_TEXT_ASSOCIATIVITY")) {
                std::vector<std::string> strings;
                Literals(step, item, strings);
                // atof takes the leading number of the first literal and stops at whatever follows
                // it.
                value = std::atof(strings.at(0).c_str());
            }
        }
        // Ties the geometry to the text: a length of 50 drawn at 1:2 is 25 on the sheet and has to
        // be 50 again in the model. An annotation left at sheet size would fail here.
        EXPECT_NEAR(length, value, 1e-3) << "callout #" << callout;
        ++dimensions;
    }
    EXPECT_EQ(dimensions, 6);

    // Pre-defined symbols have no geometry: each is left out with a warning.
    const std::vector<std::string>& warnings = scene->report.warnings;
    const std::vector<int> symbols = step.OfType("ANNOTATION_SYMBOL_OCCURRENCE");
    // Equal numbers, together with a match for every symbol below, leave no room for warnings
    // about anything else in the drawing.
    EXPECT_EQ(warnings.size(), symbols.size()) << ::testing::PrintToString(warnings);
    for (int symbol : symbols) {
        // The colon after the id keeps #41 from matching a warning about #411.
        const std::string line = "#" + std::to_string(symbol) + ": pre-defined symbol '";
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&line](const std::string& w) {
            // rfind with position 0 looks only at the start of the string, so this asks whether
            // the warning begins with the line.
            return w.rfind(line, 0) == 0;
        })) << line;
    }

    // The tool keeps its wording.
    std::string output;
    EXPECT_EQ(velmscene::testing::RunTool("import '" + path + "'", output), 0) << output;
    // 411 and 405 are record numbers of this STEP file, so the two expectations depend on the file
    // as well as on the tool's wording.
    EXPECT_NE(output.find("(TAO#411): 1 polylines, 0 texts"), std::string::npos) << output;
    EXPECT_NE(output.find("(TAO#405): 0 polylines, 3 texts"), std::string::npos) << output;
}

} // namespace

namespace {

// A small part (the screw) with annotations of every kind written after it, odd ones among
// them.
const char* const kAnnotations = R"(
#5000=COLOUR_RGB('',1.,0.,0.);
#5001=CURVE_STYLE('',#5002,POSITIVE_LENGTH_MEASURE(0.1),#5000);
#5002=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');
#5003=PRESENTATION_STYLE_ASSIGNMENT((#5001));
#5010=COORDINATES_LIST('',3,((0.,0.,0.),(1.,0.,0.),(1.,1.,0.)));
#5011=TESSELLATED_CURVE_SET('',#5010,((1,2,3)));
#5012=TESSELLATED_GEOMETRIC_SET('',(#5011));
#5013=TESSELLATED_ANNOTATION_OCCURRENCE('Note.1',(#5003),#5012);
#5021=TESSELLATED_CURVE_SET('',#5010,());
#5022=TESSELLATED_GEOMETRIC_SET('',(#5021));
#5023=TESSELLATED_ANNOTATION_OCCURRENCE('Note.2',(#5003),#5022);
#5040=CARTESIAN_POINT('',(10.,0.,0.));
#5041=DIRECTION('',(0.,0.,1.));
#5042=DIRECTION('',(0.,1.,0.));
#5043=AXIS2_PLACEMENT_3D('',#5040,#5041,#5042);
#5044=COMPLEX_TRIANGULATED_SURFACE_SET('',#5010,3,((0.,0.,1.)),(),((1,2,9)),());
#5045=(GEOMETRIC_REPRESENTATION_ITEM()REPOSITIONED_TESSELLATED_ITEM(#5043)REPRESENTATION_ITEM('')TESSELLATED_GEOMETRIC_SET((#5011,#5044))TESSELLATED_ITEM());
#5046=TESSELLATED_ANNOTATION_OCCURRENCE('Note.4',(#5003),#5045);
#5047=COMPLEX_TRIANGULATED_SURFACE_SET('',#5010,3,((0.,0.,1.)),(),((1,2,3)),());
#5048=(GEOMETRIC_REPRESENTATION_ITEM()REPOSITIONED_TESSELLATED_ITEM(#5043)REPRESENTATION_ITEM('')TESSELLATED_GEOMETRIC_SET((#5047))TESSELLATED_ITEM());
#5049=TESSELLATED_ANNOTATION_OCCURRENCE('Note.6',(#5003),#5048);
#5050=TESSELLATED_ANNOTATION_OCCURRENCE('Note.5',(#5003),#5040);
#5060=CARTESIAN_POINT('',(0.,0.,5.));
#5061=CARTESIAN_POINT('',(2.,0.,5.));
#5062=CARTESIAN_POINT('',(2.,2.,5.));
#5063=POLYLINE('',(#5060,#5061,#5062));
#5064=ANNOTATION_CURVE_OCCURRENCE('Leader',(#5003),#5063);
#5070=CIRCLE('',#5043,4.);
#5071=GEOMETRIC_CURVE_SET('',(#5070));
#5072=ANNOTATION_CURVE_OCCURRENCE('Circle',(#5003),#5071);
#5080=TEXT_STYLE_FOR_DEFINED_FONT(#5000);
#5081=TEXT_STYLE_WITH_BOX_CHARACTERISTICS('',#5080,(BOX_HEIGHT(3.5)));
#5082=PRESENTATION_STYLE_ASSIGNMENT((#5081));
#5083=DRAUGHTING_PRE_DEFINED_TEXT_FONT('ISO 3098-1 font A');
#5084=TEXT_LITERAL('','NOTE',#5043,'baseline left',.RIGHT.,#5083);
#5085=ANNOTATION_TEXT_OCCURRENCE('Text',(#5082),#5084);
#5090=POLYLINE('',(#5060));
#5091=ANNOTATION_CURVE_OCCURRENCE('Short',(#5003),#5090);
#5095=INVISIBILITY((#5064));
#5096=PRESENTATION_LAYER_ASSIGNMENT('hidden','',(#5072));
#5097=INVISIBILITY((#5096));
#5100=CARTESIAN_POINT('',(0.,0.,10.));
#5101=CARTESIAN_POINT('',(4.,0.,10.));
#5102=CARTESIAN_POINT('',(4.,4.,10.));
#5103=CARTESIAN_POINT('',(0.,4.,10.));
#5105=POLYLINE('',(#5100,#5101,#5102,#5103,#5100));
#5110=CARTESIAN_POINT('',(1.,1.,10.));
#5111=CARTESIAN_POINT('',(3.,1.,10.));
#5112=CARTESIAN_POINT('',(3.,3.,10.));
#5113=CARTESIAN_POINT('',(1.,3.,10.));
#5115=POLYLINE('',(#5110,#5113,#5112,#5111,#5110));
#5116=ANNOTATION_FILL_AREA('',(#5105,#5115));
#5117=CARTESIAN_POINT('',(0.5,0.5,10.));
#5118=ANNOTATION_FILL_AREA_OCCURRENCE('Frame',(#5003),#5116,#5117);
#5120=CARTESIAN_POINT('',(0.,0.,20.));
#5121=CARTESIAN_POINT('',(1.,0.,20.));
#5122=CARTESIAN_POINT('',(2.,0.,20.));
#5123=POLYLINE('',(#5120,#5121));
#5124=POLYLINE('',(#5122,#5121));
#5125=DIRECTION('',(0.,1.,0.));
#5126=VECTOR('',#5125,3.);
#5127=LINE('',#5122,#5126);
#5128=TRIMMED_CURVE('',#5127,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(1.)),.T.,.PARAMETER.);
#5129=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#5123);
#5130=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.F.,#5124);
#5131=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#5128);
#5132=COMPOSITE_CURVE('',(#5129,#5130,#5131),.F.);
#5133=ANNOTATION_CURVE_OCCURRENCE('Chain',(#5003),#5132);
#5140=CIRCLE('',#5043,-1.);
#5141=ANNOTATION_CURVE_OCCURRENCE('Inside out',(#5003),#5140);
)";

// The triangles of a body's first face as their corners, nine floats each.
std::vector<std::vector<float>> Triangles(VELMVisualizationMeshBody& body) {
    std::vector<std::vector<float>> triangles;
    VELMVisualizationMesh* mesh = nullptr;
    VELMVisualizationPointsArray* points = nullptr;
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    const float* xyz = nullptr;
    int count = 0;
    // Any failure gives an empty list, and the area summed from it is then 0 and misses the
    // expected value.
    if (body.GetFace(0, mesh).IsFailure() || mesh->GetPoints(points).IsFailure() ||
        points->GetPoints(xyz, count).IsFailure() ||
        mesh->GetMeshDefinition(tessellations, color).IsFailure()) {
        return triangles;
    }
    VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format;
    const int* offsets = nullptr;
    int length = 0;
    tessellations->GetTessellationData(0, format, offsets, length);
    // Every three offsets are read as one separate triangle, so the face's first tessellation has
    // to be a plain triangle list and not a strip or fan.
    for (int i = 0; i + 2 < length; i += 3) {
        triangles.emplace_back();
        for (int k = 0; k < 3; ++k) {
            // The offsets count floats, not points: they are added to xyz without a factor of 3,
            // unlike the vertex numbers in fillTriangles.
            triangles.back().insert(triangles.back().end(), xyz + offsets[i + k],
                                    xyz + offsets[i + k] + 3);
        }
    }
    return triangles;
}

// Writes the screw with kAnnotations added to its data section and returns the new file's path.
// The added records use ids from #5000 up, which must stay clear of the screw's own.
std::string FixturePath() {
    const std::string scratch = std::string(VELM_SCENE_SCRATCH) + "/step";
    std::filesystem::create_directories(scratch);
    std::string text = FileText(StepPath("screw.step"));
    // The last ENDSEC; closes the data section, an earlier one the header, hence the search from
    // the end.
    text.insert(text.rfind("ENDSEC;"), kAnnotations);
    const std::string path = scratch + "/annotated-screw.step";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A node counts as hidden only when its attributes say so; missing attributes or a failed call
// give false.
bool Hidden(Node& node) {
    VELMVisualizationAttributes* attributes = nullptr;
    VELMVisualizationHiddenHandle hidden;
    bool flag = false;
    return node.GetAttributes(attributes).IsSuccess() &&
           attributes->GetHidden(hidden).IsSuccess() && hidden->GetHidden(flag).IsSuccess() && flag;
}

// Each kind of annotation arrives as the file draws it; each odd item is left out with a
// warning naming it, and the rest of the file is read.
TEST(StepDrawnPmi, EveryKindArrivesAndOddItemsAreLeftOutWithAWarning) {
    const std::string path = FixturePath();
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(path);
    ASSERT_TRUE(scene);
    // Shows that the part's own shape is still read although odd annotations stand in the same
    // file.
    EXPECT_GT(scene->report.faces, 0);
    const std::vector<std::string>& warnings = scene->report.warnings;
    auto warned = [&warnings](const std::string& entity, const std::string& what) {
        return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& line) {
            // The warning has to begin with the entity and a colon; the wording may stand anywhere
            // in it.
            return line.rfind(entity + ": ", 0) == 0 && line.find(what) != std::string::npos;
        });
    };
    struct Odd {
        const char* entity;
        const char* what;
    };
    // Some items bring two warnings, one for the geometry and one for the occurrence left with
    // nothing to draw: #5021 and #5023, #5040 and #5050, #5090 and #5091. #5044 has no such
    // partner, since its occurrence still has a curve.
    for (const Odd& odd :
         {Odd{"#5021", "holds no curves"}, Odd{"#5023", "draws nothing"},
          Odd{"#5044", "names point 9 of 3"}, Odd{"#5040", "cannot draw a StepGeom_CartesianPoint"},
          Odd{"#5050", "draws nothing"}, Odd{"#5090", "fewer than two points"},
          Odd{"#5091", "draws nothing"}}) {
        EXPECT_TRUE(warned(odd.entity, odd.what)) << odd.entity << " " << odd.what;
    }
    // Seven of the nine are matched by their text above. An odd record added to kAnnotations
    // raises this number by the warnings it causes.
    EXPECT_EQ(warnings.size(), 9u) << ::testing::PrintToString(warnings);

    // Not const, so that operator[] can be used. It would insert a null node for a missing PID,
    // which is why each lookup below comes after an ASSERT on the count.
    std::map<std::string, Node*> nodes = AnnotationNodes(*RootOf(*scene));
    for (const char* dropped : {"TAO#5023", "TAO#5050", "TAO#5091"}) {
        EXPECT_EQ(nodes.count(dropped), 0u) << dropped;
    }
    const std::vector<float> curve = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    ASSERT_EQ(nodes.count("TAO#5013"), 1u);
    // Exact equality works here, as small whole numbers are held exactly by floats.
    EXPECT_EQ(WirePoints(BodyOf(*nodes["TAO#5013"]), 0), curve);

    // Repositioned: the placement at (10, 0, 0) turns x into y; its malformed fill is left
    // out, its curves kept; a good fill is kept as the node's mesh.
    ASSERT_EQ(nodes.count("TAO#5046"), 1u);
    // The point (1, 1, 0) becomes (10, 0, 0) + 1 * (0, 1, 0) + 1 * (-1, 0, 0) = (9, 1, 0).
    EXPECT_EQ(WirePoints(BodyOf(*nodes["TAO#5046"]), 0),
              std::vector<float>({10, 0, 0, 10, 1, 0, 9, 1, 0}));
    VELMVisualizationMeshBody* fills = nullptr;
    // The only strip of #5044 names point 9 of a list of three, so no fill remains and the node
    // has no mesh body at all.
    EXPECT_TRUE(nodes["TAO#5046"]->GetVisualizationMeshBody(fills).IsFailure());
    ASSERT_EQ(nodes.count("TAO#5049"), 1u);
    ASSERT_TRUE(nodes["TAO#5049"]->GetVisualizationMeshBody(fills).IsSuccess());
    // The strip 1, 2, 3 makes one triangle. This annotation has no curves, yet it is found in the
    // map, so a fill alone is enough for a node with a PMI body.
    EXPECT_EQ(velmscene::CountBody(fills).triangles, 1);

    ASSERT_EQ(nodes.count("TAO#5064"), 1u);
    EXPECT_EQ(WirePoints(BodyOf(*nodes["TAO#5064"]), 0),
              std::vector<float>({0, 0, 5, 2, 0, 5, 2, 2, 5}));
    // #5095 hides this occurrence directly, while nothing hides #5013.
    EXPECT_TRUE(Hidden(*nodes["TAO#5064"]));
    EXPECT_FALSE(Hidden(*nodes["TAO#5013"]));

    // The circle, on an invisible layer, within the faces' deflection everywhere along its
    // chords.
    ASSERT_EQ(nodes.count("TAO#5072"), 1u);
    // Hidden by way of its layer: #5097 names the layer #5096, which in turn lists the occurrence.
    EXPECT_TRUE(Hidden(*nodes["TAO#5072"]));
    const std::vector<float> circle = WirePoints(BodyOf(*nodes["TAO#5072"]), 0);
    ASSERT_GE(circle.size(), 3u * 8);
    const double deflection = scene->report.linearDeflection;
    for (std::size_t k = 0; k + 5 < circle.size(); k += 3) {
        // The points have to lie on the circle itself, of radius 4 about the placement's origin
        // (10, 0, 0).
        EXPECT_NEAR(std::hypot(circle[k] - 10.0, circle[k + 1]), 4.0, 1e-5);
        EXPECT_EQ(circle[k + 2], 0.0f);
        // A chord is farthest from its arc at its middle, so 4 minus the middle's distance from
        // the centre is the chord's error. Chords of an eighth turn would be off by 4 * (1 - cos
        // 22.5°), about 0.30. The one percent on top allows for rounding.
        const double middle = std::hypot(0.5 * (circle[k] + circle[k + 3]) - 10.0,
                                         0.5 * (circle[k + 1] + circle[k + 4]));
        EXPECT_LE(4.0 - middle, deflection * 1.01);
    }
    // Compares the x of the first and the last point, which agree when the polyline runs the full
    // turn.
    EXPECT_NEAR(circle[0], circle[circle.size() - 3], 1e-5);

    // A composite curve, segment after segment, each in its sense: a polyline, a polyline
    // run backwards, a trimmed line three long.
    ASSERT_EQ(nodes.count("TAO#5133"), 1u);
    const std::vector<float> chain = WirePoints(BodyOf(*nodes["TAO#5133"]), 0);
    // At least four points, which also keeps the ranges taken below inside the vector.
    ASSERT_GE(chain.size(), 12u);
    // #5124 is written from x = 2 to x = 1 and its segment has sense .F., so it is run from 1 to
    // 2. The joint at x = 1, shared by both polylines, is expected only once.
    EXPECT_EQ(std::vector<float>(chain.begin(), chain.begin() + 9),
              std::vector<float>({0, 0, 20, 1, 0, 20, 2, 0, 20}));
    // The line starts at (2, 0, 20) and its vector is 3 long along y, so parameter 1 is at (2, 3,
    // 20). Only the end is compared, leaving open how many points the line gets.
    EXPECT_EQ(std::vector<float>(chain.end() - 3, chain.end()), std::vector<float>({2, 3, 20}));
    // 1 + 1 + 3 for the three segments; a gap or a stretch run twice would change the sum.
    EXPECT_NEAR(Length(chain), 5.0, 1e-6);

    // The text at its placement, as high as its box.
    ASSERT_EQ(nodes.count("TAO#5085"), 1u);
    VELMVisualizationText* text = nullptr;
    VELMString string;
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    ASSERT_TRUE(BodyOf(*nodes["TAO#5085"]).GetText(0, text).IsSuccess());
    text->GetText(string, properties, color);
    EXPECT_EQ(string.toUTF8(), "NOTE");
    float anchor[3], direction[3], normal[3];
    properties->GetTextProperties(anchor, direction, normal);
    // Anchor, direction and normal are the origin, the x and the z of placement #5043.
    EXPECT_EQ(std::vector<float>(anchor, anchor + 3), std::vector<float>({10, 0, 0}));
    EXPECT_EQ(std::vector<float>(direction, direction + 3), std::vector<float>({0, 1, 0}));
    EXPECT_EQ(std::vector<float>(normal, normal + 3), std::vector<float>({0, 0, 1}));
    VELMVisualizationFontHandle font;
    float height = 0;
    ASSERT_TRUE(properties->GetFont(font).IsSuccess());
    EXPECT_TRUE(font->GetTextHeight(height).IsSuccess());
    // From BOX_HEIGHT(3.5) in the text's style; 3.5 is exact as a float, so no tolerance is
    // needed.
    EXPECT_EQ(height, 3.5f);

    // The fill area: outlined by its two boundaries, filled between them.
    ASSERT_EQ(nodes.count("TAO#5118"), 1u);
    int outlines = 0;
    BodyOf(*nodes["TAO#5118"]).GetWireCount(outlines);
    EXPECT_EQ(outlines, 2);
    ASSERT_TRUE(nodes["TAO#5118"]->GetVisualizationMeshBody(fills).IsSuccess());
    double area = 0;
    for (const std::vector<float>& t : Triangles(*fills)) {
        const double ux = t[3] - t[0], uy = t[4] - t[1], vx = t[6] - t[0], vy = t[7] - t[1];
        // Half the cross product of two edges, with its sign. The corners (0,0), (4,0), (4,4) give
        // 0.5 * (4 * 4 - 0 * 4) = 8; a triangle facing the other way would be subtracted and spoil
        // the sum.
        area += 0.5 * (ux * vy - uy * vx); // facing +z, as the boundaries run
        const double cx = (t[0] + t[3] + t[6]) / 3, cy = (t[1] + t[4] + t[7]) / 3;
        // A triangle whose centre is within the inner square would cover the hole.
        EXPECT_FALSE(cx > 1 && cx < 3 && cy > 1 && cy < 3) << cx << " " << cy;
        EXPECT_EQ(t[2], 10.0f);
    }
    // The outer square is 4 by 4 and the hole 2 by 2, although the hole's boundary runs the
    // opposite way round.
    EXPECT_NEAR(area, 16.0 - 4.0, 1e-4);

    // The tool's reader hands the warnings on.
    velmscene::Visualization into;
    velmscene::Report report;
    // Reads the same file again into a fresh scene and report, so the warnings have to come out
    // the same and in the same order.
    ASSERT_EQ(velmscene::ReadStepFile(path, velmscene::ReadOptions(), into, report),
              velmscene::Outcome::kDone)
        << report.error;
    EXPECT_EQ(report.warnings, warnings);
}

} // namespace
