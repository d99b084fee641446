// The frame-text layout of the PMI body.
#include "VELMVisualizationPMIBody.h"

void VELMDefaultVisualizationPMIBody::ResolveText() const {
    m_textsResolved = true;
}
