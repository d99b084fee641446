// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <typeinfo>

#include "VELMVisualizationSceneGraphNode.h"

// The fields of a default node as the library's own code reads them in place: the release
// order of its members, and the scene walks. A walk reads only nodes of exactly the default
// class this way, with no virtual call and no copy of the name per node; a node of any other
// class, one derived from the default class included, may answer its queries as it likes, so it
// is asked through its interface as before.
struct VELMSceneNodeFields {
    using Node = VELMVisualizationSceneGraphNode;
    using DefaultNode = VELMDefaultVisualizationSceneGraphNode;

    // The members a node releases after its children, in order: transform, bounding volume,
    // PMI, mesh, wire and point bodies, attributes. Every release path walks this one list.
    template <auto... members> struct MemberList {
        static constexpr int kCount = sizeof...(members);
        // Calls visit(handle, k) for every member k, in order.
        template <class Visit> static void ForEach(DefaultNode& node, Visit visit) {
            int k = 0;
            (visit(node.*members, k++), ...);
        }
    };
    using ReleaseOrder =
        MemberList<&DefaultNode::m_transform, &DefaultNode::m_boundingVolume,
                   &DefaultNode::m_pmiBody, &DefaultNode::m_meshBody, &DefaultNode::m_wireBody,
                   &DefaultNode::m_pointBody, &DefaultNode::m_attributes>;

    // The node as the default class when it is exactly that class, else null.
    static const DefaultNode* AsDefault(const Node* node) {
        return typeid(*node) == typeid(DefaultNode) ? static_cast<const DefaultNode*>(node)
                                                    : nullptr;
    }
    static const VELMString& Name(const DefaultNode& node) { return node.m_name; }
    static int ChildCount(const DefaultNode& node) { return node.m_children.Count(); }
    // The child at index, which lies within 0..ChildCount() - 1.
    static Node* Child(const DefaultNode& node, int index) { return node.m_children.Get(index); }
    // Asks the processor to start loading the lines of node that a walk reads (the virtual
    // table pointer, the children and the name, all within its first 96 bytes) while the walk
    // is busy elsewhere. Scenes are far larger than the caches, so a walk that reads a group's
    // children one after another waits for memory at every one; started together, the loads
    // overlap. Only a hint: any address is harmless, and a node of another class merely gains
    // nothing.
    static void Prefetch(const Node* node) {
#if defined(__GNUC__)
        const char* bytes = reinterpret_cast<const char*>(node);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
        __builtin_prefetch(bytes + 95);
#else
        (void)node;
#endif
    }
    // Prefetch for every child of node.
    static void PrefetchChildren(const DefaultNode& node) {
        for (int i = 0, count = ChildCount(node); i < count; ++i) {
            Prefetch(Child(node, i));
        }
    }
    // Asks the processor to start loading node's child list (its count and first children),
    // found from the node's own lines alone. A hint like Prefetch.
    static void PrefetchChildList(const DefaultNode& node) {
#if defined(__GNUC__)
        const char* list = static_cast<const char*>(node.m_children.Storage());
        __builtin_prefetch(list - VELM_ARRAY_HEADER_BYTES);
        __builtin_prefetch(list + 64 - VELM_ARRAY_HEADER_BYTES);
#else
        (void)node;
#endif
    }
    static bool HasGeometryBody(const DefaultNode& node) {
        return static_cast<VELMVisualizationMeshBody*>(node.m_meshBody) ||
               static_cast<VELMVisualizationWireBody*>(node.m_wireBody) ||
               static_cast<VELMVisualizationPointBody*>(node.m_pointBody);
    }
};
