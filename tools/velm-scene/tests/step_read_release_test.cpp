// SPDX-License-Identifier: Apache-2.0
// The STEP reader's economies: the word scan that lets it skip scans of the entity model, the
// filter that passes over entities of other kinds, the release of Open CASCADE's entities and
// triangulations, and the assembly the bench makes up.

#include <filesystem>
#include <fstream>
#include <string>

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepDimTol_DatumReference.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_CameraModelD3MultiClipping.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <XSControl_WorkSession.hxx>

#include <gtest/gtest.h>

#include "readers/StepBenchAssembly.h"
#include "readers/StepFileText.h"
#include "readers/StepFileWords.h"
#include "readers/StepKindFilter.h"
#include "readers/StepReader.h"
#include "readers/StepRelease.h"

namespace {

std::string Scratch(const std::string& name) {
    const std::string folder = std::string(VELM_SCENE_SCRATCH) + "/step-release";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

TEST(StepFileWords, FindsWordsAnywhereInAnyCaseAndAcrossBlocks) {
    // One word straddles the first 64 KB, one is in lower case near the end, one is absent.
    std::string text(65536 - 5, ' ');
    text += "CAMERA_MODEL_D3(";
    text += std::string(100000, 'x') + "#7=complex_triangulated_face(";
    const std::string path = Scratch("words.stp");
    std::ofstream(path, std::ios::binary) << text;
    velmscene::step::FileWords words(path, {"CAMERA_MODEL_D3", "TRIANGULATED", "TESSELLATED"});
    EXPECT_TRUE(words.Has("CAMERA_MODEL_D3"));
    EXPECT_TRUE(words.Has("TRIANGULATED"));
    EXPECT_FALSE(words.Has("TESSELLATED"));
    EXPECT_TRUE(words.Has("NOT_ASKED_FOR")); // a word it was not given counts as found
}

TEST(StepFileWords, AFileItCannotReadHoldsEveryWord) {
    velmscene::step::FileWords words(Scratch("missing.stp"), {"TESSELLATED"});
    EXPECT_TRUE(words.Has("TESSELLATED"));
}

TEST(StepFileText, ARecordMayNameItselfOnlyOutsideItsQuotedTexts) {
    const std::pair<const char*, bool> cases[] = {
        {"DATA;\n#1=A('#1',#2);\n#2 = B('', #3, '#2');\nENDSEC;", false},
        {"DATA;\n#5=TRIMMED_CURVE('',#5,(0.),(1.),.T.,.PARAMETER.);", true},
        {"DATA;\n#5 = X('a;b', #5);", true},              // a quoted semicolon ends nothing
        {"DATA;\n#5=X('it''s #5',#6);\n#6=Y(#6);", true}, // a doubled quote stays quoted
        {"DATA;\n#5=X('it''s #5',#6);\n#6=Y(#7);", false},
        {"DATA;\n#50=X(#5);\n#5=Y(#50,#51);", false},
        {"DATA;\n#7=(A(#8)B(#7));", true},           // a complex entity
        {"DATA;\n/* #1=A(#2); */\n#2=B(#3);", true}, // a comment is not followed
        {"ISO-10303-21;\nHEADER;\nENDSEC;", true},   // no data section to tell
    };
    for (const auto& [text, names] : cases) {
        EXPECT_EQ(velmscene::step::MayNameItself(text), names) << text;
    }
}

TEST(StepKindFilter, PassesTheKindsAndTheirDerivedTypesOnly) {
    velmscene::step::KindFilter filter(
        {STANDARD_TYPE(StepVisual_CameraModelD3), STANDARD_TYPE(StepData_UndefinedEntity)});
    const Handle(Standard_Transient) camera = new StepVisual_CameraModelD3;
    const Handle(Standard_Transient) clipped = new StepVisual_CameraModelD3MultiClipping;
    const Handle(Standard_Transient) point = new StepGeom_CartesianPoint;
    const Handle(Standard_Transient) reference = new StepDimTol_DatumReference;
    const Handle(Standard_Transient) complex = new StepData_UndefinedEntity;
    // Each type asked for twice, and again after others: the answers it keeps are its own.
    const std::pair<Handle(Standard_Transient), bool> cases[] = {
        {point, false},     {point, false},     {clipped, true},  {camera, true},
        {reference, false}, {complex, true},    {clipped, true},  {point, false},
        {camera, true},     {reference, false}, {nullptr, false}, {complex, true},
    };
    for (const auto& [entity, passes] : cases) {
        EXPECT_EQ(filter.Passes(entity), passes)
            << (entity.IsNull() ? "null" : entity->DynamicType()->Name());
    }
}

TEST(StepRelease, TheReaderLetsGoOfItsEntityModel) {
    STEPCAFControl_Reader reader;
    velmscene::ConfigureReader(reader);
    ASSERT_EQ(reader.ReadFile((std::string(VELM_STEP_DATA) + "/screw.step").c_str()),
              IFSelect_RetDone);
    Handle(StepData_StepModel) model = reader.ChangeReader().StepModel();
    ASSERT_FALSE(model.IsNull());
    ASSERT_GT(model->NbEntities(), 0);
    ASSERT_GT(model->GetRefCount(), 1);
    velmscene::step::ReleaseEntities(reader);
    EXPECT_EQ(model->GetRefCount(), 1); // only this test's handle is left
    const Handle(Interface_InterfaceModel) fresh = reader.Reader().WS()->Model();
    EXPECT_TRUE(fresh.IsNull() || fresh->NbEntities() == 0);
}

TEST(StepRelease, FacesLoseTheirTriangulationsAndTheirEdgesPolygons) {
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1, 2).Shape();
    BRepMesh_IncrementalMesh(cylinder, 0.01);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(cylinder, TopAbs_FACE, faces);
    ASSERT_EQ(faces.Extent(), 3);
    TopLoc_Location location;
    const Handle(Poly_Triangulation) side =
        BRep_Tool::Triangulation(TopoDS::Face(faces(1)), location);
    ASSERT_FALSE(side.IsNull());
    TopTools_IndexedMapOfShape first;
    first.Add(faces(1));
    velmscene::step::ReleaseTriangulations(first);
    EXPECT_TRUE(BRep_Tool::Triangulation(TopoDS::Face(faces(1)), location).IsNull());
    EXPECT_EQ(side->GetRefCount(), 1); // no edge's polygon holds it either
    EXPECT_FALSE(BRep_Tool::Triangulation(TopoDS::Face(faces(2)), location).IsNull());
}

TEST(StepBenchAssembly, ReadsBackAsItsPartsEachPlacedThreeTimes) {
    const std::string path = Scratch("assembly.stp");
    std::string error;
    ASSERT_TRUE(velmscene::step::WriteBenchAssembly(path, 4, error)) << error;
    bool fileFault = false;
    std::unique_ptr<velmscene::StepScene> scene =
        velmscene::ReadStep(path, velmscene::StepOptions(), error, fileFault);
    ASSERT_TRUE(scene) << error;
    EXPECT_EQ(scene->report.parts, 4);
    EXPECT_EQ(scene->report.instances, 12);
    EXPECT_EQ(scene->report.faces, 4 * 14); // box 6, cylinder 3, cone 3, sphere 1, torus 1
    EXPECT_EQ(scene->report.unmeshedFaces, 0);
}

} // namespace
