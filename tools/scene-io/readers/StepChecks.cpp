// SPDX-License-Identifier: Apache-2.0
#include "readers/StepChecks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include <Interface_Check.hxx>
#include <Interface_CheckIterator.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_Graph.hxx>
#include <Interface_InterfaceModel.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepData_StepModel.hxx>
#include <StepDimTol_DatumReference.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_RepresentationItem.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_CameraModelD3MultiClipping.hxx>
#include <StepVisual_CameraModelD3MultiClippingInterectionSelect.hxx>
#include <StepVisual_CameraModelD3MultiClippingIntersection.hxx>
#include <StepVisual_CameraModelD3MultiClippingUnion.hxx>
#include <StepVisual_CameraModelD3MultiClippingUnionSelect.hxx>
#include <StepVisual_DraughtingModel.hxx>
#include <StepVisual_HArray1OfCameraModelD3MultiClippingInterectionSelect.hxx>
#include <StepVisual_HArray1OfCameraModelD3MultiClippingUnionSelect.hxx>
#include <StepVisual_ViewVolume.hxx>
#include <TColStd_HArray1OfListOfInteger.hxx>
#include <TColStd_ListIteratorOfListOfInteger.hxx>
#include <TCollection_HAsciiString.hxx>
#include <Transfer_TransientProcess.hxx>

#include "readers/StepKindFilter.h"

namespace velmscene {
namespace step {
namespace {

// Warnings named per kind before the rest are only counted.
constexpr int kNamedPerKind = 20;

// Collects the faults of one kind: the first few named, all counted.
class Kind {
public:
    // Keeps a reference to findings, which must outlive this object. An empty loss means that the
    // faults are named as warnings but not entered as a loss.
    Kind(EntityFindings& findings, std::string loss)
        : m_findings(findings), m_loss(std::move(loss)) {}
    // The totals are written when the object goes out of scope, so findings is complete only after
    // that. With 25 faults, 20 are named, one more warning says "and 5 more", and the loss is
    // entered with the full 25.
    ~Kind() {
        if (m_count > kNamedPerKind) {
            m_findings.warnings.push_back("and " + std::to_string(m_count - kNamedPerKind) +
                                          " more " + m_loss);
        }
        if (m_count > 0 && !m_loss.empty()) {
            m_findings.losses.emplace_back(m_loss, m_count);
        }
    }
    // A copy would write the same totals a second time from its own destructor.
    Kind(const Kind&) = delete;
    Kind& operator=(const Kind&) = delete;
    void Add(const std::string& warning) {
        // The count goes up before the comparison, so the 20th fault is still named and the 21st
        // is the first that is only counted.
        if (++m_count <= kNamedPerKind) {
            m_findings.warnings.push_back(warning);
        }
    }

private:
    EntityFindings& m_findings;
    std::string m_loss;
    long long m_count = 0;
};

// Gives the number the entity has in the file, which users can look up. It is not model->Number,
// the position in the model that the graph walks below use as a key.
std::string Label(const Handle(StepData_StepModel) & model,
                  const Handle(Standard_Transient) & entity) {
    return "#" + std::to_string(model->IdentLabel(entity));
}

// Line breaks inside the message become spaces, so that it stays one line within a warning. The
// check must not be null; one without a failure gives an empty text.
std::string FirstFail(const Handle(Interface_Check) & check) {
    std::string message = check->NbFails() > 0 ? check->CFail(1) : "";
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
}

// Starts from the label and adds the name only if the whole chain from definition to formation to
// product is there, giving "#12 'Wheel'" or just "#12". The definition itself must not be null.
std::string ProductName(const Handle(StepData_StepModel) & model,
                        const Handle(StepBasic_ProductDefinition) & definition) {
    std::string name = Label(model, definition);
    Handle(StepBasic_ProductDefinitionFormation) formation = definition->Formation();
    Handle(StepBasic_Product) product = formation.IsNull() ? nullptr : formation->OfProduct();
    if (!product.IsNull() && !product->Name().IsNull()) {
        name += " '" + std::string(product->Name()->ToCString()) + "'";
    }
    return name;
}

// Each element is a select that wraps an entity, hence the second Value() to reach the handle
// inside. The list must not be null, which the callers test first.
template <class Array> bool HasNullValue(const Handle(Array) & list) {
    for (int i = list->Lower(); i <= list->Upper(); ++i) {
        if (list->Value(i).Value().IsNull()) {
            return true;
        }
    }
    return false;
}

// What the saved view reader follows of one entity without a check; empty when sound.
std::string ViewFault(const Handle(Standard_Transient) & entity) {
    // The result is worded to follow "#N is " in PlanTransfer. The order of the tests within each
    // condition matters: each handle is tested before something is read through it.
    if (Handle(StepVisual_CameraModelD3) camera =
            Handle(StepVisual_CameraModelD3)::DownCast(entity)) {
        if (camera->ViewReferenceSystem().IsNull() || camera->PerspectiveOfVolume().IsNull() ||
            camera->PerspectiveOfVolume()->ViewWindow().IsNull()) {
            return "a camera without its placement or view volume";
        }
        // This sits inside the camera branch because a camera with clipping is also a plain
        // camera; as a later branch of the chain it would not be reached.
        if (Handle(StepVisual_CameraModelD3MultiClipping) clipped =
                Handle(StepVisual_CameraModelD3MultiClipping)::DownCast(entity)) {
            const auto clipping = clipped->ShapeClipping();
            // This looks at the list's direct members alone. Nested unions and intersections are
            // entities of the model too, so PlanTransfer hands them to this function in their own
            // turn.
            if (clipping.IsNull() || clipping->Length() == 0 || HasNullValue(clipping)) {
                return "a camera whose clipping list is empty or names nothing";
            }
        }
    } else if (Handle(StepVisual_CameraModelD3MultiClippingUnion) united =
                   Handle(StepVisual_CameraModelD3MultiClippingUnion)::DownCast(entity)) {
        const auto clipping = united->ShapeClipping();
        if (clipping.IsNull() || clipping->Length() == 0 || HasNullValue(clipping)) {
            return "a clipping union that is empty or names nothing";
        }
    } else if (Handle(StepVisual_CameraModelD3MultiClippingIntersection) crossed =
                   Handle(StepVisual_CameraModelD3MultiClippingIntersection)::DownCast(entity)) {
        const auto clipping = crossed->ShapeClipping();
        if (clipping.IsNull() || clipping->Length() == 0 || HasNullValue(clipping)) {
            return "a clipping intersection that is empty or names nothing";
        }
    } else if (Handle(StepVisual_DraughtingModel) drawing =
                   Handle(StepVisual_DraughtingModel)::DownCast(entity)) {
        if (drawing->Items().IsNull()) {
            return "a draughting model without items";
        }
        for (int i = 1; i <= drawing->NbItems(); ++i) {
            if (drawing->ItemsValue(i).IsNull()) {
                return "a draughting model whose item " + std::to_string(i) + " names nothing";
            }
        }
    }
    return std::string();
}

} // namespace

// Adds warnings and losses to findings but stops nothing. The three collectors write their totals
// on return, in reverse order of declaration, so the total for unresolved references comes last.
void CheckParsedEntities(const Handle(StepData_StepModel) & model, EntityFindings& findings) {
    // A reference to an entity the file does not hold (a file cut short, a number gone wrong)
    // leaves a null where the entity was, and Open CASCADE reports it for the file as a whole.
    // Entities it read with a parameter of a type it does not expect are not counted: real
    // files are full of them (types its schema lacks), and what they hold is read where it
    // matters.
    Kind unresolved(findings, "references to entities the file does not hold");
    Kind other(findings, "faults Open CASCADE's parser reported for the file");
    // The faces through such a point are left out by the build, which counts them.
    Kind outOfRange(findings, "");
    KindFilter points({STANDARD_TYPE(StepGeom_CartesianPoint)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        if (!points.Passes(model->Value(number))) {
            continue;
        }
        Handle(StepGeom_CartesianPoint) point =
            Handle(StepGeom_CartesianPoint)::DownCast(model->Value(number));
        for (int i = 1; !point.IsNull() && i <= point->NbCoordinates(); ++i) {
            // FLT_MAX is about 3.4e38, so a coordinate of 1e39 is caught although a double holds
            // it. The comparison is negated so that NaN, which compares false with everything, is
            // caught as well.
            if (!(std::fabs(point->CoordinatesValue(i)) <= FLT_MAX)) {
                outOfRange.Add(Label(model, point) + ": a point whose coordinate " +
                               std::to_string(i) + " is not finite in single precision");
                // One bad coordinate is enough: the collector counts points, not coordinates.
                break;
            }
        }
    }
    const Handle(Interface_Check)& global = model->GlobalCheck(Standard_True);
    for (int i = 1; !global.IsNull() && i <= global->NbFails(); ++i) {
        const std::string message = global->CFail(i);
        // Finds the start of the last "(Id.#" in the message, and the text is cut from four
        // characters on, at the "#". A message ending in "(Id.#42)" yields "#42". Without a
        // closing bracket, the rest of the message is taken.
        const std::size_t id = message.rfind("(Id.#");
        if (message.find("Unresolved Reference") != std::string::npos && id != std::string::npos) {
            const std::size_t end = message.find(')', id);
            unresolved.Add(message.substr(id + 4, end == std::string::npos ? end : end - id - 4) +
                           " is referenced, but the file does not hold it");
        } else {
            // A message about an unresolved reference that carries no number also ends up here,
            // since there is no entity to name.
            other.Add("the file: " + message);
        }
    }
}

// False means that the structure is a cycle or nests too deep, with error saying which and naming
// the products. Stops at the first such finding.
bool CheckProductStructure(const Handle(StepData_StepModel) & model, std::string& error) {
    // The usages as edges from the assembly's definition to the component's, by entity
    // number.
    std::map<int, std::vector<int>> components;
    std::map<int, Handle(StepBasic_ProductDefinition)> definitions;
    KindFilter usages({STANDARD_TYPE(StepRepr_NextAssemblyUsageOccurrence)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        if (!usages.Passes(model->Value(number))) {
            continue;
        }
        Handle(StepRepr_NextAssemblyUsageOccurrence) usage =
            Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(model->Value(number));
        if (usage.IsNull()) {
            continue;
        }
        Handle(StepBasic_ProductDefinition) assembly = usage->RelatingProductDefinition();
        Handle(StepBasic_ProductDefinition) component = usage->RelatedProductDefinition();
        // A usage with one end missing gives no edge, so it can neither close a cycle nor add
        // depth.
        if (assembly.IsNull() || component.IsNull()) {
            continue;
        }
        // An assembly that uses a component twice gets two equal edges. That does no harm: the
        // second one finds the component already finished.
        const int from = model->Number(assembly), to = model->Number(component);
        components[from].push_back(to);
        definitions[from] = assembly;
        definitions[to] = component;
    }
    // Depth-first with an explicit stack: a definition on the current path met again closes
    // a cycle; the depth of a finished definition is one more than its deepest component's.
    enum State { kNew, kOnPath, kDone };
    // Looking up a definition not seen before inserts the value 0, which is kNew, so neither map
    // needs filling first.
    std::map<int, State> state;
    std::map<int, int> depth;
    // Starting from the assemblies is enough, since a definition that contains nothing can only be
    // met as somebody's component.
    for (const auto& start : components) {
        if (state[start.first] != kNew) {
            continue;
        }
        std::vector<std::pair<int, std::size_t>> path{{start.first, 0}};
        state[start.first] = kOnPath;
        while (!path.empty()) {
            const int node = path.back().first;
            // For a definition without components this inserts an empty list while the outer loop
            // is still running over the map. A std::map allows that: its iterators and references
            // stay valid on insertion.
            const std::vector<int>& next = components[node];
            std::size_t& at = path.back().second;
            if (at < next.size()) {
                // The position moves on before the child is entered. The emplace_back below may
                // move the path's elements and leave the reference at dangling, so it must not be
                // used after that.
                const int child = next[at++];
                if (state[child] == kOnPath) {
                    std::string cycle;
                    bool inCycle = false;
                    // The path begins at the start definition, which may lie outside the cycle, so
                    // the text begins where the child first appears. If A contains B, B contains C
                    // and C contains B, it reads "B contains C contains B", without A.
                    for (const auto& step : path) {
                        inCycle = inCycle || step.first == child;
                        if (inCycle) {
                            cycle += ProductName(model, definitions[step.first]) + " contains ";
                        }
                    }
                    error = "its product structure is a cycle: " + cycle +
                            ProductName(model, definitions[child]);
                    return false;
                }
                if (state[child] == kNew) {
                    state[child] = kOnPath;
                    path.emplace_back(child, 0);
                }
                continue;
            }
            // All components are finished by now, so their depths are final. One without
            // components gets 0; in a chain where A holds B and B holds C, C has 0, B has 1 and A
            // has 2.
            int deepest = 0;
            for (int child : next) {
                deepest = std::max(deepest, depth[child] + 1);
            }
            depth[node] = deepest;
            state[node] = kDone;
            path.pop_back();
            // Components finish before their assembly, so the definition named is the first to
            // pass the limit, with exactly kMaxProductDepth + 1 levels, and not necessarily the
            // top one.
            if (deepest > kMaxProductDepth) {
                error = "its product structure nests assemblies more than " +
                        std::to_string(kMaxProductDepth) + " deep (" +
                        ProductName(model, definitions[node]) + " holds " +
                        std::to_string(deepest) + " levels), deeper than is read";
                return false;
            }
        }
    }
    return true;
}

namespace {

// Whether the items' references to other items close a cycle, read from the graph's sharing
// lists (which leave out an entity's references to itself): the items that refer to no item
// left are taken away until none is left, or every one left refers to another one left.
// True when the graph holds no sharing lists to tell.
bool ItemsReferInACycle(const Interface_Graph& graph, const std::vector<char>& isItem) {
    // The table lists, for each entity, those that refer to it. It is indexed by entity number
    // below, so its bounds must match the graph's size.
    const Handle(TColStd_HArray1OfListOfInteger)& sharings = graph.SharingTable();
    const int count = graph.Size();
    if (sharings.IsNull() || sharings->Lower() != 1 || sharings->Upper() != count) {
        return true;
    }
    const auto item = [&isItem](int number) { return isItem[static_cast<std::size_t>(number)]; };
    // How many references each item makes to other items.
    std::vector<int> references(static_cast<std::size_t>(count) + 1, 0);
    int items = 0;
    for (int number = 1; number <= count; ++number) {
        if (!item(number)) {
            continue;
        }
        ++items;
        // The list belongs to the entity referred to, so the count that goes up is the referrer's
        // and not that of number.
        for (TColStd_ListIteratorOfListOfInteger by(sharings->Value(number)); by.More();
             by.Next()) {
            const int referrer = by.Value();
            if (referrer != number && referrer >= 1 && referrer <= count && item(referrer)) {
                ++references[static_cast<std::size_t>(referrer)];
            }
        }
    }
    std::vector<int> free;
    for (int number = 1; number <= count; ++number) {
        if (item(number) && references[static_cast<std::size_t>(number)] == 0) {
            free.push_back(number);
        }
    }
    int taken = 0;
    // Each item taken away lowers the count of its referrers, and one that reaches 0 becomes free.
    // Where A refers to B and B to C, C goes first, then B, then A: 3 of 3 taken, no cycle. If C
    // also refers to B, no item starts out free and none is taken.
    while (!free.empty()) {
        const int number = free.back();
        free.pop_back();
        ++taken;
        for (TColStd_ListIteratorOfListOfInteger by(sharings->Value(number)); by.More();
             by.Next()) {
            const int referrer = by.Value();
            // The tests are the same as in the counting above, with the decrement last so that it
            // runs only when they hold. Each reference is thus taken off as often as it was
            // counted, and a referrer becomes free once.
            if (referrer != number && referrer >= 1 && referrer <= count && item(referrer) &&
                --references[static_cast<std::size_t>(referrer)] == 0) {
                free.push_back(referrer);
            }
        }
    }
    return taken < items;
}

} // namespace

// Follows references between representation items alone, so a loop that passes through another
// kind of entity is not reported. On false, error spells out one cycle, the first one met.
bool CheckReferenceCycles(const Interface_Graph& graph, bool mayReferToItself, std::string& error) {
    const int count = graph.Size();
    std::vector<char> items(static_cast<std::size_t>(count) + 1, 0);
    KindFilter representationItems({STANDARD_TYPE(StepRepr_RepresentationItem)});
    for (int number = 1; number <= count; ++number) {
        items[static_cast<std::size_t>(number)] = representationItems.Passes(graph.Entity(number));
    }
    // Most files hold no cycle: the sharing lists tell so without asking each item for its
    // references, all but an item's references to itself, which the file's text rules out.
    if (!mayReferToItself && !ItemsReferInACycle(graph, items)) {
        return true;
    }
    const auto isItem = [&items](int number) {
        return items[static_cast<std::size_t>(number)] != 0;
    };
    // Depth-first with an explicit stack over the items' references to items: 1 marks an
    // item on the current path, 2 one whose references are all seen.
    std::vector<char> state(static_cast<std::size_t>(count) + 1, 0);
    // One step of the path: the item, the items it refers to, and the position of the next one to
    // follow. Keeping the list here means that the graph is asked once per item.
    struct Frame {
        int number;
        std::vector<int> next;
        std::size_t at;
    };
    const auto frameOf = [&](int number) {
        Frame frame{number, {}, 0};
        for (Interface_EntityIterator shared = graph.Shareds(graph.Entity(number)); shared.More();
             shared.Next()) {
            // EntityNumber gives 0 for an entity that the graph does not hold. The test for that
            // comes first, ahead of the use as an index.
            const int next = graph.EntityNumber(shared.Value());
            if (next > 0 && isItem(next)) {
                frame.next.push_back(next);
            }
        }
        return frame;
    };
    // Each item still unseen starts a walk, since a cycle need not be reachable from the first
    // item. Marks are kept between walks, so an item is expanded once in total.
    for (int start = 1; start <= count; ++start) {
        if (state[static_cast<std::size_t>(start)] != 0 || !isItem(start)) {
            continue;
        }
        std::vector<Frame> path;
        path.push_back(frameOf(start));
        state[static_cast<std::size_t>(start)] = 1;
        while (!path.empty()) {
            // This reference holds only until the push_back at the end of the loop body, which may
            // move the frames. Nothing reads it after that.
            Frame& frame = path.back();
            if (frame.at == frame.next.size()) {
                state[static_cast<std::size_t>(frame.number)] = 2;
                path.pop_back();
                continue;
            }
            const int next = frame.next[frame.at++];
            // An item that refers to itself is caught here too, because its own mark is still 1
            // while its references are followed.
            if (state[static_cast<std::size_t>(next)] == 1) {
                const Handle(StepData_StepModel) model =
                    Handle(StepData_StepModel)::DownCast(graph.Model());
                std::string cycle;
                bool inCycle = false;
                // Items ahead of the repeated one lead into the cycle but are not part of it, so
                // they are skipped. The result reads like "#10 refers to #11 refers to #10".
                for (const Frame& step : path) {
                    inCycle = inCycle || step.number == next;
                    if (inCycle) {
                        cycle += Label(model, graph.Entity(step.number)) + " refers to ";
                    }
                }
                error =
                    "its geometry refers to itself: " + cycle + Label(model, graph.Entity(next));
                return false;
            }
            // An item marked 2 is passed over. Items are often shared, and walking such a one
            // again for each referrer could multiply the work at every level.
            if (state[static_cast<std::size_t>(next)] == 0) {
                state[static_cast<std::size_t>(next)] = 1;
                path.push_back(frameOf(next));
            }
        }
    }
    return true;
}

// A single fault switches off its whole group, GD&T or saved views, because the switches in the
// plan cover the file and not single entities. The two groups are judged apart, so one can be
// dropped while the other is kept.
TransferPlan PlanTransfer(const Handle(StepData_StepModel) & model, EntityFindings& findings) {
    TransferPlan plan;
    std::string gdt, views;
    // The kinds the GD&T and view faults below are found in.
    KindFilter checked({STANDARD_TYPE(StepDimTol_DatumReference),
                        STANDARD_TYPE(StepVisual_CameraModelD3),
                        STANDARD_TYPE(StepVisual_CameraModelD3MultiClippingUnion),
                        STANDARD_TYPE(StepVisual_CameraModelD3MultiClippingIntersection),
                        STANDARD_TYPE(StepVisual_DraughtingModel)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        if (!checked.Passes(entity)) {
            continue;
        }
        // The empty text doubles as the mark that nothing has been found yet, so the warning names
        // the first faulty entity. The loop runs on, as the other group may still have a fault.
        if (gdt.empty()) {
            Handle(StepDimTol_DatumReference) reference =
                Handle(StepDimTol_DatumReference)::DownCast(entity);
            if (!reference.IsNull() && reference->ReferencedDatum().IsNull()) {
                gdt = Label(model, entity) + " is a datum reference without its datum";
            }
        }
        if (views.empty()) {
            // Datum references pass the filter too, but match no branch in ViewFault and come back
            // without a fault.
            const std::string fault = ViewFault(entity);
            if (!fault.empty()) {
                views = Label(model, entity) + " is " + fault;
            }
        }
    }
    // The loss is entered once, for the file as a whole; the number of faulty entities is not
    // counted.
    if (!gdt.empty()) {
        plan.gdt = false;
        findings.warnings.push_back(gdt + ": the semantic PMI (GD&T) is not read");
        findings.losses.emplace_back("semantic PMI (GD&T) of the file", 1);
    }
    if (!views.empty()) {
        plan.views = false;
        findings.warnings.push_back(views + ": the saved views are not read");
        findings.losses.emplace_back("saved views of the file", 1);
    }
    return plan;
}

void CheckTransferredEntities(const Handle(StepData_StepModel) & model,
                              const Handle(Transfer_TransientProcess) & process,
                              EntityFindings& findings) {
    // Without a transfer process there are no results to look at, and findings is left as it was.
    if (process.IsNull()) {
        return;
    }
    // Declared before the loop so that one collector covers all the checks and writes its total
    // when the function returns.
    Kind failed(findings, "entities Open CASCADE could not translate");
    const Interface_CheckIterator checks = process->CheckList(Standard_True);
    for (checks.Start(); checks.More(); checks.Next()) {
        const Handle(Interface_Check)& check = checks.Value();
        if (check.IsNull() || !check->HasFailed()) {
            continue;
        }
        const int number = checks.Number();
        // Number 0, or one past the model's end, belongs to no entity. Testing the range first
        // keeps model->Value from being asked for it, and the message is put down to the file.
        const std::string where = number > 0 && number <= model->NbEntities()
                                      ? Label(model, model->Value(number))
                                      : std::string("the file");
        // Just the first failure of each check is quoted, so the count is of entities that failed
        // and not of messages.
        failed.Add(where + ": " + FirstFail(check));
    }
}

} // namespace step
} // namespace velmscene
