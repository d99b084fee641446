// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <new>

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationHandle.h"
#include "foundation/VELMStringCopy.h"

// The ownership verbs of every getter and setter, each named for what it does to the counts:
// lend (no count change), share (one more reference, held by the member or by the caller's
// handle) and copy (a string, no counts at all). Failed string copies report FAILURE instead
// of throwing.

// Lends the member: out = the held pointer, no reference raised, valid while the holder keeps
// the object. absent (FAILURE unless given) when nothing is held. member is a handle, a counted
// pointer or a plain pointer.
template <class Held, class Out>
VELMResult VELMLend(const Held& member, Out*& out, VELMResult absent = VELM_RESULT_FAILURE) {
    out = member;
    return out ? VELMResult(VELM_RESULT_SUCCESS) : absent;
}

// Holds incoming in the member handle, or nothing for null: raises it, then releases the object
// held before, so the object already held stays, held once. An empty member is built again in
// place around incoming, raising it once: assigning it a handle made for the purpose would raise
// twice and lower once, and setters fill empty members far more often than they replace one.
template <class T, class U> void VELMHold(VELMHandle<T>& member, U* incoming) {
    if (static_cast<T*>(member)) {
        member = VELMHandle<T>(incoming);
        return;
    }
    member.~VELMHandle<T>(); // empty: releases nothing
    ::new (static_cast<void*>(&member)) VELMHandle<T>(incoming);
}

// Shares incoming into the member handle as VELMHold does. INVALID_ARGUMENT, and no change, for
// null.
template <class T, class U> VELMResult VELMShare(VELMHandle<T>& member, U* incoming) {
    if (!incoming) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMHold(member, incoming);
    return VELM_RESULT_SUCCESS;
}

// The same for an object given by handle.
template <class T> VELMResult VELMShare(VELMHandle<T>& member, const VELMHandle<T>& given) {
    return VELMShare(member, static_cast<T*>(given));
}

// Shares the member with the caller's handle, which takes a reference of its own (and releases
// what it held). FAILURE, with the handle emptied, when nothing is held.
template <class T> VELMResult VELMShareWithCaller(const VELMHandle<T>& member, VELMHandle<T>& out) {
    out = member;
    return out.IsValid() ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// Copies in into the held string; FAILURE, with the held one kept, when memory runs out.
inline VELMResult VELMCopyStringIn(const VELMString& in, VELMString& held) {
    return VELMCopyString(in, held) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// The same, and marks the string set once it is stored.
inline VELMResult VELMCopyStringIn(const VELMString& in, VELMString& held, bool& set) {
    if (!VELMCopyString(in, held)) {
        return VELM_RESULT_FAILURE;
    }
    set = true;
    return VELM_RESULT_SUCCESS;
}

// Copies the held string out; FAILURE, with out as it was, when memory runs out.
inline VELMResult VELMCopyStringOut(const VELMString& held, VELMString& out) {
    return VELMCopyString(held, out) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

// The same, and FAILURE also when the held string is empty (the empty string is then written).
inline VELMResult VELMCopyNonEmptyStringOut(const VELMString& held, VELMString& out) {
    const VELMResult copied = VELMCopyStringOut(held, out);
    return copied.IsSuccess() && held.length() == 0 ? VELMResult(VELM_RESULT_FAILURE) : copied;
}

// Empties out, then copies the held string into it when set; FAILURE, out left empty, when it
// is not set or memory runs out.
inline VELMResult VELMCopyStringOutIfSet(const VELMString& held, bool set, VELMString& out) {
    out = VELMString();
    return set ? VELMCopyStringOut(held, out) : VELMResult(VELM_RESULT_FAILURE);
}
