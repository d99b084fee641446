// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDocument.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMUnit.h"
#include "VELMVisualizationExporter.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationSceneGraphNode.h"

// Merges a geometry visualization and an annotation visualization into one scene. Its
// pre-processing builds a new root named "Root" holding the "Geometry" branches of the geometry
// exporter's root, then the "PMI" branches of the PMI exporter's root, and shares the PMI
// exporter's views and captures; until then it holds no root, like any empty exporter.
//
// The two source exporters are not owned and take no reference: they must outlive every
// pre-processing of this exporter, and may be gone once it has returned. So nothing reaches a
// source after a pre-processing stored its root: what the queries below need from the sources
// is asked during the pre-processing and kept with the merged root. Their own pre-processing
// is not run here, so a source whose root is built there contributes only once it has run.
// The merged root holds a reference on every branch it took over, returned when the root is
// released (by the next pre-processing or by destruction); the sources' nodes are then counted
// as before.
class VELM_VISREP_API VELMPMIGeneratedBRepVizExporter : public VELMDefaultVisualizationExporter {
public:
    VELMPMIGeneratedBRepVizExporter(VELMDocument* document,
                                    VELMVisualizationExporter* geometryExporter,
                                    VELMVisualizationExporter* pmiExporter);
    ~VELMPMIGeneratedBRepVizExporter() override;

    // Reports 4 in any case: always SUCCESS. Asks the PMI exporter, if any, only while no
    // root is held.
    VELMResult GetVisualizationUnit(VELMUnit& unit) override;
    // The geometry exporter's mode when both sources answer with SUCCESS, else 0; always
    // SUCCESS. Asked of the sources while no root is held; once a pre-processing has stored
    // one, their answers at that pre-processing; 0 for a root given through SetSceneRoot.
    VELMResult GetVisualizationDataSharing(VELMVisualizationDataSharing& sharing) override;

protected:
    // Builds the merged root in place of any earlier one. FAILURE, with the root, views and
    // captures held before kept, when memory runs out for the root or any branch; missing
    // sources, roots and branches leave those branches out.
    VELMResult DoPreProcess() override;

private:
    // Adds below target every child of source named name: the child itself (shared), or, when
    // source has attributes and the child has none, a new node of that name with source's
    // attributes and the child's children. INVALID_ARGUMENT for a null node or an empty name;
    // FAILURE, with target perhaps holding some of the branches, when memory runs out.
    VELMResult TransferSceneNode(VELMVisualizationSceneGraphNode* source,
                                 VELMDefaultVisualizationSceneGraphNode* target,
                                 const VELMString& name);

    VELMVisualizationExporter* m_geometryExporter; // not owned, may be null
    VELMVisualizationExporter* m_pmiExporter;      // not owned, may be null
};
