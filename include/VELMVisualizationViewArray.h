// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationView.h"

// The named views of a document, in the order they were added. Views are reference counted:
// the array holds one reference per entry and releases them all when it is destroyed.
class VELM_VISREP_API VELMVisualizationViewArray : public VELMVisualizationDataArray {
public:
    VELMVisualizationViewArray(const VELMVisualizationViewArray&) = delete;
    VELMVisualizationViewArray& operator=(const VELMVisualizationViewArray&) = delete;
    ~VELMVisualizationViewArray() override;

    // The number of views; always SUCCESS.
    virtual VELMResult GetViewCount(int& count) const = 0;
    // Writes null, then lends view index without a reference. FAILURE for an empty array
    // whatever the index, INVALID_ARGUMENT for an index outside 0..count-1.
    virtual VELMResult GetView(int index, VELMVisualizationView*& view) const = 0;

protected:
    VELMVisualizationViewArray() = default;
};

// The views of an exporter, in the order added, each held by one reference per addition.
class VELM_VISREP_API VELMDefaultVisualizationViewArray : public VELMVisualizationViewArray {
public:
    VELMDefaultVisualizationViewArray() = default;
    ~VELMDefaultVisualizationViewArray() override;

    VELMResult GetViewCount(int& count) const override;
    VELMResult GetView(int index, VELMVisualizationView*& view) const override;

    // Appends view and raises its count; a view added twice holds two references. Nothing
    // removes a view. INVALID_ARGUMENT for null, FAILURE when memory runs out; no change then.
    virtual VELMResult AddView(VELMVisualizationView* view);

private:
    velm_detail::CountedList<VELMVisualizationView> m_views;
};

using VELMVisualizationViewArrayHandle = VELMHandle<VELMVisualizationViewArray>;
using VELMDefaultVisualizationViewArrayHandle = VELMHandle<VELMDefaultVisualizationViewArray>;
