// SPDX-License-Identifier: Apache-2.0
// The page velm-scene writes around a .glb: the model shaded with its edges, the annotations
// drawn over it, the saved views and captures to choose from, the model tree, picking, and a
// drop zone for any other .glb. Everything it needs is in the page: nothing is fetched.
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { MeshoptDecoder } from 'three/examples/jsm/libs/meshopt_decoder.module.js';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { RoomEnvironment } from 'three/examples/jsm/environments/RoomEnvironment.js';

const ANNOTATION_ON_TOP = 10; // render order: annotations after (and over) everything else
const PICK_RADIUS_PX = 4; // how close to an annotation stroke a click picks it
const DRAG_PX = 4; // a pointer moved further than this between down and up orbited, not picked
// A dark slate, so that light parts (most CAD parts are light grey) stand out; the tests take
// it for "nothing drawn".
const BACKGROUND = 0x39414d;
// What a clipping plane cuts through: the inside of a solid seen through the cut.
const SECTION_COLOUR = 0xd0633f;
// Edges in their body's colour darkened to this fraction (linear), so that they outline the
// faces without drawing the model as a wireframe.
const EDGE_SHADE = 0.08;
// The light from all around a model without metals, where the room would give it.
const AROUND = 0.6;

const $ = (id) => document.getElementById(id);
const stage = $('stage');

const renderer = new THREE.WebGLRenderer({ antialias: false });
renderer.setPixelRatio(window.devicePixelRatio || 1);
renderer.setClearColor(BACKGROUND, 1);
renderer.localClippingEnabled = true; // a view's clipping plane cuts the model, not its annotations
stage.appendChild(renderer.domElement);

const perspective = new THREE.PerspectiveCamera(40, 1, 0.01, 100);
const orthographic = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.01, 100);
let camera = perspective;
let controls = null;

// The loaded model: the glTF, its scenes, and which one is shown.
const model = { gltf: null, json: null, nodeObjects: [], shown: null };
const world = new THREE.Scene();
// A sky light from above (the glTF world is Y up), darker from below, so that no face goes
// black; a key light from over the viewer's shoulder, so that faces turned differently are
// shaded differently; a little of a room for metals to reflect, where the model has metals
// (the room is costly to make and to shade with, and a CAD model's colours are not metals).
world.environmentIntensity = 0.15;
// Without the room, the light it would have given from all around.
const around = new THREE.AmbientLight(0xffffff, 0);
world.add(around);
let room = null;
function reflectMetals(metals) {
    if (metals && !room) room = new THREE.PMREMGenerator(renderer).fromScene(new RoomEnvironment(), 0.04).texture;
    world.environment = metals ? room : null;
    around.intensity = metals ? 0 : AROUND;
}
const sky = new THREE.HemisphereLight(0xffffff, 0x737880, 0.8);
const key = new THREE.DirectionalLight(0xffffff, 1.3);
world.add(sky, key, key.target);

// The key light comes from above and left of the eye, in the camera's own frame.
function placeKeyLight() {
    camera.updateMatrixWorld(true);
    const [right, up, back] = [new THREE.Vector3(), new THREE.Vector3(), new THREE.Vector3()];
    camera.matrixWorld.extractBasis(right, up, back);
    key.target.position.copy(camera.position);
    key.position.copy(camera.position).add(back).addScaledVector(up, 0.7).addScaledVector(right, -0.4);
    key.target.updateMatrixWorld(true);
}

function render() {
    placeKeyLight();
    renderer.render(world, camera);
}

function canvasSize() {
    return { width: Math.max(1, stage.clientWidth), height: Math.max(1, stage.clientHeight) };
}

function aspect() {
    const { width, height } = canvasSize();
    return width / height;
}

// New controls for the camera (they take the camera's up direction when made), orbiting about
// `target`. Making them turns the camera to their old target: the camera is put back.
function resetControls(target = controls ? controls.target.clone() : new THREE.Vector3()) {
    const position = camera.position.clone();
    const rotation = camera.quaternion.clone();
    if (controls) controls.dispose();
    controls = new OrbitControls(camera, renderer.domElement);
    controls.screenSpacePanning = true;
    controls.target.copy(target);
    camera.position.copy(position);
    camera.quaternion.copy(rotation);
    camera.updateMatrixWorld(true);
    controls.addEventListener('change', render);
}

function resize() {
    const { width, height } = canvasSize();
    renderer.setSize(width, height, false);
    perspective.aspect = width / height;
    perspective.updateProjectionMatrix();
    const halfHeight = (orthographic.top - orthographic.bottom) / 2;
    orthographic.left = -halfHeight * (width / height);
    orthographic.right = halfHeight * (width / height);
    orthographic.updateProjectionMatrix();
    render();
}

function setStatus(text) {
    $('status').textContent = text;
}

// --- what the writer put in extras ---

// Each object the loader makes of a primitive learns its mesh and its place in it, which the
// ranges of the mesh's extras name (the loader keeps neither where the page can read it).
function markPrimitives(parser) {
    return {
        name: 'velm_primitive_index',
        loadMesh: (index) => parser.loadMesh(index).then((mesh) => {
            (mesh.isGroup ? mesh.children : [mesh]).forEach((object, primitive) => {
                object.userData.velmMesh = index;
                object.userData.velmPrimitive = primitive;
            });
            return mesh;
        }),
    };
}

function velmOf(object) {
    return object.userData && object.userData.velm;
}

function annotationOf(object) {
    for (let o = object; o; o = o.parent) {
        const velm = velmOf(o);
        if (velm && velm.kind === 'annotation') return o;
    }
    return null;
}

function sceneVelm(index) {
    const scene = model.json.scenes && model.json.scenes[index];
    return (scene && scene.extras && scene.extras.velm) || {};
}

// --- loading ---

function base64ToBytes(text) {
    const binary = atob(text.replace(/\s+/g, ''));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

async function open(bytes, name) {
    document.body.dataset.state = 'loading';
    setStatus('');
    let gltf;
    try {
        const loader = new GLTFLoader().setMeshoptDecoder(MeshoptDecoder).register(markPrimitives);
        gltf = await loader.parseAsync(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), '');
    } catch (error) {
        gltf = { error };
    }
    if (!gltf.scenes || gltf.scenes.length === 0) {
        // The model shown so far stays.
        setStatus(`Cannot open ${name}: ${gltf.error ? gltf.error.message || gltf.error : 'it holds no scene'}`);
        document.body.dataset.state = 'error';
        return;
    }
    if (model.shown) world.remove(model.shown);
    model.shown = null;
    model.gltf = gltf;
    model.json = gltf.parser.json;
    // The object of each glTF node, for the tree and for the cameras the views name.
    model.nodeObjects = await Promise.all(
        (model.json.nodes || []).map((_, i) => gltf.parser.getDependency('node', i)));
    model.nodeObjects.forEach((object, i) => { object.userData.velmNode = i; });
    edgeMaterials.clear();
    let metals = false;
    for (const scene of gltf.scenes) metals = prepare(scene) || metals;
    reflectMetals(metals);
    $('title').textContent = name;
    document.title = name;
    buildChoices();
    // The first saved view, as the file would open in its own program; else the whole model.
    const list = choices();
    choose(list.find((choice) => choice.kind === 'view') || list[0]);
    document.body.dataset.state = 'ready';
}

// Faces pushed back a little so that their edges show, edges dark, annotations over everything.
// Whether the scene's faces have metals.
function prepare(scene) {
    let metals = false;
    scene.traverse((object) => {
        if (!object.material) return;
        const materials = Array.isArray(object.material) ? object.material : [object.material];
        if (annotationOf(object)) {
            object.renderOrder = ANNOTATION_ON_TOP;
            for (const material of materials) {
                material.depthTest = false;
                material.depthWrite = false;
            }
        } else if (object.isMesh) {
            for (const material of materials) {
                material.polygonOffset = true;
                material.polygonOffsetFactor = 1;
                material.polygonOffsetUnits = 1;
                metals = metals || material.metalness > 0 || Boolean(material.metalnessMap);
            }
        } else if (object.isLine && !Array.isArray(object.material)) {
            object.material = edgeMaterial(object.material);
        }
    });
    return metals;
}

// One dark material for the edges of each body colour (the file draws them in the faces' own).
const edgeMaterials = new Map();
function edgeMaterial(material) {
    if (!edgeMaterials.has(material)) {
        const colour = material.color ? material.color.clone().multiplyScalar(EDGE_SHADE) : new THREE.Color(0, 0, 0);
        edgeMaterials.set(material, new THREE.LineBasicMaterial({ color: colour, name: `${material.name} edges` }));
    }
    return edgeMaterials.get(material);
}

// --- views and captures ---

// A view is a camera of scene 0 that shows the annotations it lists; a capture a scene of its
// own. A view holds no clipping plane: it takes its capture's (the one that names it).
function choices() {
    const list = [{ kind: 'all', name: 'All', scene: 0 }];
    const captures = [];
    (model.json.scenes || []).forEach((scene, index) => {
        const velm = (scene.extras && scene.extras.velm) || {};
        if (index > 0 && velm.kind === 'capture') {
            captures.push({ kind: 'capture', name: velm.name || scene.name, scene: index, camera: velm.camera, clip: velm.clippingPlane, view: velm.view });
        }
    });
    for (const view of sceneVelm(0).views || []) {
        const node = model.json.nodes && model.json.nodes[view.node];
        const velm = (node && node.extras && node.extras.velm) || {};
        const capture = captures.find((c) => c.view !== undefined && c.view === view.name);
        list.push({ kind: 'view', name: view.name, scene: 0, camera: view.node, annotations: velm.annotations, clip: capture && capture.clip });
    }
    return list.concat(captures);
}

function buildChoices() {
    const box = $('views');
    box.replaceChildren();
    for (const choice of choices()) {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.kind = choice.kind;
        button.dataset.name = choice.name;
        button.textContent = choice.name;
        if (choice.kind !== 'all') {
            const kind = document.createElement('span');
            kind.className = 'kind';
            kind.textContent = choice.kind;
            button.append(kind);
        }
        button.addEventListener('click', () => choose(choice));
        box.append(button);
    }
}

function choose(choice) {
    const scene = model.gltf.scenes[choice.scene] || model.gltf.scenes[0];
    if (model.shown !== scene) {
        if (model.shown) world.remove(model.shown);
        world.add(scene);
        model.shown = scene;
    }
    showOnly(scene, choice.annotations);
    buildTree(scene);
    cutAt(choice.clip ? sectionPlane(scene, choice.clip) : null);
    for (const button of $('views').children) {
        button.classList.toggle('active', button.dataset.kind === choice.kind && button.dataset.name === choice.name);
    }
    showPick(null);
    if (choice.camera === undefined || !cameraFromNode(choice.camera)) fitAll(false);
    else render();
}

// Everything of the scene shown, but for the annotations not in `pids` (all when not given):
// a choice shows what it saved, whatever was hidden in the tree before.
function showOnly(scene, pids) {
    const shown = Array.isArray(pids) ? new Set(pids) : null;
    scene.traverse((object) => {
        if (object.userData.velmNode === undefined) return;
        const velm = velmOf(object);
        object.visible = !(shown && velm && velm.kind === 'annotation' && !shown.has(velm.pid));
    });
}

// The frame the model's coordinates are in: below the writer's Root (its unit and its turn
// to Y up), else the scene's own.
function modelFrame(scene) {
    let frame = scene;
    scene.traverse((object) => {
        const index = object.userData.velmNode;
        if (frame === scene && index !== undefined && model.json.nodes[index].name === 'Root') frame = object;
    });
    frame.updateWorldMatrix(true, false);
    return frame.matrixWorld;
}

// A clipping plane (a point and two directions in it, in the model's coordinates) as the
// three.js plane that keeps what it shows. The part it cuts away is the side its normal
// (first x second) points to: a saved section's normal points at the viewer, who looks at
// the cut face with the annotations laid in it.
function sectionPlane(scene, clip) {
    const triple = (v) => Array.isArray(v) && v.length === 3 && v.every(Number.isFinite);
    if (!triple(clip.origin) || !triple(clip.first) || !triple(clip.second)) return null;
    const normal = new THREE.Vector3(...clip.first).cross(new THREE.Vector3(...clip.second));
    if (!(normal.lengthSq() > 0)) return null;
    return new THREE.Plane().setFromNormalAndCoplanarPoint(normal.normalize().negate(), new THREE.Vector3(...clip.origin))
        .applyMatrix4(modelFrame(scene));
}

// The cut: the model's faces and edges clipped (annotations stay whole), and the inside of the
// solids, seen through the cut, drawn in the section colour: each body's back faces.
const section = { plane: null, material: null };
function cutAt(plane) {
    section.plane = plane;
    const planes = plane ? [plane] : null;
    if (!section.material) {
        section.material = new THREE.MeshBasicMaterial({
            color: SECTION_COLOUR, side: THREE.BackSide, name: 'section',
            polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1,
        });
    }
    section.material.clippingPlanes = planes;
    model.shown.traverse((object) => {
        if (object.userData.velmSection || !object.material || annotationOf(object)) return;
        const materials = Array.isArray(object.material) ? object.material : [object.material];
        for (const material of materials) material.clippingPlanes = planes;
        if (!object.isMesh || materials.some((m) => m.side !== THREE.FrontSide)) return;
        let inside = object.children.find((child) => child.userData.velmSection);
        if (!inside && plane) {
            inside = new THREE.Mesh(object.geometry, section.material);
            inside.userData.velmSection = true;
            object.add(inside);
        }
        if (inside) inside.visible = plane !== null;
    });
}

// Places the page's camera where the glTF camera of node `index` is. The camera keeps its own
// field of view (or magnification) across the height, unless the canvas is narrower than the
// camera's aspect ratio: then the width is kept, so that what the view framed stays in sight.
function cameraFromNode(index) {
    const nodeDef = model.json.nodes && model.json.nodes[index];
    const object = model.nodeObjects[index];
    const cameraDef = nodeDef && nodeDef.camera !== undefined && model.json.cameras[nodeDef.camera];
    if (!cameraDef || !object) return false;
    object.updateWorldMatrix(true, false);
    const position = new THREE.Vector3();
    const rotation = new THREE.Quaternion();
    object.matrixWorld.decompose(position, rotation, new THREE.Vector3());
    const canvasAspect = aspect();
    const box = visibleBox();
    const ahead = new THREE.Vector3(0, 0, -1).applyQuaternion(rotation);
    const centre = box.isEmpty() ? position.clone().add(ahead) : box.getCenter(new THREE.Vector3());
    const radius = box.isEmpty() ? 1 : Math.max(box.getBoundingSphere(new THREE.Sphere()).radius, 1e-9);
    const along = centre.clone().sub(position).dot(ahead);
    if (cameraDef.type === 'orthographic') {
        const o = cameraDef.orthographic;
        const halfHeight = Math.max(o.ymag, o.xmag / canvasAspect);
        // A drawing view: everything along the line of sight is shown, in front of the camera
        // or behind it, whatever clip planes the file gives.
        Object.assign(orthographic, {
            left: -halfHeight * canvasAspect, right: halfHeight * canvasAspect, top: halfHeight, bottom: -halfHeight,
            near: Math.min(o.znear, along - radius * 1.01), far: Math.max(o.zfar, along + radius * 1.01), zoom: 1,
        });
        camera = orthographic;
    } else {
        const p = cameraDef.perspective;
        const tanHalf = Math.tan(p.yfov / 2) * Math.max(1, (p.aspectRatio || canvasAspect) / canvasAspect);
        Object.assign(perspective, {
            fov: THREE.MathUtils.radToDeg(2 * Math.atan(tanHalf)), aspect: canvasAspect,
            near: p.znear, far: p.zfar || p.znear * 1e6, zoom: 1,
        });
        camera = perspective;
    }
    camera.position.copy(position);
    camera.quaternion.copy(rotation);
    camera.up.set(0, 1, 0).applyQuaternion(rotation);
    camera.updateProjectionMatrix();
    camera.updateMatrixWorld(true);
    // Orbit about the point of the model's centre on the line of sight (ahead of the camera).
    resetControls(position.clone().addScaledVector(ahead, Math.max(along, radius * 1e-3)));
    render();
    return true;
}

function visibleBox() {
    const box = new THREE.Box3();
    if (!model.shown) return box;
    model.shown.updateMatrixWorld(true);
    model.shown.traverseVisible((object) => {
        if (!object.geometry || !object.geometry.attributes.position || object.userData.velmSection) return;
        // This object's own geometry: its children are visited (or hidden) on their own.
        if (!object.geometry.boundingBox) object.geometry.computeBoundingBox();
        box.union(object.geometry.boundingBox.clone().applyMatrix4(object.matrixWorld));
    });
    return box;
}

// Frames everything visible, from the direction the camera looks from now (else from an
// isometric one from above: front, right and top in sight, the model's Z, glTF's Y, up).
function fitAll(keepDirection = true) {
    const box = visibleBox();
    const sphere = box.isEmpty() ? new THREE.Sphere(new THREE.Vector3(), 1) : box.getBoundingSphere(new THREE.Sphere());
    const radius = Math.max(sphere.radius, 1e-6);
    const direction = new THREE.Vector3(1, 1, 1);
    if (keepDirection && controls) direction.copy(camera.position).sub(controls.target);
    if (direction.lengthSq() === 0) direction.set(0, 0, 1);
    direction.normalize();
    camera = perspective;
    const halfHeight = THREE.MathUtils.degToRad(40) / 2;
    const halfWidth = Math.atan(Math.tan(halfHeight) * aspect());
    const distance = radius / Math.sin(Math.min(halfHeight, halfWidth));
    Object.assign(perspective, { fov: 40, aspect: aspect(), near: distance / 100, far: distance + radius * 4, zoom: 1 });
    perspective.position.copy(sphere.center).addScaledVector(direction, distance);
    perspective.up.set(0, 1, 0);
    perspective.lookAt(sphere.center);
    perspective.updateProjectionMatrix();
    perspective.updateMatrixWorld(true);
    resetControls(sphere.center);
    render();
}

// --- the model tree ---

function buildTree(scene) {
    const tree = $('tree');
    tree.replaceChildren();
    const list = document.createElement('ul');
    for (const child of scene.children) {
        if (!isCameraNode(child)) addTreeItem(list, child, 0);
    }
    tree.append(list);
}

// The views' camera nodes stand beside Root in the scene: they are no part of the model's tree.
function isCameraNode(object) {
    return object.isCamera || (object.children.length > 0 && object.children.every((child) => child.isCamera));
}

function nodeChildren(object) {
    return object.children.filter((child) => child.userData.velmNode !== undefined);
}

function addTreeItem(list, object, depth) {
    if (object.userData.velmNode === undefined) return;
    const item = document.createElement('li');
    const label = document.createElement('label');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = object.visible;
    box.dataset.node = object.userData.velmNode;
    box.addEventListener('change', () => {
        object.visible = box.checked;
        render();
    });
    label.append(box, ' ', object.userData.name || object.name || `node ${object.userData.velmNode}`);
    const children = nodeChildren(object);
    if (children.length === 0) {
        item.append(label);
    } else {
        const details = document.createElement('details');
        details.open = depth < 2;
        const summary = document.createElement('summary');
        summary.append(label);
        const sublist = document.createElement('ul');
        for (const child of children) addTreeItem(sublist, child, depth + 1);
        details.append(summary, sublist);
        item.append(details);
    }
    list.append(item);
}

// --- picking ---

function showPick(picked) {
    const box = $('pick');
    box.replaceChildren();
    for (const key of ['kind', 'pid', 'name', 'text']) delete box.dataset[key];
    if (!picked) {
        box.textContent = 'Click a face or an annotation.';
        return;
    }
    const list = document.createElement('dl');
    for (const [term, value] of picked.rows) {
        if (value === undefined || value === '') continue;
        const dt = document.createElement('dt');
        dt.textContent = term;
        const dd = document.createElement('dd');
        dd.textContent = typeof value === 'object' ? JSON.stringify(value) : String(value);
        list.append(dt, dd);
    }
    box.append(list);
    box.dataset.kind = picked.kind;
    if (picked.pid !== undefined) box.dataset.pid = picked.pid;
    if (picked.name !== undefined) box.dataset.name = picked.name;
    if (picked.text !== undefined) box.dataset.text = picked.text;
}

function toScreen(point, width, height) {
    const p = point.clone().project(camera);
    return new THREE.Vector2((p.x + 1) / 2 * width, (1 - p.y) / 2 * height);
}

function distanceToSegment(p, a, b) {
    const ab = b.clone().sub(a);
    const t = THREE.MathUtils.clamp(p.clone().sub(a).dot(ab) / Math.max(ab.lengthSq(), 1e-12), 0, 1);
    return a.clone().addScaledVector(ab, t).distanceTo(p);
}

// Annotations are drawn over the model, so they are picked first, on the screen: the stroke
// nearest the pointer within a few pixels.
function pickAnnotation(x, y, width, height) {
    const pointer = new THREE.Vector2(x, y);
    let best = null;
    let bestDistance = PICK_RADIUS_PX;
    const a = new THREE.Vector3();
    const b = new THREE.Vector3();
    model.shown.traverseVisible((object) => {
        if (!object.isLine) return;
        const annotation = annotationOf(object);
        if (!annotation) return;
        const position = object.geometry.attributes.position;
        const index = object.geometry.index;
        const count = index ? index.count : position.count;
        const step = object.isLineSegments ? 2 : 1;
        for (let i = 0; i + 1 < count; i += step) {
            a.fromBufferAttribute(position, index ? index.getX(i) : i).applyMatrix4(object.matrixWorld);
            b.fromBufferAttribute(position, index ? index.getX(i + 1) : i + 1).applyMatrix4(object.matrixWorld);
            const d = distanceToSegment(pointer, toScreen(a, width, height), toScreen(b, width, height));
            if (d < bestDistance) {
                bestDistance = d;
                best = annotation;
            }
        }
    });
    return best;
}

// The first face along the ray that the cut leaves, or the inside of a body where the ray
// goes through the cut.
function pickFace(x, y, width, height) {
    const raycaster = new THREE.Raycaster();
    raycaster.setFromCamera(new THREE.Vector2(x / width * 2 - 1, 1 - y / height * 2), camera);
    const meshes = [];
    model.shown.traverseVisible((object) => {
        if (object.isMesh && !annotationOf(object)) meshes.push(object);
    });
    return raycaster.intersectObjects(meshes, false)
        .find((hit) => !section.plane || section.plane.distanceToPoint(hit.point) >= 0) || null;
}

// The face a picked triangle belongs to: a body's faces are ranges of its primitives, in the
// mesh's extras.faces ([pid, primitive, first triangle, count, entity id]); a primitive
// without them is one face, named by its own extras.
function faceOfTriangle(object, triangle) {
    const primitive = object.userData.velmPrimitive;
    const range = (object.userData.faces || []).find(([, p, first, count]) => p === primitive && triangle >= first && triangle < first + count);
    return range ? { pid: range[0], entityId: range[4] } : object.geometry.userData;
}

// The model's node an object is drawn for: the nearest named node above it (the writer names
// every node of the model; the only ones it leaves unnamed place a quantized mesh).
function ownerNode(object) {
    let node = object;
    while (node && (node.userData.velmNode === undefined || model.json.nodes[node.userData.velmNode].name === undefined)) node = node.parent;
    return node;
}

// The body a face belongs to: the one its node names (a mesh written once for bodies of the
// same content names the first of them), else its mesh's, whose name is the body's.
function bodyOf(face, node) {
    const own = node && velmOf(node);
    if (own && own.kind === 'body') return own;
    const mesh = (model.json.meshes || [])[face.userData.velmMesh] || {};
    return { displayName: mesh.name, ...face.userData };
}

function pick(x, y) {
    const { width, height } = canvasSize();
    camera.updateMatrixWorld(true);
    model.shown.updateMatrixWorld(true);
    const annotation = pickAnnotation(x, y, width, height);
    if (annotation) {
        const velm = velmOf(annotation);
        const text = (velm.texts || []).map((t) => t.string).join('\n');
        return {
            kind: 'annotation', pid: velm.pid, text,
            rows: [['Annotation', velm.displayName || annotation.userData.name || annotation.name], ['Text', text], ['PID', velm.pid],
                ['Links', (velm.links || []).join(', ')], ...semanticRows(velm.semantic)],
        };
    }
    const hit = pickFace(x, y, width, height);
    if (!hit) return null;
    const inside = hit.object.userData.velmSection;
    const face = inside ? hit.object.parent : hit.object;
    const primitive = faceOfTriangle(face, hit.faceIndex);
    const node = ownerNode(face);
    const body = bodyOf(face, node);
    const nodeName = node ? node.userData.name || node.name : undefined;
    if (inside) {
        return { kind: 'section', name: body.displayName, rows: [['Section of', body.displayName], ['Body PID', body.pid], ['Node', nodeName]] };
    }
    return {
        kind: 'face', pid: primitive.pid, name: body.displayName,
        rows: [['Face PID', primitive.pid], ['Entity', primitive.entityId], ['Body', body.displayName],
            ['Body PID', body.pid], ['Node', nodeName]],
    };
}

// What the annotation means, when the file says: its kind, its fields by name, and the PIDs of
// what it applies to.
function semanticRows(semantic) {
    if (!semantic || typeof semantic !== 'object') return [];
    const fields = Array.isArray(semantic.fields) ? semantic.fields.filter((f) => Array.isArray(f) && f.length >= 2) : [];
    return [['Meaning', semantic.kind], ...fields.map(([name, value]) => [String(name), value]),
        ['Applies to', Array.isArray(semantic.appliesTo) ? semantic.appliesTo.join(', ') : undefined]];
}

let down = null;
renderer.domElement.addEventListener('pointerdown', (event) => { down = { x: event.clientX, y: event.clientY }; });
renderer.domElement.addEventListener('pointerup', (event) => {
    if (!down || !model.shown) return;
    const moved = Math.hypot(event.clientX - down.x, event.clientY - down.y);
    down = null;
    if (moved > DRAG_PX) return;
    const rect = renderer.domElement.getBoundingClientRect();
    showPick(pick(event.clientX - rect.left, event.clientY - rect.top));
});

// --- opening other files ---

async function openFile(file) {
    if (!file) return;
    await open(new Uint8Array(await file.arrayBuffer()), file.name);
}

const drop = $('drop');
for (const type of ['dragenter', 'dragover']) {
    document.addEventListener(type, (event) => {
        event.preventDefault();
        drop.classList.add('over');
    });
}
document.addEventListener('dragleave', () => drop.classList.remove('over'));
document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    openFile(event.dataTransfer && event.dataTransfer.files[0]);
});
$('file').addEventListener('change', (event) => openFile(event.target.files[0]));
$('fit').addEventListener('click', () => fitAll(true));
window.addEventListener('resize', resize);

// Tests read the camera the page draws with (to cast their own rays) and wait for `ready`.
window.velmViewer = {
    camera: () => ({
        projection: camera.projectionMatrix.toArray(),
        view: camera.matrixWorldInverse.toArray(),
    }),
};

resetControls();
resize();
const embedded = $('velm-model');
if (embedded && embedded.textContent.trim() && !embedded.textContent.startsWith('@')) {
    open(base64ToBytes(embedded.textContent), embedded.dataset.name || 'model.glb');
} else {
    $('title').textContent = 'No model';
    document.body.dataset.state = 'ready';
}
