// SPDX-License-Identifier: Apache-2.0
// The routes around Open CASCADE's costs on large files read what Open CASCADE's own route
// reads: triangulated faces streamed from the file's text against the same faces read from
// Open CASCADE's entity model, on the shared files and on generated ones, and the placements of
// a large assembly made as document components against Open CASCADE's own transfer of them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepShape_ShapeRepresentation.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>
#include <gtest/gtest.h>

#include "SceneWalk.h"
#include "StepFiles.h"
#include "StepSynthetic.h"
#include "StepText.h"
#include "readers/StepLargeLists.h"
#include "readers/StepPlacements.h"
#include "readers/StepReader.h"
#include "readers/StepTessellated.h"

namespace {

using velmscene::testing::StepPath;

using Node = VELMVisualizationSceneGraphNode;
using velmscene::testing::StepRecord;
using velmscene::testing::StepRecords;

// A generated file, removed when the test ends.
struct Generated {
    explicit Generated(const std::string& name)
        : path((std::filesystem::temp_directory_path() / ("velm-" + name)).string()) {}
    ~Generated() { std::filesystem::remove(path); }
    std::string path;
};

// The tessellated content as Read has it: from a model Open CASCADE parsed from the file, or,
// with the streaming route, from the copy without the lists plus the faces streamed.
struct Tessellated {
    Tessellated(const std::string& path, bool streaming) {
        velmscene::step::LargeLists lists;
        // A threshold of 0 streams every file that has a triangulated face.
        EXPECT_TRUE(lists.Read(path, streaming ? 0 : SIZE_MAX, error)) << error;
        EXPECT_EQ(lists.Parse(reader, path), IFSelect_RetDone);
        content.streamedFaces = std::move(lists.Faces());
        model = Handle(StepData_StepModel)::DownCast(reader.WS()->Model());
        EXPECT_TRUE(velmscene::step::ReadTessellated(model, path, content, warnings, error))
            << error;
    }
    STEPControl_Reader reader;
    Handle(StepData_StepModel) model;
    velmscene::step::TessellatedContent content;
    std::vector<std::string> warnings;
    std::string error;
};

// Both routes hold the same faces, bit for bit, the same groups and colours, and a model of
// the same entities under the same numbers.
void ExpectSameContent(const std::string& path) {
    Tessellated normal(path, false), streaming(path, true);
    ASSERT_FALSE(normal.model.IsNull());
    ASSERT_FALSE(streaming.model.IsNull());
    EXPECT_EQ(streaming.model->NbEntities(), normal.model->NbEntities());
    for (int number = 1; number <= normal.model->NbEntities(); ++number) {
        EXPECT_EQ(streaming.model->IdentLabel(streaming.model->Value(number)),
                  normal.model->IdentLabel(normal.model->Value(number)));
    }
    const std::vector<velmscene::step::TessellatedFace>& expected = normal.content.faces;
    const std::vector<velmscene::step::TessellatedFace>& found = streaming.content.faces;
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string face = "#" + std::to_string(expected[i].fileId);
        EXPECT_EQ(found[i].fileId, expected[i].fileId);
        EXPECT_EQ(found[i].xyz, expected[i].xyz) << face;
        EXPECT_EQ(found[i].normals, expected[i].normals) << face;
        EXPECT_EQ(found[i].triangles, expected[i].triangles) << face;
        EXPECT_EQ(found[i].strips, expected[i].strips) << face;
        EXPECT_EQ(found[i].fans, expected[i].fans) << face;
        EXPECT_EQ(found[i].hasColor, expected[i].hasColor) << face;
        EXPECT_EQ(std::vector<double>(found[i].rgb, found[i].rgb + 3),
                  std::vector<double>(expected[i].rgb, expected[i].rgb + 3))
            << face;
    }
    ASSERT_EQ(streaming.content.groups.size(), normal.content.groups.size());
    for (std::size_t i = 0; i < normal.content.groups.size(); ++i) {
        EXPECT_EQ(streaming.content.groups[i].faces, normal.content.groups[i].faces);
    }
    ASSERT_EQ(streaming.content.annotations.size(), normal.content.annotations.size());
    for (std::size_t i = 0; i < normal.content.annotations.size(); ++i) {
        EXPECT_EQ(streaming.content.annotations[i].polylines,
                  normal.content.annotations[i].polylines);
        EXPECT_EQ(streaming.content.annotations[i].fillXyz, normal.content.annotations[i].fillXyz);
        EXPECT_EQ(streaming.content.annotations[i].faces, normal.content.annotations[i].faces);
    }
    EXPECT_EQ(streaming.warnings, normal.warnings);
}

class StreamingOnSharedFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(StreamingOnSharedFiles, StreamedFacesEqualTheModelsFaces) {
    ExpectSameContent(StepPath(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Step, StreamingOnSharedFiles,
                         ::testing::Values("nist_ftc_08_asme1_ap242-2.stp", "bug32745_pmi1.stp",
                                           "bug29241.stp", "as1-oc-214-mat.stp"));

TEST(StepLargeFiles, GeneratedFacesReadTheSameEitherWay) {
    for (int faces : {1, 7}) {
        Generated file("large-lists-" + std::to_string(faces) + ".stp");
        ASSERT_TRUE(velmscene::synthetic::WriteTessellatedPart(file.path, 6000, faces));
        ExpectSameContent(file.path);
        // And the file read whole takes the route: every face, every triangle of its strips.
        const std::map<int, StepRecord> records = StepRecords(file.path);
        int faceRecords = 0;
        for (const auto& record : records) {
            faceRecords += record.second.type == "COMPLEX_TRIANGULATED_FACE" ? 1 : 0;
        }
        Tessellated streaming(file.path, true);
        EXPECT_EQ(static_cast<int>(streaming.content.faces.size()), faceRecords);
    }
}

// A face the streaming route cannot read is left to the model route, which leaves it out with
// a warning in its own words.
TEST(StepLargeFiles, MalformedFaceIsLeftToTheModelRouteWhichNamesIt) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"),$,(),((", "),$,(),((1.5,", "has a malformed point, strip, fan or normal list"},
        {"COMPLEX_TRIANGULATED_FACE('face 0',#100,", "COMPLEX_TRIANGULATED_FACE('face 0',#20,",
         "names no coordinates list"},
        {"),$,(),((", "),$,(),((999999,", "names point 999999"},
    };
    Generated source("large-lists-source.stp");
    ASSERT_TRUE(velmscene::synthetic::WriteTessellatedPart(source.path, 200, 2));
    std::ifstream in(source.path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const Case& c : cases) {
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        Generated bad("large-lists-bad.stp");
        std::ofstream(bad.path, std::ios::binary)
            << text.substr(0, at) + c.to + text.substr(at + std::strlen(c.from));
        // The streaming route keeps the malformed face out of its faces and in Open CASCADE's
        // copy, whole; the model's route leaves it out with a warning naming it and its fault,
        // and reads the rest.
        velmscene::step::LargeLists lists;
        std::string error;
        EXPECT_TRUE(lists.Read(bad.path, 0, error)) << error;
        EXPECT_EQ(lists.Faces().count(101), 0u) << c.to;
        bool fileFault = false;
        std::unique_ptr<velmscene::StepScene> scene =
            velmscene::ReadStep(bad.path, velmscene::StepOptions(), error, fileFault);
        const std::vector<std::string> none;
        const std::vector<std::string>& warnings = scene ? scene->report.warnings : none;
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                                [&](const std::string& w) {
                                    return w.find("#101") != std::string::npos &&
                                           w.find(c.error) != std::string::npos;
                                }))
            << c.to << ": " << error;
    }
}

using Matrix = std::array<float, 12>;

// The placements of the assembly by name: the nine matrix values and the translation of each
// leaf of the read scene.
std::multimap<std::string, Matrix> ScenePlacements(velmscene::StepScene& scene, int& parts) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    scene.geometry.GetSceneRoot(root);
    std::multimap<std::string, Matrix> placements;
    std::vector<Node*> stack{root};
    std::set<VELMVisualizationMeshBody*> bodies;
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        for (Node* child : velmscene::ChildrenOf(*node)) {
            stack.push_back(child);
        }
        VELMVisualizationMeshBody* body = nullptr;
        if (node->GetVisualizationMeshBody(body).IsFailure()) {
            continue;
        }
        bodies.insert(body);
        Matrix values{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        VELMVisualizationTransform* transform = nullptr;
        if (node->GetTransform(transform).IsSuccess() && transform) {
            float matrix[3][3], translation[3];
            transform->GetTransform(matrix, translation);
            for (int k = 0; k < 9; ++k) {
                values[static_cast<std::size_t>(k)] = matrix[k / 3][k % 3];
            }
            std::copy(translation, translation + 3, values.begin() + 9);
        }
        VELMString name;
        node->GetName(name);
        placements.emplace(name.toUTF8(), values);
    }
    parts = static_cast<int>(bodies.size());
    return placements;
}

// The same of Open CASCADE's own document: each component's location, as the library's row
// vector matrix (the transpose of Open CASCADE's).
std::multimap<std::string, Matrix> DocumentPlacements(const Handle(TDocStd_Document) & document) {
    std::multimap<std::string, Matrix> placements;
    TDF_LabelSequence free;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(free);
    for (const TDF_Label& assembly : free) {
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(assembly, components, Standard_False);
        for (const TDF_Label& component : components) {
            const gp_Trsf trsf = XCAFDoc_ShapeTool::GetLocation(component).Transformation();
            Matrix values;
            for (int k = 0; k < 9; ++k) {
                values[static_cast<std::size_t>(k)] =
                    static_cast<float>(trsf.Value(k % 3 + 1, k / 3 + 1));
            }
            for (int k = 0; k < 3; ++k) {
                values[static_cast<std::size_t>(9 + k)] =
                    static_cast<float>(trsf.TranslationPart().Coord(k + 1));
            }
            Handle(TDataStd_Name) name;
            component.FindAttribute(TDataStd_Name::GetID(), name);
            placements.emplace(
                name.IsNull() ? "" : TCollection_AsciiString(name->Get()).ToCString(), values);
        }
    }
    return placements;
}

// An assembly with more placements than Open CASCADE is left to make: every placement, by
// name, where Open CASCADE's own transfer puts it, each sharing the one body of the part.
TEST(StepLargeFiles, PlacementsEqualOpenCascadesOwnTransfer) {
    const int instances = velmscene::step::PlacementRoute::kMinimumPlacements + 44;
    Generated file("placements.stp");
    ASSERT_TRUE(velmscene::synthetic::WritePlacedParts(file.path, instances));
    std::string error;
    bool fileFault = false;
    std::unique_ptr<velmscene::StepScene> scene =
        velmscene::ReadStep(file.path, velmscene::StepOptions(), error, fileFault);
    ASSERT_TRUE(scene) << error;
    EXPECT_TRUE(scene->report.warnings.empty()) << scene->report.warnings.front();
    int parts = 0;
    const std::multimap<std::string, Matrix> found = ScenePlacements(*scene, parts);
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(scene->report.instances, instances);

    STEPCAFControl_Reader reader;
    velmscene::ConfigureReader(reader);
    ASSERT_EQ(reader.ReadFile(file.path.c_str()), IFSelect_RetDone);
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    XCAFDoc_DocumentTool::SetLengthUnit(document, 0.001);
    ASSERT_TRUE(reader.Transfer(document));
    const std::multimap<std::string, Matrix> expected = DocumentPlacements(document);
    XCAFApp_Application::GetApplication()->Close(document);
    EXPECT_EQ(static_cast<int>(expected.size()), instances);
    EXPECT_EQ(found, expected);
}

// The shape representation of a large assembly keeps one placement in the copy Open CASCADE
// parses, and Open CASCADE, on its own, places every component from the copy as from the file.
TEST(StepLargeFiles, AssemblyRepresentationWithoutItsPlacementsTransfersTheSame) {
    Generated file("placements-copy.stp");
    ASSERT_TRUE(velmscene::synthetic::WritePlacedParts(file.path, 40));
    std::multimap<std::string, Matrix> read[2];
    int items[2] = {0, 0};
    for (int streaming = 0; streaming < 2; ++streaming) {
        STEPCAFControl_Reader reader;
        velmscene::ConfigureReader(reader);
        velmscene::step::LargeLists lists;
        std::string error;
        ASSERT_TRUE(lists.Read(file.path, streaming ? 0 : SIZE_MAX, error)) << error;
        ASSERT_EQ(lists.Parse(reader.ChangeReader(), file.path), IFSelect_RetDone);
        Handle(StepData_StepModel) model =
            Handle(StepData_StepModel)::DownCast(reader.ChangeReader().WS()->Model());
        for (int number = 1; number <= model->NbEntities(); ++number) {
            Handle(StepShape_ShapeRepresentation) representation =
                Handle(StepShape_ShapeRepresentation)::DownCast(model->Value(number));
            if (!representation.IsNull() && representation->Name()->String() == "assembly") {
                items[streaming] = representation->NbItems();
            }
        }
        Handle(TDocStd_Document) document;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        XCAFDoc_DocumentTool::SetLengthUnit(document, 0.001);
        ASSERT_TRUE(reader.Transfer(document));
        read[streaming] = DocumentPlacements(document);
        XCAFApp_Application::GetApplication()->Close(document);
    }
    EXPECT_EQ(items[0], 41); // its origin and every placement
    EXPECT_EQ(items[1], 1);
    EXPECT_EQ(read[0].size(), 40u);
    EXPECT_EQ(read[1], read[0]);
}

} // namespace
