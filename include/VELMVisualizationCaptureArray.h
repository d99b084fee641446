// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMVisualizationCapture.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// The captures of a document, in the order they were added. Captures are reference counted:
// the array holds one reference per entry, so a capture added twice is held twice.
class VELM_VISREP_API VELMVisualizationCaptureArray : public VELMVisualizationDataArray {
public:
    VELMVisualizationCaptureArray(const VELMVisualizationCaptureArray&) = delete;
    VELMVisualizationCaptureArray& operator=(const VELMVisualizationCaptureArray&) = delete;
    ~VELMVisualizationCaptureArray() override;

    // The number of captures; SUCCESS also for 0.
    virtual VELMResult GetCaptureCount(int& count) const = 0;
    // Lends capture index without a reference; null on failure: FAILURE for an empty array
    // whatever the index, INVALID_ARGUMENT for an index outside 0..count-1.
    virtual VELMResult GetCapture(int index, VELMVisualizationCapture*& capture) const = 0;

protected:
    VELMVisualizationCaptureArray() = default;
};

// The captures of an exporter, in the order added, each held by one reference per addition.
class VELM_VISREP_API VELMDefaultVisualizationCaptureArray : public VELMVisualizationCaptureArray {
public:
    VELMDefaultVisualizationCaptureArray() = default;
    // Releases every capture, first to last.
    ~VELMDefaultVisualizationCaptureArray() override;

    VELMResult GetCaptureCount(int& count) const override;
    VELMResult GetCapture(int index, VELMVisualizationCapture*& capture) const override;

    // Shares capture: raises it and appends it. INVALID_ARGUMENT for null, FAILURE when memory
    // runs out; nothing is stored then.
    virtual VELMResult AddCapture(VELMVisualizationCapture* capture);

private:
    velm_detail::CountedList<VELMVisualizationCapture> m_captures;
};

using VELMVisualizationCaptureArrayHandle = VELMHandle<VELMVisualizationCaptureArray>;
using VELMDefaultVisualizationCaptureArrayHandle = VELMHandle<VELMDefaultVisualizationCaptureArray>;
