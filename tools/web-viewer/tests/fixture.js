// SPDX-License-Identifier: Apache-2.0
// A small .glb laid out as velm-scene's writer lays out its files (Root with the unit scale,
// Geometry and PMI below it, faces with PIDs, annotations in their material, one with its
// meaning, two views, two captures each showing one annotation, one with a clipping plane), and
// the page of it: the viewer tested on a model whose every answer is known here, whatever the
// writer makes of the real models.
//
//   node fixture.js VIEWER_HTML OUT.html
'use strict';
const fs = require('node:fs');

const MM = 0.001;
const [sx, sy, sz] = [40, 30, 10]; // a block, in millimetres

const json = {
    asset: { version: '2.0', generator: 'velm-scene' },
    extensionsUsed: ['KHR_materials_unlit'],
    scene: 0, scenes: [], nodes: [], meshes: [], materials: [], accessors: [], bufferViews: [], buffers: [], cameras: [],
};
const chunks = [];
let length = 0;

function accessor(values, type, componentType, target) {
    const Type = componentType === 5126 ? Float32Array : Uint32Array;
    const bytes = Buffer.from(new Type(values).buffer);
    json.bufferViews.push({ buffer: 0, byteOffset: length, byteLength: bytes.length, target });
    chunks.push(bytes);
    length += bytes.length;
    const count = values.length / (type === 'VEC3' ? 3 : 1);
    const entry = { bufferView: json.bufferViews.length - 1, componentType, count, type };
    if (type === 'VEC3') {
        entry.min = [0, 1, 2].map((k) => Math.min(...values.filter((_, i) => i % 3 === k)));
        entry.max = [0, 1, 2].map((k) => Math.max(...values.filter((_, i) => i % 3 === k)));
    }
    json.accessors.push(entry);
    return json.accessors.length - 1;
}

function material(name, colour, unlit) {
    json.materials.push({
        name, pbrMetallicRoughness: { baseColorFactor: colour, metallicFactor: 0, roughnessFactor: 0.8 },
        ...(unlit ? { extensions: { KHR_materials_unlit: {} } } : {}),
    });
    return json.materials.length - 1;
}

const grey = material('grey', [0.6, 0.62, 0.65, 1], false);
const black = material('edges', [0, 0, 0, 1], true);
const annotation = material('VELM annotation', [0, 0.45, 1, 1], true);

// The block's six faces, one primitive each.
const corners = (axis, sign) => {
    const half = [sx / 2, sy / 2, sz / 2];
    const [u, v] = [0, 1, 2].filter((k) => k !== axis);
    const out = [];
    for (const [a, b] of [[-1, -1], [1, -1], [1, 1], [-1, 1]]) {
        const p = [0, 0, 0];
        p[axis] = sign * half[axis];
        p[u] = a * half[u];
        p[v] = b * half[v];
        out.push(...p);
    }
    return out;
};
const faces = [];
const edgePoints = [];
[[2, 1], [2, -1], [0, 1], [0, -1], [1, 1], [1, -1]].forEach(([axis, sign], f) => {
    const positions = corners(axis, sign);
    const normal = [0, 0, 0];
    normal[axis] = sign;
    const flip = (axis === 1) !== (sign < 0); // counter-clockwise seen from outside
    faces.push({
        attributes: { POSITION: accessor(positions, 'VEC3', 5126, 34962), NORMAL: accessor([...normal, ...normal, ...normal, ...normal], 'VEC3', 5126, 34962) },
        indices: accessor(flip ? [0, 2, 1, 0, 3, 2] : [0, 1, 2, 0, 2, 3], 'SCALAR', 5125, 34963),
        material: grey, mode: 4, extras: { pid: `block-face-${f + 1}`, entityId: 100 + f },
    });
    for (let i = 0; i < 4; ++i) edgePoints.push(...positions.slice(i * 3, i * 3 + 3), ...positions.slice(((i + 1) % 4) * 3, ((i + 1) % 4) * 3 + 3));
});
faces.push({ attributes: { POSITION: accessor(edgePoints, 'VEC3', 5126, 34962) }, material: black, mode: 1 });
json.meshes.push({ name: 'Block', primitives: faces, extras: { displayName: 'Block body', pid: 'block' } });

// Two annotations: a frame with a cross in it, on the top face and in front of the block.
function annotationMesh(name, centre, right, up, size) {
    const at = (a, b) => [0, 1, 2].map((k) => centre[k] + right[k] * a * size + up[k] * b * size);
    const points = [];
    const frame = [[-2, -1], [2, -1], [2, 1], [-2, 1]];
    frame.forEach((p, i) => points.push(...at(...p), ...at(...frame[(i + 1) % 4])));
    points.push(...at(-1.5, -0.5), ...at(1.5, 0.5), ...at(-1.5, 0.5), ...at(1.5, -0.5));
    json.meshes.push({ name, primitives: [{ attributes: { POSITION: accessor(points, 'VEC3', 5126, 34962) }, material: annotation, mode: 1 }] });
    return json.meshes.length - 1;
}
const flatness = annotationMesh('Flatness', [0, 0, sz / 2 + 0.5], [1, 0, 0], [0, 1, 0], 3);
const size = annotationMesh('Size', [0, -sy / 2 - 0.5, 0], [1, 0, 0], [0, 0, 1], 2);
const annotations = [
    {
        name: 'FlatnessGeomTol', mesh: flatness, pid: 'pmi-flatness', text: 'FLATNESS 0.05', anchor: [-6, -3, 5.5],
        semantic: { kind: 'flatness', fields: [['tolerance', 0.05], ['unit', 'mm']], appliesTo: ['block-face-1'] },
    },
    { name: 'LinearDimension', mesh: size, pid: 'pmi-size', text: '40 ±0.1', anchor: [-4, -15.5, -2] },
];

json.cameras.push({ type: 'perspective', perspective: { yfov: 0.7, aspectRatio: 1.5, znear: 0.01, zfar: 1 } });
json.cameras.push({ type: 'orthographic', orthographic: { xmag: 0.03, ymag: 0.02, znear: 0.001, zfar: 1 } });
// Camera nodes under Root (in millimetres): looking down at the top, and at the front, each
// view showing one annotation.
const views = [
    { name: 'Top', camera: 0, translation: [4, 3, 70], rotation: [0, 0, 0, 1], annotations: ['pmi-flatness'] }, // a little off the centre
    { name: 'Front', camera: 1, translation: [0, -80, 0], rotation: [Math.SQRT1_2, 0, 0, Math.SQRT1_2], annotations: ['pmi-size'] },
];

function node(def) {
    json.nodes.push(def);
    return json.nodes.length - 1;
}

// One Root copy per scene (a node has one parent); meshes shared.
function root(shown) {
    const geometry = node({ name: 'Geometry', children: [node({ name: 'Block', mesh: 0 })] });
    const pmi = node({
        name: 'PMI',
        children: annotations.filter((a) => shown.includes(a.pid)).map((a) => node({
            name: a.name, mesh: a.mesh,
            extras: {
                velm: {
                    kind: 'annotation', pid: a.pid, texts: [{ string: a.text, anchor: a.anchor, direction: [1, 0, 0], normal: [0, 0, 1], height: 2.5 }], links: ['block-face-1'],
                    ...(a.semantic ? { semantic: a.semantic } : {}),
                },
            },
        })),
    });
    const cameras = views.map((v) => node({ name: v.name, camera: v.camera, translation: v.translation, rotation: v.rotation, extras: { velm: { kind: 'view', name: v.name, annotations: v.annotations } } }));
    // glTF is Y-up; the model is Z-up: the root turns it, and scales millimetres to metres.
    const rootIndex = node({ name: 'Root', children: [geometry, pmi, ...cameras], rotation: [-Math.SQRT1_2, 0, 0, Math.SQRT1_2], scale: [MM, MM, MM] });
    return { rootIndex, cameras };
}

const all = root(annotations.map((a) => a.pid));
json.scenes.push({ name: 'All', nodes: [all.rootIndex], extras: { velm: { views: views.map((v, i) => ({ name: v.name, node: all.cameras[i] })) } } });
// The front one a section through the middle: the plane's normal, first x second = -y, points
// at the camera, at the half cut away.
const middle = { origin: [0, 0, 0], first: [-1, 0, 0], second: [0, 0, -1] };
[['Top capture', 0, ['pmi-flatness']], ['Front capture', 1, ['pmi-size'], middle]].forEach(([name, view, shown, clippingPlane]) => {
    const copy = root(shown);
    const velm = { kind: 'capture', name, view: views[view].name, camera: copy.cameras[view], annotations: shown, ...(clippingPlane ? { clippingPlane } : {}) };
    json.scenes.push({ name, nodes: [copy.rootIndex], extras: { velm } });
});

json.buffers.push({ byteLength: length });
const pad = (buffer, byte) => Buffer.concat([buffer, Buffer.alloc((4 - (buffer.length % 4)) % 4, byte)]);
const jsonChunk = pad(Buffer.from(JSON.stringify(json)), 0x20);
const binChunk = pad(Buffer.concat(chunks), 0);
const header = Buffer.alloc(12);
header.writeUInt32LE(0x46546c67, 0);
header.writeUInt32LE(2, 4);
header.writeUInt32LE(12 + 8 + jsonChunk.length + 8 + binChunk.length, 8);
const chunkHeader = (chunk, type) => {
    const h = Buffer.alloc(8);
    h.writeUInt32LE(chunk.length, 0);
    h.writeUInt32LE(type, 4);
    return h;
};
const glb = Buffer.concat([header, chunkHeader(jsonChunk, 0x4e4f534a), jsonChunk, chunkHeader(binChunk, 0x004e4942), binChunk]);

const [template, out] = process.argv.slice(2);
const page = fs.readFileSync(template, 'utf8')
    .replace('@VELM_TITLE@', 'fixture.glb').replace('@VELM_NAME@', 'fixture.glb')
    .replace('@VELM_MODEL@', () => glb.toString('base64'));
fs.writeFileSync(out, page);
