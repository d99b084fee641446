// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationPoints.h"

#include <new>

#include "foundation/VELMOwnership.h"
#include "primitives/VELMPlacedCopy.h"

// Keeps a shared point array with its indices, color, marker style and entity ID. SetPoints
// replaces all of these except the marker style together, or changes nothing if it fails, and
// GetPointData builds the indices on demand when none were given. The mesh and the polyline each
// make one such object and pass their point calls and transformations on to it. RemovePoints
// empties it for reuse but leaves marker style and PID alone.
VELMVisualizationPoints::~VELMVisualizationPoints() = default;

VELMDefaultVisualizationPoints::~VELMDefaultVisualizationPoints() {
    RemovePoints();
}

VELMResult VELMDefaultVisualizationPoints::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_DATA_POINTS, type);
}

VELMResult VELMDefaultVisualizationPoints::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationPoints::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationPoints::GetPoints(VELMVisualizationPointsArray*& points) const {
    return VELMLend(m_points, points);
}

VELMResult VELMDefaultVisualizationPoints::GetPointData(const int*& indices, int& count,
                                                        VELMVisualizationColor*& color,
                                                        VELMVisualizationMarkerStyle& style) const {
    count = 0;
    if (!m_points) {
        return VELM_RESULT_FAILURE;
    }
    // An empty m_indices means that the caller gave none, so they are made at the first request
    // and kept. This const method may therefore write to m_indices.
    if (m_indices.Count() == 0 && !m_points->IsEmpty()) {
        GenerateTrivialIndexArray();
    }
    // The pointer leads into m_indices, so it is good only until SetPoints or RemovePoints changes
    // them. If there are still no indices, it is null and the result is FAILURE, though color and
    // style are filled in.
    indices = m_indices.Count() > 0 ? m_indices.Data() : nullptr;
    count = m_indices.Count();
    color = m_color;
    style = m_markerStyle;
    return indices ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult
VELMDefaultVisualizationPoints::GetMarkerStyle(VELMVisualizationMarkerStyle& style) const {
    style = m_markerStyle;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPoints::SetEntityID(VELMVisualizationEntityID* id) {
    // Null is refused here, whereas SetPoints accepts a null ID and so clears the old one.
    if (!id) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_entityID = id;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPoints::SetPoints(VELMVisualizationPointsArray* points,
                                                     const int* indices, int count,
                                                     VELMVisualizationColor* color,
                                                     VELMVisualizationEntityID* id) {
    // A count of zero or less means no indices, and the pointer is then ignored.
    if (!points || (count > 0 && !indices)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // Everything that can fail comes before the first change.
    VELMDynamicArray<int> newIndices;
    if (count > 0 && newIndices.Append(indices, count).IsFailure()) {
        return VELM_RESULT_FAILURE;
    }
    // The handle keeps a default color made here alive until SetPointsColor has taken it.
    VELMVisualizationColorHandle keepColor(
        color ? color : new (std::nothrow) VELMDefaultVisualizationColor);
    if (!keepColor.IsValid()) {
        return VELM_RESULT_FAILURE;
    }
    m_points.Reset(points);
    // When no indices were given, newIndices is empty and the swap drops the old ones, which
    // belonged to the previous points; GetPointData then builds new ones. The old storage goes
    // away with newIndices on return.
    m_indices.Swap(newIndices);
    SetPointsColor(keepColor);
    m_entityID = id;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPoints::SetPoints(VELMVisualizationPointsArray* points,
                                                     VELMVisualizationColor* color,
                                                     VELMVisualizationEntityID* id) {
    return SetPoints(points, nullptr, 0, color, id);
}

VELMResult VELMDefaultVisualizationPoints::SetPointsColor(VELMVisualizationColor* color) {
    if (!color) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_color = VELMVisualizationColorHandle(color);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPoints::SetMarkerStyle(VELMVisualizationMarkerStyle style) {
    m_markerStyle = style;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPoints::RemovePoints() {
    CleanUpPoints();
    CleanUpIndices();
    CleanUpColor();
    CleanUpEntityID();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPoints::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

VELMResult VELMDefaultVisualizationPoints::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    // NOT_AVAILABLE is kept apart from FAILURE because the mesh overlooks the first and reports
    // only the second.
    if (!m_points) {
        return VELM_RESULT_NOT_AVAILABLE;
    }
    if (m_points->IsTransformed()) {
        return VELM_RESULT_SUCCESS;
    }
    return VELMPlaceCopy<VELMDefaultVisualizationPointsArray>(m_points, transform);
}

void VELMDefaultVisualizationPoints::CleanUpPoints() {
    m_points.Reset();
}
void VELMDefaultVisualizationPoints::CleanUpIndices() {
    m_indices.Clear();
}
void VELMDefaultVisualizationPoints::CleanUpColor() {
    m_color = VELMVisualizationColorHandle();
}
void VELMDefaultVisualizationPoints::CleanUpEntityID() {
    m_entityID = nullptr;
}

VELMResult VELMDefaultVisualizationPoints::GenerateTrivialIndexArray() const {
    if (!m_points) {
        return VELM_RESULT_FAILURE;
    }
    int n = 0;
    // A count that cannot be read or is negative is taken as zero, which adds no indices and still
    // returns SUCCESS.
    if (m_points->GetPointCount(n).IsFailure() || n < 0) {
        n = 0;
    }
    if (m_indices.Reserve(m_indices.Count() + n).IsFailure()) {
        return VELM_RESULT_FAILURE;
    }
    for (int i = 0; i < n; ++i) {
        // Each index is the offset of a point's first coordinate in a flat list of three values
        // per point, not the point's number: three points give 0, 3, 6.
        m_indices.Add(3 * i);
    }
    return VELM_RESULT_SUCCESS;
}
