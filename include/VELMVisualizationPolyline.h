// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationLineDefinitionArray.h"
#include "VELMVisualizationPoints.h"
#include "VELMVisualizationPointsArray.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"
#include "VELMVisualizationWire.h"

// A wire with geometry: its coordinates sit in an inner point set (which has a color of its
// own, apart from the wire color), and a line definition says how the points are joined.
// The point set and the definition are counted: the polyline holds one reference on each.
class VELM_VISREP_API VELMDefaultVisualizationPolyline : public VELMDefaultVisualizationWire {
public:
    // Owns a new, empty point set and nothing else.
    VELMDefaultVisualizationPolyline();
    VELMDefaultVisualizationPolyline(const VELMDefaultVisualizationPolyline&) = delete;
    VELMDefaultVisualizationPolyline& operator=(const VELMDefaultVisualizationPolyline&) = delete;
    // Releases the point set and the definition.
    ~VELMDefaultVisualizationPolyline() override;

    // Writes VELM_VIS_DATA_POLYLINE.
    VELMResult GetType(VELMString& type) override;
    // Lends the point set's array (no reference taken); FAILURE, with null, when it has none.
    VELMResult GetPoints(VELMVisualizationPointsArray*& points) const override;
    // Lends the definition and the wire color (null when none). FAILURE, with both null, when
    // no definition is held.
    VELMResult GetLineDefinition(VELMVisualizationLineDefinitionArray*& definition,
                                 VELMVisualizationColor*& color) const override;
    // Has the point set transform a copy of its array, once; the array it was given is never
    // changed. The point set's result: NOT_AVAILABLE without an array (or without a point set).
    VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform) override;

    // Shares points with the point set, which gets a new undefined color of its own and no
    // entity identifier; the wire's color, entity identifier and definition stay. The point
    // set's result (INVALID_ARGUMENT, and no change, for null); FAILURE without a point set.
    virtual VELMResult SetPoints(VELMDefaultVisualizationPointsArray* points);
    // Shares definition (raised before the previous one is released, so the held one may be
    // given again) and gives a wire without a color an undefined one. Null drops the held
    // definition and answers FAILURE. FAILURE, and no change, when memory runs out.
    virtual VELMResult SetLineDefinition(VELMVisualizationLineDefinitionArray* definition);
    // Fills an empty polyline in one step: shares points with the point set and shares
    // definition, color and id; a null color or id is replaced by a new undefined one.
    // INVALID_ARGUMENT for a null points or definition; FAILURE, and no change, when the
    // polyline already has points, a definition, a color or an entity identifier (the PID does
    // not count), or when memory runs out.
    virtual VELMResult SetPolylineData(VELMVisualizationPointsArray* points,
                                       VELMVisualizationLineDefinitionArray* definition,
                                       VELMVisualizationColor* color,
                                       VELMVisualizationEntityID* id);

private:
    // True when nothing but a PID has been given yet.
    bool CheckAddData();
    // True when the point set exists and holds no array.
    bool CheckAddPoints();
    // True when no definition is held.
    bool CheckAddLineDefinition();
    void CleanUpLineDefinition();
    void CleanUpPoints();

    velm_detail::CountedPtr<VELMDefaultVisualizationPoints> m_pointSet;
    velm_detail::CountedPtr<VELMVisualizationLineDefinitionArray> m_definition;
};

using VELMDefaultVisualizationPolylineHandle = VELMHandle<VELMDefaultVisualizationPolyline>;
