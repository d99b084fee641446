// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "World.h"

// Every getter of an object reached through its interface, checked for what holds whatever the
// object's history. Each accepts null and then does nothing.
namespace api_fuzz {

void ReadColor(const VELMVisualizationColor* color);
void ReadID(const VELMVisualizationEntityID* id);
void ReadObject(VELMVisualizationObject* object);
void ReadFont(const VELMVisualizationFont* font);
void ReadLineType(VELMVisualizationLineType* lineType);
void ReadPointsArray(const VELMVisualizationPointsArray* array);
void ReadNormalsArray(const VELMVisualizationNormalsArray* array);
void ReadTessellations(const VELMVisualizationTessellationArray* array);
void ReadDefinition(VELMVisualizationLineDefinitionArray* definition);
void ReadPIDs(const VELMVisualizationPIDArray* pids);
void ReadPointSet(const VELMVisualizationPoints* pointSet);
void ReadWire(const VELMVisualizationWire* wire);
void ReadMesh(const VELMVisualizationMesh* mesh);
void ReadTextProperties(VELMVisualizationTextProperties* properties);
void ReadText(const VELMVisualizationText* text);
void ReadPointBody(VELMVisualizationPointBody* body);
void ReadWireBody(VELMVisualizationWireBody* body);
void ReadMeshBody(VELMVisualizationMeshBody* body);
void ReadPMIBody(VELMVisualizationPMIBody* body);
void ReadCamera(const VELMVisualizationCamera* camera);
void ReadView(VELMVisualizationView* view);
void ReadCapture(VELMVisualizationCapture* capture);
void ReadExporter(VELMVisualizationExporter* exporter);

// Reads the nodes below root once each, however they are shared or looped.
void Walk(VELMVisualizationSceneGraphNode* root);
// True when node can be reached again from its own children.
bool OnCycle(VELMVisualizationSceneGraphNode* node);
// Detaches the node's children and releases the references DetachChildren handed over.
void DetachAndRelease(Node* node);

} // namespace api_fuzz
