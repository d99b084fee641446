// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "bodies/BodyFixtures.h"

namespace {
// Runs the same ownership tests over each member list described in the body fixtures. A body takes
// one reference per add, even for a member it already holds, and drops them all when it is
// destroyed; its getters lend a pointer without counting. Objects that report their destruction,
// together with their reference counts, show whether a reference was lost or kept too long. The
// inner scopes matter: they end the body's life before the final counts are checked.
template <class List> class BodyMembers : public ::testing::Test {};
using MemberLists = ::testing::Types<PointSets, Wires, Faces, Edges, PMIWires, PMITexts>;
// The trailing comma passes an empty variadic argument, which avoids a pedantic compiler warning
// about the macro.
TYPED_TEST_SUITE(BodyMembers, MemberLists, );

TYPED_TEST(BodyMembers, EachAddHoldsOneReferenceAndGettersLendInOrder) {
    using Counted = DestructionCounter<typename TypeParam::Object>;
    // Declared outside the scope of the body because the members write to it while the body is
    // being destroyed.
    int destroyed = 0;
    auto* first = new Counted(&destroyed);
    auto* second = new Counted(&destroyed);
    {
        typename TypeParam::Body body;
        EXPECT_EQ(TypeParam::Add(body, first), VELM_RESULT_SUCCESS);
        EXPECT_EQ(TypeParam::Add(body, second), VELM_RESULT_SUCCESS);
        EXPECT_EQ(TypeParam::Add(body, first), VELM_RESULT_SUCCESS) << "the same member again";
        EXPECT_EQ(TypeParam::Count(body), 3);
        EXPECT_EQ(first->GetReferenceCount(), 2u) << "held twice";
        EXPECT_EQ(second->GetReferenceCount(), 1u);

        typename TypeParam::Object* expected[] = {first, second, first};
        for (int i = 0; i < 3; ++i) {
            typename TypeParam::Member* member = nullptr;
            EXPECT_EQ(TypeParam::Get(body, i, member), VELM_RESULT_SUCCESS);
            EXPECT_EQ(member, expected[i]) << i;
        }
        EXPECT_EQ(first->GetReferenceCount(), 2u) << "getters lend";
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2) << "every reference is released with the body, each member once";
}

TYPED_TEST(BodyMembers, MemberSharedWithTheCallerOutlivesTheBody) {
    using Counted = DestructionCounter<typename TypeParam::Object>;
    int destroyed = 0;
    VELMHandle<typename TypeParam::Object> kept(new Counted(&destroyed));
    {
        typename TypeParam::Body body;
        TypeParam::Add(body, kept);
        TypeParam::Add(body, kept);
        // One reference from the handle and two from the adds; the body's end takes back exactly
        // two.
        EXPECT_EQ(kept->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
}

TYPED_TEST(BodyMembers, IndexOutsideTheListNullsTheOutput) {
    typename TypeParam::Body body;
    VELMHandle<typename TypeParam::Object> member(new typename TypeParam::Object);
    TypeParam::Add(body, member);
    // With one member the valid index is 0, so 1 is the first index past the end.
    for (const int index : {-1, 1, INT_MAX, INT_MIN}) {
        // Starts as a valid pointer, so a null afterwards must have been written by the refused
        // call.
        typename TypeParam::Member* out = member;
        EXPECT_EQ(TypeParam::Get(body, index, out), VELM_RESULT_INVALID_ARGUMENT) << index;
        EXPECT_EQ(out, nullptr) << index;
    }
    typename TypeParam::Body empty;
    typename TypeParam::Member* out = member;
    EXPECT_EQ(TypeParam::Get(empty, 0, out), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(out, nullptr);
}
} // namespace
