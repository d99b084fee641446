// SPDX-License-Identifier: Apache-2.0
#pragma once

// The large lists of a STEP file, read from its text by a reader of our own in one pass, so
// that Open CASCADE never parses them: its parser builds a list argument in time that grows
// with the square of the list's length (one triangulated face of a million triangles takes
// minutes, and a thousand faces of two thousand each half a minute). When the triangulated
// faces and coordinates lists of a file together are larger than a threshold, every
// COMPLEX_TRIANGULATED_FACE of the file is read here, and Open CASCADE is handed a copy of the
// file in which those faces keep their name, coordinates list and geometric link but not their
// lists, and the coordinates lists only they use hold one point. A shape representation whose
// items are a long list of axis placements (an assembly's placements, which the placement
// route reads from the model's relationships) keeps its first placement only. Entities keep
// their numbers, so every reference stays as the file wrote it.

#include <cstddef>
#include <map>
#include <string>

#include <STEPControl_Reader.hxx>

#include "readers/StepTessellated.h"

namespace velmscene {
namespace step {

class LargeLists {
public:
    // The size (in bytes) of text above which the file's faces, or a shape representation's
    // placements, take this route.
    static constexpr std::size_t kThreshold = 64 * 1024;

    // Reads path's text; with a threshold of 0 every file takes the route (the tests compare
    // both routes on small files). False, with error naming the entity, when a face or its
    // coordinates list is malformed or the file cannot be read.
    bool Read(const std::string& path, std::size_t threshold, std::string& error);

    // Has reader parse the file: the copy when the route was taken (then let go), else the
    // file itself.
    IFSelect_ReturnStatus Parse(STEPControl_Reader& reader, const std::string& path);

    // The faces read here, by number (empty when the route was not taken).
    std::map<int, TessellatedFace>& Faces() { return m_faces; }

private:
    std::map<int, TessellatedFace> m_faces;
    std::string m_copy;
};

} // namespace step
} // namespace velmscene
