// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationBody.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationTransform.h"

// The rules that the point, wire, mesh and PMI bodies apply alike to their member lists.

// Lends the member at index: null first, INVALID_ARGUMENT outside 0..count-1.
template <class T>
VELMResult VELMBodyGetMember(const velm_detail::CountedList<T>& members, int index, T*& member) {
    member = nullptr;
    if (index < 0 || index >= members.Count()) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    member = members.Get(index);
    return member ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// Appends member with one reference; only a list that grew by one has raised it.
template <class T> VELMResult VELMBodyAddMember(velm_detail::CountedList<T>& members, T* member) {
    if (!member) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    return members.Add(member).IsSuccess() ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// Hands transform to every member of the default class Default, first to last. Members are
// held by interface, and a host may add its own class: such a member has no placement of ours
// and is left alone instead of being called as what it is not. FAILURE when any member's
// placement failed (memory ran out); the others are placed all the same. A member with nothing
// to place, or placed already, is no failure.
template <class Default, class T>
VELMResult VELMBodyTransformMembers(const velm_detail::CountedList<T>& members,
                                    const VELMDefaultVisualizationTransform& transform) {
    VELMResult result = VELM_RESULT_SUCCESS;
    for (int i = 0; i < members.Count(); ++i) {
        Default* member = dynamic_cast<Default*>(members.Get(i));
        if (member && member->ApplyTransformation(transform) == VELM_RESULT_FAILURE) {
            result = VELM_RESULT_FAILURE;
        }
    }
    return result;
}
