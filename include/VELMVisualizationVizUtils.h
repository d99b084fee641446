// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDocument.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationExporter.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationSceneGraphNode.h"

// Questions a translation driver asks about a document's visualization: does it hold geometry,
// or only annotations, and is the writer of host 3-D representations switched on. The searches
// walk any scene graph through the node interface alone, take no reference on what they read,
// and never report errors: a node operation that fails finds nothing at that step.
//
// Each search enters a node at most once, so a node shared below several parents is read once,
// and a node placed below itself or below one of its descendants ends the walk instead of
// looping. Walks need no stack frame per level, so a chain of any depth is answered. A search
// that runs out of memory stops and finds nothing.
class VELM_VISREP_API VELMVizUtils {
public:
    VELMVizUtils& operator=(const VELMVizUtils&) { return *this; }

    // True unless the document's "Visualization" exporter has a scene whose root has a direct
    // child named "Geometry", or a direct child not named "PMI" with a mesh, wire or point body
    // on a leaf below it. A scene root that only pre-processing builds is built on demand.
    static bool HasNoBRepViz(VELMDocument* document);
    static bool HasNoBRepViz(VELMVisualizationExporter* exporter);
    // True when the scene has a node named "PMI" at any depth and no geometry as above.
    static bool HasPmiVizButNoBRepViz(VELMDocument* document);
    static bool HasPmiVizButNoBRepViz(VELMVisualizationExporter* exporter);
    // True exactly when VELM_KRYD_3DREP reads as the integer 1; read on every call.
    static bool IsKRYD3DRepWriterON();
    // Runs the exporter's option steps and pre-processing; the first failure among them, or
    // FAILURE for null.
    static VELMResult PreProcess(VELMVisualizationExporter* exporter);

private:
    // The exporter's root, after pre-processing it when there is none yet; null when even then
    // there is none.
    static VELMVisualizationSceneGraphNode* GetSceneRoot(VELMVisualizationExporter* exporter);
    static bool HasGeometry(VELMVisualizationSceneGraphNode* root);
    static bool HasGeometryLeaf(VELMVisualizationSceneGraphNode* node);
    static bool HasNodeOfName(VELMVisualizationSceneGraphNode* node, const VELMString& name);
    static bool HasPMI(VELMVisualizationSceneGraphNode* root);
};
