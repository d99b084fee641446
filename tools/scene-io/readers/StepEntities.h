// SPDX-License-Identifier: Apache-2.0
#pragma once

// What Open CASCADE's entity model does not give through its classes: the parameters of the
// entities it keeps undefined (types it does not know, and complex instances of several types
// it has no class for), and the references it drops where an entity of a known type names one
// of an unknown type (the reference is then left empty), which only the file's text still has.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <Interface_UndefinedContent.hxx>
#include <Standard_Handle.hxx>
#include <StepData_UndefinedEntity.hxx>

class StepData_StepModel;
class gp_Ax3;

namespace velmscene {
namespace step {

using Undefined = StepData_UndefinedEntity;
using UndefinedContent = Handle(Interface_UndefinedContent);

// An entity type in words: "complex triangulated surface set".
std::string TypeInWords(const std::string& type);

// The part of type type (upper case) of an undefined entity, simple or complex; null when it
// has none.
Handle(Undefined) PartOf(const Handle(Standard_Transient) & entity, const char* type);
// True when the undefined entity, simple or complex, has a part of one of the types.
bool HasPart(const Handle(Standard_Transient) & entity, const std::set<std::string>& types);

// Parameter param (from 1) as a list; null when it is none.
Handle(Undefined) SubList(const UndefinedContent& content, int param);
// A list of integers; false when the parameter is no list or a member is no integer within
// int's range. "$" or a missing list gives an empty one.
bool IntList(const UndefinedContent& content, int param, std::vector<int>& values);
bool IntLists(const UndefinedContent& content, int param, std::vector<std::vector<int>>& lists);
// A list of real triples (normals), each a float holds; false for anything else.
bool Triples(const UndefinedContent& content, int param, std::vector<double>& values);
// A quoted text without its quotes; empty when the parameter is no text.
std::string Text(const UndefinedContent& content, int param);
// A real (or an integer, or a typed value such as LENGTH_MEASURE(2.5)); false when none.
bool Real(const UndefinedContent& content, int param, double& value);
// An entity; null when the parameter is none.
Handle(Standard_Transient) EntityParam(const UndefinedContent& content, int param);
// The entities of a list parameter, in order; the members that are no entity are skipped.
std::vector<Handle(Standard_Transient)> EntityList(const UndefinedContent& content, int param);

// The frame of an axis placement, 2D (in the xy plane; planar set) or 3D; false when entity is
// none.
bool FrameOf(const Handle(Standard_Transient) & entity, gp_Ax3& frame, bool& planar);

// The entity references of the file's simple records of the given types, by record number, in
// their order (quoted texts skipped), read from the file's text in one pass; and the model's
// entities by number.
class FileRecords {
public:
    // The types whose references the STEP readers look up.
    static const std::set<std::string> kDroppedReferences;
    // False when the file cannot be read.
    bool Load(const std::string& path, const std::set<std::string>& types);
    // The references of record #id, empty when it is not one of the types.
    const std::vector<int>& References(int id) const;
    // The records of a type, by number.
    const std::map<int, std::vector<int>>& OfType(const std::string& type) const;

private:
    std::map<std::string, std::map<int, std::vector<int>>> m_byType;
    std::map<int, std::vector<int>> m_byId;
};

// The model's entities by their number in the file.
class EntityIndex {
public:
    explicit EntityIndex(const Handle(StepData_StepModel) & model);
    Handle(Standard_Transient) Find(int id) const;

private:
    using Entry = std::pair<int, Handle(Standard_Transient)>;
    std::vector<Entry> m_byId; // sorted by number
};

} // namespace step
} // namespace velmscene
