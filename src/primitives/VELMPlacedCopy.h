// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <new>

#include "VELMResult.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationTransform.h"

// Places the array a primitive holds, which others may share: the member comes to hold a
// transformed copy of its own, written in one pass from the held floats (Copy is the default
// array class), and the held array is only read. FAILURE, with the member as it was, when
// memory runs out for the copy: a copy that is not marked transformed is not whole.
template <class Copy, class T>
VELMResult VELMPlaceCopy(velm_detail::CountedPtr<T>& member,
                         const VELMDefaultVisualizationTransform& transform) {
    Copy* copy = new (std::nothrow) Copy(*member, transform);
    VELMHandle<Copy> keepCopy(copy);
    if (!copy || !copy->IsTransformed()) {
        return VELM_RESULT_FAILURE;
    }
    member.Reset(copy);
    return VELM_RESULT_SUCCESS;
}
