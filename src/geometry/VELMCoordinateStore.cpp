// SPDX-License-Identifier: Apache-2.0
#include "VELMCoordinateStore.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <typeinfo>

#include "VELMTransformKernel.h"
#include "VELMVisualizationTransform.h"

namespace velm_geometry {

VELMResult AppendTriples(VELMDynamicArray<float>& coordinates, const float* triples, int count) {
    constexpr int kMaxFloats = std::numeric_limits<int>::max();
    if (!triples || count < 1 || count > kMaxFloats / 3) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    const int floats = 3 * count;
    const int held = coordinates.Count();
    if (held > kMaxFloats - floats) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // the source may be this array's own floats, which growing moves
    const float* start = coordinates.Data();
    const bool inside = held > 0 && std::less_equal<const float*>()(start, triples) &&
                        std::less<const float*>()(triples, start + held);
    const std::ptrdiff_t offset = inside ? triples - start : 0;
    if (inside && offset + floats > held) {
        return VELM_RESULT_INVALID_ARGUMENT; // reads past the stored floats
    }
    // geometric growth, so that adding a triple at a time stays linear
    if (held + floats > coordinates.Capacity()) {
        int grown = velmArrayGrownCapacity(coordinates.Capacity(), held + floats,
                                           static_cast<int>(sizeof(float)));
        if (grown < 0) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        VELMResult reserved = coordinates.Reserve(grown);
        if (reserved.IsFailure()) {
            return VELM_RESULT_FAILURE;
        }
    }
    if (inside) {
        triples = coordinates.Data() + offset;
    }
    return coordinates.Append(triples, floats);
}

VELMResult LendTriples(const VELMDynamicArray<float>& coordinates, const float*& triples,
                       int& count) {
    triples = nullptr;
    count = 0;
    const int floats = coordinates.Count();
    if (floats < 1) {
        return VELM_RESULT_FAILURE;
    }
    count = floats / 3;
    triples = coordinates.Data();
    return VELM_RESULT_SUCCESS;
}

namespace {
// A transform of exactly the default class maps as the kernel does; a class derived from it
// may map points its own way and gets its own Transform called once per triple.
bool IsPlainTransform(const VELMDefaultVisualizationTransform& transform) {
    return typeid(transform) == typeid(VELMDefaultVisualizationTransform);
}

// One triple through a derived class's own Transform: out starts as the input, so a
// Transform that writes nothing leaves the triple as it was.
void MapThrough(const VELMDefaultVisualizationTransform& transform, float x, float y, float z,
                float out[3], bool asPoints) {
    float in[3] = {x, y, z};
    out[0] = x;
    out[1] = y;
    out[2] = z;
    transform.Transform(in, out, asPoints);
    if (!asPoints) {
        Normalize(out[0], out[1], out[2]);
    }
}
} // namespace

void TransformTriples(const VELMDefaultVisualizationTransform& transform,
                      VELMDynamicArray<float>& coordinates, bool asPoints) {
    float* data = coordinates.Data();
    const int floats = coordinates.Count();
    if (floats < 3) {
        return;
    }
    if (IsPlainTransform(transform)) {
        const float* matrix = nullptr;
        const float* translation = nullptr;
        transform.GetTransform(matrix, translation);
        if (asPoints) {
            TransformPoints(matrix, translation, data, data, floats);
        } else {
            TransformNormals(matrix, data, data, floats);
        }
        return;
    }
    for (int i = 0; i + 3 <= floats; i += 3) {
        float out[3];
        MapThrough(transform, data[i], data[i + 1], data[i + 2], out, asPoints);
        data[i] = out[0];
        data[i + 1] = out[1];
        data[i + 2] = out[2];
    }
}

VELMResult TransformTriplesInto(const VELMDefaultVisualizationTransform& transform,
                                const VELMDynamicArray<float>& source,
                                VELMDynamicArray<float>& destination, bool asPoints) {
    const int floats = source.Count();
    float* out = nullptr;
    if (destination.AppendUninitialized(floats, out).IsFailure()) {
        return VELM_RESULT_FAILURE;
    }
    if (floats == 0) {
        return VELM_RESULT_SUCCESS;
    }
    // every float of out is written below, before anything reads it
    const float* data = source.Data();
    const int whole = floats < 3 ? 0 : floats - floats % 3;
    if (whole > 0 && IsPlainTransform(transform)) {
        const float* matrix = nullptr;
        const float* translation = nullptr;
        transform.GetTransform(matrix, translation);
        if (asPoints) {
            TransformPoints(matrix, translation, data, out, whole);
        } else {
            TransformNormals(matrix, data, out, whole);
        }
    } else {
        for (int i = 0; i < whole; i += 3) {
            MapThrough(transform, data[i], data[i + 1], data[i + 2], out + i, asPoints);
        }
    }
    // the rest is no whole triple: the in-place pass leaves it alone
    for (int i = whole; i < floats; ++i) {
        out[i] = data[i];
    }
    return VELM_RESULT_SUCCESS;
}

bool CopyPlaced(const VELMDefaultVisualizationTransform& transform,
                const VELMDynamicArray<float>& source, bool sourceTransformed,
                VELMDynamicArray<float>& destination, bool asPoints) {
    if (sourceTransformed) {
        destination = source; // a transformed array is not transformed again
        return destination.Count() == source.Count();
    }
    return TransformTriplesInto(transform, source, destination, asPoints).IsSuccess();
}

} // namespace velm_geometry
