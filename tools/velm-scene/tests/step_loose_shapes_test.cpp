// SPDX-License-Identifier: Apache-2.0
// Solids and shells the product-structure transfer does not reach: read on their own, under
// the part they belong to or under Geometry, with a warning each; every face entity of every
// shared file read once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneWalk.h"
#include "StepFiles.h"
#include "StepSynthetic.h"
#include "StepText.h"
#include "readers/StepReader.h"

namespace {

using velmscene::testing::ReadStepScene;
using velmscene::testing::StepPath;

using Node = VELMVisualizationSceneGraphNode;
using velmscene::testing::StepRecord;
using velmscene::testing::StepRecords;
using velmscene::testing::StepReferences;

Node* GeometryOf(velmscene::StepScene& scene) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    scene.geometry.GetSceneRoot(root);
    const std::vector<Node*> children = root ? velmscene::ChildrenOf(*root) : std::vector<Node*>();
    return children.empty() ? nullptr : children.front();
}

std::string NameOf(Node& node) {
    VELMString name;
    node.GetName(name);
    return name.toUTF8();
}

// The face meshes of the bodies at and below node, each body counted once.
int FacesBelow(Node& node, std::set<VELMVisualizationMeshBody*>& seen) {
    int faces = 0;
    VELMVisualizationMeshBody* body = nullptr;
    if (node.GetVisualizationMeshBody(body).IsSuccess() && seen.insert(body).second) {
        body->GetFaceCount(faces);
    }
    for (Node* child : velmscene::ChildrenOf(node)) {
        faces += FacesBelow(*child, seen);
    }
    return faces;
}

int FacesBelow(Node& node) {
    std::set<VELMVisualizationMeshBody*> seen;
    return FacesBelow(node, seen);
}

bool IsSolidOrShell(const std::string& type) {
    return type == "MANIFOLD_SOLID_BREP" || type == "FACETED_BREP" || type == "BREP_WITH_VOIDS" ||
           type == "SHELL_BASED_SURFACE_MODEL";
}

// The representations holding a solid or shell that nothing but a mechanical design and
// draughting relationship names: no shape definition representation, no shape representation
// relationship, no mapped item. These are the ones the product structure leaves out.
std::set<std::string> LooseRepresentations(const std::map<int, StepRecord>& records) {
    std::map<int, std::set<std::string>> namedBy;
    for (const auto& record : records) {
        for (int reference : StepReferences(record.second.parameters)) {
            namedBy[reference].insert(record.second.type);
        }
    }
    std::set<std::string> loose;
    for (const auto& record : records) {
        const std::string& type = record.second.type;
        if (type.size() < 20 || type.compare(type.size() - 20, 20, "SHAPE_REPRESENTATION") != 0) {
            continue;
        }
        bool holdsSolid = false;
        for (int item : StepReferences(record.second.parameters)) {
            auto found = records.find(item);
            holdsSolid =
                holdsSolid || (found != records.end() && IsSolidOrShell(found->second.type));
        }
        const std::set<std::string>& users = namedBy[record.first];
        const bool reached = std::any_of(users.begin(), users.end(), [](const std::string& user) {
            return user != "MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP";
        });
        if (holdsSolid && !reached) {
            loose.insert("#" + std::to_string(record.first));
        }
    }
    return loose;
}

// The representations the warnings name ("shape representation #N ...").
std::set<std::string> WarnedRepresentations(const std::vector<std::string>& warnings) {
    std::set<std::string> named;
    const std::string prefix = "shape representation #";
    for (const std::string& warning : warnings) {
        if (warning.compare(0, prefix.size(), prefix) == 0) {
            named.insert(warning.substr(prefix.size() - 1,
                                        warning.find(' ', prefix.size()) - prefix.size() + 1));
        }
    }
    return named;
}

int FaceEntities(const std::map<int, StepRecord>& records) {
    int faces = 0;
    for (const auto& record : records) {
        const std::string& type = record.second.type;
        faces += type == "ADVANCED_FACE" || type == "FACE_SURFACE" ||
                         type == "COMPLEX_TRIANGULATED_FACE" || type == "TRIANGULATED_FACE"
                     ? 1
                     : 0;
    }
    return faces;
}

class FacesOfSharedFiles : public ::testing::TestWithParam<const char*> {};

// Each face entity of the file becomes one face mesh of one body, whichever route read it,
// and only what the product structure missed is read on its own, with its warning.
TEST_P(FacesOfSharedFiles, EveryFaceEntityIsReadOnceAndOnlyLooseShapesAreWarnedOf) {
    const std::map<int, StepRecord> records = StepRecords(StepPath(GetParam()));
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(StepPath(GetParam()));
    ASSERT_TRUE(scene);
    Node* geometry = GeometryOf(*scene);
    ASSERT_NE(geometry, nullptr);
    const int faces = FaceEntities(records);
    EXPECT_GT(faces, 0);
    EXPECT_EQ(scene->report.faces + scene->report.unmeshedFaces, faces);
    EXPECT_EQ(FacesBelow(*geometry), scene->report.faces);
    EXPECT_EQ(WarnedRepresentations(scene->report.warnings), LooseRepresentations(records));
}

INSTANTIATE_TEST_SUITE_P(Step, FacesOfSharedFiles,
                         ::testing::Values("as1-oc-214-mat.stp", "screw.step", "linkrods.step",
                                           "bug29241.stp", "bug32745_pmi1.stp",
                                           "nist_ftc_08_asme1_ap242-2.stp", "trj5_d3-tc-214.stp"));

// The name of the product that the only shape definition representation of a file defines.
std::string ProductOf(const std::map<int, StepRecord>& records) {
    for (const auto& record : records) {
        if (record.second.type == "PRODUCT") {
            const std::string& parameters = record.second.parameters;
            return parameters.substr(1, parameters.find('\'', 1) - 1); // its id
        }
    }
    return std::string();
}

// The solid and the surface model of the part reach it through a relationship Open CASCADE
// does not follow: both land in the part's own node, the product's.
TEST(StepLooseShapes, ShapesJoinThePartTheirRelationshipsLeadTo) {
    const std::map<int, StepRecord> records = StepRecords(StepPath("bug29241.stp"));
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(StepPath("bug29241.stp"));
    ASSERT_TRUE(scene);
    Node* geometry = GeometryOf(*scene);
    ASSERT_NE(geometry, nullptr);
    const std::vector<Node*> parts = velmscene::ChildrenOf(*geometry);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(NameOf(*parts[0]), ProductOf(records));
    EXPECT_EQ(FacesBelow(*parts[0]), FaceEntities(records));
    EXPECT_EQ(scene->report.parts, 1);
}

// Without the relationships nothing ties the shapes to a product: each becomes a part of its
// own under Geometry, named after its representation, beside the product's empty part.
TEST(StepLooseShapes, ShapesOfNoProductGoUnderGeometry) {
    std::ifstream in(StepPath("bug29241.stp"), std::ios::binary);
    std::string line, text;
    int dropped = 0;
    while (std::getline(in, line)) {
        if (line.find("=MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP(") != std::string::npos) {
            ++dropped;
            continue;
        }
        text += line + "\n";
    }
    ASSERT_GT(dropped, 0);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "velm-loose-shapes-unowned.stp";
    std::ofstream(path, std::ios::binary) << text;
    const std::map<int, StepRecord> records = StepRecords(path.string());
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(scene);
    const std::set<std::string> loose = LooseRepresentations(records);
    EXPECT_EQ(WarnedRepresentations(scene->report.warnings), loose);
    Node* geometry = GeometryOf(*scene);
    ASSERT_NE(geometry, nullptr);
    int faces = 0;
    int looseParts = 0;
    for (Node* part : velmscene::ChildrenOf(*geometry)) {
        const int below = FacesBelow(*part);
        faces += below;
        looseParts += below > 0 ? 1 : 0;
        EXPECT_TRUE(below == 0 || NameOf(*part) != ProductOf(records)) << NameOf(*part);
    }
    EXPECT_EQ(looseParts, static_cast<int>(loose.size()));
    EXPECT_EQ(faces, FaceEntities(records));
}

// A solid tied by such a relationship to an assembly's representation becomes a component of
// the assembly, beside its placements.
TEST(StepLooseShapes, ShapesOfAnAssemblyBecomeItsComponent) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "velm-loose-shapes-assembly.stp";
    ASSERT_TRUE(velmscene::synthetic::WritePlacedParts(path.string(), 3));
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A second solid over the box's shell, in a representation of its own that only a
    // mechanical design and draughting relationship ties to the assembly's (#40).
    const std::string solid = "=MANIFOLD_SOLID_BREP('box',#";
    const std::size_t at = text.find(solid);
    ASSERT_NE(at, std::string::npos);
    const std::string shell =
        text.substr(at + solid.size(), text.find(')', at) - at - solid.size());
    text.insert(text.rfind("ENDSEC;"),
                "#900001=MANIFOLD_SOLID_BREP('extra',#" + shell +
                    ");\n#900002=ADVANCED_BREP_SHAPE_REPRESENTATION('extra',(#900001),#9);\n"
                    "#900003=MECHANICAL_DESIGN_AND_DRAUGHTING_RELATIONSHIP('','',#40,#900002);\n");
    std::ofstream(path, std::ios::binary) << text;
    const std::map<int, StepRecord> records = StepRecords(path.string());
    std::unique_ptr<velmscene::StepScene> scene = ReadStepScene(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(scene);
    EXPECT_EQ(WarnedRepresentations(scene->report.warnings), LooseRepresentations(records));
    Node* geometry = GeometryOf(*scene);
    ASSERT_NE(geometry, nullptr);
    const std::vector<Node*> assemblies = velmscene::ChildrenOf(*geometry);
    ASSERT_EQ(assemblies.size(), 1u);
    EXPECT_EQ(NameOf(*assemblies[0]), "assembly");
    int placements = 0;
    int extraFaces = -1;
    for (Node* child : velmscene::ChildrenOf(*assemblies[0])) {
        if (NameOf(*child) == "extra") {
            extraFaces = FacesBelow(*child);
        } else {
            ++placements;
        }
    }
    EXPECT_EQ(placements, 3);
    EXPECT_EQ(extraFaces, FaceEntities(records));
}

} // namespace
