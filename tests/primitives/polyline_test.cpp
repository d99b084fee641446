// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "primitives/PrimitiveFixtures.h"

namespace {
// Builds a definition that runs through the points in order. Its entries are float offsets, three
// per point, so a pointCount of 3 gives 0, 3, 6. The object comes back without a reference, so the
// caller should put it in a handle.
VELMDefaultVisualizationLineDefinitionArray* Chain(int pointCount) {
    auto* definition = new VELMDefaultVisualizationLineDefinitionArray;
    std::vector<int> offsets;
    for (int i = 0; i < pointCount; ++i) {
        offsets.push_back(3 * i);
    }
    definition->SetLineDefinitionData(
        static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(1),
        offsets.data(), pointCount);
    return definition;
}

// What a polyline lends, read through its queries.
struct Held {
    // These pointers are borrowed and add no reference, so taking a snapshot does not disturb the
    // counts the tests check. They are valid only while the polyline keeps the parts.
    VELMVisualizationPointsArray* points = nullptr;
    VELMVisualizationLineDefinitionArray* definition = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationEntityID* id = nullptr;
    VELMString pid;
    // Parts are compared by address and the PID by its text. Equality means the same objects are
    // held; a change made inside one of them would go unnoticed.
    bool operator==(const Held& other) const {
        return points == other.points && definition == other.definition && color == other.color &&
               id == other.id && pid.equals(other.pid);
    }
};

// The results are dropped because callers look at the snapshot itself: a part the polyline does
// not have is left as a null pointer. The definition and the color come from one query.
Held Read(VELMDefaultVisualizationPolyline& polyline) {
    Held held;
    polyline.GetPoints(held.points);
    polyline.GetLineDefinition(held.definition, held.color);
    polyline.GetEntityID(held.id);
    polyline.GetPID(held.pid);
    return held;
}

// Everything a test offers to a polyline, each held by the test once.
struct Parts {
    // Nine floats make three points, and Chain(3) has the matching offsets 0, 3, 6. Each new
    // object starts at zero references and its handle raises that to one.
    VELMDefaultVisualizationPointsArrayHandle points{NewPoints({0, 0, 0, 1, 0, 0, 1, 1, 0})};
    VELMDefaultVisualizationLineDefinitionArrayHandle definition{Chain(3)};
    VELMDefaultVisualizationColorHandle color{new VELMDefaultVisualizationColor};
    VELMDefaultVisualizationEntityIDHandle id{new VELMDefaultVisualizationEntityID};

    // A count above 1 means a polyline has kept the part. The tests use this both after a refused
    // call and after the polyline is gone.
    bool NoneRaised() const {
        return points->GetReferenceCount() == 1 && definition->GetReferenceCount() == 1 &&
               color->GetReferenceCount() == 1 && id->GetReferenceCount() == 1;
    }
};

TEST(Polyline, NewPolylineIsEmpty) {
    VELMDefaultVisualizationPolyline polyline;
    VELMString type;
    EXPECT_EQ(polyline.GetType(type), VELM_RESULT_SUCCESS);
    EXPECT_EQ(type.toUTF8(), "VELMVisualizationPolyline");
    VELMDefaultVisualizationPointsArray stale;
    VELMVisualizationPointsArray* points = &stale;
    EXPECT_EQ(polyline.GetPoints(points), VELM_RESULT_FAILURE);
    EXPECT_EQ(points, nullptr);
    // One failing query has to clear both of its outputs, so both pointers start out non-null.
    VELMDefaultVisualizationLineDefinitionArray staleDefinition;
    VELMDefaultVisualizationColor staleColor;
    VELMVisualizationLineDefinitionArray* definition = &staleDefinition;
    VELMVisualizationColor* color = &staleColor;
    EXPECT_EQ(polyline.GetLineDefinition(definition, color), VELM_RESULT_FAILURE);
    EXPECT_EQ(definition, nullptr);
    EXPECT_EQ(color, nullptr);
    VELMVisualizationEntityID* id = nullptr;
    EXPECT_EQ(polyline.GetEntityID(id), VELM_RESULT_FAILURE);
    // The call goes through the base class reference, as for any wire, and reports that there are
    // no points to transform.
    VELMDefaultVisualizationWire& asWire = polyline;
    EXPECT_EQ(asWire.ApplyTransformation(Shift(1, 0, 0)), VELM_RESULT_NOT_AVAILABLE);
}

// Color and entity id are optional. For a null one the polyline creates an object that it alone
// holds, count 1, whereas the given points and definition are shared with the test's handles,
// count 2.
TEST(Polyline, SetPolylineDataFillsInDefaultColorAndEntityID) {
    Parts parts;
    VELMDefaultVisualizationPolyline polyline;
    ASSERT_EQ(polyline.SetPolylineData(parts.points, parts.definition, nullptr, nullptr),
              VELM_RESULT_SUCCESS);
    Held held = Read(polyline);
    EXPECT_EQ(held.points, static_cast<VELMDefaultVisualizationPointsArray*>(parts.points));
    EXPECT_EQ(held.definition,
              static_cast<VELMDefaultVisualizationLineDefinitionArray*>(parts.definition));
    EXPECT_EQ(parts.points->GetReferenceCount(), 2u);
    EXPECT_EQ(parts.definition->GetReferenceCount(), 2u);
    ASSERT_NE(held.color, nullptr);
    std::uint16_t rgb[3];
    EXPECT_EQ(held.color->GetRGBColor(rgb), VELM_RESULT_FAILURE) << "a new, undefined color";
    EXPECT_EQ(held.color->GetReferenceCount(), 1u);
    ASSERT_NE(held.id, nullptr);
    std::int32_t number = 0;
    EXPECT_EQ(held.id->GetLongEntityID(number), VELM_RESULT_FAILURE) << "a new, unknown id";
    EXPECT_EQ(held.id->GetReferenceCount(), 1u);
}

// Given objects are stored themselves, not replaced by defaults. Both the color and the entity id
// gain a counted reference, so the polyline keeps them alive on its own, unlike the point set with
// its bare id pointer.
TEST(Polyline, SetPolylineDataSharesTheGivenColorAndEntityID) {
    Parts parts;
    VELMDefaultVisualizationPolyline polyline;
    ASSERT_EQ(polyline.SetPolylineData(parts.points, parts.definition, parts.color, parts.id),
              VELM_RESULT_SUCCESS);
    Held held = Read(polyline);
    EXPECT_EQ(held.color, static_cast<VELMDefaultVisualizationColor*>(parts.color));
    EXPECT_EQ(held.id, static_cast<VELMDefaultVisualizationEntityID*>(parts.id));
    EXPECT_EQ(parts.color->GetReferenceCount(), 2u);
    EXPECT_EQ(parts.id->GetReferenceCount(), 2u);
}

// Each row puts one thing into a new polyline and then offers a complete fill. Any single part is
// enough to have the fill refused, even a color or an entity id alone; a PID does not count as
// content.
TEST(Polyline, SetPolylineDataIsAcceptedOnlyWhileEmpty) {
    struct Case {
        const char* before;
        std::function<void(VELMDefaultVisualizationPolyline&, Parts&)> prepare;
        VELMResult expected;
    };
    const Case cases[] = {
        {"SetPolylineData",
         [](VELMDefaultVisualizationPolyline& p, Parts& earlier) {
             p.SetPolylineData(earlier.points, earlier.definition, nullptr, nullptr);
         },
         VELM_RESULT_FAILURE},
        {"SetWireColor",
         [](VELMDefaultVisualizationPolyline& p, Parts& earlier) { p.SetWireColor(earlier.color); },
         VELM_RESULT_FAILURE},
        {"SetEntityID",
         [](VELMDefaultVisualizationPolyline& p, Parts& earlier) { p.SetEntityID(earlier.id); },
         VELM_RESULT_FAILURE},
        {"SetPoints",
         [](VELMDefaultVisualizationPolyline& p, Parts& earlier) { p.SetPoints(earlier.points); },
         VELM_RESULT_FAILURE},
        {"SetLineDefinition",
         [](VELMDefaultVisualizationPolyline& p, Parts& earlier) {
             p.SetLineDefinition(earlier.definition);
         },
         VELM_RESULT_FAILURE},
        {"SetPID", [](VELMDefaultVisualizationPolyline& p, Parts&) { p.SetPID("wire-1"); },
         VELM_RESULT_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // New parts for each row keep references from one row out of the next. Preparing with
        // earlier leaves the counts of offered at 1, so any rise must come from the call under
        // test.
        Parts earlier;
        Parts offered;
        VELMDefaultVisualizationPolyline polyline;
        c.prepare(polyline, earlier);
        // The snapshot is taken after the preparation, so the later comparison is with the partly
        // filled state and not with an empty polyline.
        const Held before = Read(polyline);
        EXPECT_EQ(
            polyline.SetPolylineData(offered.points, offered.definition, offered.color, offered.id),
            c.expected);
        if (c.expected == VELM_RESULT_FAILURE) {
            EXPECT_TRUE(Read(polyline) == before) << "a refused fill changes nothing";
            EXPECT_TRUE(offered.NoneRaised());
        } else {
            EXPECT_EQ(Read(polyline).points,
                      static_cast<VELMDefaultVisualizationPointsArray*>(offered.points));
        }
    }
}

// Null is refused for each required argument. The rows that pass a null next to good parts also
// show that nothing is stored before all arguments are checked.
TEST(Polyline, NullArgumentsAreRefusedAndChangeNothing) {
    struct Case {
        const char* call;
        // SetLineDefinition is not among the cases, because there a null has a meaning: it drops
        // the definition and gives a different result.
        std::function<VELMResult(VELMDefaultVisualizationPolyline&, Parts&)> run;
    };
    const Case cases[] = {
        {"SetPolylineData without points",
         [](VELMDefaultVisualizationPolyline& p, Parts& o) {
             return p.SetPolylineData(nullptr, o.definition, o.color, o.id);
         }},
        {"SetPolylineData without definition",
         [](VELMDefaultVisualizationPolyline& p, Parts& o) {
             return p.SetPolylineData(o.points, nullptr, o.color, o.id);
         }},
        {"SetPolylineData without both",
         [](VELMDefaultVisualizationPolyline& p, Parts& o) {
             return p.SetPolylineData(nullptr, nullptr, o.color, o.id);
         }},
        {"SetPoints",
         [](VELMDefaultVisualizationPolyline& p, Parts&) { return p.SetPoints(nullptr); }},
        {"SetWireColor",
         [](VELMDefaultVisualizationPolyline& p, Parts&) { return p.SetWireColor(nullptr); }},
        {"SetEntityID",
         [](VELMDefaultVisualizationPolyline& p, Parts&) { return p.SetEntityID(nullptr); }},
    };
    // Every call runs on a new and on a filled polyline. A filled one would answer a valid
    // SetPolylineData with failure, so getting the invalid argument result there shows that the
    // null check comes first.
    for (bool filled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.call) +
                         (filled ? " on a filled polyline" : " on a new one"));
            Parts earlier;
            Parts offered;
            VELMDefaultVisualizationPolyline polyline;
            if (filled) {
                polyline.SetPolylineData(earlier.points, earlier.definition, earlier.color,
                                         earlier.id);
            }
            const Held before = Read(polyline);
            EXPECT_EQ(c.run(polyline, offered), VELM_RESULT_INVALID_ARGUMENT);
            EXPECT_TRUE(Read(polyline) == before);
            EXPECT_TRUE(offered.NoneRaised());
        }
    }
}

// Setting a definition on a wire without a color also creates a default color whose RGB value is
// undefined, so a definition can be read together with a color object.
TEST(Polyline, SetLineDefinitionGivesAColorlessWireADefaultColor) {
    Parts parts;
    VELMDefaultVisualizationPolyline colorless;
    ASSERT_EQ(colorless.SetLineDefinition(parts.definition), VELM_RESULT_SUCCESS);
    Held held = Read(colorless);
    EXPECT_EQ(held.definition,
              static_cast<VELMDefaultVisualizationLineDefinitionArray*>(parts.definition));
    ASSERT_NE(held.color, nullptr);
    std::uint16_t rgb[3];
    EXPECT_EQ(held.color->GetRGBColor(rgb), VELM_RESULT_FAILURE);

    VELMDefaultVisualizationPolyline colored;
    // The color has to go in before the definition for this half of the test, since
    // SetLineDefinition adds a default only where none is held.
    colored.SetWireColor(parts.color);
    ASSERT_EQ(colored.SetLineDefinition(parts.definition), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(colored).color, static_cast<VELMDefaultVisualizationColor*>(parts.color));
    // One reference is the test's handle, the other the polyline's.
    EXPECT_EQ(parts.color->GetReferenceCount(), 2u);
}

// Follows three definitions through replacement, removal and destruction, with the polyline as
// their only owner, so each loss of its reference shows up in the counter at once.
TEST(Polyline, ReplacingTheDefinitionReleasesThePreviousOne) {
    using CountedDefinition = DestructionCounter<VELMDefaultVisualizationLineDefinitionArray>;
    int destroyed = 0;
    {
        VELMDefaultVisualizationPolyline polyline;
        CountedDefinition* first = new CountedDefinition(&destroyed);
        ASSERT_EQ(polyline.SetLineDefinition(first), VELM_RESULT_SUCCESS);
        VELMVisualizationColor* color = Read(polyline).color;
        // The polyline has the only reference, so releasing before taking would delete the object
        // being set. The count must stay 1 with nothing destroyed.
        EXPECT_EQ(polyline.SetLineDefinition(first), VELM_RESULT_SUCCESS) << "the held one again";
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        EXPECT_EQ(Read(polyline).color, color) << "a wire with a color keeps it";

        CountedDefinition* second = new CountedDefinition(&destroyed);
        // The first definition is deleted during this call; its pointer must not be used from here
        // on.
        ASSERT_EQ(polyline.SetLineDefinition(second), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(Read(polyline).definition, second);

        // Null is how a definition is dropped, and the answer says the polyline has none.
        EXPECT_EQ(polyline.SetLineDefinition(nullptr), VELM_RESULT_FAILURE);
        // The failure result above does not mean the call was without effect: the second
        // definition has been released. Callers cannot treat that result as "nothing changed".
        EXPECT_EQ(destroyed, 2);
        VELMVisualizationLineDefinitionArray* definition = nullptr;
        VELMVisualizationColor* unused = nullptr;
        EXPECT_EQ(polyline.GetLineDefinition(definition, unused), VELM_RESULT_FAILURE);
        // A third definition gives the destructor something to release. The total of 3 is one
        // replaced, one dropped by null and one destroyed with the polyline.
        polyline.SetLineDefinition(new CountedDefinition(&destroyed));
    }
    EXPECT_EQ(destroyed, 3) << "the polyline releases its definition once";
}

// Swaps the array of a filled polyline and checks that the definition, color and entity id remain
// the same objects.
TEST(Polyline, SetPointsReplacesOnlyTheArray) {
    using CountedArray = DestructionCounter<VELMDefaultVisualizationPointsArray>;
    int destroyed = 0;
    // Declared outside the block so that the handles outlive the polyline and their counts can be
    // read after it is gone.
    Parts parts;
    {
        VELMDefaultVisualizationPolyline polyline;
        // The array stays empty; only its lifetime matters, and the fill accepts it without any
        // points.
        CountedArray* first = new CountedArray(&destroyed);
        ASSERT_EQ(polyline.SetPolylineData(first, parts.definition, parts.color, parts.id),
                  VELM_RESULT_SUCCESS);
        const Held before = Read(polyline);
        EXPECT_EQ(polyline.SetPoints(first), VELM_RESULT_SUCCESS) << "the held one again";
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(first->GetReferenceCount(), 1u);

        CountedArray* second = new CountedArray(&destroyed);
        ASSERT_EQ(polyline.SetPoints(second), VELM_RESULT_SUCCESS);
        // The polyline was the sole owner of the first array, so replacing it destroys it
        // immediately.
        EXPECT_EQ(destroyed, 1);
        Held after = Read(polyline);
        EXPECT_EQ(after.points, second);
        EXPECT_EQ(after.definition, before.definition);
        EXPECT_EQ(after.color, before.color);
        EXPECT_EQ(after.id, before.id);
        // Had a default color taken the place of the wire color, the polyline would have let go of
        // this one and the count would be 1.
        EXPECT_EQ(parts.color->GetReferenceCount(), 2u)
            << "the point set's default color is its own, not the wire color";
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(parts.NoneRaised()) << "the polyline let go of every part it shared";
}

// The polyline alone owns four separate parts. A total below 4 would mean that one leaked, a total
// above 4 that one was destroyed twice.
TEST(Polyline, DestructionReleasesEveryPartOnce) {
    int destroyed = 0;
    {
        // The handle holds the only reference to the polyline, so leaving the block deletes it
        // and, with it, the parts.
        VELMDefaultVisualizationPolylineHandle polyline(new VELMDefaultVisualizationPolyline);
        polyline->SetPolylineData(
            new DestructionCounter<VELMDefaultVisualizationPointsArray>(&destroyed),
            new DestructionCounter<VELMDefaultVisualizationLineDefinitionArray>(&destroyed),
            new DestructionCounter<VELMDefaultVisualizationColor>(&destroyed),
            new DestructionCounter<VELMDefaultVisualizationEntityID>(&destroyed));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 4);
}

// Two polylines share one array and are moved differently. Each must end up with its own
// transformed copy, and the shared array must keep its values.
TEST(Polyline, TransformingASharedArrayTransformsACopyOnce) {
    VELMDefaultVisualizationPointsArrayHandle shared(NewPoints({1, 2, 3, 4, 5, 6}));
    VELMDefaultVisualizationLineDefinitionArrayHandle definition(Chain(2));
    VELMDefaultVisualizationPolyline first;
    VELMDefaultVisualizationPolyline second;
    first.SetPolylineData(shared, definition, nullptr, nullptr);
    // Points are enough for a transformation; the second polyline never gets a line definition.
    second.SetPoints(shared);
    // Bodies reach the transformation through the wire's slot.
    VELMDefaultVisualizationWire& firstWire = first;
    VELMDefaultVisualizationWire& secondWire = second;
    // This shift adds 10 to each x, so 1 and 4 become 11 and 14. The next adds 20 to each y of the
    // original values, so 2 and 5 become 22 and 25 while x stays as it was.
    EXPECT_EQ(firstWire.ApplyTransformation(Shift(10, 0, 0)), VELM_RESULT_SUCCESS);
    EXPECT_EQ(secondWire.ApplyTransformation(Shift(0, 20, 0)), VELM_RESULT_SUCCESS);

    EXPECT_EQ(Floats(shared), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(shared->IsTransformed());
    // The handle and both polylines made three references; each polyline gave up its own when it
    // switched to a copy.
    EXPECT_EQ(shared->GetReferenceCount(), 1u) << "both polylines hold copies of their own";
    VELMVisualizationPointsArray* mine = nullptr;
    ASSERT_EQ(first.GetPoints(mine), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Floats(mine), (std::vector<float>{11, 2, 3, 14, 5, 6}));
    VELMVisualizationPointsArray* theirs = nullptr;
    ASSERT_EQ(second.GetPoints(theirs), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Floats(theirs), (std::vector<float>{1, 22, 3, 4, 25, 6}));

    // The held copy is already marked as transformed, so the call succeeds without moving it; a
    // second pass would give 111 instead of 11. The unchanged pointer shows that no further copy
    // is made either.
    EXPECT_EQ(firstWire.ApplyTransformation(Shift(100, 0, 0)), VELM_RESULT_SUCCESS);
    VELMVisualizationPointsArray* again = nullptr;
    first.GetPoints(again);
    EXPECT_EQ(again, mine) << "a second transformation changes nothing";
    EXPECT_EQ(Floats(again), (std::vector<float>{11, 2, 3, 14, 5, 6}));
    // The definition stays in place because its offsets still fit: the copy has the same six
    // floats in the same order, only with new values.
    EXPECT_EQ(Read(first).definition,
              static_cast<VELMDefaultVisualizationLineDefinitionArray*>(definition));
}
} // namespace
