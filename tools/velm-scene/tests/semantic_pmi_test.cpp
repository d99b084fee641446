// SPDX-License-Identifier: Apache-2.0
// Semantic PMI read from the STEP file's entities: an item the file draws travels as data with
// its drawing; an item it does not draw gets a drawing of its own (dimension lines, arrows,
// frames, datum triangles). Every value checked comes from the file's own text.
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunTool.h"
#include "SceneWalk.h"
#include "StepFiles.h"
#include "readers/StepPmiPresentation.h"
#include "readers/StepReader.h"
#include "readers/StepSemanticValues.h"

namespace {

using velmscene::testing::ReadStepScene;

using Node = VELMVisualizationSceneGraphNode;
using velmscene::SemanticPmi;

std::string DataPath(const std::string& name) {
    return std::string(VELM_STEP_DATA) + "/" + name;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The file's records by number: each record's text after "=", up to its ";" (quoted texts
// kept whole).
std::map<int, std::string> Records(const std::string& text) {
    std::map<int, std::string> records;
    const std::size_t data = text.find("DATA;");
    for (std::size_t at = text.find('#', data); at != std::string::npos;
         at = text.find('#', at + 1)) {
        const std::size_t equals = text.find_first_not_of("0123456789", at + 1);
        if (equals == std::string::npos || text[equals] != '=' ||
            (at > 0 && text[at - 1] != '\n' && text[at - 1] != ';')) {
            continue;
        }
        std::size_t end = equals + 1;
        for (bool quoted = false; end < text.size() && (quoted || text[end] != ';'); ++end) {
            quoted = text[end] == '\'' ? !quoted : quoted;
        }
        records[std::stoi(text.substr(at + 1, equals - at - 1))] =
            text.substr(equals + 1, end - equals - 1);
        at = end;
    }
    return records;
}

// The entity numbers a record names, in order.
std::vector<int> References(const std::string& record) {
    std::vector<int> numbers;
    for (std::size_t at = record.find('#'); at != std::string::npos;
         at = record.find('#', at + 1)) {
        if (at + 1 < record.size() && std::isdigit(static_cast<unsigned char>(record[at + 1]))) {
            numbers.push_back(std::atoi(record.c_str() + at + 1));
        }
    }
    return numbers;
}

// The number in a record's "LENGTH_MEASURE(x)".
double MeasureIn(const std::string& record) {
    const std::size_t at = record.find("LENGTH_MEASURE(");
    EXPECT_NE(at, std::string::npos) << record;
    return at == std::string::npos ? 0.0 : std::strtod(record.c_str() + at + 15, nullptr);
}

std::string Field(const SemanticPmi& semantic, const std::string& name, int occurrence = 0) {
    for (const auto& [key, value] : semantic.fields) {
        if (key == name && occurrence-- == 0) {
            return value;
        }
    }
    return "(none)";
}

double Number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// Every annotation body of the scene by PID, and the name of its node.
struct Annotation {
    VELMVisualizationPMIBody* body = nullptr;
    std::string kind;
    bool shows = false; // polylines, texts or triangles
};

std::map<std::string, Annotation> AnnotationsOf(velmscene::StepScene& scene) {
    std::map<std::string, Annotation> annotations;
    VELMVisualizationSceneGraphNode* root = nullptr;
    static_cast<VELMVisualizationExporter&>(scene.merged).GetSceneRoot(root);
    std::vector<Node*> stack{root};
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        for (Node* child : velmscene::ChildrenOf(*node)) {
            stack.push_back(child);
        }
        VELMVisualizationPMIBody* body = nullptr;
        if (node->GetVisualizationPMIBody(body).IsSuccess() && body) {
            VELMString pid, kind;
            body->GetPID(pid);
            node->GetName(kind);
            int wires = 0, texts = 0, faces = 0;
            body->GetWireCount(wires);
            body->GetTextCount(texts);
            VELMVisualizationMeshBody* mesh = nullptr;
            if (node->GetVisualizationMeshBody(mesh).IsSuccess() && mesh) {
                mesh->GetFaceCount(faces);
            }
            annotations[pid.toUTF8()] = {body, kind.toUTF8(), wires + texts + faces > 0};
        }
    }
    return annotations;
}

// The nominal value and, when a plus minus tolerance names it, the deviations of dimension
// #id, as the file writes them.
struct FileDimension {
    double nominal = 0;
    bool deviated = false;
    double lower = 0, upper = 0;
};

FileDimension DimensionInFile(const std::map<int, std::string>& records, int id) {
    FileDimension dimension;
    for (const auto& [number, record] : records) {
        const std::vector<int> refs = References(record);
        if (record.rfind("DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(", 0) == 0 &&
            refs.front() == id) {
            // The item named the nominal value, else (AP214) the only measure.
            bool named = false;
            for (int item : References(records.at(refs[1]))) {
                const std::string& text = records.at(item);
                if (text.find("'nominal value'") != std::string::npos) {
                    dimension.nominal = MeasureIn(text);
                    named = true;
                } else if (!named && text.find("LENGTH_MEASURE(") != std::string::npos) {
                    dimension.nominal = MeasureIn(text);
                }
            }
        }
        if (record.rfind("PLUS_MINUS_TOLERANCE(", 0) == 0 && refs[1] == id) {
            const std::vector<int> bounds = References(records.at(refs[0]));
            dimension.deviated = true;
            dimension.lower = MeasureIn(records.at(bounds[0]));
            dimension.upper = MeasureIn(records.at(bounds[1]));
        }
    }
    return dimension;
}

// The contents of a callout record: the entities its list names.
std::vector<int> CalloutContents(const std::string& record) {
    const std::size_t open = record.find("DRAUGHTING_CALLOUT(");
    return References(record.substr(open, record.find(')', open) - open));
}

// Each dimension the file draws, with the annotation occurrences that draw it: AP242 links
// them by a draughting model item association (to a callout), AP214 by the dimension's text
// (a mapped item from its representation to the text's callout) and the callout relationship
// from that callout to the one of its curves.
std::map<int, std::vector<int>> DrawingsInFile(const std::map<int, std::string>& records) {
    std::map<int, std::vector<int>> drawings;
    std::map<int, int> dimensionOfRepresentation;
    std::map<int, std::vector<int>> relatedCallouts;
    for (const auto& [number, record] : records) {
        const std::vector<int> refs = References(record);
        if (record.rfind("DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(", 0) == 0) {
            dimensionOfRepresentation[refs[1]] = refs[0];
        } else if (record.find("DIMENSION_CALLOUT_RELATIONSHIP(") != std::string::npos) {
            relatedCallouts[refs[1]].push_back(refs[0]);
        }
    }
    for (const auto& [number, record] : records) {
        const std::vector<int> refs = References(record);
        if (record.find("'PMI representation to presentation link'") != std::string::npos) {
            drawings[refs[0]] = CalloutContents(records.at(refs[2]));
        } else if (record.find("DIMENSION_TEXT_ASSOCIATIVITY") != std::string::npos) {
            int map = 0, callout = 0;
            for (int ref : refs) {
                map = records.at(ref).rfind("REPRESENTATION_MAP(", 0) == 0 ? ref : map;
                callout = records.at(ref).find("DRAUGHTING_CALLOUT(") != std::string::npos
                              ? ref
                              : callout;
            }
            const int dimension = dimensionOfRepresentation.at(References(records.at(map))[1]);
            std::vector<int>& drawn = drawings[dimension];
            drawn = CalloutContents(records.at(callout));
            for (int curves : relatedCallouts[callout]) {
                for (int occurrence : CalloutContents(records.at(curves))) {
                    drawn.push_back(occurrence);
                }
            }
        }
    }
    return drawings;
}

// bug32745 draws each of its 10 semantic dimensions (AP242), trj5_d3 its 8 (AP214): the
// drawing carries its dimension's kind, value and deviations on every occurrence, and no
// second annotation is made for it.
TEST(SemanticPmi, EachDrawingCarriesItsDimensionAsTheFileGivesIt) {
    const struct {
        const char* file;
        std::size_t drawn;
    } files[] = {{"bug32745_pmi1.stp", 10}, {"trj5_d3-tc-214.stp", 8}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        const std::string path = DataPath(file.file);
        const std::map<int, std::string> records = Records(FileText(path));
        std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(path);
        ASSERT_TRUE(scene);
        const std::map<std::string, Annotation> annotations = AnnotationsOf(*scene);
        const std::map<int, std::vector<int>> drawings = DrawingsInFile(records);
        EXPECT_EQ(drawings.size(), file.drawn);
        for (const auto& [dimension, occurrences] : drawings) {
            SCOPED_TRACE("#" + std::to_string(dimension));
            ASSERT_FALSE(occurrences.empty());
            // The drawing presents the item where it shows anything; where it is empty (a kind
            // of drawing not read) a generated drawing stands in for it: one or the other.
            std::vector<std::string> presenting;
            for (int occurrence : occurrences) {
                const std::string pid = "TAO#" + std::to_string(occurrence);
                if (annotations.count(pid) && annotations.at(pid).shows) {
                    presenting.push_back(pid);
                }
            }
            const std::string generated = "SEM#" + std::to_string(dimension);
            if (presenting.empty()) {
                ASSERT_EQ(annotations.count(generated), 1u);
                EXPECT_TRUE(annotations.at(generated).shows);
                presenting.push_back(generated);
            } else {
                EXPECT_EQ(annotations.count(generated), 0u);
                for (int occurrence : occurrences) {
                    presenting.push_back("TAO#" + std::to_string(occurrence));
                }
            }
            const FileDimension expected = DimensionInFile(records, dimension);
            for (const std::string& pid : presenting) {
                ASSERT_EQ(scene->extras.semantic.count(pid), 1u) << pid;
                const SemanticPmi& semantic = scene->extras.semantic.at(pid);
                EXPECT_NE(semantic.kind.find("dimension"), std::string::npos) << semantic.kind;
                EXPECT_DOUBLE_EQ(Number(Field(semantic, "value")), expected.nominal);
                if (expected.deviated) {
                    EXPECT_DOUBLE_EQ(Number(Field(semantic, "upper")), expected.upper);
                    EXPECT_DOUBLE_EQ(Number(Field(semantic, "lower")), expected.lower);
                } else {
                    EXPECT_EQ(Field(semantic, "upper"), "(none)");
                }
            }
        }
        // Nothing of the semantic items is odd in these files.
        for (const std::string& warning : scene->report.warnings) {
            for (const auto& [dimension, occurrences] : drawings) {
                EXPECT_EQ(warning.find("#" + std::to_string(dimension) + " "), std::string::npos)
                    << warning;
            }
        }
    }
    // bug32745's features are faces of its B-rep: each dimension names some.
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(DataPath("bug32745_pmi1.stp"));
    ASSERT_TRUE(scene);
    for (const auto& [pid, semantic] : scene->extras.semantic) {
        EXPECT_FALSE(semantic.appliesTo.empty()) << pid;
    }
    // Its views show what presents the items their draughting models' callouts draw, with the
    // semantic content: 6 in view 02, 4 in view 03.
    const std::map<std::string, Annotation> annotations = AnnotationsOf(*scene);
    VELMVisualizationCaptureArray* captures = nullptr;
    ASSERT_TRUE(
        static_cast<VELMVisualizationExporter&>(scene->merged).GetCaptures(captures).IsSuccess());
    int count = 0;
    captures->GetCaptureCount(count);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationCapture* capture = nullptr;
        VELMVisualizationPIDArray* shown = nullptr;
        ASSERT_TRUE(captures->GetCapture(i, capture).IsSuccess());
        ASSERT_TRUE(capture->GetAnnotationPIDs(shown).IsSuccess());
        int pids = 0;
        shown->GetPIDCount(pids);
        EXPECT_EQ(pids, i == 0 ? 6 : 4);
        for (int k = 0; k < pids; ++k) {
            VELMString pid;
            shown->GetPID(k, pid);
            EXPECT_EQ(annotations.count(pid.toUTF8()), 1u) << pid.toUTF8();
            EXPECT_EQ(scene->extras.semantic.count(pid.toUTF8()), 1u) << pid.toUTF8();
        }
    }
}

// What the tests add to a copy of bug32745: a position tolerance with a cylindrical zone and
// the maximum material modifier on datums A and B, a parallelism tolerance on datum A again (a
// datum is one item however often it is referenced), a flatness tolerance, a size of two faces
// given by its limits; and what is dropped with a warning: a datum without a label, a
// tolerance without a magnitude, deviations whose bounds are no measures.
const char kFixture[] = R"(#9001=DATUM_FEATURE('A feature','',#11,.T.);
#9002=DATUM('A','',#11,.F.,'A');
#9003=SHAPE_ASPECT_RELATIONSHIP('','',#9001,#9002);
#9004=GEOMETRIC_ITEM_SPECIFIC_USAGE('','',#9001,#791,#372);
#9011=DATUM_FEATURE('B feature','',#11,.T.);
#9012=DATUM('B','',#11,.F.,'B');
#9013=SHAPE_ASPECT_RELATIONSHIP('','',#9011,#9012);
#9014=GEOMETRIC_ITEM_SPECIFIC_USAGE('','',#9011,#791,#438);
#9020=DATUM_REFERENCE_COMPARTMENT('','',#11,.F.,#9002,$);
#9021=DATUM_REFERENCE_COMPARTMENT('','',#11,.F.,#9012,$);
#9022=DATUM_SYSTEM('','',#11,.F.,(#9020,#9021));
#9023=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.75),#1627);
#9024=(GEOMETRIC_TOLERANCE('position','',#9023,#1585)GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE((#9022))GEOMETRIC_TOLERANCE_WITH_MODIFIERS((.MAXIMUM_MATERIAL_REQUIREMENT.))POSITION_TOLERANCE());
#9025=TOLERANCE_ZONE_FORM('cylindrical or circular');
#9026=TOLERANCE_ZONE('','',#11,.F.,(#9024),#9025);
#9030=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.25),#1627);
#9031=DATUM_REFERENCE_COMPARTMENT('','',#11,.F.,#9002,$);
#9032=DATUM_SYSTEM('','',#11,.F.,(#9031));
#9033=(GEOMETRIC_TOLERANCE('parallel','',#9030,#1597)GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE((#9032))PARALLELISM_TOLERANCE());
#9034=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.5),#1627);
#9035=FLATNESS_TOLERANCE('flat','',#9034,#1591);
#9045=SHAPE_ASPECT('two faces','',#11,.T.);
#9046=GEOMETRIC_ITEM_SPECIFIC_USAGE('','',#9045,#791,#372);
#9047=GEOMETRIC_ITEM_SPECIFIC_USAGE('','',#9045,#791,#74);
#9040=DIMENSIONAL_SIZE(#9045,'thickness');
#9041=MEASURE_REPRESENTATION_ITEM('upper limit',LENGTH_MEASURE(9.98),#1627);
#9042=MEASURE_REPRESENTATION_ITEM('lower limit',LENGTH_MEASURE(9.96),#1627);
#9043=SHAPE_DIMENSION_REPRESENTATION('',(#9041,#9042),#16);
#9044=DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(#9040,#9043);
#9050=DATUM('nameless','',#11,.F.,'');
#9060=FLATNESS_TOLERANCE('no magnitude','',$,#1591);
#9061=TOLERANCE_VALUE(#1591,#1600);
#9062=PLUS_MINUS_TOLERANCE(#9061,#9040);
)";

// A copy of bug32745 without what draws its dimensions (the associations to the drawings,
// and, unless keepPlaceholders, the placeholders that place their texts), with the fixture,
// and view 02 listing two of the placeholders' callouts.
std::string SemanticOnlyCopy(const std::string& name, bool keepPlaceholders) {
    const std::string scratch = std::string(VELM_SCENE_SCRATCH) + "/semantic";
    std::filesystem::create_directories(scratch);
    std::istringstream in(FileText(DataPath("bug32745_pmi1.stp")));
    std::string out, line;
    bool added = false;
    while (std::getline(in, line)) {
        if (line.find("'PMI representation to presentation link'") != std::string::npos ||
            (!keepPlaceholders && line.find("DRAUGHTING_MODEL_ITEM_ASSOCIATION_WITH_PLACEHOLDER") !=
                                      std::string::npos)) {
            continue;
        }
        // View 02 lists the placeholders' callouts of the radius #1603 and the distance #1715.
        const std::size_t view = line.find("#1057,#1314)");
        if (view != std::string::npos) {
            line.replace(view, 12, "#1057,#1314,#1604,#1716)");
        }
        if (!added && line.rfind("ENDSEC;", 0) == 0 && out.find("DATA;") != std::string::npos) {
            out += kFixture;
            added = true;
        }
        out += line + "\n";
    }
    const std::string path = scratch + "/" + name;
    std::ofstream(path, std::ios::binary) << out;
    return path;
}

struct PlacedText {
    std::string string;
    float anchor[3], direction[3], normal[3];
    float height = 0;
};

std::vector<PlacedText> TextsOf(VELMVisualizationPMIBody& body) {
    std::vector<PlacedText> texts;
    int count = 0;
    body.GetTextCount(count);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationText* text = nullptr;
        VELMString string;
        VELMVisualizationTextProperties* properties = nullptr;
        VELMVisualizationColor* color = nullptr;
        if (body.GetText(i, text).IsFailure() ||
            text->GetText(string, properties, color).IsFailure()) {
            continue;
        }
        PlacedText placed;
        placed.string = string.toUTF8();
        properties->GetTextProperties(placed.anchor, placed.direction, placed.normal);
        VELMVisualizationFontHandle font;
        if (properties->GetFont(font).IsSuccess() && font) {
            font->GetTextHeight(placed.height);
        }
        texts.push_back(placed);
    }
    return texts;
}

double Dot(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// True when two texts facing the same way cover each other in a view along that way: each the
// rectangle from its anchor along its direction (its width) and up (its height); two
// rectangles are apart when their shadows on one of their sides' directions are.
bool Cover(const PlacedText& a, const PlacedText& b) {
    if (std::fabs(Dot(a.normal, b.normal)) < 0.99) {
        return false;
    }
    auto corners = [](const PlacedText& t) {
        const float up[3] = {t.normal[1] * t.direction[2] - t.normal[2] * t.direction[1],
                             t.normal[2] * t.direction[0] - t.normal[0] * t.direction[2],
                             t.normal[0] * t.direction[1] - t.normal[1] * t.direction[0]};
        const double width = velmscene::step::TextWidth(t.string, t.height);
        std::vector<std::array<float, 3>> points;
        for (int corner = 0; corner < 4; ++corner) {
            std::array<float, 3> p;
            for (int k = 0; k < 3; ++k) {
                p[k] = t.anchor[k] + static_cast<float>((corner & 1 ? width : 0) * t.direction[k] +
                                                        (corner & 2 ? t.height : 0) * up[k]);
            }
            points.push_back(p);
        }
        return points;
    };
    const auto ca = corners(a), cb = corners(b);
    const double slack = 1e-3 * std::max(a.height, b.height);
    for (const auto* c : {&ca, &cb}) {
        for (int side : {1, 2}) {
            float axis[3];
            for (int k = 0; k < 3; ++k) {
                axis[k] = (*c)[static_cast<std::size_t>(side)][k] - (*c)[0][k];
            }
            const double length = std::sqrt(Dot(axis, axis));
            double lowA = 1e30, highA = -1e30, lowB = 1e30, highB = -1e30;
            for (int i = 0; i < 4; ++i) {
                const double pa = Dot(ca[static_cast<std::size_t>(i)].data(), axis) / length;
                const double pb = Dot(cb[static_cast<std::size_t>(i)].data(), axis) / length;
                lowA = std::min(lowA, pa);
                highA = std::max(highA, pa);
                lowB = std::min(lowB, pb);
                highB = std::max(highB, pb);
            }
            if (highA <= lowB + slack || highB <= lowA + slack) {
                return false;
            }
        }
    }
    return true;
}

// Without drawings every semantic item gets its own: dimension lines with arrows and extension
// lines, frames laid out into cells, datum labels with their triangle; values from the file's
// entities, texts at the placeholders' positions and heights, none covering another.
TEST(SemanticPmi, ItemsWithoutADrawingGetDimensionLinesFramesAndDatums) {
    for (const bool placeholders : {true, false}) {
        SCOPED_TRACE(placeholders ? "placed by the file" : "placed by the reader");
        const std::string path =
            SemanticOnlyCopy(placeholders ? "placed.stp" : "unplaced.stp", placeholders);
        const std::map<int, std::string> records = Records(FileText(path));
        std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(path);
        ASSERT_TRUE(scene);
        const std::map<std::string, Annotation> annotations = AnnotationsOf(*scene);
        const auto& semantic = scene->extras.semantic;

        int dimensions = 0;
        std::vector<PlacedText> all;
        for (const auto& [pid, annotation] : annotations) {
            const std::vector<PlacedText> texts = TextsOf(*annotation.body);
            all.insert(all.end(), texts.begin(), texts.end());
            if (pid.rfind("SEM#", 0) != 0 ||
                annotation.kind.find("Dimension") == std::string::npos) {
                continue;
            }
            SCOPED_TRACE(pid);
            ++dimensions;
            int wires = 0;
            annotation.body->GetWireCount(wires);
            // A dimension line, two extension lines and two arrows; a diameter or a radius
            // its line and its arrows.
            EXPECT_GE(wires, annotation.kind.find("Linear") != std::string::npos ? 5 : 2);
            ASSERT_EQ(texts.size(), 1u);
            ASSERT_EQ(semantic.count(pid), 1u);
            const int id = std::stoi(pid.substr(4));
            if (id < 9000) {
                const FileDimension expected = DimensionInFile(records, id);
                EXPECT_DOUBLE_EQ(Number(Field(semantic.at(pid), "value")), expected.nominal);
            }
            // The placeholders' boxes are 1.25 high; without them 1/40 of the diagonal.
            if (placeholders && id < 9000) {
                EXPECT_FLOAT_EQ(texts[0].height, 1.25f);
            } else {
                EXPECT_GT(texts[0].height, 0.5f);
            }
        }
        EXPECT_EQ(dimensions, 11);
        EXPECT_EQ(Field(semantic.at("SEM#9040"), "range"), "9.96 - 9.98");

        // The position tolerance: its frame's cells in order.
        ASSERT_EQ(semantic.count("SEM#9024"), 1u);
        const SemanticPmi& position = semantic.at("SEM#9024");
        EXPECT_EQ(position.kind, "position tolerance");
        EXPECT_EQ(Number(Field(position, "tolerance")), MeasureIn(records.at(9023)));
        EXPECT_EQ(Field(position, "zone"), "cylindrical or circular");
        EXPECT_EQ(Field(position, "modifier"), "maximum material requirement");
        EXPECT_EQ(Field(position, "datum", 0), "A");
        EXPECT_EQ(Field(position, "datum", 1), "B");
        EXPECT_EQ(Number(Field(semantic.at("SEM#9033"), "tolerance")), MeasureIn(records.at(9030)));
        EXPECT_EQ(Number(Field(semantic.at("SEM#9035"), "tolerance")), MeasureIn(records.at(9034)));
        const std::vector<PlacedText> frame = TextsOf(*annotations.at("SEM#9024").body);
        std::vector<std::string> cells;
        for (const PlacedText& text : frame) {
            cells.push_back(text.string);
        }
        EXPECT_EQ(cells, (std::vector<std::string>{"\u2316", "\u23000.75\u24C2", "A", "B"}));
        int wires = 0;
        annotations.at("SEM#9024").body->GetWireCount(wires);
        EXPECT_EQ(wires, 5 + 2 + 2); // five borders, top and bottom, the leader and its arrow

        // Datums once each, with their label and their triangle; the nameless one dropped.
        int datums = 0;
        for (const auto& [pid, annotation] : annotations) {
            if (annotation.kind.find("Datum") != std::string::npos) {
                ++datums;
                annotation.body->GetWireCount(wires);
                EXPECT_GE(wires, 4 + 1 + 3) << pid; // frame, leader, triangle
            }
        }
        EXPECT_EQ(datums, 2);
        EXPECT_EQ(Field(semantic.at("SEM#9002"), "label"), "A");
        EXPECT_FALSE(semantic.at("SEM#9002").appliesTo.empty());
        std::string warnings;
        for (const std::string& warning : scene->report.warnings) {
            warnings += warning + "\n";
        }
        EXPECT_EQ(scene->report.warnings.size(), 3u) << warnings;
        for (const char* entity : {"datum #9050 ", "tolerance #9060 ", "value #9061 "}) {
            EXPECT_NE(warnings.find(entity), std::string::npos) << entity << "\n" << warnings;
        }
        EXPECT_EQ(Field(semantic.at("SEM#9040"), "upper"), "(none)");
        EXPECT_EQ(semantic.count("SEM#9060"), 0u);

        // A view shows the undrawn items whose callouts its draughting model lists.
        VELMVisualizationCaptureArray* captures = nullptr;
        ASSERT_TRUE(static_cast<VELMVisualizationExporter&>(scene->merged)
                        .GetCaptures(captures)
                        .IsSuccess());
        VELMVisualizationCapture* capture = nullptr;
        VELMVisualizationPIDArray* shown = nullptr;
        ASSERT_TRUE(captures->GetCapture(0, capture).IsSuccess());
        ASSERT_TRUE(capture->GetAnnotationPIDs(shown).IsSuccess());
        std::set<std::string> pids;
        int count = 0;
        shown->GetPIDCount(count);
        for (int k = 0; k < count; ++k) {
            VELMString pid;
            shown->GetPID(k, pid);
            pids.insert(pid.toUTF8());
        }
        EXPECT_EQ(pids.count("SEM#1603") + pids.count("SEM#1715"), placeholders ? 2u : 0u);

        for (std::size_t i = 0; i < all.size(); ++i) {
            for (std::size_t k = i + 1; k < all.size(); ++k) {
                EXPECT_FALSE(Cover(all[i], all[k]))
                    << "\"" << all[i].string << "\" and \"" << all[k].string << "\"";
            }
        }
    }
}

// The tool prints the semantic content beside each annotation's counts.
TEST(SemanticPmi, ImportPrintsTheContentBesideTheCounts) {
    std::string output;
    ASSERT_EQ(velmscene::testing::RunTool("import '" + DataPath("bug32745_pmi1.stp") + "'", output),
              0)
        << output;
    const std::map<int, std::string> records = Records(FileText(DataPath("bug32745_pmi1.stp")));
    // Linear Size.1 (#1023) draws the radius #1603: 25 -0.2/+0.2 in the file.
    const FileDimension radius = DimensionInFile(records, 1603);
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "  semantic radius dimension: type radius, value %g, upper +%g, lower %g",
                  radius.nominal, radius.upper, radius.lower);
    // Below the counts of what presents it: its drawing, or the drawing standing in for it.
    const std::size_t line = output.find(expected);
    ASSERT_NE(line, std::string::npos) << expected << "\n" << output;
    const std::size_t header = output.rfind('\n', line - 2) + 1;
    const std::string counts = output.substr(header, line - header);
    EXPECT_TRUE(counts.find("(TAO#1023): ") != std::string::npos ||
                counts.find("(SEM#1603): ") != std::string::npos)
        << counts;
    EXPECT_NE(counts.find(" polylines, "), std::string::npos) << counts;
}

} // namespace
