// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "primitives/PrimitiveFixtures.h"

namespace {
// Opens the protected predicates and clean-ups, and the color, which a plain wire lends to
// nobody.
class ProbedWire : public VELMDefaultVisualizationWire {
public:
    // Borrowed without raising the count, so looking at the color does not disturb the counts
    // under test.
    VELMVisualizationColor* HeldColor() const { return m_color; }
    VELMVisualizationEntityID* HeldEntityID() {
        // Starts as null and the result is ignored: when the wire has no identifier the getter
        // fails and the caller sees null.
        VELMVisualizationEntityID* id = nullptr;
        GetEntityID(id);
        return id;
    }
    using VELMDefaultVisualizationWire::CheckAddColor;
    using VELMDefaultVisualizationWire::CheckAddEntityID;
    using VELMDefaultVisualizationWire::CleanUpColor;
    using VELMDefaultVisualizationWire::CleanUpEntityID;
};

TEST(Wire, NewWireHasNoGeometryAndNoValues) {
    ProbedWire wire;
    VELMString type;
    EXPECT_EQ(wire.GetType(type), VELM_RESULT_SUCCESS);
    EXPECT_EQ(type.toUTF8(), "VELMVisualizationWire");
    VELMDefaultVisualizationEntityID stale;
    // A stale non-null address, so the null expected below proves that the failing getter clears
    // its out parameter.
    VELMVisualizationEntityID* id = &stale;
    EXPECT_EQ(wire.GetEntityID(id), VELM_RESULT_FAILURE);
    EXPECT_EQ(id, nullptr);
    VELMString pid("left over");
    EXPECT_EQ(wire.GetPID(pid), VELM_RESULT_FAILURE);
    EXPECT_EQ(pid.length(), 0);
    // These predicates are true while the member is absent and false once it is set.
    EXPECT_TRUE(wire.CheckAddColor());
    EXPECT_TRUE(wire.CheckAddEntityID());
}

TEST(Wire, GeometryQueriesAreNotImplementedEvenWithAColor) {
    VELMDefaultVisualizationWire wire;
    VELMDefaultVisualizationColorHandle color(new VELMDefaultVisualizationColor);
    ASSERT_EQ(wire.SetWireColor(color), VELM_RESULT_SUCCESS);
    VELMDefaultVisualizationPointsArray staleArray;
    VELMDefaultVisualizationLineDefinitionArray staleDefinition;
    VELMVisualizationPointsArray* points = &staleArray;
    VELMVisualizationLineDefinitionArray* definition = &staleDefinition;
    // Starts at the very color the wire holds, so null afterwards shows that the query withholds
    // the color as well as the geometry.
    VELMVisualizationColor* readColor = color;
    const VELMVisualizationWire& asInterface = wire;
    EXPECT_EQ(asInterface.GetPoints(points), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(asInterface.GetLineDefinition(definition, readColor), VELM_RESULT_NOT_IMPLEMENTED);
    EXPECT_EQ(definition, nullptr);
    EXPECT_EQ(readColor, nullptr);

    // A transformation is accepted even though the wire has no points to move.
    EXPECT_EQ(wire.ApplyTransformation(Shift(1, 2, 3)), VELM_RESULT_SUCCESS);
    EXPECT_EQ(color->GetReferenceCount(), 2u) << "transforming a wire changes nothing";
}

TEST(Wire, PidIsCopiedEmptyIncluded) {
    VELMDefaultVisualizationWire wire;
    EXPECT_EQ(wire.SetPID("edge-7"), VELM_RESULT_SUCCESS);
    VELMString pid;
    EXPECT_EQ(wire.GetPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(pid.toUTF8(), "edge-7");
    EXPECT_EQ(wire.SetPID(""), VELM_RESULT_SUCCESS);
    EXPECT_EQ(wire.GetPID(pid), VELM_RESULT_FAILURE);
    // The string still held "edge-7" from the earlier read, so the failing getter must have
    // emptied it.
    EXPECT_EQ(pid.length(), 0);
}

// The wire's two counted members, each with its setter, its reading and its clean-up.
struct ColorMember {
    using Object = VELMDefaultVisualizationColor;
    static VELMResult Set(ProbedWire& wire, Object* member) { return wire.SetWireColor(member); }
    // Returns the counted base class, so that both member kinds can be compared with a typed
    // pointer by the same test code.
    static VELMReferenceCount* Held(ProbedWire& wire) { return wire.HeldColor(); }
    static bool Missing(ProbedWire& wire) { return wire.CheckAddColor(); }
    static void CleanUp(ProbedWire& wire) { wire.CleanUpColor(); }
};
struct EntityIDMember {
    using Object = VELMDefaultVisualizationEntityID;
    static VELMResult Set(ProbedWire& wire, Object* member) { return wire.SetEntityID(member); }
    static VELMReferenceCount* Held(ProbedWire& wire) { return wire.HeldEntityID(); }
    static bool Missing(ProbedWire& wire) { return wire.CheckAddEntityID(); }
    static void CleanUp(ProbedWire& wire) { wire.CleanUpEntityID(); }
};

template <class Member> class WireMember : public ::testing::Test {};
using WireMembers = ::testing::Types<ColorMember, EntityIDMember>;
// The trailing comma passes an empty last argument to the macro; strict builds before C++20 can
// warn when a variadic macro gets none.
TYPED_TEST_SUITE(WireMember, WireMembers, );

TYPED_TEST(WireMember, ReplacingRaisesTheNewBeforeReleasingTheOld) {
    using Counted = DestructionCounter<typename TypeParam::Object>;
    int destroyed = 0;
    {
        ProbedWire wire;
        Counted* first = new Counted(&destroyed);
        ASSERT_EQ(TypeParam::Set(wire, first), VELM_RESULT_SUCCESS);
        // The wire is the only holder, at count 1. Releasing before raising would pass through 0
        // and delete the object that is being set.
        EXPECT_EQ(TypeParam::Set(wire, first), VELM_RESULT_SUCCESS) << "the held one again";
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        EXPECT_EQ(TypeParam::Held(wire), first);
        EXPECT_FALSE(TypeParam::Missing(wire));

        Counted* second = new Counted(&destroyed);
        ASSERT_EQ(TypeParam::Set(wire, second), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 1) << "the replaced member was held by the wire alone";
        EXPECT_EQ(second->GetReferenceCount(), 1u);

        EXPECT_EQ(TypeParam::Set(wire, nullptr), VELM_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(TypeParam::Held(wire), second) << "a refused null keeps the member";
        EXPECT_EQ(second->GetReferenceCount(), 1u);
    }
    // The first object went when it was replaced and the second with the wire, which makes 2.
    EXPECT_EQ(destroyed, 2) << "the wire releases its member once";
}

TYPED_TEST(WireMember, SharedMemberOutlivesTheWireAndCleanUpEmptiesIt) {
    using Counted = DestructionCounter<typename TypeParam::Object>;
    int destroyed = 0;
    VELMHandle<typename TypeParam::Object> kept(new Counted(&destroyed));
    {
        ProbedWire wire;
        TypeParam::Set(wire, kept);
        EXPECT_EQ(kept->GetReferenceCount(), 2u);
        // Drops the wire's hold and clears its pointer; without the clearing, the wire would
        // release the same object again later.
        TypeParam::CleanUp(wire);
        EXPECT_TRUE(TypeParam::Missing(wire));
        EXPECT_EQ(TypeParam::Held(wire), nullptr);
        EXPECT_EQ(kept->GetReferenceCount(), 1u);
        // Set once more so that the wire's destructor has a member to release: the count rises to
        // 2 and is back at 1 after the block.
        TypeParam::Set(wire, kept);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
}
} // namespace
