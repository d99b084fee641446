// SPDX-License-Identifier: Apache-2.0
#include "readers/StepBuild.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <new>

#include "SceneWalk.h"

namespace velmscene {
namespace step {
namespace {

// Makes the library objects that the STEP reader assembles into a scene: nodes, colours, meshes
// and polylines, from plain numbers and arrays. Each builder allocates without throwing, fills the
// object through its setters and returns a handle, null when an allocation or a checked setter
// fails. The vector form of the mesh builder turns vertex numbers into coordinate offsets and
// passes on to the pointer form, which does the assembling. No state is kept between calls.
std::uint16_t Channel(double value) {
    // Written as a negation so that NaN, for which each comparison is false, also gives 0. In
    // range, 0.5 gives 127.5, which rounds to 128.
    if (!(value > 0.0)) {
        return 0;
    }
    return value >= 1.0 ? 255 : static_cast<std::uint16_t>(std::lround(value * 255.0));
}

} // namespace

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsFloatPoint(const gp_XYZ& point) {
    for (int k = 1; k <= 3; ++k) {
        // The negated comparison refuses NaN as well as infinities and values beyond the float
        // range; a plain "greater than" test would let NaN through.
        if (!(std::fabs(point.Coord(k)) <= FLT_MAX)) {
            return false;
        }
    }
    return true;
}

VELMDefaultVisualizationSceneGraphNodeHandle NewNode(const VELMString& name) {
    VELMDefaultVisualizationSceneGraphNodeHandle node(new (std::nothrow)
                                                          VELMDefaultVisualizationSceneGraphNode);
    // A node that refuses its name is released by its handle, and the caller sees the same null as
    // for lack of memory.
    if (node && node->SetName(name).IsFailure()) {
        return VELMDefaultVisualizationSceneGraphNodeHandle();
    }
    return node;
}

VELMDefaultVisualizationColorHandle NewColor(double red, double green, double blue, double alpha) {
    VELMDefaultVisualizationColorHandle color(new (std::nothrow) VELMDefaultVisualizationColor);
    if (color) {
        const std::uint16_t rgb[3] = {Channel(red), Channel(green), Channel(blue)};
        color->SetRGBColor(rgb);
        color->SetAlpha(Channel(alpha));
    }
    return color;
}

VELMDefaultVisualizationMeshHandle NewMesh(const std::vector<float>& xyz,
                                           const std::vector<float>& normals,
                                           const std::vector<int>& triangles,
                                           VELMVisualizationColor* color, const VELMString& pid) {
    // Stays null for an empty triangle list, and the mesh then gets its points without any
    // tessellation data.
    VELMDynamicArray<int>* offsets = nullptr;
    if (!triangles.empty()) {
        offsets = new (std::nothrow) VELMDynamicArray<int>;
        int* first = nullptr;
        if (!offsets ||
            offsets->AppendUninitialized(static_cast<int>(triangles.size()), first).IsFailure()) {
            delete offsets;
            return VELMDefaultVisualizationMeshHandle();
        }
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            // Vertex 2 has its x at float 6 of the points array, so triangle (0,1,2) is stored as
            // 0, 3, 6.
            first[i] = 3 * triangles[i];
        }
    }
    // Normals are passed on only when there is one for each vertex; otherwise the mesh is made
    // without them.
    return NewMesh(xyz.data(), normals.size() == xyz.size() ? normals.data() : nullptr,
                   static_cast<int>(xyz.size() / 3), offsets, color, pid);
}

VELMDefaultVisualizationMeshHandle NewMesh(const float* xyz, const float* normals, int vertexCount,
                                           VELMDynamicArray<int>* offsets,
                                           VELMVisualizationColor* color, const VELMString& pid) {
    VELMDefaultVisualizationPointsArrayHandle points(new (std::nothrow)
                                                         VELMDefaultVisualizationPointsArray);
    VELMDefaultVisualizationNormalsArrayHandle normalsArray(
        new (std::nothrow) VELMDefaultVisualizationNormalsArray);
    VELMDefaultVisualizationTessellationArrayHandle tessellations(
        new (std::nothrow) VELMDefaultVisualizationTessellationArray);
    VELMDefaultVisualizationMeshHandle mesh(new (std::nothrow) VELMDefaultVisualizationMesh);
    // Adopting the list is the last test in the chain. Whenever this branch is taken, the list has
    // therefore not been adopted, and it is deleted here; a new step that can fail must go before
    // it.
    if (!points || !normalsArray || !tessellations || !mesh ||
        (vertexCount > 0 && points->SetPoints(xyz, vertexCount).IsFailure()) ||
        (normals && vertexCount > 0 &&
         normalsArray->SetNormals(normals, vertexCount).IsFailure()) ||
        (offsets && tessellations->AddTessellationData(kTriangleList, offsets).IsFailure())) {
        delete offsets;
        return VELMDefaultVisualizationMeshHandle();
    }
    // The tessellation array owns the list by now, so a failure here only returns null. Deleting
    // the list as well would free it twice.
    if (mesh->SetMeshData(points, normalsArray, tessellations, color, nullptr).IsFailure() ||
        mesh->SetPID(pid).IsFailure()) {
        return VELMDefaultVisualizationMeshHandle();
    }
    return mesh;
}

VELMDefaultVisualizationPolylineHandle
NewPolyline(const std::vector<float>& xyz, VELMVisualizationColor* color, const VELMString& pid) {
    VELMDefaultVisualizationPointsArrayHandle points(new (std::nothrow)
                                                         VELMDefaultVisualizationPointsArray);
    VELMDefaultVisualizationLineDefinitionArrayHandle definition(
        new (std::nothrow) VELMDefaultVisualizationLineDefinitionArray);
    VELMDefaultVisualizationPolylineHandle polyline(new (std::nothrow)
                                                        VELMDefaultVisualizationPolyline);
    const int count = static_cast<int>(xyz.size() / 3);
    // An empty list of points is refused, while a single point passes.
    if (!points || !definition || !polyline || count < 1 ||
        points->SetPoints(xyz.data(), count).IsFailure()) {
        return VELMDefaultVisualizationPolylineHandle();
    }
    std::vector<int> offsets(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Three points give the offsets 0, 3, 6, again the positions of the x coordinates.
        offsets[static_cast<std::size_t>(i)] = 3 * i;
    }
    if (definition->SetLineDefinitionData(kOpenChain, offsets.data(), count).IsFailure() ||
        polyline->SetPolylineData(points, definition, color, nullptr).IsFailure() ||
        polyline->SetPID(pid).IsFailure()) {
        return VELMDefaultVisualizationPolylineHandle();
    }
    return polyline;
}

} // namespace step
} // namespace velmscene
