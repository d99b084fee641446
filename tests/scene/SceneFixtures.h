// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "VELMVisualizationRep.h"

// The least PMI body there is: it holds nothing and answers every getter with FAILURE. Enough
// for a node, which only stores it.
class TestPMIBody : public VELMVisualizationPMIBody {
public:
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override {
        id = nullptr;
        return VELM_RESULT_FAILURE;
    }
    VELMResult GetPID(VELMString&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetType(VELMString& type) override {
        type = VELM_VIS_BODY_PMI;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetDisplayName(VELMString&) const override { return VELM_RESULT_FAILURE; }
    VizGeometryType_t GetGeometryType() const override { return VIZ_GEOMETRY_UNDEFINED; }
    bool IsPart() const override { return false; }
    bool IsConstruction() const override { return false; }
    bool IsNUVCG() const override { return false; }
    VELMResult GetWireCount(int& count) const override {
        count = 0;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetWire(int, VELMVisualizationWire*& wire) const override {
        wire = nullptr;
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMResult GetTextCount(int& count) const override {
        count = 0;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetText(int, VELMVisualizationText*& text) const override {
        text = nullptr;
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMResult GetLinkPIDs(const VELMDynamicArray<VELMPersistentID>*& links) const override {
        links = nullptr;
        return VELM_RESULT_FAILURE;
    }
};

// The node a body last recorded. Only the node class may read it, and the library never does,
// so the tests reach the private getter the one way the language leaves open: the address of
// a private member named in an explicit instantiation.
using OwnerGetter =
    VELMResult (VELMVisualizationBody::*)(const VELMDefaultVisualizationSceneGraphNode*&);
struct OwnerGetterTag {
    friend OwnerGetter AccessOwnerGetter(OwnerGetterTag);
};
template <OwnerGetter Getter> struct ExposeOwnerGetter {
    friend OwnerGetter AccessOwnerGetter(OwnerGetterTag) { return Getter; }
};
template struct ExposeOwnerGetter<&VELMVisualizationBody::GetSceneGraphNode>;

inline const VELMDefaultVisualizationSceneGraphNode* OwningNode(VELMVisualizationBody* body) {
    const VELMDefaultVisualizationSceneGraphNode* node = nullptr;
    (body->*AccessOwnerGetter(OwnerGetterTag{}))(node);
    return node;
}

// A library object that writes its name to a log when it is destroyed, so that a test sees
// the order of releases across a whole tree.
template <class Base> class Logged : public Base {
public:
    Logged(std::string* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~Logged() override { *m_log += m_name + " "; }

private:
    std::string* m_log;
    std::string m_name;
};
