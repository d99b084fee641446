// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <VELMVisualizationRep.h>

// The part the demo's reader translates: a 40 x 30 x 10 block with a through hole of radius 6,
// placed with one corner at the origin, and a flatness tolerance of 0.05 on its top face. The
// numbers live here so that the demo's tests can work out from the drawing what the layout has
// to give.
namespace demo {

// The block is modelled about its own centre and placed by its node's transform.
constexpr float kBlockHalfSize[3] = {20.0f, 15.0f, 5.0f};
constexpr float kBlockPlacement[3] = {20.0f, 15.0f, 5.0f};
constexpr float kHoleRadius = 6.0f;
// Points per side of the block's outline; the hole gets one point for each of them.
constexpr int kPointsPerSide = 8;

// The tolerance frame lies in the plane of the top face, z = 10, beside the block: two cells,
// the characteristic symbol and the tolerance value, bordered by three cross lines. A leader
// runs from the frame's left border to an arrowhead on the top face.
constexpr float kFramePlaneZ = 10.0f;
constexpr int kFrameCellCount = 2;
constexpr float kFrameBorderX[kFrameCellCount + 1] = {46.0f, 54.0f, 74.0f};
constexpr float kFrameBottomY = 22.0f;
constexpr float kFrameTopY = 28.0f;
constexpr float kLeaderTip[3] = {34.0f, 18.0f, 10.0f};
// The reader writes the frame's one text at the first cell's anchor; the layout places the
// other cells' texts.
constexpr float kTextAnchor[3] = {47.5f, 23.5f, 10.0f};
constexpr float kTextDirection[3] = {1.0f, 0.0f, 0.0f};
constexpr float kTextNormal[3] = {0.0f, 0.0f, 1.0f};
constexpr float kTextHeight = 3.0f;
// UTF-8: the flatness symbol U+23E5, then the tolerance value.
constexpr const char* kCellContents[kFrameCellCount] = {"\xE2\x8F\xA5", "0.05"};
// UTF-8 of U+25C6, the separator between the contents of successive cells.
constexpr const char* kCellSeparator = "\xE2\x97\x86";

// Format codes agreed between this reader and the consumers of its meshes and polylines: a
// triangle list (every three integers one triangle), an open chain of lines through the listed
// points, and a closed one.
constexpr int kTriangleList = 1;
constexpr int kOpenChain = 1;
constexpr int kClosedChain = 2;

// The persistent identifiers that tie the bodies, the annotation, the view and the capture
// together.
constexpr const char* kBlockPID = "Block";
constexpr const char* kTopFacePID = "Block/Top";
constexpr const char* kTolerancePID = "FlatnessGeomTol-1";

// The reader: builds the root "Root" with the "Geometry" branch (a leaf holding the block's
// mesh body) and the "PMI" branch (a "FlatnessGeomTol" node holding the tolerance), one view
// and one capture of the tolerance, and hands all three to exporter. FAILURE when a step of the
// library refuses.
VELMResult ReadPart(VELMDefaultVisualizationExporter& exporter);

// The same reader on a drawing that holds the annotation only: the root and its "PMI" branch.
VELMResult ReadAnnotationsOnly(VELMDefaultVisualizationExporter& exporter);

} // namespace demo
