// SPDX-License-Identifier: Apache-2.0
#pragma once

// The small builders the STEP reader's parts share: nodes, colours, meshes and polylines made
// from plain arrays, each a default object of the library held by its handle. Null on failure
// (memory or a refused setter); the callers turn that into a message.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <Quantity_ColorRGBA.hxx>
#include <gp_XYZ.hxx>

#include <VELMVisualizationRep.h>

namespace velmscene {
namespace step {

// The text in lower case (ASCII letters only).
std::string Lower(std::string text);

// True when a float holds each coordinate: finite, and within its range (a file's 1e39 is
// finite in double and infinite in float).
bool IsFloatPoint(const gp_XYZ& point);

VELMDefaultVisualizationSceneGraphNodeHandle NewNode(const VELMString& name);

// Channels from 0 to 1, stored as 0 to 255.
VELMDefaultVisualizationColorHandle NewColor(double red, double green, double blue, double alpha);

// One face: xyz and normals hold three floats per vertex; triangles hold vertex numbers, three
// per triangle, written to the tessellation as the offsets of each vertex's x coordinate.
VELMDefaultVisualizationMeshHandle NewMesh(const std::vector<float>& xyz,
                                           const std::vector<float>& normals,
                                           const std::vector<int>& triangles,
                                           VELMVisualizationColor* color, const VELMString& pid);

// One face from arrays already in the library's layout: vertexCount points and, unless normals
// is null, as many normals, three floats each; offsets, unless null, three per triangle (each
// the offset of a vertex's x coordinate), is adopted as the tessellation's list, so that the
// triangles are written once. NewMesh deletes offsets when it fails.
VELMDefaultVisualizationMeshHandle NewMesh(const float* xyz, const float* normals, int vertexCount,
                                           VELMDynamicArray<int>* offsets,
                                           VELMVisualizationColor* color, const VELMString& pid);

// An open chain through the points in their order (kOpenChain); a single point is kept
// as a chain of one.
VELMDefaultVisualizationPolylineHandle
NewPolyline(const std::vector<float>& xyz, VELMVisualizationColor* color, const VELMString& pid);

// One colour object per distinct colour, shared by every face, polyline and text that has it.
class ColorCache {
public:
    VELMVisualizationColor* Get(double r, double g, double b, double a) {
        const auto key = std::make_tuple(r, g, b, a);
        auto found = m_colors.find(key);
        if (found != m_colors.end()) {
            return found->second;
        }
        VELMDefaultVisualizationColorHandle color = NewColor(r, g, b, a);
        m_colors[key] = color;
        return color;
    }
    VELMVisualizationColor* Get(const Quantity_ColorRGBA& rgba) {
        double r, g, b;
        rgba.GetRGB().Values(r, g, b, Quantity_TOC_RGB);
        return Get(r, g, b, rgba.Alpha());
    }

private:
    std::map<std::tuple<double, double, double, double>, VELMDefaultVisualizationColorHandle>
        m_colors;
};

} // namespace step
} // namespace velmscene
