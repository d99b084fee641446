// SPDX-License-Identifier: Apache-2.0
// The scene graph's exported string constants, all in this one unit: built in this order when
// the module loads and destroyed in reverse when it unloads.
#include "VELMVisualizationSceneGraphNode.h"

// Gives the scene graph node's string constants their text, one definition for each static member.
// They fall into families for datums, dimensions, geometric tolerances, and the remaining notes,
// bodies and groups. In most family members the qualifier comes first in the text and the family
// name last, the reverse of the identifier, so the text cannot be derived from the identifier
// mechanically. Since they are objects built at load time, static initializers in other units
// cannot rely on them being ready.
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_CONSTRUCTED_GEOMETRY("ConstructedGeometry");
// The plural has a text of its own, apart from the single kinds below it: "Datums" is not a prefix
// of "SimpleDatum", so a prefix test does not find the family.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DATUMS("Datums");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DATUM_SIMPLE("SimpleDatum");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DATUM_TARGET("TargetDatum");
// Each of the three families has its own unknown value, "UnknownDatum", "UnknownDimension" and
// "UnknownGeomTol", so comparing with one of them does not catch the others.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DATUM_UNKNOWN("UnknownDatum");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSIONS("Dimensions");
// The text uses the adjective where the identifier has the noun: ANGLE becomes "AngularDimension",
// not "AngleDimension".
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_ANGLE("AngularDimension");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_BASIC("BasicDimension");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_CHAMFER("ChamferDimension");
// COORDDIM3D is spelled out as "Coordinate3DDimension", with the 3D in the middle and a single
// "Dimension" at the end.
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_COORDDIM3D("Coordinate3DDimension");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_DIAMETER("DiameterDimension");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_DISTANCE("DistanceDimension");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_LENGTH("LengthDimension");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_LINEAR("LinearDimension");
// The oriented kinds are values of their own: "OrientedAngularDimension" does not equal
// "AngularDimension", although it ends with the same letters, so a suffix match would confuse the
// two.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_ORIENTED_ANGLE(
    "OrientedAngularDimension");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_ORIENTED_LINEAR(
    "OrientedLinearDimension");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_RADIUS("RadiusDimension");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_DIMENSION_UNKNOWN("UnknownDimension");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_FLAGNOTE("FlagNote");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY("Geometry");
// The tolerance family shortens its name to "GeomTol" in the text as well, with "GeomTols" for the
// plural.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOLS("GeomTols");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_ANGULARITY("AngularityGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_CIRCULARITY("CircularityGeomTol");
// COMP is written out as "Composite". The composite kinds also contain the text of the plain ones,
// as "CompositePositionGeomTol" contains "PositionGeomTol", so compare whole strings rather than
// searching within them.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_COMP_POSITION(
    "CompositePositionGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE(
    "CompositeProfileOfSurfaceGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY("ConcentricityGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_CYLINDRICITY("CylindricityGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_FLATNESS("FlatnessGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_NOTE_ONLY("NoteOnlyGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_PARALLELISM("ParallelismGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_PATTERN_LOCATION(
    "PatternLocationGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_PERPENDICULARITY(
    "PerpendicularityGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_POSITION("PositionGeomTol");
// Where a tolerance applies to a line or a surface the text gains an "Of": POSITION_LINE gives
// "PositionOfLineGeomTol", and the profile kinds below follow the same pattern.
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_POSITION_LINE("PositionOfLineGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_POSITION_SURFACE(
    "PositionOfSurfaceGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_PROFILE_LINE("ProfileOfLineGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE(
    "ProfileOfSurfaceGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR("CircularGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_RUNOUT_TOTAL("TotalRunoutGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_STRAIGHTNESS("StraightnessGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_SYMMETRY("SymmetryGeomTol");
const VELMString
    VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_TOLERANCE("ToleranceGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMTOL_UNKNOWN("UnknownGeomTol");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GROUP("Group");
// Singular and plural are separate values that differ by a short ending, here "Mesh" and "Meshes";
// notes, roughnesses and wireframes come in such pairs too.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH("Mesh");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESHES("Meshes");
// The text ends in "Note" although the identifier does not say so, and it is distinct from the
// plain "Note" below.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_QEL("QELNote");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_NOTE("Note");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_NOTES("Notes");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_PMI("PMI");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_POINTS("Points");
// Not the singular of "Points" above: the two are independent values, and no constant has the text
// "Point".
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_POINTSET("PointSet");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROOT("Root");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROUGHNESS("Roughness");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROUGHNESSES("Roughnesses");
// Stands apart from the unknown values of the three families: it carries no family name and equals
// none of them.
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_UNDEFINED("Undefined");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_WIREFRAME("Wireframe");
const VELMString VELMVisualizationSceneGraphNode::VELM_VIS_NODE_WIREFRAMES("Wireframes");
