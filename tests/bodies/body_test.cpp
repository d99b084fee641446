// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "bodies/BodyFixtures.h"

namespace {
// Checks what the bodies have in common, whatever members they hold: the state of a new body,
// names, type, entity identifier and geometry type, and the refusal of bad arguments. Each typed
// test runs once per body kind, and the kind supplies the body class, the expected type name, the
// member lists and a filling. The refusal test joins these parts: it builds a table of bad calls,
// runs each on a newly filled body and compares snapshots taken before and after.
template <class Kind> class Body : public ::testing::Test {};
using BodyKinds = ::testing::Types<PointBodyKind, WireBodyKind, MeshBodyKind, PMIBodyKind>;
TYPED_TEST_SUITE(Body, BodyKinds, );

// The bodies that store a geometry type; the PMI body has none.
template <class Kind> class BodyGeometryType : public ::testing::Test {};
using GeometryBodyKinds = ::testing::Types<PointBodyKind, WireBodyKind, MeshBodyKind>;
TYPED_TEST_SUITE(BodyGeometryType, GeometryBodyKinds, );

TYPED_TEST(Body, NewBodyHoldsNothing) {
    typename TypeParam::Body body;
    // Asking through a const reference to the base class shows that these getters need neither the
    // concrete type nor a mutable body.
    const VELMVisualizationBody& asBody = body;
    EXPECT_EQ(body.GetReferenceCount(), 0u);
    // A body with two lists still yields its null separator here, which passes; a real member
    // would not.
    for (const void* member : TypeParam::Members(body)) {
        EXPECT_EQ(member, nullptr) << "only the mesh body's list separator may appear";
    }
    EXPECT_EQ(asBody.GetGeometryType(), VELMVisualizationBody::VIZ_GEOMETRY_UNDEFINED);
    EXPECT_FALSE(asBody.IsPart());
    EXPECT_FALSE(asBody.IsConstruction());
    EXPECT_FALSE(asBody.IsNUVCG());

    VELMString text("left over");
    EXPECT_EQ(body.GetPID(text), VELM_RESULT_FAILURE);
    EXPECT_EQ(text.length(), 0) << "the empty PID is still written";
    text = VELMString("left over");
    EXPECT_EQ(asBody.GetDisplayName(text), VELM_RESULT_FAILURE);
    EXPECT_EQ(text.length(), 0);
    // Gives the output pointer a non-null start, so the null below shows that the failing getter
    // wrote it.
    VELMDefaultVisualizationEntityID stale;
    VELMVisualizationEntityID* id = &stale;
    EXPECT_EQ(body.GetEntityID(id), VELM_RESULT_FAILURE);
    EXPECT_EQ(id, nullptr);

    VELMString type;
    EXPECT_EQ(body.GetType(type), VELM_RESULT_SUCCESS);
    EXPECT_EQ(type.toUTF8(), TypeParam::TypeName());
    EXPECT_TRUE(type.equals(TypeParam::Constant()));
}

TYPED_TEST(BodyGeometryType, IsStoredUncheckedAndOnlyKnownRolesAnswerTrue) {
    struct Case {
        int stored;
        bool part, construction, nuvcg;
    };
    const Case cases[] = {{1, true, false, false},       {2, false, true, false},
                          {3, false, false, true},       {0, false, false, false},
                          {7, false, false, false},      {-1, false, false, false},
                          {INT_MIN, false, false, false}};
    typename TypeParam::Body body;
    // One body takes all the values in turn, so each role must also end when the next is stored:
    // after 1 and then 2, `IsPart()` has to be false again.
    for (const Case& c : cases) {
        const auto type = static_cast<VELMVisualizationBody::VizGeometryType_t>(c.stored);
        EXPECT_EQ(body.SetGeometryType(type), VELM_RESULT_SUCCESS) << c.stored;
        // A value without a role, such as 7, must come back unchanged and not be turned into the
        // undefined type.
        EXPECT_EQ(body.GetGeometryType(), c.stored);
        EXPECT_EQ(body.IsPart(), c.part) << c.stored;
        EXPECT_EQ(body.IsConstruction(), c.construction) << c.stored;
        EXPECT_EQ(body.IsNUVCG(), c.nuvcg) << c.stored;
    }
}

TYPED_TEST(Body, NamesAreCopiedAndAnEmptyOneReadsAsMissing) {
    typename TypeParam::Body body;
    VELMString pid("solid-12");
    VELMString name("Bracket");
    EXPECT_EQ(body.SetPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(body.SetDisplayName(name), VELM_RESULT_SUCCESS);
    // Overwrites the caller's strings after the set calls; a body that only referred to them would
    // now read back the new text.
    pid = VELMString("changed by the caller");
    name = VELMString("changed by the caller");
    VELMString read;
    EXPECT_EQ(body.GetPID(read), VELM_RESULT_SUCCESS);
    EXPECT_EQ(read.toUTF8(), "solid-12");
    EXPECT_EQ(body.GetDisplayName(read), VELM_RESULT_SUCCESS);
    EXPECT_EQ(read.toUTF8(), "Bracket");

    // Setting an empty name is accepted and clears the old one; it is the getter that then reports
    // failure, just as for a name never set.
    EXPECT_EQ(body.SetDisplayName(""), VELM_RESULT_SUCCESS);
    EXPECT_EQ(body.GetDisplayName(read), VELM_RESULT_FAILURE);
    EXPECT_EQ(read.length(), 0);
    EXPECT_EQ(body.SetPID(""), VELM_RESULT_SUCCESS);
    EXPECT_EQ(body.GetPID(read), VELM_RESULT_FAILURE);
    EXPECT_EQ(read.length(), 0);
}

TYPED_TEST(Body, SettingTheHeldEntityIDAgainKeepsItHeldOnce) {
    using Counted = DestructionCounter<VELMDefaultVisualizationEntityID>;
    int destroyed = 0;
    {
        typename TypeParam::Body body;
        auto* first = new Counted(&destroyed);
        ASSERT_EQ(body.SetEntityID(first), VELM_RESULT_SUCCESS);
        // The count is 1 at this point. Releasing the old identifier before taking the new
        // reference would drop it to 0 and destroy the very object being set.
        EXPECT_EQ(body.SetEntityID(first), VELM_RESULT_SUCCESS) << "the held one again";
        EXPECT_EQ(destroyed, 0) << "the body was its only holder";
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        VELMVisualizationEntityID* held = nullptr;
        EXPECT_EQ(body.GetEntityID(held), VELM_RESULT_SUCCESS);
        EXPECT_EQ(held, first);
        EXPECT_EQ(first->GetReferenceCount(), 1u) << "the getter lends";

        // Replacing must release the first identifier at once, not at the body's end, hence the
        // count of 1 right after the call.
        auto* second = new Counted(&destroyed);
        EXPECT_EQ(body.SetEntityID(second), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 1) << "the replaced identifier is released once";
        body.GetEntityID(held);
        EXPECT_EQ(held, second);
    }
    EXPECT_EQ(destroyed, 2) << "the body releases the last identifier once";

    // an identifier the caller also holds outlives the body
    destroyed = 0;
    // The handle's reference comes on top of the body's: 2 while the body lives, 1 after it, and
    // no destruction.
    VELMVisualizationEntityIDHandle kept(new Counted(&destroyed));
    {
        typename TypeParam::Body body;
        body.SetEntityID(kept);
        EXPECT_EQ(kept->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
}

// Every refused call of a body, each run on a filled body, which must read back as before.
template <class Body> struct Refusal {
    // Printed when an expectation fails, since all the calls run through the same loop.
    std::string what;
    // Takes the body as an argument instead of capturing one, so each entry can be run on a body
    // made just for it.
    std::function<VELMResult(Body&)> call;
};

// Adds the refusals that every list shares: adding null, and reading below zero, at the count and
// far beyond it. `list` only names the list in failure messages.
template <class List>
void AddIndexRefusals(std::vector<Refusal<typename List::Body>>& table, const std::string& list) {
    using Body = typename List::Body;
    table.push_back({list + " add null", [](Body& b) { return List::Add(b, nullptr); }});
    for (const int index : {-1, INT_MIN}) {
        // The index is captured by value because the lambda runs long after this loop has ended.
        table.push_back({list + " get " + std::to_string(index), [index](Body& b) {
                             typename List::Member* member = nullptr;
                             return List::Get(b, index, member);
                         }});
    }
    // Asks for the count when the call is made, not when the table is built. On a body with one
    // member this is index 1, the nearest index that must be refused.
    table.push_back({list + " get count", [](Body& b) {
                         typename List::Member* member = nullptr;
                         return List::Get(b, List::Count(b), member);
                     }});
    table.push_back({list + " get INT_MAX", [](Body& b) {
                         typename List::Member* member = nullptr;
                         return List::Get(b, INT_MAX, member);
                     }});
}

// Declared without a general definition, so a body kind that lacks its own specialization fails at
// link time instead of being tested with an empty table.
template <class Kind> std::vector<Refusal<typename Kind::Body>> Refusals();
template <> std::vector<Refusal<PointBodyKind::Body>> Refusals<PointBodyKind>() {
    std::vector<Refusal<PointBodyKind::Body>> table;
    AddIndexRefusals<PointSets>(table, "point set");
    return table;
}
template <> std::vector<Refusal<WireBodyKind::Body>> Refusals<WireBodyKind>() {
    std::vector<Refusal<WireBodyKind::Body>> table;
    AddIndexRefusals<Wires>(table, "wire");
    return table;
}
template <> std::vector<Refusal<PMIBodyKind::Body>> Refusals<PMIBodyKind>() {
    std::vector<Refusal<PMIBodyKind::Body>> table;
    AddIndexRefusals<PMIWires>(table, "wire");
    AddIndexRefusals<PMITexts>(table, "text");
    return table;
}
// Both lists belong to the same body, so their entries go into one table and are told apart by the
// label.
template <> std::vector<Refusal<MeshBodyKind::Body>> Refusals<MeshBodyKind>() {
    std::vector<Refusal<MeshBodyKind::Body>> table;
    AddIndexRefusals<Faces>(table, "face");
    AddIndexRefusals<Edges>(table, "edge");
    return table;
}

TYPED_TEST(Body, RefusedCallsAnswerInvalidArgumentAndChangeNothing) {
    using B = typename TypeParam::Body;
    std::vector<Refusal<B>> table = Refusals<TypeParam>();
    // Added here and not in the specializations, because every body kind has the identifier
    // setter.
    table.push_back({"entity id null", [](B& b) { return b.SetEntityID(nullptr); }});
    for (const Refusal<B>& refusal : table) {
        // A new body for each entry keeps the effect of one call from hiding or causing a failure
        // in the next.
        VELMHandle<B> body(new B);
        VELMDefaultVisualizationEntityIDHandle id(new VELMDefaultVisualizationEntityID);
        body->SetEntityID(id);
        // The names differ from the empty ones of a new body, so a refused call that reset them
        // would show in the snapshot.
        body->SetPID("pid-3");
        body->SetDisplayName("Shaft");
        body->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_NUVCG);
        // One member in each list makes the boundary index 1 and gives a faulty call something to
        // lose.
        TypeParam::AddOneOfEach(*body);
        // `template` is required because `BodySnapshot<B>` depends on the test's type; without it
        // the `<` after `Of` would be parsed as less-than.
        const auto before = BodySnapshot<B>::template Of<TypeParam>(*body);
        EXPECT_EQ(refusal.call(*body), VELM_RESULT_INVALID_ARGUMENT) << refusal.what;
        EXPECT_TRUE(before == BodySnapshot<B>::template Of<TypeParam>(*body)) << refusal.what;
        // One reference from `id` and one from the body. The snapshots show only that the count
        // did not change; this fixes its value.
        EXPECT_EQ(id->GetReferenceCount(), 2u) << refusal.what;
    }
}
} // namespace
