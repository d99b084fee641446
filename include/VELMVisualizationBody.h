// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationObject.h"
#include "VELMVisualizationRepExport.h"

class VELMDefaultVisualizationSceneGraphNode;

// What every body answers, whatever primitives it groups: its kind, its names and the role its
// geometry plays in the model. Bodies are shared by handle, never copied.
class VELM_VISREP_API VELMVisualizationBody : public VELMVisualizationObject {
public:
    // The role of a body's geometry. Stored as given: a value outside 0 to 3 answers false to
    // every Is test.
    enum VizGeometryType_t : int {
        VIZ_GEOMETRY_UNDEFINED = 0,
        VIZ_GEOMETRY_PART = 1,
        VIZ_GEOMETRY_CONSTRUCTION = 2,
        VIZ_GEOMETRY_NUVCG = 3
    };

    // The kinds, as GetType writes them.
    static const VELMString VELM_VIS_BODY_MESH;
    static const VELMString VELM_VIS_BODY_PMI;
    static const VELMString VELM_VIS_BODY_POINT;
    static const VELMString VELM_VIS_BODY_WIRE;

    VELMVisualizationBody() = default;
    VELMVisualizationBody(const VELMVisualizationBody&) = delete;
    VELMVisualizationBody& operator=(const VELMVisualizationBody&) = delete;
    ~VELMVisualizationBody() override;

    // Writes the body's kind: one of the constants above.
    virtual VELMResult GetType(VELMString& type) = 0;
    // Copies the display name; FAILURE when it is empty.
    virtual VELMResult GetDisplayName(VELMString& name) const = 0;
    virtual VizGeometryType_t GetGeometryType() const = 0;
    virtual bool IsPart() const = 0;
    virtual bool IsConstruction() const = 0;
    virtual bool IsNUVCG() const = 0;

private:
    // The scene graph node records itself on every body it accepts; nothing reads it back.
    friend class VELMDefaultVisualizationSceneGraphNode;
    VELMResult SetSceneGraphNode(const VELMDefaultVisualizationSceneGraphNode* node);
    VELMResult GetSceneGraphNode(const VELMDefaultVisualizationSceneGraphNode*& node);

    // The last node that accepted the body; not counted, since the node holds the body.
    const VELMDefaultVisualizationSceneGraphNode* m_sceneGraphNode = nullptr;
};
