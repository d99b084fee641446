// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"

class VELMDefaultVisualizationTransform;

// What the points and normals arrays share: a flat run of floats grown three at a time.

namespace velm_geometry {

// Appends count triples (3·count floats) read from triples, which may lie inside coordinates.
// INVALID_ARGUMENT before reading anything for a null pointer, count < 1 or a float count
// beyond int; FAILURE when memory runs out. Grows geometrically; on failure nothing changes.
VELMResult AppendTriples(VELMDynamicArray<float>& coordinates, const float* triples, int count);

// Lends the floats as triples: null and 0, with FAILURE, when there is none.
VELMResult LendTriples(const VELMDynamicArray<float>& coordinates, const float*& triples,
                       int& count);

// Transforms the floats in place as points (applyTranslation true) or as normals (matrix alone,
// then divided by the length). A transform of exactly the default class runs the kernel; a
// class derived from it gets its own Transform called once per triple.
void TransformTriples(const VELMDefaultVisualizationTransform& transform,
                      VELMDynamicArray<float>& coordinates, bool asPoints);

// Fills the empty destination with what copying source and then TransformTriples would give,
// bit for bit, in one pass that reads source and writes destination: floats after the last
// whole triple, and every float of a run shorter than a triple, are copied as they are.
// source and destination are different arrays. FAILURE, destination left empty, when memory
// runs out.
VELMResult TransformTriplesInto(const VELMDefaultVisualizationTransform& transform,
                                const VELMDynamicArray<float>& source,
                                VELMDynamicArray<float>& destination, bool asPoints);

// Fills the empty destination with what copying an array holding source (transformed or not,
// as sourceTransformed says) and then placing the copy gives: the floats as they are when
// source is transformed already, else TransformTriplesInto's. True when destination holds them
// all; false, destination empty, when memory runs out.
bool CopyPlaced(const VELMDefaultVisualizationTransform& transform,
                const VELMDynamicArray<float>& source, bool sourceTransformed,
                VELMDynamicArray<float>& destination, bool asPoints);

} // namespace velm_geometry
