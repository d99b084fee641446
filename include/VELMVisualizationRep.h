#pragma once

// The whole public surface of VELMVisualizationRep, the platform libraries' headers included.
#include "VELMBase.h"
#include "VELMTranslationFramework.h"

#include "VELMVisualizationAttribute.h"
#include "VELMVisualizationCamera.h"
#include "VELMVisualizationCapture.h"
#include "VELMVisualizationCaptureArray.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationColorsArray.h"
#include "VELMVisualizationCountedList.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationHidden.h"
#include "VELMVisualizationImporter.h"
#include "VELMVisualizationLineDefinitionArray.h"
#include "VELMVisualizationLineSegment.h"
#include "VELMVisualizationPIDArray.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationRepModule.h"
#include "VELMVisualizationTessellationArray.h"
