// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationPolyline.h"

#include <new>

#include "foundation/VELMOwnership.h"

// Joins a point set with a line definition, on top of the color, entity ID and PID that
// VELMDefaultVisualizationWire keeps. SetPolylineData fills an empty polyline in one go and makes
// a default color and ID where the caller gives none, while SetPoints and SetLineDefinition
// replace one part each. Points live in the VELMDefaultVisualizationPoints made by the
// constructor, which also carries out the transformation.
VELMDefaultVisualizationPolyline::VELMDefaultVisualizationPolyline() {
    // Should memory run out the polyline has no point set, and every operation that needs one
    // says so through its result.
    m_pointSet.Reset(new (std::nothrow) VELMDefaultVisualizationPoints);
}

// Drops the polyline's own members; color and entity ID follow in the wire's destructor, which
// runs afterwards.
VELMDefaultVisualizationPolyline::~VELMDefaultVisualizationPolyline() {
    CleanUpPoints();
    CleanUpLineDefinition();
}

VELMResult VELMDefaultVisualizationPolyline::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_DATA_POLYLINE, type);
}

VELMResult
VELMDefaultVisualizationPolyline::GetPoints(VELMVisualizationPointsArray*& points) const {
    points = nullptr;
    if (!m_pointSet || m_pointSet->GetPoints(points).IsFailure() || !points) {
        // Clears whatever the inner call left there, so that a FAILURE comes with null.
        points = nullptr;
        return VELM_RESULT_FAILURE;
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPolyline::GetLineDefinition(
    VELMVisualizationLineDefinitionArray*& definition, VELMVisualizationColor*& color) const {
    definition = nullptr;
    color = nullptr;
    if (!m_definition) {
        return VELM_RESULT_FAILURE;
    }
    definition = m_definition;
    color = m_color;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPolyline::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    if (!m_pointSet) {
        return VELM_RESULT_NOT_AVAILABLE;
    }
    return m_pointSet->ApplyTransformation(transform);
}

VELMResult
VELMDefaultVisualizationPolyline::SetPoints(VELMDefaultVisualizationPointsArray* points) {
    if (!m_pointSet) {
        return VELM_RESULT_FAILURE;
    }
    return m_pointSet->SetPoints(points, nullptr, nullptr);
}

VELMResult VELMDefaultVisualizationPolyline::SetLineDefinition(
    VELMVisualizationLineDefinitionArray* definition) {
    // The color a colorless wire is about to get is made first, so that running out of memory
    // leaves the polyline as it was.
    VELMDefaultVisualizationColorHandle newColor;
    // A color set earlier survives a change of definition, since a new one is made only when there
    // is none. A null definition needs no color: it just empties the member and gives FAILURE.
    if (definition && CheckAddColor()) {
        newColor =
            VELMDefaultVisualizationColorHandle(new (std::nothrow) VELMDefaultVisualizationColor);
        if (!newColor.IsValid()) {
            return VELM_RESULT_FAILURE;
        }
    }
    m_definition.Reset(definition);
    if (!definition) {
        return VELM_RESULT_FAILURE;
    }
    if (newColor.IsValid()) {
        SetWireColor(newColor);
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPolyline::SetPolylineData(
    VELMVisualizationPointsArray* points, VELMVisualizationLineDefinitionArray* definition,
    VELMVisualizationColor* color, VELMVisualizationEntityID* id) {
    if (!points || !definition) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // All four parts must be free, so an entity ID set beforehand makes the fill fail, unlike in
    // the mesh's SetMeshData.
    if (!m_pointSet || !CheckAddData()) {
        return VELM_RESULT_FAILURE;
    }
    // The defaults for what the caller left out are made before the first change.
    VELMDefaultVisualizationColorHandle newColor;
    if (!color) {
        newColor =
            VELMDefaultVisualizationColorHandle(new (std::nothrow) VELMDefaultVisualizationColor);
        if (!newColor.IsValid()) {
            return VELM_RESULT_FAILURE;
        }
        // The plain pointer does not own the color. newColor must stay in scope until SetWireColor
        // has taken it, and it deletes the color if a later step fails.
        color = newColor;
    }
    VELMDefaultVisualizationEntityIDHandle newID;
    if (!id) {
        newID = VELMDefaultVisualizationEntityIDHandle(new (std::nothrow)
                                                           VELMDefaultVisualizationEntityID);
        if (!newID.IsValid()) {
            return VELM_RESULT_FAILURE;
        }
        id = newID;
    }
    // The point set makes a default color of its own here and can run out of memory, so this comes
    // before definition, color and ID are set. RemovePoints keeps the emptied point set, so that
    // another fill can be tried.
    if (m_pointSet->SetPoints(points, nullptr, nullptr).IsFailure()) {
        m_pointSet->RemovePoints();
        CleanUpLineDefinition();
        CleanUpColor();
        CleanUpEntityID();
        return VELM_RESULT_FAILURE;
    }
    m_definition.Reset(definition);
    SetWireColor(color);
    SetEntityID(id);
    return VELM_RESULT_SUCCESS;
}

bool VELMDefaultVisualizationPolyline::CheckAddData() {
    return CheckAddPoints() && CheckAddLineDefinition() && CheckAddColor() && CheckAddEntityID();
}

bool VELMDefaultVisualizationPolyline::CheckAddPoints() {
    VELMVisualizationPointsArray* points = nullptr;
    // A missing point set means not ready here, the opposite of the mesh's CheckAddPoints.
    return m_pointSet && m_pointSet->GetPoints(points).IsFailure();
}

bool VELMDefaultVisualizationPolyline::CheckAddLineDefinition() {
    return !m_definition;
}

void VELMDefaultVisualizationPolyline::CleanUpLineDefinition() {
    m_definition.Reset();
}

void VELMDefaultVisualizationPolyline::CleanUpPoints() {
    m_pointSet.Reset();
}
