// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeReading.h"
#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "scene/SceneFixtures.h"

namespace {
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

// Everything a caller can read back from a node, with the counts of what it holds.
struct NodeSnapshot {
    // Entries are the addresses of the VELMReferenceCount part of each object, since Add takes
    // that base. The tests compare them with plain object addresses, so this relies on both being
    // the same.
    std::vector<const void*> children;
    // Seven slots in fixed order: attributes, transform, volume, point, wire, mesh, PMI. An absent
    // member keeps its slot as null, so the tests can index by position, for instance 5 for the
    // mesh body.
    std::vector<const void*> members;
    // Reference counts of the children first, then of the seven members, with 0 in place of a
    // null. A group with two children gives nine entries.
    std::vector<unsigned long long> counts;
    std::string name;
    std::string groupName;

    // Reads the node through the interface alone, so it serves any class of node. Results of the
    // getters are ignored: each output starts as zero or null, and a getter that fails without
    // writing leaves that value in the snapshot.
    static NodeSnapshot Of(const VELMVisualizationSceneGraphNode& node) {
        NodeSnapshot s;
        int count = 0;
        node.GetChildCount(count);
        for (int i = 0; i < count; ++i) {
            // Reset on each pass, so a failed read cannot repeat the previous child.
            VELMVisualizationSceneGraphNode* child = nullptr;
            node.GetChildAt(i, child);
            s.Add(s.children, child);
        }
        VELMVisualizationAttributes* attributes = nullptr;
        VELMVisualizationTransform* transform = nullptr;
        VELMVisualizationBoundingVolume* volume = nullptr;
        VELMVisualizationPointBody* point = nullptr;
        VELMVisualizationWireBody* wire = nullptr;
        VELMVisualizationMeshBody* mesh = nullptr;
        VELMVisualizationPMIBody* pmi = nullptr;
        node.GetAttributes(attributes);
        node.GetTransform(transform);
        node.GetBoundingVolume(volume);
        node.GetVisualizationPointBody(point);
        node.GetVisualizationWireBody(wire);
        node.GetVisualizationMeshBody(mesh);
        node.GetVisualizationPMIBody(pmi);
        // The list type is spelled out because the seven pointers have different types. A bare
        // braced list would not compile here, while this one converts each pointer to the common
        // counted base.
        for (const VELMReferenceCount* member : std::initializer_list<const VELMReferenceCount*>{
                 attributes, transform, volume, point, wire, mesh, pmi}) {
            s.Add(s.members, member);
        }
        VELMString text;
        node.GetName(text);
        s.name = text.toUTF8();
        node.GetGroupName(text);
        s.groupName = text.toUTF8();
        return s;
    }
    // Stores address and count together, which keeps counts in step with the two pointer lists.
    // The count is the one at the moment of the call and does not follow later changes.
    void Add(std::vector<const void*>& list, const VELMReferenceCount* object) {
        list.push_back(object);
        counts.push_back(object ? object->GetReferenceCount() : 0);
    }
    // Comparing the counts as well catches a reference gained or lost while the pointers stay the
    // same, such as a member raised twice by a faulty assignment.
    bool operator==(const NodeSnapshot& o) const {
        return children == o.children && members == o.members && counts == o.counts &&
               name == o.name && groupName == o.groupName;
    }
};

// Fills in a quarter turn and a translation. The matrix differs from its own transpose, so a copy
// that swapped rows and columns would show, and the shift lets two transforms differ.
void Transform(VELMDefaultVisualizationTransform& transform, float shift) {
    const float matrix[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    const float translation[3] = {shift, 2, 3};
    transform.SetTransform(matrix, translation);
}

// Flattens a transform into twelve floats, the matrix row by row and then the translation, so that
// one vector comparison covers it. A shift of 7 gives 0, 1, 0, -1, 0, 0, 0, 0, 1, 7, 2, 3. The
// pointer must not be null.
std::vector<float> TransformValues(VELMVisualizationTransform* transform) {
    float matrix[3][3] = {};
    float translation[3] = {};
    transform->GetTransform(matrix, translation);
    std::vector<float> values(&matrix[0][0], &matrix[0][0] + 9);
    values.insert(values.end(), translation, translation + 3);
    return values;
}

// Gathers box and sphere into one comparable vector: the two box corners take 0 to 5, the sphere's
// centre 6 to 8 and its radius 9. The getters write through raw pointers, so the vector must have
// all ten elements beforehand. The pointer must not be null.
std::vector<float> VolumeValues(VELMVisualizationBoundingVolume* volume) {
    std::vector<float> values(10);
    volume->GetBoundingBox(values.data(), values.data() + 3);
    volume->GetBoundingSphere(values.data() + 6, values[9]);
    return values;
}

// The source gets one of every member a group may hold, and the handles stay alive, so the counts
// tell sharing from duplication: a shared object gains a reference from the copy, a duplicated one
// does not.
TEST(SceneGraphCopy, GroupCopySharesChildrenAndAttributesAndDuplicatesPlacementAndVolume) {
    NodeHandle source(new Node);
    source->SetName(VELMString("Geometry"));
    source->SetGroupName(VELMString("Parts"));
    NodeHandle first(new Node);
    NodeHandle second(new Node);
    source->AddChild(first);
    source->AddChild(second);
    VELMDefaultVisualizationAttributesHandle attributes(new VELMDefaultVisualizationAttributes);
    source->SetAttributes(attributes);
    VELMDefaultVisualizationTransformHandle transform(new VELMDefaultVisualizationTransform);
    Transform(*transform, 7);
    source->SetTransform(transform);
    VELMDefaultVisualizationBoundingVolumeHandle volume(new VELMDefaultVisualizationBoundingVolume);
    float lower[3] = {-1, -2, -3};
    float upper[3] = {4, 5, 6};
    volume->SetBoundingBox(lower, upper);
    source->SetBoundingVolume(volume);

    Node copy(*source); // from the default class
    const NodeSnapshot s = NodeSnapshot::Of(copy);
    EXPECT_EQ(s.name, "Geometry");
    EXPECT_EQ(s.groupName, "Parts");
    EXPECT_EQ(s.children, (std::vector<const void*>{first, second}));
    EXPECT_EQ(first->GetReferenceCount(), 3u) << "handle, source, copy";
    EXPECT_EQ(s.members[0], static_cast<const void*>(attributes)) << "attributes are shared";

    VELMVisualizationTransform* copiedTransform = nullptr;
    // ASSERT rather than EXPECT, because the lines below dereference the pointer and must not run
    // if the copy has no transform.
    ASSERT_EQ(copy.GetTransform(copiedTransform), VELM_RESULT_SUCCESS);
    EXPECT_NE(copiedTransform, static_cast<VELMVisualizationTransform*>(transform));
    // A count of 1 means that the copy alone holds the new transform. The comparison of values
    // below shows that its content came across.
    EXPECT_EQ(copiedTransform->GetReferenceCount(), 1u);
    EXPECT_EQ(TransformValues(copiedTransform), TransformValues(transform));
    VELMVisualizationBoundingVolume* copiedVolume = nullptr;
    ASSERT_EQ(copy.GetBoundingVolume(copiedVolume), VELM_RESULT_SUCCESS);
    EXPECT_NE(copiedVolume, static_cast<VELMVisualizationBoundingVolume*>(volume));
    EXPECT_EQ(VolumeValues(copiedVolume), VolumeValues(volume));
    // Two references, the handle's and the source's. A third would mean that the copy had kept the
    // source's object too.
    EXPECT_EQ(transform->GetReferenceCount(), 2u) << "the source's own is not shared";
    EXPECT_EQ(volume->GetReferenceCount(), 2u);
}

// A leaf copy takes one body, the first of mesh, wire, point that the source has; never the
// PMI body.
TEST(SceneGraphCopy, LeafCopyTakesOneBodyMeshBeforeWireBeforePoint) {
    struct Case {
        bool point, wire, mesh, pmi;
        int expected; // index into the members: 3 point, 4 wire, 5 mesh, -1 none
    };
    // The second row shows mesh winning over point without a wire between them, the third wire
    // over point. The last has a PMI body alone, and the copy ends up with no body at all.
    const Case cases[] = {{true, true, true, true, 5},
                          {true, false, true, false, 5},
                          {true, true, false, true, 4},
                          {true, false, false, false, 3},
                          {false, false, false, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point << " wire " << c.wire << " mesh "
                                        << c.mesh << " pmi " << c.pmi);
        Node source;
        VELMDefaultVisualizationPointBodyHandle point(new VELMDefaultVisualizationPointBody);
        VELMDefaultVisualizationWireBodyHandle wire(new VELMDefaultVisualizationWireBody);
        VELMDefaultVisualizationMeshBodyHandle mesh(new VELMDefaultVisualizationMeshBody);
        VELMHandle<TestPMIBody> pmi(new TestPMIBody);
        // Both arrays follow the order of the snapshot's members from index 3 on, so kind 0 to 3
        // here is member 3 to 6 there. Reordering one without the other would compare the wrong
        // bodies.
        VELMVisualizationBody* bodies[] = {point, wire, mesh, pmi};
        const bool present[] = {c.point, c.wire, c.mesh, c.pmi};
        if (c.point) {
            source.SetVisualizationPointBody(point);
        }
        if (c.wire) {
            source.SetVisualizationWireBody(wire);
        }
        if (c.mesh) {
            source.SetVisualizationMeshBody(mesh);
        }
        if (c.pmi) {
            source.SetVisualizationPMIBody(pmi);
        }

        // The cast selects the constructor that takes the interface, whereas the group test above
        // copies from the default class. Both ways of copying are thereby exercised.
        Node copy(static_cast<const VELMVisualizationSceneGraphNode&>(source));
        const NodeSnapshot s = NodeSnapshot::Of(copy);
        for (int kind = 0; kind < 4; ++kind) {
            // In the third row, expecting 4, only kind 1 matches, as 1 + 3 = 4. The expected
            // counts are then 2 for the point body (handle, source), 3 for the wire body (copy as
            // well), 1 for the absent mesh body and 2 for the PMI body. An expected -1 matches no
            // kind.
            const bool copied = kind + 3 == c.expected;
            EXPECT_EQ(s.members[kind + 3], copied ? bodies[kind] : nullptr) << kind;
            EXPECT_EQ(bodies[kind]->GetReferenceCount(), 1u + present[kind] + copied) << kind;
            // Taking a body makes the copy its recorded node, although the source still holds it.
            // A body left behind keeps the source, and one never set has none.
            const VELMDefaultVisualizationSceneGraphNode* owner =
                copied ? &copy : (present[kind] ? &source : nullptr);
            EXPECT_EQ(OwningNode(bodies[kind]), owner) << kind;
        }
    }
}

// Assignment merges instead of clearing first, so what the target already holds decides what it
// can accept: a node with children refuses bodies, and a node with a body refuses children.
TEST(SceneGraphCopy, AssignmentAddsToWhatTheNodeHolds) {
    NodeHandle group(new Node);
    NodeHandle sourceChild(new Node);
    group->AddChild(sourceChild);
    Node leaf;
    VELMDefaultVisualizationMeshBodyHandle mesh(new VELMDefaultVisualizationMeshBody);
    leaf.SetVisualizationMeshBody(mesh);

    // a group gains the source's children after its own; a leaf source's body is refused
    Node target;
    NodeHandle own(new Node);
    target.AddChild(own);
    // The target's own child comes first and the source's is appended, which raises sourceChild to
    // three references.
    target = *group;
    EXPECT_EQ(NodeSnapshot::Of(target).children, (std::vector<const void*>{own, sourceChild}));
    // The target is a group by now, so the leaf's mesh body cannot go in. The count of 2 below is
    // the handle and the leaf, and the body still records the leaf as its node.
    target = leaf;
    EXPECT_EQ(ChildCount(target), 2);
    EXPECT_EQ(NodeSnapshot::Of(target).members[5], nullptr);
    EXPECT_EQ(mesh->GetReferenceCount(), 2u);
    EXPECT_EQ(OwningNode(mesh), &leaf);

    // a body leaf keeps its body and adds no children
    Node bodyLeaf;
    VELMDefaultVisualizationPointBodyHandle point(new VELMDefaultVisualizationPointBody);
    bodyLeaf.SetVisualizationPointBody(point);
    // The reverse case: a node with a body is assigned from a group. The count of sourceChild
    // stays at 3, so the refused child was not left with a stray reference.
    bodyLeaf = *group;
    EXPECT_EQ(ChildCount(bodyLeaf), 0);
    EXPECT_EQ(sourceChild->GetReferenceCount(), 3u) << "handle, group, target";
    bodyLeaf = leaf;
    const NodeSnapshot s = NodeSnapshot::Of(bodyLeaf);
    EXPECT_EQ(s.members[3], static_cast<const void*>(point));
    EXPECT_EQ(s.members[5], static_cast<const void*>(mesh)) << "another kind of body is added";
}

TEST(SceneGraphCopy, AssignmentReplacesTransformAndVolumeByFreshCopies) {
    int destroyed = 0;
    Node target;
    // The node holds the only reference to both counted objects, so each one is destroyed as soon
    // as it is replaced. They share one counter.
    target.SetTransform(new DestructionCounter<VELMDefaultVisualizationTransform>(&destroyed));
    target.SetBoundingVolume(
        new DestructionCounter<VELMDefaultVisualizationBoundingVolume>(&destroyed));
    Node source;
    VELMDefaultVisualizationTransformHandle transform(new VELMDefaultVisualizationTransform);
    Transform(*transform, -4);
    source.SetTransform(transform);
    // The source has a transform but no volume. Only the transform is replaced, which makes one
    // destruction, and a missing member in the source does not empty the target's.
    target = source;
    EXPECT_EQ(destroyed, 1) << "the old transform; the source has no volume to copy";
    VELMVisualizationTransform* held = nullptr;
    target.GetTransform(held);
    EXPECT_NE(held, static_cast<VELMVisualizationTransform*>(transform));
    EXPECT_EQ(TransformValues(held), TransformValues(transform));
    VELMVisualizationBoundingVolume* volume = nullptr;
    EXPECT_EQ(target.GetBoundingVolume(volume), VELM_RESULT_SUCCESS) << "kept";
}

// A fault that once doubled a group's children: assigning a node to itself changes nothing.
TEST(SceneGraphCopy, SelfAssignmentChangesNothing) {
    // Two nodes are needed to cover every member, because children and bodies cannot be in one
    // node: the group has the children and volume, the leaf the bodies.
    NodeHandle group(new Node);
    group->SetName(VELMString("Group"));
    group->AddChild(new Node);
    group->AddChild(new Node);
    group->SetTransform(new VELMDefaultVisualizationTransform);
    group->SetBoundingVolume(new VELMDefaultVisualizationBoundingVolume);
    group->SetAttributes(new VELMDefaultVisualizationAttributes);
    NodeHandle leaf(new Node);
    leaf->SetVisualizationMeshBody(new VELMDefaultVisualizationMeshBody);
    leaf->SetVisualizationPMIBody(new TestPMIBody);
    leaf->SetTransform(new VELMDefaultVisualizationTransform);

    // The casts turn both handles into plain node pointers, so that the braced list has a single
    // element type.
    for (Node* node : {static_cast<Node*>(group), static_cast<Node*>(leaf)}) {
        const NodeSnapshot before = NodeSnapshot::Of(*node);
        *node = *node;
        EXPECT_TRUE(NodeSnapshot::Of(*node) == before) << "directly";
        // The same object seen as the interface goes to the other assignment operator, so
        // self-assignment has to be recognised there as well. Both results are compared with the
        // one snapshot taken beforehand.
        const VELMVisualizationSceneGraphNode& general = *node;
        *node = general;
        EXPECT_TRUE(NodeSnapshot::Of(*node) == before) << "through the interface";
    }
}

// A source of the host's own class: read through its getters, including one that fails.
class HostNode : public VELMVisualizationSceneGraphNode {
public:
    // The host holds one reference to each child through these handles, so the children outlive
    // the assignment that reads them.
    NodeHandle children[2] = {NodeHandle(new Node), NodeHandle(new Node)};

    // Reports three children although only two exist, because the middle index is the one that
    // fails.
    VELMResult GetChildCount(int& count) const override {
        count = 3;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetChildAt(int index, VELMVisualizationSceneGraphNode*& child) const override {
        child = nullptr;
        if (index == 1) {
            return VELM_RESULT_FAILURE;
        }
        // Index 0 gives children[0] and index 2 gives children[1], as 2 / 2 = 1. The index must be
        // below the reported count; nothing here checks it.
        child = children[index / 2];
        return VELM_RESULT_SUCCESS;
    }
    VELMResult IsLeaf(bool& leaf) const override {
        leaf = false;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetAttributes(VELMVisualizationAttributes*& a) const override { return None(a); }
    VELMResult GetVisualizationPointBody(VELMVisualizationPointBody*& b) const override {
        return None(b);
    }
    VELMResult GetVisualizationWireBody(VELMVisualizationWireBody*& b) const override {
        return None(b);
    }
    VELMResult GetVisualizationMeshBody(VELMVisualizationMeshBody*& b) const override {
        return None(b);
    }
    VELMResult GetVisualizationPMIBody(VELMVisualizationPMIBody*& b) const override {
        return None(b);
    }
    // Claims success and delivers nothing.
    VELMResult GetTransform(VELMVisualizationTransform*& t) const override {
        t = nullptr;
        return VELM_RESULT_SUCCESS;
    }
    VELMResult GetBoundingVolume(VELMVisualizationBoundingVolume*& v) const override {
        return None(v);
    }
    // One name fails and the other succeeds, so the test can tell whether the two are handled
    // separately.
    VELMResult GetName(VELMString&) const override { return VELM_RESULT_FAILURE; }
    VELMResult GetGroupName(VELMString& name) const override {
        name = VELMString("Host");
        return VELM_RESULT_SUCCESS;
    }

private:
    // The common answer for an absent member: a null pointer along with the failure, so that a
    // caller ignoring the result does not see a stale pointer.
    template <class T> static VELMResult None(T*& out) {
        out = nullptr;
        return VELM_RESULT_FAILURE;
    }
};

// The target holds a name and a transform before the assignment, to show what survives a getter
// that fails and one that succeeds with null. Indices 0 and 2 of the host arrive as adjacent
// children, with no gap for the failed one.
TEST(SceneGraphCopy, SourceOfAnotherClassIsReadThroughItsGetters) {
    HostNode host;
    Node target;
    target.SetName(VELMString("Kept"));
    VELMDefaultVisualizationTransformHandle transform(new VELMDefaultVisualizationTransform);
    target.SetTransform(transform);
    target = host;
    const NodeSnapshot s = NodeSnapshot::Of(target);
    EXPECT_EQ(s.children, (std::vector<const void*>{host.children[0], host.children[1]}))
        << "the child the host could not deliver is skipped";
    EXPECT_EQ(s.name, "Kept") << "a name the source cannot give is left alone";
    EXPECT_EQ(s.groupName, "Host");
    EXPECT_EQ(s.members[1], static_cast<const void*>(transform)) << "nothing to copy: kept";
}

} // namespace
