// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "World.h"

// The operations of the sequence, one kind of object each; the first byte picks the action.
namespace api_fuzz {

using Operation = void (*)(World&, FuzzInput&);

// Each function here has the signature named by Operation, so a caller can hold them in one table
// and run whichever the input selects. They share no state except the World passed in, and they
// take their choices from the same FuzzInput, so the order in which an operation draws values
// decides what the later draws mean.
void ColorOperation(World& w, FuzzInput& in);
void IDOperation(World& w, FuzzInput& in);
void AttributesOperation(World& w, FuzzInput& in);
void FontOperation(World& w, FuzzInput& in);
void LineTypeOperation(World& w, FuzzInput& in);
void TransformOperation(World& w, FuzzInput& in);
void VolumeOperation(World& w, FuzzInput& in);

void PointsArrayOperation(World& w, FuzzInput& in);
void NormalsOperation(World& w, FuzzInput& in);
void TessellationOperation(World& w, FuzzInput& in);
void DefinitionOperation(World& w, FuzzInput& in);
void PIDOperation(World& w, FuzzInput& in);
void ColorsArrayOperation(World& w, FuzzInput& in);

// The primitive operations draw the slot first and the action second, then pick points, colors and
// IDs out of the World as arguments.
void PointSetOperation(World& w, FuzzInput& in);
void WireOperation(World& w, FuzzInput& in);
void MeshOperation(World& w, FuzzInput& in);
void TextPropertiesOperation(World& w, FuzzInput& in);
void TextOperation(World& w, FuzzInput& in);

void PointBodyOperation(World& w, FuzzInput& in);
void WireBodyOperation(World& w, FuzzInput& in);
void MeshBodyOperation(World& w, FuzzInput& in);
void PMIBodyOperation(World& w, FuzzInput& in);
void LineSegmentOperation(World& w, FuzzInput& in);

void NodeOperation(World& w, FuzzInput& in);
void TreeOperation(World& w, FuzzInput& in);
void HostOperation(World& w, FuzzInput& in);

void ViewOperation(World& w, FuzzInput& in);
void CaptureOperation(World& w, FuzzInput& in);

void ExporterOperation(World& w, FuzzInput& in);
void FrameworkOperation(World& w, FuzzInput& in);

} // namespace api_fuzz
