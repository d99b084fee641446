// SPDX-License-Identifier: Apache-2.0
#pragma once

// The model's annotations as glTF meshes: each PMI body's wires and the stroke glyphs of its
// texts as one primitive of lines in the annotation material, and in extras what a viewer
// needs to show it as text.

#include <string>
#include <unordered_map>
#include <utility>

#include "writers/GltfGeometry.h"
#include "writers/StrokeFont.h"

namespace velmscene::gltf {

class Annotations {
public:
    // metresPerUnit gives the default text height in model units; extras (may be null) the
    // semantic content of annotations, by the PID of their PMI body.
    Annotations(Document& document, Geometry& geometry, const StrokeFont& font,
                double metresPerUnit, const ModelExtras* extras)
        : m_document(document), m_geometry(geometry), m_font(font), m_scale(metresPerUnit),
          m_extras(extras) {}

    // One annotation's mesh (-1 when it draws nothing) and its node's extras, once per body;
    // extras.velm.semantic = {kind, fields: [[name, value], ...], appliesTo: [pid, ...]} when
    // the model's extras hold the annotation's semantic content.
    // fills (may be null) are the annotation's filled parts (glyph strokes, arrow heads), a
    // mesh body beside it: a TRIANGLES primitive in the annotation's material, each fill a
    // range of it in the mesh's extras.faces.
    std::pair<int, json> Mesh(VELMVisualizationPMIBody& body, VELMVisualizationMeshBody* fills,
                              const std::string& name, const std::string& where);

private:
    Document& m_document;
    Geometry& m_geometry;
    const StrokeFont& m_font;
    double m_scale;
    const ModelExtras* m_extras;
    std::unordered_map<const void*, std::pair<int, json>> m_annotationOf;
};

} // namespace velmscene::gltf
