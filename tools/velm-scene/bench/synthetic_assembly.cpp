// SPDX-License-Identifier: Apache-2.0
// A synthetic assembly for the large case: PARTS distinct parts (spheres of slightly different
// sizes, each a part of its own, overlapping on a grid in one assembly), written as a STEP file
// through Open CASCADE. The spheres' size against the grid sets how many triangles the STEP
// reader's default deflection (0.001 of the largest side) makes of each.
//
//   velm_synthetic_assembly OUT.stp [PARTS]   (PARTS: 2000)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <BRepPrimAPI_MakeSphere.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: velm_synthetic_assembly OUT.stp [PARTS]\n");
        return 1;
    }
    const int parts = argc > 2 ? std::atoi(argv[2]) : 2000;
    if (parts <= 0) {
        std::fprintf(stderr, "velm_synthetic_assembly: PARTS must be above 0\n");
        return 1;
    }
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    const TDF_Label assembly = shapes->NewShape();
    TDataStd_Name::Set(assembly, "Assembly");
    const int side = static_cast<int>(std::ceil(std::cbrt(double(parts))));
    const double spacing = 10.0;
    for (int i = 0; i < parts; ++i) {
        const double radius = 14.0 + 1.5 * (i % 7) / 7.0;
        const TDF_Label part = shapes->AddShape(BRepPrimAPI_MakeSphere(radius).Shape(), false);
        TDataStd_Name::Set(part, ("Part " + std::to_string(i + 1)).c_str());
        gp_Trsf placement;
        placement.SetTranslation(
            gp_Vec(spacing * (i % side), spacing * (i / side % side), spacing * (i / side / side)));
        shapes->AddComponent(assembly, part, TopLoc_Location(placement));
    }
    shapes->UpdateAssemblies();
    STEPCAFControl_Writer writer;
    if (!writer.Transfer(document, STEPControl_AsIs) || writer.Write(argv[1]) != IFSelect_RetDone) {
        std::fprintf(stderr, "velm_synthetic_assembly: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s: %d parts\n", argv[1], parts);
    return 0;
}
