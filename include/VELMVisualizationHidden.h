// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// A hidden flag, undefined until set.
// Plain values: setters copy them in, getters copy them out; the object itself is shared by
// handle like every other.
class VELM_VISREP_API VELMVisualizationHidden : public VELMReferenceCount {
public:
    ~VELMVisualizationHidden() override;

    // Writes the flag (false until set); SUCCESS only once it has been set.
    virtual VELMResult GetHidden(bool& hidden) const = 0;

protected:
    VELMVisualizationHidden() : VELMReferenceCount(0) {}
    VELMVisualizationHidden(const VELMVisualizationHidden&) = default;
    VELMVisualizationHidden& operator=(const VELMVisualizationHidden&) = default;
};

// One flag with a mark that says whether it was set; a value class that copies by value.
class VELM_VISREP_API VELMDefaultVisualizationHidden : public VELMVisualizationHidden {
public:
    VELMDefaultVisualizationHidden() = default;
    // Copy and assignment take the value and the set mark.
    VELMDefaultVisualizationHidden(const VELMDefaultVisualizationHidden& other) = default;
    VELMDefaultVisualizationHidden&
    operator=(const VELMDefaultVisualizationHidden& other) = default;
    ~VELMDefaultVisualizationHidden() override;

    VELMResult GetHidden(bool& hidden) const override;

    // Stores the flag and marks it set; always SUCCESS.
    virtual VELMResult SetHidden(bool hidden);

private:
    bool m_hidden = false;
    bool m_set = false;
};

using VELMVisualizationHiddenHandle = VELMHandle<VELMVisualizationHidden>;
using VELMDefaultVisualizationHiddenHandle = VELMHandle<VELMDefaultVisualizationHidden>;
