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

void TransformTriples(const VELMDefaultVisualizationTransform& transform,
                      VELMDynamicArray<float>& coordinates, bool asPoints) {
    float* data = coordinates.Data();
    const int floats = coordinates.Count();
    if (floats < 3) {
        return;
    }
    if (typeid(transform) == typeid(VELMDefaultVisualizationTransform)) {
        // its Transform is the kernel's arithmetic: read the values once, one tight loop
        const float* matrix = nullptr;
        const float* translation = nullptr;
        transform.GetTransform(matrix, translation);
        if (asPoints) {
            TransformPoints(matrix, translation, data, floats);
        } else {
            TransformNormals(matrix, data, floats);
        }
        return;
    }
    // a derived class may map points its own way
    for (int i = 0; i + 3 <= floats; i += 3) {
        float in[3] = {data[i], data[i + 1], data[i + 2]};
        float out[3] = {in[0], in[1], in[2]};
        transform.Transform(in, out, asPoints);
        if (!asPoints) {
            Normalize(out[0], out[1], out[2]);
        }
        data[i] = out[0];
        data[i + 1] = out[1];
        data[i + 2] = out[2];
    }
}

} // namespace velm_geometry
