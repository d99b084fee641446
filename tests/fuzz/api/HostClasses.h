// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "World.h"

// Classes a host writes itself, derived from the library's interfaces and handed to the library
// wherever it takes one. They hold what they are given at construction and never allocate
// afterwards, so an allocation failed on purpose always lands inside the library.
namespace api_fuzz {

// A host's answer for a member it does not hold.
template <class T> VELMResult NotHeld(T*& member) {
    member = nullptr;
    return VELM_RESULT_FAILURE;
}

class HostColor : public VELMVisualizationColor {
public:
    HostColor(std::uint16_t red, std::uint16_t green, std::uint16_t blue)
        : m_rgb{red, green, blue} {}
    VELMResult GetRGBColor(std::uint16_t rgb[3]) const override {
        if (!rgb) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        std::memcpy(rgb, m_rgb, sizeof m_rgb);
        return rgb[0] < 256 && rgb[1] < 256 && rgb[2] < 256 ? VELM_RESULT_SUCCESS
                                                            : VELM_RESULT_FAILURE;
    }
    VELMResult GetAlpha(std::uint16_t& alpha) const override {
        alpha = 255;
        return VELM_RESULT_SUCCESS;
    }

private:
    std::uint16_t m_rgb[3];
};

// Points in storage of its own; the library's coordinate list stays empty.
class HostPointsArray : public VELMVisualizationPointsArray {
public:
    static constexpr int kMaxPoints = 4;
    HostPointsArray(const float* floats, int count) : m_count(count) {
        std::memcpy(m_floats, floats, sizeof(float) * 3 * static_cast<std::size_t>(count));
    }
    VELMResult GetPoints(const float*& points, int& count) const override {
        points = m_count > 0 ? m_floats : nullptr;
        count = m_count;
        return m_count > 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }
    VELMResult GetPointCount(int& count) const override {
        count = m_count;
        return VELM_RESULT_SUCCESS;
    }
    bool IsEmpty() const override { return m_count == 0; }

private:
    float m_floats[3 * kMaxPoints] = {};
    int m_count;
};

// A wire body over wires it was given.
class HostWireBody : public VELMVisualizationWireBody {
public:
    static constexpr int kMaxWires = 3;
    void Hold(VELMVisualizationWire* wire) {
        if (wire && m_count < kMaxWires) {
            m_wires[m_count++] = VELMVisualizationWireHandle(wire);
        }
    }
    VELMResult GetWireCount(int& count) const override {
        count = m_count;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetWire(int index, VELMVisualizationWire*& wire) const override {
        wire = index >= 0 && index < m_count ? static_cast<VELMVisualizationWire*>(m_wires[index])
                                             : nullptr;
        return wire ? VELM_RESULT_SUCCESS : VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMResult GetType(VELMString& type) override {
        HostWork work;
        type = VELM_VIS_BODY_WIRE;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetDisplayName(VELMString& name) const override {
        name = VELMString();
        return VELM_RESULT_FAILURE;
    }
    VizGeometryType_t GetGeometryType() const override { return VIZ_GEOMETRY_CONSTRUCTION; }
    bool IsPart() const override { return false; }
    bool IsConstruction() const override { return true; }
    bool IsNUVCG() const override { return false; }
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override { return NotHeld(id); }
    VELMResult GetPID(VELMString& pid) const override {
        pid = VELMString();
        return VELM_RESULT_FAILURE;
    }

private:
    VELMVisualizationWireHandle m_wires[kMaxWires];
    int m_count = 0;
};

// A node with the children and the body it was built with, and a name.
class HostNode : public VELMVisualizationSceneGraphNode {
public:
    static constexpr int kMaxChildren = 3;
    explicit HostNode(const VELMString& name) : m_name(name) {}
    void Hold(VELMVisualizationSceneGraphNode* child) {
        if (child && m_count < kMaxChildren) {
            m_children[m_count++] = VELMHandle<VELMVisualizationSceneGraphNode>(child);
        }
    }
    void Hold(VELMVisualizationWireBody* body) { m_body = VELMVisualizationWireBodyHandle(body); }
    // Lets go of the children, as a host breaks a cycle it made.
    void Detach() {
        for (auto& child : m_children) {
            child = VELMHandle<VELMVisualizationSceneGraphNode>();
        }
        m_count = 0;
    }

    VELMResult GetChildCount(int& count) const override {
        count = m_count;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetChildAt(int index, VELMVisualizationSceneGraphNode*& child) const override {
        child = index >= 0 && index < m_count
                    ? static_cast<VELMVisualizationSceneGraphNode*>(m_children[index])
                    : nullptr;
        return child ? VELM_RESULT_SUCCESS : VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMResult IsLeaf(bool& leaf) const override {
        leaf = m_count == 0;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetAttributes(VELMVisualizationAttributes*& attributes) const override {
        return NotHeld(attributes);
    }
    VELMResult GetVisualizationPointBody(VELMVisualizationPointBody*& body) const override {
        return NotHeld(body);
    }
    VELMResult GetVisualizationWireBody(VELMVisualizationWireBody*& body) const override {
        body = m_count == 0 ? static_cast<VELMVisualizationWireBody*>(m_body) : nullptr;
        return body ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }
    VELMResult GetVisualizationMeshBody(VELMVisualizationMeshBody*& body) const override {
        return NotHeld(body);
    }
    VELMResult GetVisualizationPMIBody(VELMVisualizationPMIBody*& body) const override {
        return NotHeld(body);
    }
    VELMResult GetTransform(VELMVisualizationTransform*& transform) const override {
        return NotHeld(transform);
    }
    VELMResult GetBoundingVolume(VELMVisualizationBoundingVolume*& volume) const override {
        return NotHeld(volume);
    }
    VELMResult GetName(VELMString& name) const override {
        HostWork work;
        name = m_name;
        return m_name.length() > 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }
    VELMResult GetGroupName(VELMString&) const override { return VELM_RESULT_FAILURE; }

private:
    VELMHandle<VELMVisualizationSceneGraphNode> m_children[kMaxChildren];
    int m_count = 0;
    VELMVisualizationWireBodyHandle m_body;
    VELMString m_name;
};

// A transform that maps coordinates its own way (a unit shift, whatever its matrix says), so
// that the library must place through Transform and not through its own arithmetic.
class HostTransform : public VELMDefaultVisualizationTransform {
public:
    VELMResult Transform(float* in, float* out, bool applyTranslation) const override {
        if (!in || !out) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        for (int i = 0; i < 3; ++i) {
            out[i] = in[i] + (applyTranslation ? 1.0f : 0.0f);
        }
        return VELM_RESULT_SUCCESS;
    }
};

// A transform of the host's own behind the interface: the identity, or one with no matrix to give.
class HostInterfaceTransform : public VELMVisualizationTransform {
public:
    explicit HostInterfaceTransform(bool known) : m_known(known) {}
    VELMResult GetTransform(const float*& matrix, const float*& translation) const override {
        matrix = m_known ? &m_matrix[0][0] : nullptr;
        translation = m_known ? m_translation : nullptr;
        return m_known ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }
    VELMResult GetTransform(float matrix[][3], float translation[3]) const override {
        if (!m_known) {
            return VELM_RESULT_FAILURE;
        }
        std::memcpy(matrix, m_matrix, sizeof m_matrix);
        std::memcpy(translation, m_translation, sizeof m_translation);
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetType(VELMString& type) override {
        HostWork work;
        type = VELM_VIS_ATTR_TRANSFORM;
        return VELM_RESULT_SUCCESS;
    }

private:
    bool m_known;
    float m_matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_translation[3] = {0, 0, 0};
};

// A host's own object on the library's default object.
class HostObject : public VELMDefaultVisualizationObject {
public:
    // Drops the identifier, if any, as the library's own objects do before taking a new one.
    void DropEntityID() {
        if (!CheckAddEntityID()) {
            CleanUpEntityID();
        }
    }
};

// A host's importer: the library's base with the document it imports into.
class HostImporter : public VELMVisualizationImporter {
public:
    explicit HostImporter(VELMDocument& document) : VELMVisualizationImporter(document) {}
};

} // namespace api_fuzz
