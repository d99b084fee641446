// SPDX-License-Identifier: Apache-2.0
#include "readers/StepBenchAssembly.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

namespace velmscene {
namespace step {
namespace {

// Builds an XCAF document of simple solids and writes it as a STEP file to be benchmarked.
// PartShape makes one compound per index, using Moved to put each solid in place, and
// WriteBenchAssembly names it, colours it and places it three times under a single assembly label.
// The content depends only on the number of parts, so equal counts give the same model.
TopoDS_Shape Moved(const TopoDS_Shape& shape, double x, double y, double z) {
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(x, y, z));
    return BRepBuilderAPI_Transform(shape, trsf, Standard_True).Shape();
}

// Part i: a box, a cylinder, a cone, a sphere and a torus, their sizes its own.
TopoDS_Shape PartShape(int i) {
    // Each part is 1 % of the base size larger than the one before, so no two share dimensions:
    // part 50 has s = 1.5 and a box of 15 by 9 by 3.
    const double s = 1.0 + 0.01 * i;
    BRep_Builder builder;
    TopoDS_Compound part;
    builder.MakeCompound(part);
    builder.Add(part, BRepPrimAPI_MakeBox(10 * s, 6 * s, 2 * s).Shape());
    builder.Add(part, Moved(BRepPrimAPI_MakeCylinder(2 * s, 8 * s).Shape(), 3 * s, 3 * s, 2 * s));
    builder.Add(part,
                Moved(BRepPrimAPI_MakeCone(2 * s, 0.5 * s, 3 * s).Shape(), 8 * s, 3 * s, 2 * s));
    // The solids are stacked but not fused: the cylinder ends at 2s + 8s = 10s, just where this
    // sphere begins, at 11.5s - 1.5s.
    builder.Add(part, Moved(BRepPrimAPI_MakeSphere(1.5 * s).Shape(), 3 * s, 3 * s, 11.5 * s));
    builder.Add(part,
                Moved(BRepPrimAPI_MakeTorus(2.5 * s, 0.5 * s).Shape(), 8 * s, 3 * s, 5.5 * s));
    return part;
}

} // namespace

bool WriteBenchAssembly(const std::string& path, int parts, std::string& error) {
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(document->Main());
    const TDF_Label assembly = shapes->NewShape();
    TDataStd_Name::Set(assembly, "Bench assembly");
    for (int i = 0; i < parts; ++i) {
        // Standard_False keeps the compound as one part; otherwise its five solids would become
        // components of an assembly.
        const TDF_Label part = shapes->AddShape(PartShape(i), Standard_False);
        TDataStd_Name::Set(part, TCollection_ExtendedString(("Part " + std::to_string(i)).c_str()));
        // The remainders give a colour that repeats only after 7 * 5 * 3 = 105 parts.
        colors->SetColor(
            part, Quantity_Color((i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, Quantity_TOC_RGB),
            XCAFDoc_ColorSurf);
        for (int copy = 0; copy < 3; ++copy) {
            gp_Trsf placement;
            // The rotation comes first because SetRotation overwrites the translation, while
            // SetTranslationPart leaves the rotation alone.
            placement.SetRotation(gp::OZ(), 0.5 * copy);
            // Rows of 20 parts, with the copies above each other: part 23 stands at x = 90, y =
            // 30, its copies at z = 0, 40 and 80.
            placement.SetTranslationPart(gp_Vec(30.0 * (i % 20), 30.0 * (i / 20), 40.0 * copy));
            shapes->AddComponent(assembly, part, TopLoc_Location(placement));
        }
    }
    // Rebuilds the assembly's own shape from the components added above, before it is transferred.
    shapes->UpdateAssemblies();
    // The writer reports its statistics on standard output; the bench's output is its own.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    STEPCAFControl_Writer writer;
    const bool written = writer.Transfer(document, STEPControl_AsIs) &&
                         writer.Write(path.c_str()) == IFSelect_RetDone;
    // Closed whether or not the writing worked, so the document does not stay in memory during the
    // measurements that follow.
    XCAFApp_Application::GetApplication()->Close(document);
    if (!written) {
        error = "Open CASCADE cannot write " + path;
    }
    return written;
}

} // namespace step
} // namespace velmscene
