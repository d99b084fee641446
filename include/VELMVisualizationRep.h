#pragma once

// The whole public surface of VELMVisualizationRep, the platform libraries' headers included.
#include "VELMBase.h"
#include "VELMTranslationFramework.h"

#include "VELMVisualizationAttribute.h"
#include "VELMVisualizationAttributes.h"
#include "VELMVisualizationBoundingVolume.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationCountedList.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationDataPrimitive.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationFont.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationHidden.h"
#include "VELMVisualizationLineType.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTextProperties.h"
