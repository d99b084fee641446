// SPDX-License-Identifier: Apache-2.0
#pragma once

// Large STEP files made on demand for the benchmarks and the tests, never kept: a tessellated
// part of many triangles in as many triangulated faces as asked, and an assembly placing one
// B-rep part (a box) many times.

#include <algorithm>
#include <cstdio>
#include <string>

namespace velmscene::synthetic {

// The shared head of both files: header, contexts, units in millimetres (#1 to #9; #9 is the
// geometric context).
inline void WriteHead(std::FILE* out, const char* name) {
    std::fprintf(out,
                 "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('%s'),'2;1');\n"
                 "FILE_NAME('%s.stp','2027-01-01T00:00:00',(''),(''),'','','');\n"
                 "FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 "
                 "1 1 4 }'));\nENDSEC;\nDATA;\n"
                 "#1=APPLICATION_CONTEXT('managed model based 3d engineering');\n"
                 "#2=APPLICATION_PROTOCOL_DEFINITION('international standard',"
                 "'ap242_managed_model_based_3d_engineering',2011,#1);\n"
                 "#3=PRODUCT_CONTEXT('',#1,'mechanical');\n"
                 "#4=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n"
                 "#5=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
                 "#6=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
                 "#7=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
                 "#8=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-05),#5,"
                 "'distance_accuracy_value','');\n"
                 "#9=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#8))"
                 "GLOBAL_UNIT_ASSIGNED_CONTEXT((#5,#6,#7))REPRESENTATION_CONTEXT('',''));\n",
                 name, name);
}

// A product with its definition and shape definition (#first to #first + 3, the product
// definition at #first + 2); representation names the shape representation.
inline void WriteProduct(std::FILE* out, int first, const char* name, int representation) {
    std::fprintf(out,
                 "#%d=PRODUCT('%s','%s','',(#3));\n"
                 "#%d=PRODUCT_DEFINITION_FORMATION('','',#%d);\n"
                 "#%d=PRODUCT_DEFINITION('design','',#%d,#4);\n"
                 "#%d=PRODUCT_DEFINITION_SHAPE('','',#%d);\n"
                 "#%d=SHAPE_DEFINITION_REPRESENTATION(#%d,#%d);\n",
                 first, name, name, first + 1, first, first + 2, first + 1, first + 3, first + 2,
                 first + 4, first + 3, representation);
}

inline void WriteTail(std::FILE* out) {
    std::fputs("ENDSEC;\nEND-ISO-10303-21;\n", out);
}

// A tessellated part of about `triangles` triangles (2 * columns * rows per face) in `faces`
// triangulated faces, each a grid of triangle strips over a coordinates list of its own, with a
// normal per point; all listed by one tessellated solid. False when the file cannot be written.
inline bool WriteTessellatedPart(const std::string& path, long long triangles, int faces) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    WriteHead(out, "tessellated part");
    // As exporters write it: the part's shape representation holds an origin, and the
    // tessellated representation is related to it.
    WriteProduct(out, 10, "tessellated part", 22);
    std::fputs("#22=SHAPE_REPRESENTATION('tessellated part',(#23),#9);\n"
               "#23=AXIS2_PLACEMENT_3D('',#24,#25,#26);\n#24=CARTESIAN_POINT('',(0.,0.,0.));\n"
               "#25=DIRECTION('',(0.,0.,1.));\n#26=DIRECTION('',(1.,0.,0.));\n"
               "#27=SHAPE_REPRESENTATION_RELATIONSHIP('','',#20,#22);\n",
               out);
    const long long perFace = triangles / faces;
    // Rows of up to 1,000 quads; each row one strip of 2 * columns triangles.
    const long long columns = std::max(1LL, std::min(1000LL, perFace / 2));
    const long long rows = std::max(1LL, perFace / (2 * columns));
    int next = 100;
    std::string solid = "#21=TESSELLATED_SOLID('solid',(";
    for (int face = 0; face < faces; ++face) {
        const int list = next++;
        const int id = next++;
        const long long points = (columns + 1) * (rows + 1);
        std::fprintf(out, "#%d=COORDINATES_LIST('',%lld,(", list, points);
        for (long long r = 0; r <= rows; ++r) {
            for (long long c = 0; c <= columns; ++c) {
                std::fprintf(out, "%s(%g,%g,%d.)", r + c == 0 ? "" : ",",
                             static_cast<double>(c) * 0.5 + 0.25 * (r % 2),
                             static_cast<double>(r) * 0.5, face);
            }
        }
        std::fprintf(out, "));\n#%d=COMPLEX_TRIANGULATED_FACE('face %d',#%d,%lld,(", id, face, list,
                     points);
        for (long long p = 0; p < points; ++p) {
            std::fputs(p == 0 ? "(0.,0.,1.)" : ",(0.,0.,1.)", out);
        }
        std::fputs("),$,(),(", out);
        for (long long r = 0; r < rows; ++r) {
            std::fputs(r == 0 ? "(" : ",(", out);
            for (long long c = 0; c <= columns; ++c) {
                // Point numbers from 1: this row's point, then the next row's.
                std::fprintf(out, "%s%lld,%lld", c == 0 ? "" : ",", r * (columns + 1) + c + 1,
                             (r + 1) * (columns + 1) + c + 1);
            }
            std::fputs(")", out);
        }
        std::fputs("),());\n", out);
        solid += (face == 0 ? "#" : ",#") + std::to_string(id);
    }
    solid += "),$);\n";
    std::fputs(solid.c_str(), out);
    std::fputs("#20=TESSELLATED_SHAPE_REPRESENTATION('tessellated part',(#21),#9);\n", out);
    WriteTail(out);
    return std::fclose(out) == 0;
}

// An assembly placing one box part `instances` times on a grid, each placement its own next
// assembly usage with its own transformation. False when the file cannot be written.
inline bool WritePlacedParts(const std::string& path, long long instances) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    WriteHead(out, "placed parts");
    WriteProduct(out, 10, "box", 30);      // product definition #12
    WriteProduct(out, 15, "assembly", 40); // product definition #17
    // The box: 8 vertices, 12 edges, 6 faces; B-rep in #30 with its origin #31.
    std::fputs("#31=AXIS2_PLACEMENT_3D('',#32,#33,#34);\n#32=CARTESIAN_POINT('',(0.,0.,0.));\n"
               "#33=DIRECTION('',(0.,0.,1.));\n#34=DIRECTION('',(1.,0.,0.));\n",
               out);
    const double size = 10.0;
    int next = 100;
    int vertex[8];
    for (int v = 0; v < 8; ++v) {
        std::fprintf(out, "#%d=CARTESIAN_POINT('',(%g,%g,%g));\n#%d=VERTEX_POINT('',#%d);\n", next,
                     size * (v & 1), size * ((v >> 1) & 1), size * ((v >> 2) & 1), next + 1, next);
        vertex[v] = next + 1;
        next += 2;
    }
    // Each face's corners counter-clockwise seen from outside (corner v is x = v&1, y = v&2,
    // z = v&4), and its outward normal.
    static const int corners[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                      {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const int normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                      {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    int edge[8][8] = {};
    std::string shell = "CLOSED_SHELL('',(";
    for (int f = 0; f < 6; ++f) {
        std::string loop = "EDGE_LOOP('',(";
        for (int k = 0; k < 4; ++k) {
            const int a = corners[f][k], b = corners[f][(k + 1) % 4];
            bool forward = true;
            if (edge[a][b] == 0 && edge[b][a] == 0) {
                const int d[3] = {((b & 1) - (a & 1)), (((b >> 1) & 1) - ((a >> 1) & 1)),
                                  (((b >> 2) & 1) - ((a >> 2) & 1))};
                std::fprintf(out,
                             "#%d=DIRECTION('',(%d.,%d.,%d.));\n#%d=VECTOR('',#%d,%g);\n"
                             "#%d=LINE('',#%d,#%d);\n#%d=EDGE_CURVE('',#%d,#%d,#%d,.T.);\n",
                             next, d[0], d[1], d[2], next + 1, next, size, next + 2, vertex[a] - 1,
                             next + 1, next + 3, vertex[a], vertex[b], next + 2);
                edge[a][b] = next + 3;
                next += 4;
            } else if (edge[a][b] == 0) {
                forward = false;
            }
            const int curve = forward ? edge[a][b] : edge[b][a];
            std::fprintf(out, "#%d=ORIENTED_EDGE('',*,*,#%d,%s);\n", next, curve,
                         forward ? ".T." : ".F.");
            loop += (k == 0 ? "#" : ",#") + std::to_string(next++);
        }
        const int a = corners[f][0], b = corners[f][1];
        const int reference[3] = {((b & 1) - (a & 1)), (((b >> 1) & 1) - ((a >> 1) & 1)),
                                  (((b >> 2) & 1) - ((a >> 2) & 1))};
        std::fprintf(out,
                     "#%d=%s));\n#%d=FACE_OUTER_BOUND('',#%d,.T.);\n"
                     "#%d=DIRECTION('',(%d.,%d.,%d.));\n#%d=DIRECTION('',(%d.,%d.,%d.));\n"
                     "#%d=AXIS2_PLACEMENT_3D('',#%d,#%d,#%d);\n#%d=PLANE('',#%d);\n"
                     "#%d=ADVANCED_FACE('',(#%d),#%d,.T.);\n",
                     next, loop.c_str(), next + 1, next, next + 2, normals[f][0], normals[f][1],
                     normals[f][2], next + 3, reference[0], reference[1], reference[2], next + 4,
                     vertex[a] - 1, next + 2, next + 3, next + 5, next + 4, next + 6, next + 1,
                     next + 5);
        shell += (f == 0 ? "#" : ",#") + std::to_string(next + 6);
        next += 7;
    }
    std::fprintf(out, "#%d=%s));\n#%d=MANIFOLD_SOLID_BREP('box',#%d);\n", next, shell.c_str(),
                 next + 1, next);
    std::fprintf(out, "#30=ADVANCED_BREP_SHAPE_REPRESENTATION('box',(#%d,#31),#9);\n", next + 1);
    next += 2;
    // The assembly's representation lists its origin and every placement.
    std::string items = "#40=SHAPE_REPRESENTATION('assembly',(#31";
    const long long side = [instances] {
        long long s = 1;
        while (s * s < instances) {
            ++s;
        }
        return s;
    }();
    for (long long i = 0; i < instances; ++i) {
        const int point = next, axis = next + 1, transformation = next + 2, relationship = next + 3,
                  usage = next + 4, shape = next + 5, context = next + 6;
        next += 7;
        std::fprintf(out,
                     "#%d=CARTESIAN_POINT('',(%g,%g,0.));\n"
                     "#%d=AXIS2_PLACEMENT_3D('',#%d,#33,#34);\n"
                     "#%d=ITEM_DEFINED_TRANSFORMATION('','',#31,#%d);\n"
                     "#%d=(REPRESENTATION_RELATIONSHIP('','',#30,#40)"
                     "REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#%d)"
                     "SHAPE_REPRESENTATION_RELATIONSHIP());\n"
                     "#%d=NEXT_ASSEMBLY_USAGE_OCCURRENCE('%lld','box %lld','',#17,#12,$);\n"
                     "#%d=PRODUCT_DEFINITION_SHAPE('','',#%d);\n"
                     "#%d=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#%d,#%d);\n",
                     point, 2 * size * static_cast<double>(i % side),
                     2 * size * static_cast<double>(i / side), axis, point, transformation, axis,
                     relationship, transformation, usage, i + 1, i + 1, shape, usage, context,
                     relationship, shape);
        items += ",#" + std::to_string(axis);
    }
    items += "),#9);\n";
    std::fputs(items.c_str(), out);
    WriteTail(out);
    return std::fclose(out) == 0;
}

} // namespace velmscene::synthetic
