// SPDX-License-Identifier: Apache-2.0
#pragma once

// Shape representations that Open CASCADE's product-structure transfer does not reach: a
// manifold solid B-rep, a shell-based surface model or a faceted B-rep held by a representation
// that only a relationship Open CASCADE does not follow (a mechanical design and draughting
// relationship, say) ties to its product. Each such representation is transferred on its own
// and placed in the document under the part it belongs to, found through the representation
// relationships and the shape definition representation of its product definition, or as a
// free shape of its own when no product owns it.

#include <string>
#include <vector>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>

namespace velmscene {
namespace step {

// Transfers the representations reader's transfer into document left out; one warning each
// (naming the representation as #N, its faces and where they went). Returns how many it
// placed. A representation any of whose solids or shells the transfer reached is left alone,
// so nothing is read twice.
int TransferLooseShapes(STEPCAFControl_Reader& reader, const Handle(TDocStd_Document) & document,
                        std::vector<std::string>& warnings);

} // namespace step
} // namespace velmscene
