// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "VELMVisualizationRep.h"

// One member list of a body, with its adder and its getters, so that one test covers every
// list; Object is the class a test adds to it.
template <class BodyClass, class MemberClass, class ObjectClass, auto Adder, auto Counter,
          auto Getter>
struct MemberList {
    using Body = BodyClass;
    using Member = MemberClass;
    using Object = ObjectClass;
    // `Adder` is a pointer to member function fixed at compile time, so each list calls its own
    // body method with no table or virtual call. The body's result is passed on unchanged.
    static VELMResult Add(Body& body, Member* member) { return (body.*Adder)(member); }
    static int Count(Body& body) {
        // Starts at -1 so that a counter which writes nothing cannot pass for an empty list.
        int count = -1;
        (body.*Counter)(count);
        return count;
    }
    // `member` is a reference to the caller's pointer, so a test can see what the getter writes on
    // failure as well as on success.
    static VELMResult Get(Body& body, int index, Member*& member) {
        return (body.*Getter)(index, member);
    }
};

// The lists of the four bodies. Named types rather than aliases, so that typed tests print them.
struct PointSets
    : MemberList<VELMDefaultVisualizationPointBody, VELMVisualizationPoints,
                 VELMDefaultVisualizationPoints, &VELMDefaultVisualizationPointBody::AddPointSet,
                 &VELMDefaultVisualizationPointBody::GetPointSetCount,
                 &VELMDefaultVisualizationPointBody::GetPointSet> {};
// `Member` is the interface the getter hands out, `Object` the concrete class a test can create;
// here a polyline stands in for any wire.
struct Wires
    : MemberList<VELMDefaultVisualizationWireBody, VELMVisualizationWire,
                 VELMDefaultVisualizationPolyline, &VELMDefaultVisualizationWireBody::AddWire,
                 &VELMDefaultVisualizationWireBody::GetWireCount,
                 &VELMDefaultVisualizationWireBody::GetWire> {};
struct Faces : MemberList<VELMDefaultVisualizationMeshBody, VELMVisualizationMesh,
                          VELMDefaultVisualizationMesh, &VELMDefaultVisualizationMeshBody::AddFace,
                          &VELMDefaultVisualizationMeshBody::GetFaceCount,
                          &VELMDefaultVisualizationMeshBody::GetFace> {};
// Shares its body class with `Faces`, so a mesh body is tested once through each list.
struct Edges : MemberList<VELMDefaultVisualizationMeshBody, VELMVisualizationWire,
                          VELMDefaultVisualizationWire, &VELMDefaultVisualizationMeshBody::AddEdge,
                          &VELMDefaultVisualizationMeshBody::GetEdgeCount,
                          &VELMDefaultVisualizationMeshBody::GetEdge> {};
// The same member and object classes as `Wires`, but held by the PMI body, whose list has its own
// code path through that class's methods.
struct PMIWires
    : MemberList<VELMDefaultVisualizationPMIBody, VELMVisualizationWire,
                 VELMDefaultVisualizationPolyline, &VELMDefaultVisualizationPMIBody::AddWire,
                 &VELMDefaultVisualizationPMIBody::GetWireCount,
                 &VELMDefaultVisualizationPMIBody::GetWire> {};
// Texts without a separator, which the layout leaves as they are.
struct PMITexts
    : MemberList<VELMDefaultVisualizationPMIBody, VELMVisualizationText,
                 VELMDefaultVisualizationText, &VELMDefaultVisualizationPMIBody::AddText,
                 &VELMDefaultVisualizationPMIBody::GetTextCount,
                 &VELMDefaultVisualizationPMIBody::GetText> {};

// Every member a body lends, list after list, read back through its getters.
template <class List> void AppendMembers(typename List::Body& body, std::vector<const void*>& out) {
    const int count = List::Count(body);
    for (int i = 0; i < count; ++i) {
        // Reset on each pass, so a getter that writes nothing adds null and not the previous
        // member again.
        typename List::Member* member = nullptr;
        List::Get(body, i, member);
        // Stored as an untyped address, which lets lists of different member classes share one
        // vector. The addresses are only compared; no reference is taken, so they are of use only
        // while the members live.
        out.push_back(member);
    }
}

// The three bodies: their lists, their type name and the filling that a test starts from.
struct PointBodyKind {
    using Body = VELMDefaultVisualizationPointBody;
    // Spelled out apart from `Constant()`, so a test can hold the body's answer against both and
    // notice if the constant itself changes.
    static std::string TypeName() { return "VELMVisualizationPointBody"; }
    static const VELMString& Constant() { return VELMVisualizationBody::VELM_VIS_BODY_POINT; }
    static std::vector<const void*> Members(Body& body) {
        std::vector<const void*> members;
        AppendMembers<PointSets>(body, members);
        return members;
    }
    // The new object has no other holder: the reference the body takes on adding is the only one,
    // and releasing it with the body destroys the object.
    static void AddOneOfEach(Body& body) { body.AddPointSet(new PointSets::Object); }
};
struct WireBodyKind {
    using Body = VELMDefaultVisualizationWireBody;
    static std::string TypeName() { return "VELMVisualizationWireBody"; }
    static const VELMString& Constant() { return VELMVisualizationBody::VELM_VIS_BODY_WIRE; }
    static std::vector<const void*> Members(Body& body) {
        std::vector<const void*> members;
        AppendMembers<Wires>(body, members);
        return members;
    }
    static void AddOneOfEach(Body& body) { body.AddWire(new Wires::Object); }
};
struct MeshBodyKind {
    using Body = VELMDefaultVisualizationMeshBody;
    static std::string TypeName() { return "VELMVisualizationMeshBody"; }
    static const VELMString& Constant() { return VELMVisualizationBody::VELM_VIS_BODY_MESH; }
    static std::vector<const void*> Members(Body& body) {
        std::vector<const void*> members;
        AppendMembers<Faces>(body, members);
        // Face f and edge e read back as {f, null, e}. Without the null, a member that moved from
        // the end of one list to the start of the other would give the same sequence.
        members.push_back(nullptr); // keeps a face apart from an edge
        AppendMembers<Edges>(body, members);
        return members;
    }
    // Fills both lists, so that a refused call on one of them would also be caught disturbing the
    // other.
    static void AddOneOfEach(Body& body) {
        body.AddFace(new Faces::Object);
        body.AddEdge(new Edges::Object);
    }
};

struct PMIBodyKind {
    using Body = VELMDefaultVisualizationPMIBody;
    static std::string TypeName() { return "VELMVisualizationPMIBody"; }
    static const VELMString& Constant() { return VELMVisualizationBody::VELM_VIS_BODY_PMI; }
    static std::vector<const void*> Members(Body& body) {
        std::vector<const void*> members;
        AppendMembers<PMIWires>(body, members);
        // Separates wires from texts, as the mesh body does for faces and edges.
        members.push_back(nullptr);
        AppendMembers<PMITexts>(body, members);
        return members;
    }
    static void AddOneOfEach(Body& body) {
        body.AddWire(new PMIWires::Object);
        body.AddText(new PMITexts::Object);
    }
};

// Everything a caller can read back from a body, to show that a refused call changed nothing.
template <class Body> struct BodySnapshot {
    // Borrowed pointers in list order, so a snapshot notices a member added, dropped, replaced or
    // moved. Compare snapshots while the body is still alive.
    std::vector<const void*> members;
    VELMVisualizationEntityID* id = nullptr;
    // Kept beside the pointer because a call could leave the same identifier in place and still
    // take or drop a reference to it.
    unsigned idCount = 0;
    std::string type;
    std::string pid;
    std::string name;
    int geometryType = 0;

    // `Kind` is a parameter of its own because the body class does not say which lists it has;
    // `Kind::Members` does.
    template <class Kind> static BodySnapshot Of(Body& body) {
        BodySnapshot snapshot;
        snapshot.members = Kind::Members(body);
        body.GetEntityID(snapshot.id);
        // A body without an identifier nulls the output, so the count is read only when there is
        // an object to ask; otherwise it is 0.
        snapshot.idCount = snapshot.id ? snapshot.id->GetReferenceCount() : 0;
        // One string serves three getters. That works because a getter for a missing name still
        // writes the empty string, so no earlier text is carried over.
        VELMString text;
        body.GetType(text);
        snapshot.type = text.toUTF8();
        body.GetPID(text);
        snapshot.pid = text.toUTF8();
        body.GetDisplayName(text);
        snapshot.name = text.toUTF8();
        snapshot.geometryType = body.GetGeometryType();
        return snapshot;
    }
    bool operator==(const BodySnapshot& o) const {
        return members == o.members && id == o.id && idCount == o.idCount && type == o.type &&
               pid == o.pid && name == o.name && geometryType == o.geometryType;
    }
};
