// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "NodeReading.h"
#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "scene/SceneFixtures.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

// Every counted member of a node with its setter and getter, so that one test covers all seven.
template <class ObjectT, class InterfaceT, bool IsBody> struct MemberKind {
    using Object = ObjectT;
    using Interface = InterfaceT;
    // Selects the expectations in the shared tests: bodies refuse null and exclude children, while
    // the other members accept null and go with children.
    static constexpr bool kBody = IsBody;
};
// Gives the typed tests one spelling, Set and Get, for a pair of node methods whose names differ
// from member to member. Object is the class the tests create, Interface the type that the setter
// and getter use.
struct AttributesMember
    : MemberKind<VELMDefaultVisualizationAttributes, VELMVisualizationAttributes, false> {
    static VELMResult Set(Node& node, Interface* object) { return node.SetAttributes(object); }
    static VELMResult Get(const Node& node, Interface*& object) {
        return node.GetAttributes(object);
    }
};
// Not a body, so null clears it and a node with children accepts it. Only sharing through the
// setter is tested here; copying a node duplicates the transform instead.
struct TransformMember
    : MemberKind<VELMDefaultVisualizationTransform, VELMVisualizationTransform, false> {
    static VELMResult Set(Node& node, Interface* object) { return node.SetTransform(object); }
    static VELMResult Get(const Node& node, Interface*& object) {
        return node.GetTransform(object);
    }
};
struct BoundingVolumeMember
    : MemberKind<VELMDefaultVisualizationBoundingVolume, VELMVisualizationBoundingVolume, false> {
    static VELMResult Set(Node& node, Interface* object) { return node.SetBoundingVolume(object); }
    static VELMResult Get(const Node& node, Interface*& object) {
        return node.GetBoundingVolume(object);
    }
};
// The first of the kinds marked true, which puts it under the rules for bodies in the shared tests
// and makes it fit for the NodeBodies list.
struct PointBodyMember
    : MemberKind<VELMDefaultVisualizationPointBody, VELMVisualizationPointBody, true> {
    static VELMResult Set(Node& node, Interface* object) {
        return node.SetVisualizationPointBody(object);
    }
    static VELMResult Get(const Node& node, Interface*& object) {
        return node.GetVisualizationPointBody(object);
    }
};
struct WireBodyMember
    : MemberKind<VELMDefaultVisualizationWireBody, VELMVisualizationWireBody, true> {
    static VELMResult Set(Node& node, Interface* object) {
        return node.SetVisualizationWireBody(object);
    }
    static VELMResult Get(const Node& node, Interface*& object) {
        return node.GetVisualizationWireBody(object);
    }
};
struct MeshBodyMember
    : MemberKind<VELMDefaultVisualizationMeshBody, VELMVisualizationMeshBody, true> {
    static VELMResult Set(Node& node, Interface* object) {
        return node.SetVisualizationMeshBody(object);
    }
    static VELMResult Get(const Node& node, Interface*& object) {
        return node.GetVisualizationMeshBody(object);
    }
};
// Uses the fixture's TestPMIBody as the object to create. Like the other Object types, it needs a
// default constructor and must be usable as a base of DestructionCounter.
struct PMIBodyMember : MemberKind<TestPMIBody, VELMVisualizationPMIBody, true> {
    static VELMResult Set(Node& node, Interface* object) {
        return node.SetVisualizationPMIBody(object);
    }
    static VELMResult Get(const Node& node, Interface*& object) {
        return node.GetVisualizationPMIBody(object);
    }
};

// Returns what the node holds, or null if there is nothing. The pointer is borrowed: no reference
// is added, so it is good only while something else holds the object.
template <class Kind> typename Kind::Interface* Held(const Node& node) {
    typename Kind::Interface* object = nullptr;
    Kind::Get(node, object);
    return object;
}

// An empty fixture that carries the type parameter; each TYPED_TEST below runs once per member
// kind, with TypeParam as that kind.
template <class Kind> class NodeMembers : public ::testing::Test {};
using MemberKinds =
    ::testing::Types<AttributesMember, TransformMember, BoundingVolumeMember, PointBodyMember,
                     WireBodyMember, MeshBodyMember, PMIBodyMember>;
// The trailing comma passes an empty argument to the variadic macro, which avoids a pedantic
// compiler warning about a missing one.
TYPED_TEST_SUITE(NodeMembers, MemberKinds, );

// Follows one node from empty to holding the first object, the same object again, and then a
// second one. The destruction counter and the reference counts are checked after the steps that
// could disturb them.
TYPED_TEST(NodeMembers, SetterSharesReplacesAndKeepsTheObjectItAlreadyHolds) {
    using Counted = DestructionCounter<typename TypeParam::Object>;
    int destroyed = 0;
    // Both start without any reference, so the node's will be the only one and releasing it
    // destroys the object. They are plain pointers because a handle would hide an early
    // destruction.
    auto* first = new Counted(&destroyed);
    auto* second = new Counted(&destroyed);
    {
        // The inner scope ends the node's life before the final check, where its destructor has
        // released the second object and the counter goes from 1 to 2.
        Node node;
        typename TypeParam::Interface* out = nullptr;
        EXPECT_EQ(TypeParam::Get(node, out), VELM_RESULT_FAILURE) << "nothing held yet";
        EXPECT_EQ(out, nullptr);

        EXPECT_EQ(TypeParam::Set(node, first), VELM_RESULT_SUCCESS);
        EXPECT_EQ(TypeParam::Get(node, out), VELM_RESULT_SUCCESS);
        EXPECT_EQ(out, first) << "shared, not copied";
        EXPECT_EQ(first->GetReferenceCount(), 1u) << "the getter lends";

        // A setter that released the old object first would take its count from 1 to 0 and destroy
        // it, then store a dangling pointer.
        EXPECT_EQ(TypeParam::Set(node, first), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 0) << "the held object set again must be raised before released";
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        EXPECT_EQ(Held<TypeParam>(node), first);

        EXPECT_EQ(TypeParam::Set(node, second), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 1) << "the replaced object was held by the node alone";
        EXPECT_EQ(Held<TypeParam>(node), second);
        EXPECT_EQ(second->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(destroyed, 2);
}

// The counterpart of the case above: replacing drops only the node's own reference. The counter is
// declared first because the handle and the node destroy counted objects on leaving the test, and
// those still write to it.
TYPED_TEST(NodeMembers, ReplacedObjectHeldElsewhereSurvives) {
    using Counted = DestructionCounter<typename TypeParam::Object>;
    int destroyed = 0;
    VELMHandle<typename TypeParam::Object> kept(new Counted(&destroyed));
    Node node;
    TypeParam::Set(node, kept);
    EXPECT_EQ(kept->GetReferenceCount(), 2u);
    // The new object belongs to the node alone and is still alive at the check, so a counter of 0
    // speaks for both objects.
    TypeParam::Set(node, new Counted(&destroyed));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
}

// A body can be replaced but not removed through its setter, while attributes, transform and
// bounding volume are cleared by null, which counts as success.
TYPED_TEST(NodeMembers, NullIsRefusedByBodySettersAndEmptiesTheOthers) {
    Node node;
    VELMHandle<typename TypeParam::Object> object(new typename TypeParam::Object);
    TypeParam::Set(node, object);
    // An ordinary if, so both branches are compiled for every kind and must be valid for each. The
    // count of 2 in the first branch is the handle and the node, the latter unchanged by the
    // refused call.
    if (TypeParam::kBody) {
        EXPECT_EQ(TypeParam::Set(node, nullptr), VELM_RESULT_FAILURE);
        EXPECT_EQ(Held<TypeParam>(node), static_cast<typename TypeParam::Object*>(object));
        EXPECT_EQ(object->GetReferenceCount(), 2u);
    } else {
        EXPECT_EQ(TypeParam::Set(node, nullptr), VELM_RESULT_SUCCESS);
        // Starts out pointing at the object, so the null check below proves that a failing getter
        // overwrites its output.
        typename TypeParam::Interface* out = object;
        EXPECT_EQ(TypeParam::Get(node, out), VELM_RESULT_FAILURE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(object->GetReferenceCount(), 1u);
    }
}

// A body and a child exclude each other; the other members go with either kind of node.
TYPED_TEST(NodeMembers, BodiesAndChildrenExcludeEachOther) {
    // Tries both orders, first the member and then a child, next the child and then the member,
    // since the rule is enforced separately in AddChild and in the body setters.
    VELMHandle<typename TypeParam::Object> object(new typename TypeParam::Object);
    NodeHandle child(new Node);

    Node leaf;
    EXPECT_EQ(TypeParam::Set(leaf, object), VELM_RESULT_SUCCESS);
    EXPECT_EQ(leaf.AddChild(child), TypeParam::kBody ? VELM_RESULT_FAILURE : VELM_RESULT_SUCCESS);
    // A refused child must not keep a reference: 1 is the handle alone, 2 the handle and the node.
    EXPECT_EQ(child->GetReferenceCount(), TypeParam::kBody ? 1u : 2u);
    EXPECT_EQ(ChildCount(leaf), TypeParam::kBody ? 0 : 1);

    Node group;
    group.AddChild(child);
    // Refused only if it is a body. For the other kinds the group accepts the object, and the
    // count of 2 and the getter confirm it.
    VELMHandle<typename TypeParam::Object> refused(new typename TypeParam::Object);
    EXPECT_EQ(TypeParam::Set(group, refused),
              TypeParam::kBody ? VELM_RESULT_FAILURE : VELM_RESULT_SUCCESS);
    EXPECT_EQ(refused->GetReferenceCount(), TypeParam::kBody ? 1u : 2u);
    EXPECT_EQ(Held<TypeParam>(group),
              TypeParam::kBody ? nullptr : static_cast<typename TypeParam::Object*>(refused));
    // Starts as true so that the check fails if IsLeaf does not write it. The child makes the node
    // a group whether or not the member was accepted.
    bool isLeaf = true;
    EXPECT_EQ(group.IsLeaf(isLeaf), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(isLeaf);
}

// A separate suite for the four body kinds, because only bodies record a node; attributes,
// transform and volume have no such getter in these tests.
template <class Kind> class NodeBodies : public ::testing::Test {};
using BodyKinds = ::testing::Types<PointBodyMember, WireBodyMember, MeshBodyMember, PMIBodyMember>;
TYPED_TEST_SUITE(NodeBodies, BodyKinds, );

// The recorded node is not a sign of sole ownership. One body may sit in several nodes, each with
// its own reference, and the record simply moves to the node that accepted it last.
TYPED_TEST(NodeBodies, EachBodyRecordsTheLastNodeThatAcceptedIt) {
    VELMHandle<typename TypeParam::Object> body(new typename TypeParam::Object);
    EXPECT_EQ(OwningNode(body), nullptr);
    Node first;
    Node second;
    TypeParam::Set(first, body);
    EXPECT_EQ(OwningNode(body), &first);
    TypeParam::Set(second, body);
    EXPECT_EQ(OwningNode(body), &second);
    EXPECT_EQ(Held<TypeParam>(first), static_cast<typename TypeParam::Object*>(body))
        << "the first node still holds it";

    Node group;
    // The child makes the node a group, which is what causes the refusal below. The setter must
    // refuse before it touches the body's record.
    group.AddChild(new Node);
    EXPECT_EQ(TypeParam::Set(group, body), VELM_RESULT_FAILURE);
    EXPECT_EQ(OwningNode(body), &second) << "a refused body keeps its owner";
}

// The flag and the texts start with the opposite of the expected values, so a getter that returned
// success without writing would be caught.
TEST(SceneGraphNode, NewNodeIsAnEmptyLeaf) {
    Node node;
    // Creating a node gives it no reference; the first handle or parent raises the count to 1. A
    // node on the stack, as here, can stay at 0.
    EXPECT_EQ(node.GetReferenceCount(), 0u);
    EXPECT_EQ(ChildCount(node), 0);
    bool leaf = false;
    EXPECT_EQ(node.IsLeaf(leaf), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(leaf);
    VELMString text("left over");
    // An unset name is an empty text with success, unlike an unset member, whose getter reports
    // failure.
    EXPECT_EQ(node.GetName(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.length(), 0);
    text = VELMString("left over");
    EXPECT_EQ(node.GetGroupName(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.length(), 0);
}

// The exclusion is between bodies and children, not between kinds of body. Setting the mesh body
// neither replaces the point body nor stops the node from being a leaf.
TEST(SceneGraphNode, SeveralKindsOfBodyShareALeaf) {
    Node node;
    VELMDefaultVisualizationPointBodyHandle point(new VELMDefaultVisualizationPointBody);
    VELMDefaultVisualizationMeshBodyHandle mesh(new VELMDefaultVisualizationMeshBody);
    EXPECT_EQ(node.SetVisualizationPointBody(point), VELM_RESULT_SUCCESS);
    EXPECT_EQ(node.SetVisualizationMeshBody(mesh), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Held<PointBodyMember>(node), static_cast<VELMDefaultVisualizationPointBody*>(point));
    EXPECT_EQ(Held<MeshBodyMember>(node), static_cast<VELMDefaultVisualizationMeshBody*>(mesh));
    bool leaf = false;
    node.IsLeaf(leaf);
    EXPECT_TRUE(leaf);
}

// Adds a, b and a again. The double entry shows that references are counted per entry and not per
// distinct child, so a ends with 2 and b with 1.
TEST(SceneGraphNode, EachAddHoldsOneReferenceAndChildrenKeepTheirOrder) {
    int destroyed = 0;
    using CountedNode = DestructionCounter<Node>;
    // Created without references and never put into handles, so the group's entries are all that
    // keeps these nodes alive.
    auto* a = new CountedNode(&destroyed);
    auto* b = new CountedNode(&destroyed);
    {
        Node group;
        EXPECT_EQ(group.AddChild(a), VELM_RESULT_SUCCESS);
        EXPECT_EQ(group.AddChild(b), VELM_RESULT_SUCCESS);
        EXPECT_EQ(group.AddChild(a), VELM_RESULT_SUCCESS) << "duplicates are allowed";
        // A null child is an invalid argument, whereas a null body gives a plain failure. The
        // count of 3 afterwards shows that no empty entry was stored.
        EXPECT_EQ(group.AddChild(nullptr), VELM_RESULT_INVALID_ARGUMENT);
        EXPECT_EQ(ChildCount(group), 3);
        EXPECT_EQ(a->GetReferenceCount(), 2u);
        EXPECT_EQ(b->GetReferenceCount(), 1u);
        const VELMVisualizationSceneGraphNode* expected[] = {a, b, a};
        for (int i = 0; i < 3; ++i) {
            VELMVisualizationSceneGraphNode* child = nullptr;
            EXPECT_EQ(group.GetChildAt(i, child), VELM_RESULT_SUCCESS);
            EXPECT_EQ(child, expected[i]) << i;
        }
        // Valid indices are 0 to 2, so -1 and 3 lie just outside on either side. The extreme
        // values would expose index arithmetic that overflows or a careless conversion to
        // unsigned.
        for (const int index : {-1, 3, INT_MAX, INT_MIN}) {
            // Starts as a real child so that the null check proves the output is cleared on a bad
            // index.
            VELMVisualizationSceneGraphNode* child = a;
            EXPECT_EQ(group.GetChildAt(index, child), VELM_RESULT_INVALID_ARGUMENT) << index;
            EXPECT_EQ(child, nullptr) << index;
        }
        EXPECT_EQ(a->GetReferenceCount(), 2u) << "GetChildAt lends";
    }
    // Node a had two entries: the first release takes it from 2 to 1 and the second to 0, so it is
    // destroyed once and not twice.
    EXPECT_EQ(destroyed, 2) << "each child once, after its last reference";
}

// Detaching empties the list without lowering any count, so the duty to release passes to the
// caller. One child is also held by a handle and one is not, which shows the effect on both.
TEST(SceneGraphNode, DetachChildrenForgetsThemWithTheirCountsAndEmptiesTheNode) {
    int destroyed = 0;
    NodeHandle kept(new DestructionCounter<Node>(&destroyed));
    auto* onlyHeldByGroup = new DestructionCounter<Node>(&destroyed);
    {
        Node group;
        group.AddChild(kept);
        group.AddChild(onlyHeldByGroup);
        // From here on the group no longer knows its children, and its destructor at the end of
        // the scope cannot release them.
        EXPECT_EQ(group.DetachChildren(), VELM_RESULT_SUCCESS);
        EXPECT_EQ(ChildCount(group), 0);
        bool leaf = false;
        group.IsLeaf(leaf);
        EXPECT_TRUE(leaf);
        // With the children gone the node counts as a leaf again, so the rule that bodies and
        // children exclude each other no longer stands in the way.
        VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
        EXPECT_EQ(group.SetVisualizationMeshBody(body), VELM_RESULT_SUCCESS)
            << "an emptied group takes a body";
        EXPECT_EQ(group.DetachChildren(), VELM_RESULT_SUCCESS) << "also with no children";
    }
    EXPECT_EQ(destroyed, 0) << "the group no longer releases them";
    // The handle's reference and the one that the group took in AddChild. Without the detach, the
    // group's destruction would have left 1.
    EXPECT_EQ(kept->GetReferenceCount(), 2u) << "the group's reference is not given back";
    EXPECT_EQ(onlyHeldByGroup->GetReferenceCount(), 1u);

    // what the detaching caller would have had to do
    kept->LowerReference();
    // Only the group's forgotten reference remains on this node, so releasing it takes the count
    // from 1 to 0 and destroys it. The other node was lowered from 2 to 1 and lives on through its
    // handle, hence a total of 1.
    VELMVisualizationSceneGraphNode* abandoned = onlyHeldByGroup;
    VELMRelease(abandoned);
    EXPECT_EQ(destroyed, 1);
}

// One output variable is reused for all reads, so every getter has to replace the old content and
// not append to it.
TEST(SceneGraphNode, NamesAreCopiedInAndOut) {
    Node node;
    // Contains a letter outside ASCII, so a name narrowed to single bytes on its way in or out
    // would no longer compare equal.
    const VELMString name(u"Ge\u00f6metry");
    EXPECT_EQ(node.SetName(name), VELM_RESULT_SUCCESS);
    EXPECT_EQ(node.SetGroupName(VELMString("Parts")), VELM_RESULT_SUCCESS);
    VELMString out;
    EXPECT_EQ(node.GetName(out), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(out.equals(name));
    EXPECT_EQ(node.GetGroupName(out), VELM_RESULT_SUCCESS);
    EXPECT_EQ(out.toUTF8(), "Parts");
    // Setting an empty text clears the name and is not an error. Reading the group name afterwards
    // shows that it was not cleared along with it.
    EXPECT_EQ(node.SetName(VELMString()), VELM_RESULT_SUCCESS) << "the empty name too";
    node.GetName(out);
    EXPECT_EQ(out.length(), 0);
    node.GetGroupName(out);
    EXPECT_EQ(out.toUTF8(), "Parts") << "the two names are apart";
}

// Pins the exact spelling of each constant, so that an accidental change to a text that callers
// may compare against shows up here.
TEST(SceneGraphNodeNames, ExactTextsAllDistinct) {
    using N = VELMVisualizationSceneGraphNode;
    const struct {
        // A reference, so the row reads the library's constant itself and makes no copy of it.
        const VELMString& constant;
        const char* text;
    } cases[] = {
        {N::VELM_VIS_NODE_CONSTRUCTED_GEOMETRY, "ConstructedGeometry"},
        {N::VELM_VIS_NODE_DATUMS, "Datums"},
        {N::VELM_VIS_NODE_DATUM_SIMPLE, "SimpleDatum"},
        {N::VELM_VIS_NODE_DATUM_TARGET, "TargetDatum"},
        {N::VELM_VIS_NODE_DATUM_UNKNOWN, "UnknownDatum"},
        {N::VELM_VIS_NODE_DIMENSIONS, "Dimensions"},
        {N::VELM_VIS_NODE_DIMENSION_ANGLE, "AngularDimension"},
        {N::VELM_VIS_NODE_DIMENSION_BASIC, "BasicDimension"},
        {N::VELM_VIS_NODE_DIMENSION_CHAMFER, "ChamferDimension"},
        {N::VELM_VIS_NODE_DIMENSION_COORDDIM3D, "Coordinate3DDimension"},
        {N::VELM_VIS_NODE_DIMENSION_DIAMETER, "DiameterDimension"},
        {N::VELM_VIS_NODE_DIMENSION_DISTANCE, "DistanceDimension"},
        {N::VELM_VIS_NODE_DIMENSION_LENGTH, "LengthDimension"},
        {N::VELM_VIS_NODE_DIMENSION_LINEAR, "LinearDimension"},
        {N::VELM_VIS_NODE_DIMENSION_ORIENTED_ANGLE, "OrientedAngularDimension"},
        {N::VELM_VIS_NODE_DIMENSION_ORIENTED_LINEAR, "OrientedLinearDimension"},
        {N::VELM_VIS_NODE_DIMENSION_RADIUS, "RadiusDimension"},
        {N::VELM_VIS_NODE_DIMENSION_UNKNOWN, "UnknownDimension"},
        {N::VELM_VIS_NODE_FLAGNOTE, "FlagNote"},
        {N::VELM_VIS_NODE_GEOMETRY, "Geometry"},
        {N::VELM_VIS_NODE_GEOMTOLS, "GeomTols"},
        {N::VELM_VIS_NODE_GEOMTOL_ANGULARITY, "AngularityGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_CIRCULARITY, "CircularityGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_COMP_POSITION, "CompositePositionGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE, "CompositeProfileOfSurfaceGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY, "ConcentricityGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_CYLINDRICITY, "CylindricityGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_FLATNESS, "FlatnessGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_NOTE_ONLY, "NoteOnlyGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_PARALLELISM, "ParallelismGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_PATTERN_LOCATION, "PatternLocationGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_PERPENDICULARITY, "PerpendicularityGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_POSITION, "PositionGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_POSITION_LINE, "PositionOfLineGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_POSITION_SURFACE, "PositionOfSurfaceGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_PROFILE_LINE, "ProfileOfLineGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE, "ProfileOfSurfaceGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR, "CircularGeomTol"}, // no "Runout"
        {N::VELM_VIS_NODE_GEOMTOL_RUNOUT_TOTAL, "TotalRunoutGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_STRAIGHTNESS, "StraightnessGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_SYMMETRY, "SymmetryGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_TOLERANCE, "ToleranceGeomTol"},
        {N::VELM_VIS_NODE_GEOMTOL_UNKNOWN, "UnknownGeomTol"},
        {N::VELM_VIS_NODE_GROUP, "Group"},
        {N::VELM_VIS_NODE_MESH, "Mesh"},
        {N::VELM_VIS_NODE_MESHES, "Meshes"},
        {N::VELM_VIS_NODE_QEL, "QELNote"},
        {N::VELM_VIS_NODE_NOTE, "Note"},
        {N::VELM_VIS_NODE_NOTES, "Notes"},
        {N::VELM_VIS_NODE_PMI, "PMI"},
        {N::VELM_VIS_NODE_POINTS, "Points"},
        {N::VELM_VIS_NODE_POINTSET, "PointSet"},
        {N::VELM_VIS_NODE_ROOT, "Root"},
        {N::VELM_VIS_NODE_ROUGHNESS, "Roughness"},
        {N::VELM_VIS_NODE_ROUGHNESSES, "Roughnesses"},
        {N::VELM_VIS_NODE_UNDEFINED, "Undefined"},
        {N::VELM_VIS_NODE_WIREFRAME, "Wireframe"},
        {N::VELM_VIS_NODE_WIREFRAMES, "Wireframes"},
    };
    // A set drops duplicates, so its final size tells whether two constants share a text.
    std::set<std::string> texts;
    for (const auto& c : cases) {
        EXPECT_EQ(c.constant.toUTF8(), c.text);
        // Inserts the library's text and not the one in the table, so the distinctness check holds
        // for the constants even if a row is mistyped.
        texts.insert(c.constant.toUTF8());
    }
    // Must equal the number of rows above and be raised when a row is added. A smaller size means
    // that at least two constants have the same text.
    EXPECT_EQ(texts.size(), 58u);
}
} // namespace
