// SPDX-License-Identifier: Apache-2.0
#include "readers/StepFillAreas.h"

#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Poly_Triangulation.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

namespace velmscene {
namespace step {
namespace {

// A boundary in the plane's coordinates, without its closing point.
using Loop = std::vector<gp_Pnt2d>;

// Shoelace sum, positive for a counter-clockwise loop: the unit square (0,0), (1,0), (1,1), (0,1)
// adds 0 + 1 + 1 + 0 and gives 1.
double SignedArea(const Loop& loop) {
    double area = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const gp_Pnt2d& a = loop[i];
        const gp_Pnt2d& b = loop[(i + 1) % loop.size()];
        area += a.X() * b.Y() - b.X() * a.Y();
    }
    return 0.5 * area;
}

// Even-odd rule: counts the edges crossed by a ray from p towards greater x. The two strict
// comparisons count a vertex at the ray's height for one side only, and keep horizontal edges out
// of the division.
bool Inside(const gp_Pnt2d& p, const Loop& loop) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const gp_Pnt2d& a = loop[i];
        const gp_Pnt2d& b = loop[j];
        if ((a.Y() > p.Y()) != (b.Y() > p.Y()) &&
            p.X() < (b.X() - a.X()) * (p.Y() - a.Y()) / (b.Y() - a.Y()) + a.X()) {
            inside = !inside;
        }
    }
    return inside;
}

// The wire of a loop, running counter-clockwise in the plane for an outer boundary and
// clockwise for a hole, as a face's wires must.
TopoDS_Wire WireOf(const Loop& loop, const gp_Pln& plane, bool outer) {
    BRepBuilderAPI_MakePolygon polygon;
    // A counter-clockwise loop used as a hole gives true == false, so its points are added in
    // reverse.
    const bool forward = (SignedArea(loop) > 0) == outer;
    for (std::size_t k = 0; k < loop.size(); ++k) {
        const gp_Pnt2d& p = loop[forward ? k : loop.size() - 1 - k];
        polygon.Add(ElSLib::Value(p.X(), p.Y(), plane));
    }
    polygon.Close();
    return polygon.Wire();
}

} // namespace

// Fits one plane to all boundaries, projects them into it, sorts them into outer loops and holes
// by nesting, then meshes one face per outer loop. The results gather in placed and made and are
// appended only at the end, so a failure sets why and leaves xyz and triangles as they were.
bool FillBoundaries(const std::vector<std::vector<gp_Pnt>>& boundaries, double deflection,
                    std::vector<float>& xyz, std::vector<int>& triangles, std::string& why) {
    // The plane: Newell's normal over every boundary.
    gp_XYZ normal(0, 0, 0), centre(0, 0, 0);
    int count = 0;
    for (const std::vector<gp_Pnt>& boundary : boundaries) {
        // Four points are the least: a triangle and its repeated first point, which may be off by
        // the tolerance.
        if (boundary.size() < 4 || boundary.front().Distance(boundary.back()) >
                                       std::max(deflection, Precision::Confusion())) {
            why = "a fill area boundary is not closed";
            return false;
        }
        for (std::size_t i = 0; i + 1 < boundary.size(); ++i) {
            const gp_XYZ& a = boundary[i].XYZ();
            const gp_XYZ& b = boundary[i + 1].XYZ();
            // Each edge adds its share of a vector whose length is twice the enclosed area: a unit
            // square in the xy plane, run counter-clockwise, sums to (0, 0, 2).
            normal += gp_XYZ((a.Y() - b.Y()) * (a.Z() + b.Z()), (a.Z() - b.Z()) * (a.X() + b.X()),
                             (a.X() - b.X()) * (a.Y() + b.Y()));
            centre += a;
            ++count;
        }
    }
    // Checked before the plane is built, because gp_Dir cannot be made from a vector of no length.
    if (count == 0 || normal.Modulus() < Precision::Confusion()) {
        why = "a fill area bounds nothing";
        return false;
    }
    const gp_Pln plane(gp_Pnt(centre / count), gp_Dir(normal));
    std::vector<Loop> loops;
    for (const std::vector<gp_Pnt>& boundary : boundaries) {
        loops.emplace_back();
        for (std::size_t i = 0; i + 1 < boundary.size(); ++i) {
            if (plane.Distance(boundary[i]) > std::max(deflection, Precision::Confusion())) {
                why = "a fill area's boundaries are not in one plane";
                return false;
            }
            double u = 0, v = 0;
            ElSLib::Parameters(plane, boundary[i], u, v);
            loops.back().emplace_back(u, v);
        }
    }
    // A boundary inside an even number of others is an outer one; the smallest boundary
    // around a hole is the one it is cut from.
    const std::size_t n = loops.size();
    std::vector<int> depth(n, 0), parent(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // Testing one point is enough as long as the boundaries do not cross each other. For
            // nested squares A around B around C the depths are 0, 1 and 2: B is a hole whose
            // parent is A, and C, whose parent is B, starts a face of its own.
            if (i != j && Inside(loops[i].front(), loops[j])) {
                ++depth[i];
                if (parent[i] < 0 ||
                    std::fabs(SignedArea(loops[j])) <
                        std::fabs(SignedArea(loops[static_cast<std::size_t>(parent[i])]))) {
                    parent[i] = static_cast<int>(j);
                }
            }
        }
    }
    std::vector<float> placed;
    std::vector<int> made;
    try {
        for (std::size_t i = 0; i < n; ++i) {
            if (depth[i] % 2 != 0) {
                continue;
            }
            BRepBuilderAPI_MakeFace face(plane, WireOf(loops[i], plane, true), Standard_True);
            for (std::size_t j = 0; j < n; ++j) {
                if (depth[j] % 2 != 0 && parent[j] == static_cast<int>(i)) {
                    face.Add(WireOf(loops[j], plane, false));
                }
            }
            if (!face.IsDone()) {
                why = "a fill area boundary cannot bound a face";
                return false;
            }
            const TopoDS_Face& shape = face.Face();
            // The temporary does its work in the constructor and leaves the triangulation on the
            // face, where the next lines fetch it. The deflection is an absolute length here, and
            // 0.5 is the angular limit in radians.
            BRepMesh_IncrementalMesh(shape, deflection, Standard_False, 0.5, Standard_False);
            TopLoc_Location location;
            const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(shape, location);
            if (mesh.IsNull()) {
                why = "a fill area cannot be triangulated";
                return false;
            }
            // Index of this face's first point, counting those the caller already had and those of
            // earlier faces: with 12 floats in xyz and 9 in placed it is 7, and node 1 becomes
            // point 7.
            const int first = static_cast<int>((xyz.size() + placed.size()) / 3);
            for (int k = 1; k <= mesh->NbNodes(); ++k) {
                // Nodes are stored in the triangulation's own frame, so the face's location has to
                // be applied.
                const gp_Pnt p = mesh->Node(k).Transformed(location.Transformation());
                placed.insert(placed.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                             static_cast<float>(p.Z())});
            }
            const bool reversed = shape.Orientation() == TopAbs_REVERSED;
            for (int k = 1; k <= mesh->NbTriangles(); ++k) {
                int a, b, c;
                mesh->Triangle(k).Get(a, b, c);
                // Triangles follow the underlying surface and not the face's orientation, so a
                // reversed face needs two corners swapped to keep its winding.
                if (reversed) {
                    std::swap(b, c);
                }
                made.insert(made.end(), {first + a - 1, first + b - 1, first + c - 1});
            }
        }
    } catch (const Standard_Failure& failure) {
        why = std::string("Open CASCADE cannot fill it: ") + failure.GetMessageString();
        return false;
    }
    xyz.insert(xyz.end(), placed.begin(), placed.end());
    triangles.insert(triangles.end(), made.begin(), made.end());
    return true;
}

} // namespace step
} // namespace velmscene
