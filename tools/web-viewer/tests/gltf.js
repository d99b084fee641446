// SPDX-License-Identifier: Apache-2.0
// The test's own reading of a .glb, independent of the page and of three.js: the JSON and the
// binary chunk, accessors, node world matrices of a scene, camera projections, and rays.
'use strict';

const COMPONENTS = { SCALAR: 1, VEC2: 2, VEC3: 3, VEC4: 4, MAT4: 16 };
const TYPES = {
    5120: Int8Array, 5121: Uint8Array, 5122: Int16Array, 5123: Uint16Array, 5125: Uint32Array, 5126: Float32Array,
};

function parseGlb(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (view.getUint32(0, true) !== 0x46546c67) throw new Error('not a binary glTF');
    let json = null;
    let bin = null;
    for (let at = 12; at + 8 <= view.getUint32(8, true);) {
        const length = view.getUint32(at, true);
        const type = view.getUint32(at + 4, true);
        const chunk = bytes.subarray(at + 8, at + 8 + length);
        if (type === 0x4e4f534a) json = JSON.parse(Buffer.from(chunk).toString('utf8'));
        if (type === 0x004e4942) bin = chunk;
        at += 8 + length;
    }
    return { json, bin };
}

// The glb a page of velm-scene view carries, as the page itself would decode it.
function glbOfPage(html) {
    const match = /<script id="velm-model"[^>]*>([^<]*)<\/script>/.exec(html);
    if (!match) throw new Error('the page holds no model');
    return parseGlb(new Uint8Array(Buffer.from(match[1], 'base64')));
}

// An accessor's elements as arrays of numbers (normalised integers left as stored).
function readAccessor(gltf, index) {
    const accessor = gltf.json.accessors[index];
    const n = COMPONENTS[accessor.type];
    const Type = TYPES[accessor.componentType];
    const bufferView = gltf.json.bufferViews[accessor.bufferView];
    const stride = bufferView.byteStride || n * Type.BYTES_PER_ELEMENT;
    const start = gltf.bin.byteOffset + (bufferView.byteOffset || 0) + (accessor.byteOffset || 0);
    const view = new DataView(gltf.bin.buffer);
    const getter = {
        5120: 'getInt8', 5121: 'getUint8', 5122: 'getInt16', 5123: 'getUint16', 5125: 'getUint32', 5126: 'getFloat32',
    }[accessor.componentType];
    const out = [];
    for (let i = 0; i < accessor.count; ++i) {
        const element = [];
        for (let c = 0; c < n; ++c) element.push(view[getter](start + i * stride + c * Type.BYTES_PER_ELEMENT, true));
        out.push(n === 1 ? element[0] : element);
    }
    return out;
}

// 4x4 matrices as column-major arrays of 16, as glTF stores them.
function multiply(a, b) {
    const out = new Array(16).fill(0);
    for (let c = 0; c < 4; ++c) for (let r = 0; r < 4; ++r) for (let k = 0; k < 4; ++k) out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return out;
}

function localMatrix(node) {
    if (node.matrix) return node.matrix.slice();
    const [x, y, z, w] = node.rotation || [0, 0, 0, 1];
    const [sx, sy, sz] = node.scale || [1, 1, 1];
    const [tx, ty, tz] = node.translation || [0, 0, 0];
    return [
        (1 - 2 * (y * y + z * z)) * sx, 2 * (x * y + z * w) * sx, 2 * (x * z - y * w) * sx, 0,
        2 * (x * y - z * w) * sy, (1 - 2 * (x * x + z * z)) * sy, 2 * (y * z + x * w) * sy, 0,
        2 * (x * z + y * w) * sz, 2 * (y * z - x * w) * sz, (1 - 2 * (x * x + y * y)) * sz, 0,
        tx, ty, tz, 1,
    ];
}

// Every node of scene `index` with its world matrix: [{ index, node, world }].
function sceneNodes(gltf, index) {
    const out = [];
    const visit = (nodeIndex, parent) => {
        const node = gltf.json.nodes[nodeIndex];
        const world = multiply(parent, localMatrix(node));
        out.push({ index: nodeIndex, node, world });
        for (const child of node.children || []) visit(child, world);
    };
    const identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
    for (const root of gltf.json.scenes[index].nodes || []) visit(root, identity);
    return out;
}

// The general inverse of a 4x4 matrix (cofactors), for the page's projection times view.
function invert(m) {
    const inv = new Array(16);
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    return inv.map((v) => v / det);
}

function transformPoint(m, p) {
    const w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    return [0, 1, 2].map((r) => (m[r] * p[0] + m[r + 4] * p[1] + m[r + 8] * p[2] + m[r + 12]) / w);
}

function viewOfCamera(m) {
    // A camera node's world matrix: rotation and translation, and the scale of the nodes above
    // it, which a camera does not take (its view is in metres whatever the model's unit).
    const s = Math.hypot(m[0], m[1], m[2]);
    const out = new Array(16).fill(0);
    for (let r = 0; r < 3; ++r) for (let c = 0; c < 3; ++c) out[c * 4 + r] = m[r * 4 + c] / s;
    for (let r = 0; r < 3; ++r) out[12 + r] = -(out[r] * m[12] + out[r + 4] * m[13] + out[r + 8] * m[14]);
    out[15] = 1;
    return out;
}

// The projection of a glTF camera drawn into a canvas of `aspect` (width / height): the
// camera's vertical field (or magnification) is kept unless the canvas is narrower than the
// camera's aspect ratio, in which case its horizontal one is. Returns a function from a world
// point to canvas pixels { x, y, depth } (depth in the camera's -z, null behind it).
function cameraProjection(gltf, nodeIndex, world, width, height) {
    const node = gltf.json.nodes[nodeIndex];
    const camera = gltf.json.cameras[node.camera];
    const view = viewOfCamera(world);
    const aspect = width / height;
    let project;
    if (camera.type === 'orthographic') {
        const { xmag, ymag } = camera.orthographic;
        const half = Math.max(ymag, xmag / aspect);
        project = (p) => [p[0] / (half * aspect), p[1] / half];
    } else {
        const { yfov, aspectRatio } = camera.perspective;
        const tanHalf = Math.tan(yfov / 2) * Math.max(1, (aspectRatio || aspect) / aspect);
        project = (p) => (p[2] >= 0 ? null : [p[0] / (-p[2] * tanHalf * aspect), p[1] / (-p[2] * tanHalf)]);
    }
    return (point) => {
        const p = transformPoint(view, point);
        const ndc = project(p);
        if (!ndc) return null;
        return { x: (ndc[0] + 1) / 2 * width, y: (1 - ndc[1]) / 2 * height, depth: -p[2] };
    };
}

// Vertex positions of a primitive in world space, and its element indices.
function primitiveGeometry(gltf, primitive, world) {
    const positions = readAccessor(gltf, primitive.attributes.POSITION).map((p) => transformPoint(world, p));
    const indices = primitive.indices !== undefined ? readAccessor(gltf, primitive.indices) : positions.map((_, i) => i);
    return { positions, indices };
}

// Line segments of a LINES or LINE_STRIP primitive as pairs of world points.
function lineSegments(gltf, primitive, world) {
    const { positions, indices } = primitiveGeometry(gltf, primitive, world);
    const segments = [];
    const step = primitive.mode === 1 ? 2 : 1;
    for (let i = 0; i + 1 < indices.length; i += step) segments.push([positions[indices[i]], positions[indices[i + 1]]]);
    return segments;
}

// Ray and triangle (Möller-Trumbore): the distance along the ray, or null.
function rayTriangle(origin, direction, a, b, c) {
    const sub = (u, v) => [u[0] - v[0], u[1] - v[1], u[2] - v[2]];
    const cross = (u, v) => [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    const dot = (u, v) => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const e1 = sub(b, a);
    const e2 = sub(c, a);
    const p = cross(direction, e2);
    const det = dot(e1, p);
    if (Math.abs(det) < 1e-18) return null;
    const t0 = sub(origin, a);
    const u = dot(t0, p) / det;
    if (u < 0 || u > 1) return null;
    const q = cross(t0, e1);
    const v = dot(direction, q) / det;
    if (v < 0 || u + v > 1) return null;
    const t = dot(e2, q) / det;
    return t > 0 ? t : null;
}

module.exports = {
    parseGlb, glbOfPage, readAccessor, sceneNodes, transformPoint, multiply, invert, cameraProjection,
    primitiveGeometry, lineSegments, rayTriangle,
};
