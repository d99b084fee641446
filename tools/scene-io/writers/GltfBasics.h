// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the parts of the glTF writer share: glTF's codes, the error that stops a build, the
// small affine and vector arithmetic in double, the box that places cameras, and the identity
// of a model object as extras.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include <VELMVisualizationRep.h>

#include "SceneWalk.h"

namespace velmscene::gltf {

using json = nlohmann::json;

constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kPointsMode = 0;
constexpr int kLinesMode = 1;
constexpr int kTrianglesMode = 4;

// The reason the model cannot be written; thrown inside the builder, caught by BuildGltf.
struct Malformed {
    std::string what;
};

[[noreturn]] inline void Fail(const std::string& what) {
    throw Malformed{what};
}

inline std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// A column-vector affine map in double: 3 rows of 4 (the last column is the translation).
using Affine = std::array<double, 12>;

constexpr Affine kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// The model's world is Z up, glTF's Y up: a quarter turn about x, -90 degrees, (x, y, z) to
// (x, z, -y), lays one down as the other.
constexpr Affine kZUpToYUp = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0};

// The library's transforms act on row vectors (p' = p·M + t): the column-vector matrix is M's
// transpose with t as its last column.
inline Affine ToAffine(const VELMVisualizationTransform& transform) {
    float m[3][3];
    float t[3];
    if (transform.GetTransform(m, t).IsFailure()) {
        return kIdentity;
    }
    Affine a{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            a[4 * r + c] = m[c][r];
        }
        a[4 * r + 3] = t[r];
    }
    return a;
}

// outer ∘ inner: inner acts first.
inline Affine Compose(const Affine& outer, const Affine& inner) {
    Affine a{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = c == 3 ? outer[4 * r + 3] : 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += outer[4 * r + k] * inner[4 * k + c];
            }
            a[4 * r + c] = sum;
        }
    }
    return a;
}

// glTF's column-major 4x4 matrix.
inline json MatrixJson(const Affine& a) {
    return json::array({a[0], a[4], a[8], 0.0, a[1], a[5], a[9], 0.0, a[2], a[6], a[10], 0.0, a[3],
                        a[7], a[11], 1.0});
}

// A node's placement in its shortest exact form: nothing for the identity, a translation and
// a scale where the linear part is diagonal and positive (most placements of assemblies are
// translations), else the matrix (a mirror among them).
inline void PutPlacement(json& node, const Affine& a) {
    if (a[1] != 0.0 || a[2] != 0.0 || a[4] != 0.0 || a[6] != 0.0 || a[8] != 0.0 || a[9] != 0.0 ||
        !(a[0] > 0.0 && a[5] > 0.0 && a[10] > 0.0)) {
        node["matrix"] = MatrixJson(a);
        return;
    }
    if (a[3] != 0.0 || a[7] != 0.0 || a[11] != 0.0) {
        node["translation"] = {a[3], a[7], a[11]};
    }
    if (a[0] != 1.0 || a[5] != 1.0 || a[10] != 1.0) {
        node["scale"] = {a[0], a[5], a[10]};
    }
}

using Vec = std::array<double, 3>;

inline Vec Sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double Length(const Vec& a) {
    return std::sqrt(Dot(a, a));
}
inline Vec Scaled(const Vec& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
inline Vec Unit(const Vec& a) {
    const double length = Length(a);
    return length > 0.0 ? Scaled(a, 1.0 / length) : Vec{0, 0, 0};
}
// kZUpToYUp on a direction or a point.
inline Vec YUp(const Vec& a) {
    return {a[0], a[2], -a[1]};
}
inline Vec ToVec(const float* p) {
    return {p[0], p[1], p[2]};
}
inline json VecJson(const float* p) {
    return json::array({p[0], p[1], p[2]});
}

// An axis-aligned box in the model's world space, for placing cameras.
struct Box {
    Vec lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::infinity()};
    Vec hi{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity()};

    bool Empty() const { return lo[0] > hi[0]; }
    void Add(const Vec& p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    // The corners of other placed by a.
    void AddPlaced(const Box& other, const Affine& a) {
        if (other.Empty()) {
            return;
        }
        for (int corner = 0; corner < 8; ++corner) {
            const Vec p{corner & 1 ? other.hi[0] : other.lo[0],
                        corner & 2 ? other.hi[1] : other.lo[1],
                        corner & 4 ? other.hi[2] : other.lo[2]};
            Vec q;
            for (int r = 0; r < 3; ++r) {
                q[r] = a[4 * r] * p[0] + a[4 * r + 1] * p[1] + a[4 * r + 2] * p[2] + a[4 * r + 3];
            }
            Add(q);
        }
    }
};

inline std::string NameOf(const VELMVisualizationSceneGraphNode& node) {
    VELMString name;
    node.GetName(name);
    return Utf8(name);
}

// An object's PID and entity id, as glTF extras.
template <typename Object> json IdentityExtras(Object& object) {
    json extras = json::object();
    VELMString pid;
    if (object.GetPID(pid).IsSuccess()) {
        extras["pid"] = Utf8(pid);
    }
    VELMVisualizationEntityID* id = nullptr;
    if (object.GetEntityID(id).IsSuccess() && id) {
        std::int32_t number = 0;
        VELMString text;
        if (id->GetLongEntityID(number).IsSuccess()) {
            extras["entityId"] = number;
        } else if (id->GetStringEntityID(text).IsSuccess()) {
            extras["entityId"] = Utf8(text);
        }
    }
    return extras;
}

// A body's identity and display name, as glTF extras.
template <typename Body> json BodyExtras(Body& body) {
    json extras = IdentityExtras(body);
    VELMString name;
    if (body.GetDisplayName(name).IsSuccess()) {
        extras["displayName"] = Utf8(name);
    }
    return extras;
}

} // namespace velmscene::gltf
