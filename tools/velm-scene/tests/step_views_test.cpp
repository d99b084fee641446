// SPDX-License-Identifier: Apache-2.0
// The cameras of saved views against the files' own camera entities, read here from the STEP
// text: each camera on its line of sight (the line through its view reference system's
// location along its axis), looking along it towards the view plane, with the system's up and
// the window's width, and seeing the text of the annotations it shows from the front; the
// same cameras in the captures the reader builds; and bad or unusual cameras in a small file
// of their own.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <XSControl_WorkSession.hxx>
#include <gtest/gtest.h>

#include "StepFiles.h"
#include "readers/StepCameras.h"
#include "readers/StepReader.h"

namespace {

using velmscene::testing::StepPath;

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Unit(Vec v) {
    const double length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}
Vec FromFloats(const float* f) {
    return {f[0], f[1], f[2]};
}
Vec FromDoubles(const double* d) {
    return {d[0], d[1], d[2]};
}

// A STEP file's entity records, number to text after "=", read straight from the file.
class StepText {
public:
    explicit StepText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::size_t at = text.find("DATA;");
        std::string record;
        bool quoted = false;
        for (at = at == std::string::npos ? text.size() : at + 5; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '\'') {
                quoted = !quoted;
            }
            if (c == ';' && !quoted) {
                const std::size_t hash = record.find('#'), equals = record.find('=');
                if (hash != std::string::npos && equals != std::string::npos) {
                    m_records[std::atoi(record.c_str() + hash + 1)] = record.substr(equals + 1);
                }
                record.clear();
            } else if (quoted || (c != '\n' && c != '\r' && c != ' ')) {
                record += c;
            }
        }
    }
    const std::map<int, std::string>& Records() const { return m_records; }

    // The type of a simple entity, and its parameters split at the top level.
    static std::string Type(const std::string& record) {
        return record.substr(0, record.find('('));
    }
    std::vector<std::string> Params(int id) const {
        auto found = m_records.find(id);
        return found == m_records.end() ? std::vector<std::string>() : Split(found->second);
    }
    // The members of "(a,b,...)" or of an entity's parameter list, split at the top level.
    static std::vector<std::string> Split(const std::string& text) {
        std::vector<std::string> parts;
        const std::size_t open = text.find('(');
        int depth = 0;
        std::string part;
        for (std::size_t i = open + 1; i < text.size(); ++i) {
            const char c = text[i];
            if ((c == ',' || c == ')') && depth == 0) {
                parts.push_back(part);
                part.clear();
                if (c == ')') {
                    break;
                }
                continue;
            }
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            part += c;
        }
        return parts;
    }
    static int Ref(const std::string& param) { return std::atoi(param.c_str() + 1); }
    // The 3 numbers of a point or a direction.
    Vec Triple(int id) const {
        const std::vector<std::string> numbers = Split(Params(id).at(1));
        return {std::strtod(numbers.at(0).c_str(), nullptr),
                std::strtod(numbers.at(1).c_str(), nullptr),
                std::strtod(numbers.at(2).c_str(), nullptr)};
    }

private:
    std::map<int, std::string> m_records;
};

// What a camera entity says: its view reference system (o, u, v, w), its window's width, its
// view plane's distance along w and its projection.
struct FileCamera {
    std::string name;
    Vec origin{}, u{}, v{}, w{};
    double width = 0, planeDistance = 0;
    bool central = false;
};

std::map<int, FileCamera> CamerasOf(const StepText& text) {
    std::map<int, FileCamera> cameras;
    for (const auto& record : text.Records()) {
        const std::string type = StepText::Type(record.second);
        if (type != "CAMERA_MODEL_D3" && type != "CAMERA_MODEL_D3_MULTI_CLIPPING") {
            continue;
        }
        const std::vector<std::string> camera = text.Params(record.first);
        FileCamera file;
        file.name = camera.at(0).substr(1, camera.at(0).size() - 2);
        const std::vector<std::string> system = text.Params(StepText::Ref(camera.at(1)));
        file.origin = text.Triple(StepText::Ref(system.at(1)));
        file.w = Unit(text.Triple(StepText::Ref(system.at(2))));
        const Vec x = text.Triple(StepText::Ref(system.at(3)));
        file.u = Unit(Minus(x, {Dot(x, file.w) * file.w[0], Dot(x, file.w) * file.w[1],
                                Dot(x, file.w) * file.w[2]}));
        file.v = Cross(file.w, file.u);
        const std::vector<std::string> volume = text.Params(StepText::Ref(camera.at(2)));
        file.central = volume.at(0) == ".CENTRAL.";
        file.planeDistance = std::strtod(volume.at(2).c_str(), nullptr);
        const std::vector<std::string> window = text.Params(StepText::Ref(volume.at(8)));
        file.width = std::strtod(window.at(1).c_str(), nullptr);
        cameras[record.first] = file;
    }
    return cameras;
}

// The distance of p from the file camera's line of sight.
double OffLine(const FileCamera& file, const Vec& p) {
    const Vec relative = Minus(p, file.origin);
    const double along = Dot(relative, file.w);
    const Vec off{relative[0] - along * file.w[0], relative[1] - along * file.w[1],
                  relative[2] - along * file.w[2]};
    return std::sqrt(Dot(off, off));
}

// A camera's eye, sight and up against the file's: the eye on the line of sight within 1% of
// the window, looking along it towards the view plane, up the system's second axis.
void ExpectOnLineOfSight(const FileCamera& file, const Vec& eye, const Vec& look, const Vec& up) {
    EXPECT_LT(OffLine(file, eye), 0.01 * file.width);
    EXPECT_NEAR(std::fabs(Dot(Unit(look), file.w)), 1.0, 1e-6);
    const Vec plane{file.origin[0] + file.planeDistance * file.w[0],
                    file.origin[1] + file.planeDistance * file.w[1],
                    file.origin[2] + file.planeDistance * file.w[2]};
    EXPECT_GE(Dot(Minus(plane, eye), look), -0.01 * file.width) << "looks away from its view plane";
    EXPECT_NEAR(Dot(Unit(up), file.v), 1.0, 1e-6);
}

// The placements of the repositioned annotations the draughting model of a camera lists
// (through their callouts): the axis is the normal their text faces, the reference
// direction the way it reads.
std::vector<int> ShownPlacements(const StepText& text, int camera) {
    const std::string ref = "#" + std::to_string(camera);
    std::vector<int> placements;
    for (const auto& record : text.Records()) {
        const std::string& body = record.second;
        const std::size_t at = body.find(ref);
        const char after = at == std::string::npos ? 0 : body[at + ref.size()];
        if (body.find("DRAUGHTING_MODEL") == std::string::npos || (after != ',' && after != ')')) {
            continue;
        }
        std::vector<std::pair<int, int>> stack; // record, depth
        for (std::size_t hash = body.find('#'); hash != std::string::npos;
             hash = body.find('#', hash + 1)) {
            stack.emplace_back(std::atoi(body.c_str() + hash + 1), 0);
        }
        while (!stack.empty()) {
            const auto [id, depth] = stack.back();
            stack.pop_back();
            auto found = text.Records().find(id);
            if (found == text.Records().end() || depth > 3) {
                continue;
            }
            const std::string& item = found->second;
            const std::string key = "REPOSITIONED_TESSELLATED_ITEM(#";
            const std::size_t repositioned = item.find(key);
            const std::string type = StepText::Type(item);
            if (repositioned != std::string::npos) {
                placements.push_back(std::atoi(item.c_str() + repositioned + key.size()));
            } else if (type == "DRAUGHTING_CALLOUT" ||
                       type == "TESSELLATED_ANNOTATION_OCCURRENCE") {
                for (std::size_t hash = item.find('#'); hash != std::string::npos;
                     hash = item.find('#', hash + 1)) {
                    stack.emplace_back(std::atoi(item.c_str() + hash + 1), depth + 1);
                }
            }
        }
    }
    return placements;
}

// How many of the annotations a camera shows, of those turned towards its line of sight,
// read as written (face the eye and run from left to right) and how many are seen from behind.
std::pair<int, int> ReadableText(const StepText& text, int camera, const Vec& look, const Vec& up) {
    const Vec right = Cross(Unit(look), Unit(up));
    std::pair<int, int> counts{0, 0};
    for (int placement : ShownPlacements(text, camera)) {
        const std::vector<std::string> system = text.Params(placement);
        const Vec normal = Unit(text.Triple(StepText::Ref(system.at(2))));
        const Vec reads = text.Triple(StepText::Ref(system.at(3)));
        if (std::fabs(Dot(normal, Unit(look))) < 0.3) {
            continue; // seen edge on
        }
        const bool readable = Dot(normal, Unit(look)) < 0 && Dot(reads, right) > 0;
        ++(readable ? counts.first : counts.second);
    }
    return counts;
}

std::vector<velmscene::step::StepCamera> ReadCameras(const std::string& path,
                                                     std::vector<std::string>& warnings) {
    STEPControl_Reader reader;
    EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone) << path;
    Handle(StepData_StepModel) model = Handle(StepData_StepModel)::DownCast(reader.WS()->Model());
    EXPECT_FALSE(model.IsNull());
    return model.IsNull() ? std::vector<velmscene::step::StepCamera>()
                          : velmscene::step::ReadCameras(model, warnings);
}

// Writers differ: nist and bug32745 give the projection point as 0 in the camera's frame and
// the view plane ahead of it, trj5 a point 10,000 mm behind the view plane in that frame,
// bug29241 a model point on the line of sight. The drawn annotations of bug29241 and bug32745
// carry placements, which tell which side of them a view is meant to see.
struct CameraFile {
    const char* name;
    bool placedAnnotations;
};
const CameraFile kFiles[] = {{"nist_ftc_08_asme1_ap242-2.stp", false},
                             {"trj5_d3-tc-214.stp", false},
                             {"bug29241.stp", true},
                             {"bug32745_pmi1.stp", true}};

TEST(StepCameras, EveryCameraLiesOnItsLineOfSightWithTheFilesUpAndZoom) {
    for (const CameraFile& table : kFiles) {
        const char* name = table.name;
        SCOPED_TRACE(name);
        const StepText text(StepPath(name));
        const std::map<int, FileCamera> expected = CamerasOf(text);
        std::vector<std::string> warnings;
        const auto cameras = ReadCameras(StepPath(name), warnings);
        int checked = 0;
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        ASSERT_EQ(cameras.size(), expected.size());
        ASSERT_FALSE(expected.empty());
        for (const velmscene::step::StepCamera& camera : cameras) {
            SCOPED_TRACE(camera.name);
            ASSERT_EQ(expected.count(camera.fileId), 1u);
            const FileCamera& file = expected.at(camera.fileId);
            EXPECT_TRUE(camera.usable);
            EXPECT_EQ(camera.name, file.name);
            ExpectOnLineOfSight(file, FromDoubles(camera.eye), FromDoubles(camera.look),
                                FromDoubles(camera.up));
            EXPECT_EQ(camera.perspective, file.central);
            EXPECT_DOUBLE_EQ(camera.width, file.width);
            const auto [readable, behind] =
                ReadableText(text, camera.fileId, FromDoubles(camera.look), FromDoubles(camera.up));
            // A view may show an annotation from behind that another shows from the front.
            if (readable + behind > 0) {
                EXPECT_GT(readable, behind) << "the view sees its annotations from behind";
            }
            checked += readable + behind;
        }
        EXPECT_EQ(checked > 0, table.placedAnnotations);
    }
}

// The captures the reader builds carry those cameras: eye, target and up on the file's line
// of sight, and the window's width as the zoom. bug29241 is left out: Open CASCADE reads no
// shape from it, so the reader builds no scene.
TEST(StepCameras, CapturesOfTheReadFilesCarryTheFilesCameras) {
    for (const char* name : {kFiles[0].name, kFiles[1].name, kFiles[3].name}) {
        SCOPED_TRACE(name);
        std::map<std::string, FileCamera> byName;
        for (const auto& camera : CamerasOf(StepText(StepPath(name)))) {
            byName[camera.second.name] = camera.second;
        }
        std::string error;
        bool fileFault = false;
        std::unique_ptr<velmscene::StepScene> scene =
            velmscene::ReadStep(StepPath(name), velmscene::StepOptions(), error, fileFault);
        ASSERT_TRUE(scene) << error;
        VELMVisualizationCaptureArray* captures = nullptr;
        ASSERT_TRUE(scene->merged.GetCaptures(captures).IsSuccess());
        int count = 0;
        captures->GetCaptureCount(count);
        ASSERT_EQ(count, static_cast<int>(byName.size()));
        std::map<std::string, Vec> eyes;
        for (int i = 0; i < count; ++i) {
            VELMVisualizationCapture* capture = nullptr;
            ASSERT_TRUE(captures->GetCapture(i, capture).IsSuccess());
            VELMString label;
            capture->GetDisplayName(label);
            SCOPED_TRACE(label.toUTF8());
            ASSERT_EQ(byName.count(label.toUTF8()), 1u);
            const FileCamera& file = byName.at(label.toUTF8());
            VELMVisualizationCamera* camera = nullptr;
            ASSERT_TRUE(capture->GetCamera(camera).IsSuccess());
            float eye[3], target[3], up[3], zoom = 0;
            ASSERT_TRUE(camera->GetOrientation(eye, target, up).IsSuccess());
            ASSERT_TRUE(camera->GetOrthographicZoomFactor(zoom).IsSuccess());
            EXPECT_FLOAT_EQ(zoom, static_cast<float>(file.width));
            EXPECT_LT(OffLine(file, FromFloats(target)), 0.01 * file.width);
            ExpectOnLineOfSight(file, FromFloats(eye), Minus(FromFloats(target), FromFloats(eye)),
                                FromFloats(up));
            eyes[label.toUTF8()] = FromFloats(eye);
        }
        // Two views along the same direction from different places: they show different
        // things.
        if (byName.count("MBD_B") && byName.count("MBD_C")) {
            EXPECT_GT(OffLine(byName.at("MBD_B"), eyes.at("MBD_C")),
                      0.01 * byName.at("MBD_B").width);
        }
    }
}

// Cameras the four files do not have: a central projection, a model-point projection point
// off the origin, several clipping planes, and broken references.
const char kFixture[] = R"(ISO-10303-21;
HEADER;
FILE_DESCRIPTION((''),'2;1');
FILE_NAME('cameras.stp','',(''),(''),'','','');
FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 1 1 4 }'));
ENDSEC;
DATA;
#1=CARTESIAN_POINT('',(10.,20.,30.));
#2=DIRECTION('',(0.,0.,2.));
#3=DIRECTION('',(1.,0.,0.));
#4=AXIS2_PLACEMENT_3D('',#1,#2,#3);
#5=CARTESIAN_POINT('',(0.,0.,100.));
#6=CARTESIAN_POINT('',(-20.,-15.,0.));
#7=AXIS2_PLACEMENT_3D('',#6,$,$);
#8=PLANAR_BOX('',40.,30.,#7);
#9=VIEW_VOLUME(.CENTRAL.,#5,0.,0.,.F.,0.,.F.,.F.,#8);
#10=CAMERA_MODEL_D3('central',#4,#9);
#11=CARTESIAN_POINT('',(10.,20.,80.));
#12=VIEW_VOLUME(.PARALLEL.,#11,0.,0.,.F.,0.,.F.,.F.,#8);
#13=CAMERA_MODEL_D3('model point',#4,#12);
#14=VIEW_VOLUME(.PARALLEL.,#5,0.,0.,.F.,0.,.F.,.F.,#1);
#15=CAMERA_MODEL_D3('bad window',#4,#14);
#16=CAMERA_MODEL_D3('missing system',#99,#12);
#17=VIEW_VOLUME(.CENTRAL.,#5,100.,0.,.F.,0.,.F.,.F.,#8);
#18=CAMERA_MODEL_D3('eye on plane',#4,#17);
#19=AXIS2_PLACEMENT_3D('',#1,#3,#3);
#20=CAMERA_MODEL_D3('parallel axes',#19,#12);
#21=PLANE('',#4);
#22=AXIS2_PLACEMENT_3D('',#6,#2,$);
#23=PLANE('',#22);
#24=CAMERA_MODEL_D3_MULTI_CLIPPING('two planes',#4,#12,(#21,#23));
#25=AXIS2_PLACEMENT_3D('',#1,#1,#3);
#26=CAMERA_MODEL_D3('mistyped axis',#25,#12);
ENDSEC;
END-ISO-10303-21;
)";

TEST(StepCameras, BadCamerasAreLeftOutNamedAndTheRestRead) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("velm_cameras_" + std::to_string(getpid()) + ".stp");
    {
        std::ofstream out(path);
        out << kFixture;
    }
    std::vector<std::string> warnings;
    const auto cameras = ReadCameras(path.string(), warnings);
    std::filesystem::remove(path);
    std::map<std::string, velmscene::step::StepCamera> byName;
    for (const auto& camera : cameras) {
        byName[camera.name] = camera;
    }
    ASSERT_EQ(byName.size(), 8u);

    // Central: the eye 100 along the axis from (10, 20, 30), looking back at the view plane
    // through the system's origin; the 40 wide window spans 2 atan(20 / 100) from there.
    const auto& central = byName.at("central");
    EXPECT_TRUE(central.usable && central.perspective);
    EXPECT_DOUBLE_EQ(central.eye[2], 130.0);
    EXPECT_DOUBLE_EQ(central.look[2], -1.0);
    EXPECT_DOUBLE_EQ(central.distance, 100.0);
    EXPECT_NEAR(central.angle, 2 * std::atan(0.2) * 180 / M_PI, 1e-9);

    // (10, 20, 80) is off the axis in the camera's frame but on the line of sight in the
    // model's: 50 along the axis from the origin.
    const auto& model = byName.at("model point");
    EXPECT_TRUE(model.usable && !model.perspective);
    EXPECT_DOUBLE_EQ(model.eye[0], 10.0);
    EXPECT_DOUBLE_EQ(model.eye[1], 20.0);
    EXPECT_DOUBLE_EQ(model.eye[2], 80.0);

    // Two planes: the first is kept, and the warning says so.
    const auto& clipped = byName.at("two planes");
    EXPECT_TRUE(clipped.usable);
    EXPECT_EQ(clipped.planes, 2);
    EXPECT_EQ(clipped.planeId, 21);
    EXPECT_DOUBLE_EQ(clipped.planeOrigin[2], 30.0);

    // A direction of the wrong type would read as the default axis: it is a fault all the same.
    for (const char* name :
         {"bad window", "missing system", "eye on plane", "parallel axes", "mistyped axis"}) {
        EXPECT_FALSE(byName.at(name).usable) << name;
    }
    std::string all;
    for (const std::string& warning : warnings) {
        all += warning + "\n";
    }
    for (const char* entity : {"#15:", "#16:", "#18:", "#20:", "#24:", "#26:"}) {
        EXPECT_NE(all.find(entity), std::string::npos) << entity << " not in:\n" << all;
    }
    EXPECT_EQ(warnings.size(), 6u) << all;
}

// Open CASCADE's own view reader crashes on such cameras: the reader must keep it from them
// and read the rest of the file. bug32745 with view 02's window and view 03's clipping plane
// pointing at a point.
TEST(StepCameras, AFileWithBadCamerasIsReadWithoutThem) {
    std::ifstream in(StepPath("bug32745_pmi1.stp"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::pair<std::string, std::string> breaks[] = {
        {"#1306=VIEW_VOLUME(.PARALLEL.,#1307,95.7844390869,0.,.F.,0.,.F.,.F.,#1305)",
         "#1306=VIEW_VOLUME(.PARALLEL.,#1307,95.7844390869,0.,.F.,0.,.F.,.F.,#1307)"},
        {"#1325=PLANE('03',#1324)", "#1325=PLANE('03',#1321)"}};
    for (const auto& change : breaks) {
        const std::size_t at = text.find(change.first);
        ASSERT_NE(at, std::string::npos) << change.first;
        text.replace(at, change.first.size(), change.second);
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("velm_bad_cameras_" + std::to_string(getpid()) + ".stp");
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    velmscene::Visualization into;
    velmscene::Report report;
    const velmscene::Outcome outcome =
        velmscene::ReadStepFile(path.string(), velmscene::ReadOptions(), into, report);
    std::filesystem::remove(path);
    ASSERT_EQ(outcome, velmscene::Outcome::kDone) << report.error;
    ASSERT_EQ(report.warnings.size(), 2u);
    EXPECT_EQ(report.warnings[0].rfind("#1296: camera model '02' left out", 0), 0u)
        << report.warnings[0];
    EXPECT_EQ(report.warnings[1].rfind("#1326: camera model '03': its clipping plane #1325", 0), 0u)
        << report.warnings[1];
    VELMVisualizationCaptureArray* captures = nullptr;
    ASSERT_TRUE(into.exporter.GetCaptures(captures).IsSuccess());
    int count = 0;
    captures->GetCaptureCount(count);
    ASSERT_EQ(count, 1);
    VELMVisualizationCapture* capture = nullptr;
    ASSERT_TRUE(captures->GetCapture(0, capture).IsSuccess());
    VELMString name;
    capture->GetDisplayName(name);
    EXPECT_EQ(name.toUTF8(), "03");
    float a, b, c, d;
    EXPECT_TRUE(capture->GetClippingPlaneCoefficients(a, b, c, d).IsFailure());
    VELMVisualizationPIDArray* shown = nullptr;
    ASSERT_TRUE(capture->GetAnnotationPIDs(shown).IsSuccess());
    int pids = 0;
    shown->GetPIDCount(pids);
    EXPECT_EQ(pids, 4); // the drawings its draughting model lists
}

} // namespace
