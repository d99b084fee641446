// SPDX-License-Identifier: Apache-2.0
// A page of velm-scene view in headless chromium: it opens cleanly on the first saved view (else
// on the whole model from above) and draws the model; each view and each capture shows its
// annotations, and only those, where its camera puts them (worked out here from the page's own
// glb, not asked of the page), a view as much of them as its capture; a clipping plane cuts the
// model and the cut shows; picking names faces, cuts and annotations (with their meaning); the
// tree hides branches; a dropped .glb replaces the model.
//
//   node --test viewer.test.js PAGE.html SCREENSHOT_DIR [OTHER_PAGE.html]
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const browser = require('./browser.js');
const gltf = require('./gltf.js');

const [pageFile, shotDir, otherPageFile] = process.argv.slice(2);
const BACKGROUND = [0x39, 0x41, 0x4d]; // the page's clear colour
const SECTION = [0xd0, 0x63, 0x3f]; // what the page draws where a clipping plane cuts a solid
const ANNOTATION_MATERIAL = 'VELM annotation';

const model = gltf.glbOfPage(fs.readFileSync(pageFile, 'utf8'));
const { json } = model;

let chromium;
let opened;
before(async () => {
    chromium = await browser.launch();
    opened = await browser.openPage(chromium, pageFile);
});
after(async () => {
    if (chromium) await chromium.close();
});

// --- pixels ---

const near = (a, b, tolerance) => Math.abs(a[0] - b[0]) <= tolerance && Math.abs(a[1] - b[1]) <= tolerance && Math.abs(a[2] - b[2]) <= tolerance;
const pixel = (image, x, y) => {
    const i = (y * image.width + x) * 4;
    return [image.data[i], image.data[i + 1], image.data[i + 2]];
};

function countPixels(image, predicate) {
    let count = 0;
    for (let y = 0; y < image.height; ++y) for (let x = 0; x < image.width; ++x) if (predicate(pixel(image, x, y), x, y)) ++count;
    return count;
}

function differingFraction(a, b) {
    let differing = 0;
    for (let i = 0; i < a.data.length; i += 4) {
        if (!near([a.data[i], a.data[i + 1], a.data[i + 2]], [b.data[i], b.data[i + 1], b.data[i + 2]], 8)) ++differing;
    }
    return differing / (a.width * a.height);
}

const srgb = (linear) => Math.round(255 * (linear <= 0.0031308 ? 12.92 * linear : 1.055 * linear ** (1 / 2.4) - 0.055));

// The colour annotations are drawn in: their unlit material's base colour on the screen (null
// for a model without annotations).
function annotationColour() {
    const material = (json.materials || []).find((m) => m.name === ANNOTATION_MATERIAL);
    if (!material) return null;
    const factor = (material.pbrMetallicRoughness && material.pbrMetallicRoughness.baseColorFactor) || [1, 1, 1, 1];
    return factor.slice(0, 3).map(srgb);
}

function shotPath(name) {
    return path.join(shotDir, `${name.replace(/[^A-Za-z0-9._-]+/g, '_')}.png`);
}

// Marks in mask the pixels of a projected triangle and those within margin pixels of it.
function markTriangle(mask, width, height, [a, b, c], margin) {
    const area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const sign = area < 0 ? -1 : 1;
    const edges = [[a, b], [b, c], [c, a]];
    const left = Math.max(0, Math.floor(Math.min(a.x, b.x, c.x) - margin));
    const right = Math.min(width - 1, Math.ceil(Math.max(a.x, b.x, c.x) + margin));
    const top = Math.max(0, Math.floor(Math.min(a.y, b.y, c.y) - margin));
    const bottom = Math.min(height - 1, Math.ceil(Math.max(a.y, b.y, c.y) + margin));
    for (let y = top; y <= bottom; ++y) {
        for (let x = left; x <= right; ++x) {
            // Inside every edge's line, or no further than the margin outside it.
            const inside = edges.every(([p, q]) => {
                const length = Math.hypot(q.x - p.x, q.y - p.y) || 1;
                return (sign * ((q.x - p.x) * (y + 0.5 - p.y) - (q.y - p.y) * (x + 0.5 - p.x))) / length >= -margin;
            });
            if (inside) mask[y * width + x] = 1;
        }
    }
}

// The part of the segment from a to b (pixels) inside the box, or null (Liang-Barsky).
function clipToBox(a, b, left, top, right, bottom) {
    const d = { x: b.x - a.x, y: b.y - a.y };
    let t0 = 0;
    let t1 = 1;
    for (const [p, q] of [[-d.x, a.x - left], [d.x, right - a.x], [-d.y, a.y - top], [d.y, bottom - a.y]]) {
        if (p === 0) {
            if (q < 0) return null;
        } else if (p < 0) {
            t0 = Math.max(t0, q / p);
        } else {
            t1 = Math.min(t1, q / p);
        }
    }
    if (t0 > t1) return null;
    return [{ x: a.x + d.x * t0, y: a.y + d.y * t0 }, { x: a.x + d.x * t1, y: a.y + d.y * t1 }];
}

// --- the model, read here ---

const isFace = (primitive) => primitive.mode === undefined || primitive.mode === 4;
const isLine = (primitive) => primitive.mode === 1 || primitive.mode === 3;
const velm = (node) => (node.extras && node.extras.velm) || {};

function annotationNodes(sceneIndex) {
    return gltf.sceneNodes(model, sceneIndex).filter(({ node }) => velm(node).kind === 'annotation' && node.mesh !== undefined);
}

function annotationSegments(entry) {
    const segments = [];
    for (const primitive of json.meshes[entry.node.mesh].primitives) {
        if (isLine(primitive)) segments.push(...gltf.lineSegments(model, primitive, entry.world));
    }
    return segments;
}

function captures() {
    return (json.scenes || []).map((scene, index) => ({ index, velm: (scene.extras && scene.extras.velm) || {} }))
        .filter((scene) => scene.index > 0 && scene.velm.kind === 'capture');
}

// The saved views and captures as the file gives them: the scene each is drawn from, its camera
// node, the PIDs of the annotations it shows and its clipping plane. A view holds no plane of
// its own: it has its capture's (the capture that names the view).
function savedChoices() {
    const list = captures().map((c) => ({
        kind: 'capture', name: c.velm.name, scene: c.index, camera: c.velm.camera, annotations: c.velm.annotations || [], clip: c.velm.clippingPlane, view: c.velm.view,
    }));
    const views = (velm(json.scenes[0]).views || []).map((v) => {
        const capture = list.find((c) => c.view === v.name);
        return { kind: 'view', name: v.name, scene: 0, camera: v.node, annotations: velm(json.nodes[v.node]).annotations || [], clip: capture && capture.clip, capture };
    });
    return [...views, ...list];
}

function worldOfNode(nodeIndex, sceneIndex) {
    for (const index of [sceneIndex, ...json.scenes.keys()]) {
        const entry = gltf.sceneNodes(model, index).find((e) => e.index === nodeIndex);
        if (entry) return entry.world;
    }
    throw new Error(`node ${nodeIndex} is in no scene`);
}

// Projects with the matrices the page draws with (for picking: where to click, and which face
// a ray through that pixel meets first in the model read here).
async function pageProjection(page, width, height) {
    const { projection, view } = await page.evaluate(() => window.velmViewer.camera());
    const clip = gltf.multiply(projection, view);
    const unclip = gltf.invert(clip);
    return {
        toPixel(p) {
            const c = gltf.transformPoint(clip, p);
            return { x: (c[0] + 1) / 2 * width, y: (1 - c[1]) / 2 * height, z: c[2] };
        },
        ray(x, y) {
            const ndc = [x / width * 2 - 1, 1 - y / height * 2];
            const from = gltf.transformPoint(unclip, [...ndc, -1]);
            const to = gltf.transformPoint(unclip, [...ndc, 1]);
            const d = [to[0] - from[0], to[1] - from[1], to[2] - from[2]];
            const length = Math.hypot(...d);
            return { origin: from, direction: d.map((v) => v / length) };
        },
    };
}

// A body's name: its node's where the node names the body, else its mesh's extras', else the
// mesh's own.
function bodyName(node, mesh) {
    const own = velm(node);
    if (own.kind === 'body' && own.displayName !== undefined) return own.displayName;
    return (mesh.extras && mesh.extras.displayName) || mesh.name;
}

// Every face of a scene as world triangles (each with its normal, by its winding), with its
// PID, material and area.
function faces(sceneIndex = 0) {
    const list = [];
    for (const entry of gltf.sceneNodes(model, sceneIndex)) {
        if (entry.node.mesh === undefined || velm(entry.node).kind === 'annotation') continue;
        json.meshes[entry.node.mesh].primitives.forEach((primitive, p) => {
            if (!isFace(primitive)) return;
            const { positions, indices } = gltf.primitiveGeometry(model, primitive, entry.world);
            // A body's faces are ranges of its primitive (the mesh's extras.faces); a primitive
            // without them is one face.
            const mesh = json.meshes[entry.node.mesh];
            const ranges = ((mesh.extras && mesh.extras.faces) || []).filter((r) => r[1] === p);
            const whole = [[primitive.extras && primitive.extras.pid, p, 0, indices.length / 3]];
            for (const [pid, , first, count] of ranges.length ? ranges : whole) {
                const triangles = [];
                let area = 0;
                for (let i = 3 * first; i + 2 < 3 * (first + count); i += 3) {
                    const [a, b, c] = [positions[indices[i]], positions[indices[i + 1]], positions[indices[i + 2]]];
                    const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
                    const v = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
                    const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
                    const triangleArea = Math.hypot(...n) / 2;
                    triangles.push({ a, b, c, n, area: triangleArea });
                    area += triangleArea;
                }
                list.push({ id: `${entry.index}/${entry.node.mesh}/${p}/${first}`, pid, body: bodyName(entry.node, mesh), material: primitive.material, triangles, area });
            }
        });
    }
    return list;
}

// --- the tests ---

test('the page opens with no console error on the first saved view, else on the whole model, which it shows from above', async () => {
    const { page, errors } = opened;
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'ready');
    assert.deepEqual(errors, []);
    const image = await browser.shoot(page, shotPath('open'));
    const drawn = countPixels(image, (p) => !near(p, BACKGROUND, 2));
    assert.ok(drawn > image.width * image.height * 0.02, `only ${drawn} pixels drawn`);
    const active = await page.evaluate(() => [...document.querySelectorAll('#views button.active')].map((b) => [b.dataset.kind, b.dataset.name]));
    const views = velm(json.scenes[0]).views || [];
    assert.deepEqual(active, [views.length > 0 ? ['view', views[0].name] : ['all', 'All']]);
    // The whole model: the view matrix's rows are the camera's axes in the world: glTF's +Y (the
    // model's Z) is up on the screen, and the camera looks down at it from the front, right and
    // top at once.
    await browser.choose(page, 'all', 'All');
    const { view } = await page.evaluate(() => window.velmViewer.camera());
    const up = [view[1], view[5], view[9]];
    const back = [view[2], view[6], view[10]];
    assert.ok(up[1] > 0.5, `the world's up is drawn along ${up}`);
    const isometric = 1 / Math.sqrt(3);
    assert.ok(back.every((v) => Math.abs(v - isometric) < 0.02), `the camera looks along ${back.map((v) => -v)}`);
});

// Rays against every triangle of the faces: the hits, nearest first.
function hitsAlong(triangles, ray) {
    const hits = [];
    for (const t of triangles) {
        const distance = gltf.rayTriangle(ray.origin, ray.direction, t.a, t.b, t.c);
        if (distance !== null) hits.push({ distance, face: t.face, triangle: t });
    }
    return hits.sort((a, b) => a.distance - b.distance);
}

// The largest faces of scene 0 whose centre is in sight: the pixel of their largest triangle's
// centre, where a ray through it meets that face first, clearly ahead of any other.
function faceCentresInSight(projection, image, count = 40) {
    const all = faces();
    const triangles = all.flatMap((face) => face.triangles.map((t) => ({ ...t, face })));
    const found = [];
    for (const face of [...all].sort((a, b) => b.area - a.area).slice(0, count)) {
        const t = face.triangles.reduce((a, b) => (b.area > a.area ? b : a));
        const centre = [0, 1, 2].map((k) => (t.a[k] + t.b[k] + t.c[k]) / 3);
        const at = projection.toPixel(centre);
        const x = Math.floor(at.x) + 0.5;
        const y = Math.floor(at.y) + 0.5;
        if (!(x > 5 && y > 5 && x < image.width - 5 && y < image.height - 5 && Math.abs(at.z) < 1)) continue;
        const hits = hitsAlong(triangles, projection.ray(x, y));
        const other = hits.find((h) => h.face !== hits[0].face);
        if (hits.length && hits[0].face === face && (!other || other.distance > hits[0].distance * 1.001)) {
            const length = Math.hypot(...t.n);
            found.push({ face, x, y, normal: t.n.map((v) => v / length) });
        }
    }
    return found;
}

test('picking the centre of a face reports its PID, and the background nothing', async () => {
    const { page } = opened;
    await browser.choose(page, 'all', 'All');
    const image = await browser.shoot(page);
    const projection = await pageProjection(page, image.width, image.height);
    assert.ok(faces().length > 0, 'the model has no faces');
    // A centre no annotation is drawn near: a click there on an annotation picks the annotation.
    const colour = annotationColour();
    const clear = (c) => !colour || [...Array(13 * 13).keys()].every((i) =>
        !near(pixel(image, Math.floor(c.x) + (i % 13) - 6, Math.floor(c.y) + Math.floor(i / 13) - 6), colour, 6));
    const chosen = faceCentresInSight(projection, image).find(clear);
    assert.ok(chosen, 'no face of the model shows its centre clear of annotations');
    const picked = await browser.pickAt(page, chosen.x, chosen.y);
    assert.equal(picked.kind, 'face');
    assert.equal(picked.pid, chosen.face.pid, `face ${chosen.face.id} at (${chosen.x}, ${chosen.y})`);
    assert.equal(picked.name, chosen.face.body);

    const corner = [[2, 2], [image.width - 3, 2], [2, image.height - 3], [image.width - 3, image.height - 3]]
        .find(([x, y]) => near(pixel(image, x, y), BACKGROUND, 2));
    if (corner) {
        const nothing = await browser.pickAt(page, corner[0] + 0.5, corner[1] + 0.5);
        assert.equal(nothing.kind, undefined);
    }
});

const luminance = (p) => 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];

test('the model stands out from the background, faces turned differently are shaded differently, and edges are darker than the faces', async () => {
    const { page } = opened;
    await browser.choose(page, 'all', 'All');
    const image = await browser.shoot(page, shotPath('whole-model'));
    const projection = await pageProjection(page, image.width, image.height);
    const centres = faceCentresInSight(projection, image).map((c) => ({ ...c, l: luminance(pixel(image, Math.floor(c.x), Math.floor(c.y))) }));
    assert.ok(centres.length > 0, 'no face of the model shows its centre');
    const background = luminance(BACKGROUND);
    const standing = centres.filter((c) => Math.abs(c.l - background) >= 40).length;
    assert.ok(standing >= centres.length * 0.75, `${standing} of ${centres.length} faces stand out from the background`);
    // Faces of one colour turned at least 45 degrees apart: most of them differ in brightness.
    const pairs = [];
    for (let i = 0; i < centres.length; ++i) {
        for (let j = i + 1; j < centres.length; ++j) {
            const [a, b] = [centres[i], centres[j]];
            const cos = a.normal[0] * b.normal[0] + a.normal[1] * b.normal[1] + a.normal[2] * b.normal[2];
            if (a.face.material === b.face.material && cos < Math.SQRT1_2) pairs.push(Math.abs(a.l - b.l));
        }
    }
    const shaded = pairs.filter((d) => d >= 8).length;
    assert.ok(shaded >= pairs.length / 2, `${shaded} of ${pairs.length} pairs of faces turned apart are shaded apart`);

    // Edges in sight (no face in front of their middle) are darker than the faces they bound.
    const triangles = faces().flatMap((face) => face.triangles.map((t) => ({ ...t, face })));
    const segments = [];
    for (const entry of gltf.sceneNodes(model, 0)) {
        if (entry.node.mesh === undefined || velm(entry.node).kind === 'annotation') continue;
        for (const primitive of json.meshes[entry.node.mesh].primitives) {
            if (isLine(primitive)) segments.push(...gltf.lineSegments(model, primitive, entry.world));
        }
    }
    if (segments.length === 0) return; // a model without edges
    const size = Math.max(...triangles.flatMap((t) => [t.a, t.b, t.c]).map((p) => Math.hypot(...p)));
    let inSight = 0;
    let dark = 0;
    for (const [a, b] of segments.filter((_, i) => i % Math.ceil(segments.length / 400) === 0)) {
        const middle = [0, 1, 2].map((k) => (a[k] + b[k]) / 2);
        const at = projection.toPixel(middle);
        const [x, y] = [Math.floor(at.x), Math.floor(at.y)];
        if (!(x > 4 && y > 4 && x < image.width - 5 && y < image.height - 5) || !clearOfAnnotations(image, x, y, 4)) continue;
        const ray = projection.ray(x + 0.5, y + 0.5);
        const along = ray.direction.reduce((sum, d, k) => sum + d * (middle[k] - ray.origin[k]), 0);
        const first = hitsAlong(triangles, ray)[0];
        if (first && first.distance < along - size * 3e-3) continue;
        // The darkest of the model's pixels on the edge against the faces it bounds, a few
        // pixels off it on either side (the background left out: silhouettes have it on one).
        const [pa, pb] = [projection.toPixel(a), projection.toPixel(b)];
        const length = Math.hypot(pb.x - pa.x, pb.y - pa.y);
        if (length < 8) continue;
        const across = [-(pb.y - pa.y) / length, (pb.x - pa.x) / length];
        let onEdge = Infinity;
        for (let dy = -1; dy <= 1; ++dy) for (let dx = -1; dx <= 1; ++dx) {
            const p = pixel(image, x + dx, y + dy);
            if (!near(p, BACKGROUND, 3)) onEdge = Math.min(onEdge, luminance(p));
        }
        let around = Infinity;
        for (const side of [-4, 4]) {
            const p = pixel(image, Math.round(x + across[0] * side), Math.round(y + across[1] * side));
            if (!near(p, BACKGROUND, 3)) around = Math.min(around, luminance(p));
        }
        if (onEdge === Infinity || around === Infinity) continue;
        ++inSight;
        if (onEdge <= around * 0.7) ++dark;
    }
    assert.ok(inSight > 0 && dark >= inSight * 0.7, `${dark} of ${inSight} edges in sight drawn darker than the faces around them`);
});

test('each view and each capture shows its own annotations where its camera puts them, and no others', async (t) => {
    const list = savedChoices();
    if (list.length === 0) {
        t.skip('the model has no views or captures');
        return;
    }
    const { page } = opened;
    const colour = annotationColour();
    const isAnnotation = (p) => colour !== null && near(p, colour, 6);
    const images = [];
    const unframed = [];
    const annotationPixels = new Map();
    for (const choice of list) {
        const title = `${choice.kind} ${choice.name}`;
        await browser.choose(page, choice.kind, choice.name);
        const image = await browser.shoot(page, shotPath(`${choice.kind}-${choice.name}`));
        if (choice.kind === 'capture') images.push({ name: choice.name, image });
        const cameraNode = choice.camera;
        const camera = json.cameras[json.nodes[cameraNode].camera];
        const clipping = camera.perspective || camera.orthographic;
        const project = gltf.cameraProjection(model, cameraNode, worldOfNode(cameraNode, choice.scene), image.width, image.height);
        // An orthographic view shows all along its line of sight; a perspective one what lies
        // between its clip planes.
        const inDepth = (p) => p && (camera.type === 'orthographic' || (p.depth >= clipping.znear && (!clipping.zfar || p.depth <= clipping.zfar)));
        const clip = (pa, pb) => clipToBox(pa, pb, 1, 1, image.width - 2, image.height - 2);

        // A capture's scene holds what the capture says it shows; a view shows those of scene
        // 0 it lists.
        const listed = new Set(choice.annotations);
        const shown = annotationNodes(choice.scene).filter((e) => listed.has(velm(e.node).pid));
        if (choice.kind === 'capture') {
            assert.deepEqual(annotationNodes(choice.scene).map((e) => velm(e.node).pid).sort(), [...choice.annotations].sort());
        }

        // Every stroke drawn: points along the projected segments have annotation pixels by them.
        const mask = new Uint8Array(image.width * image.height);
        let samples = 0;
        let found = 0;
        for (const entry of shown) {
            for (const [a, b] of annotationSegments(entry)) {
                const ends = [project(a), project(b)];
                if (!inDepth(ends[0]) || !inDepth(ends[1])) continue;
                const clipped = clip(...ends);
                if (!clipped) continue;
                const [pa, pb] = clipped;
                const length = Math.hypot(pb.x - pa.x, pb.y - pa.y);
                const steps = Math.max(1, Math.ceil(length * 2));
                for (let s = 0; s <= steps; ++s) {
                    const x = Math.floor(pa.x + (pb.x - pa.x) * s / steps);
                    const y = Math.floor(pa.y + (pb.y - pa.y) * s / steps);
                    for (let dy = -2; dy <= 2; ++dy) for (let dx = -2; dx <= 2; ++dx) {
                        const mx = x + dx;
                        const my = y + dy;
                        if (mx >= 0 && my >= 0 && mx < image.width && my < image.height) mask[my * image.width + mx] = 1;
                    }
                    // Inner points only: the ends of a line are where rasterisers differ.
                    if (s === 0 || s === steps || length < 2 || s % 6 !== 3) continue;
                    ++samples;
                    let hit = false;
                    for (let dy = -1; dy <= 1 && !hit; ++dy) for (let dx = -1; dx <= 1 && !hit; ++dx) hit = isAnnotation(pixel(image, x + dx, y + dy));
                    if (hit) ++found;
                }
            }
        }
        // Their filled triangles (glyph strokes, arrow heads, frame fills) are theirs too.
        for (const entry of shown) {
            for (const primitive of json.meshes[entry.node.mesh].primitives) {
                if (isLine(primitive)) continue;
                const { positions, indices } = gltf.primitiveGeometry(model, primitive, entry.world);
                for (let i = 0; i + 2 < indices.length; i += 3) {
                    const corners = [0, 1, 2].map((k) => project(positions[indices[i + k]]));
                    if (!corners.every(inDepth)) continue;
                    markTriangle(mask, image.width, image.height, corners, 2);
                }
            }
        }
        if (shown.length > 0 && samples === 0) {
            // The file's camera frames none of them: nothing of theirs may show (checked below),
            // but the file, not the page, is at fault.
            unframed.push(title);
        } else if (shown.length > 0) {
            assert.ok(found >= samples * 0.9, `${title}: ${found} of ${samples} stroke points drawn`);
        }
        // Nothing of the annotation colour away from them: the others are hidden.
        const drawn = countPixels(image, isAnnotation);
        // (The outermost pixels aside: a line along the image's edge is clipped away above.)
        const inner = (x, y) => x > 1 && y > 1 && x < image.width - 2 && y < image.height - 2;
        const stray = countPixels(image, (p, x, y) => isAnnotation(p) && !mask[y * image.width + x] && inner(x, y));
        assert.ok(stray <= drawn * 0.02, `${title}: ${stray} of ${drawn} annotation pixels where none of its annotations is`);
        annotationPixels.set(choice, drawn);
    }
    // A view shows what its capture shows, about as much of it.
    for (const view of list.filter((c) => c.kind === 'view' && c.capture)) {
        const [mine, its] = [annotationPixels.get(view), annotationPixels.get(view.capture)];
        if (its === 0) {
            assert.equal(mine, 0, `view ${view.name} draws annotations, its capture none`);
        } else {
            assert.ok(mine >= its * 0.8 && mine <= its * 1.25, `view ${view.name}: ${mine} annotation pixels, its capture ${its}`);
        }
    }
    for (let i = 0; i < images.length; ++i) {
        for (let j = i + 1; j < images.length; ++j) {
            const fraction = differingFraction(images[i].image, images[j].image);
            assert.ok(fraction > 0.001, `captures ${images[i].name} and ${images[j].name} look the same`);
        }
    }
    if (unframed.length > 0) {
        const why = `the camera of ${unframed.join(', ')} frames none of its annotations in the file`;
        t.todo(why);
        assert.fail(why);
    }
});

// No annotation pixel within `radius` of (x, y).
function clearOfAnnotations(image, x, y, radius) {
    const colour = annotationColour();
    if (!colour) return true;
    for (let v = Math.max(0, y - radius); v <= Math.min(image.height - 1, y + radius); ++v) {
        for (let u = Math.max(0, x - radius); u <= Math.min(image.width - 1, x + radius); ++u) {
            if (near(pixel(image, u, v), colour, 6)) return false;
        }
    }
    return true;
}

test('a clipping plane cuts the model there, and the cut shows', async (t) => {
    const list = savedChoices().filter((c) => c.clip);
    if (list.length === 0) {
        t.skip('no view or capture of the model has a clipping plane');
        return;
    }
    const { page } = opened;
    const colour = annotationColour();
    const sub = (u, v) => [u[0] - v[0], u[1] - v[1], u[2] - v[2]];
    const dot = (u, v) => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const cross = (u, v) => [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
    for (const choice of list) {
        const title = `${choice.kind} ${choice.name}`;
        await browser.choose(page, choice.kind, choice.name);
        const image = await browser.shoot(page, shotPath(`cut-${choice.kind}-${choice.name}`));
        const projection = await pageProjection(page, image.width, image.height);
        // The plane in the world: given in the model's coordinates, those below Root. What it
        // cuts away is the side its normal (first x second) points to.
        const root = gltf.sceneNodes(model, choice.scene).find((e) => e.node.name === 'Root');
        const frame = root ? root.world : [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1];
        const origin = gltf.transformPoint(frame, choice.clip.origin);
        const along = (d) => sub(gltf.transformPoint(frame, d), gltf.transformPoint(frame, [0, 0, 0]));
        const normal = cross(along(choice.clip.first), along(choice.clip.second));
        const kept = (p) => dot(normal, sub(p, origin)) <= 0;
        const triangles = faces(choice.scene).flatMap((face) => face.triangles.map((tr) => ({ ...tr, face })));

        // What each pixel of a grid should show: the first face the cut leaves along its ray,
        // or, where that face is turned away (the ray went through the cut into a solid), the
        // cut; nothing where no face is left.
        const counts = { section: [0, 0], face: [0, 0], nothing: [0, 0] };
        let throughCut = null;
        let intoSection = null;
        for (let y = 4; y < image.height - 4; y += 9) {
            for (let x = 4; x < image.width - 4; x += 9) {
                const seen = pixel(image, x, y);
                if (colour && near(seen, colour, 6)) continue; // an annotation drawn over it
                const ray = projection.ray(x + 0.5, y + 0.5);
                const hits = [];
                for (const tr of triangles) {
                    const d = gltf.rayTriangle(ray.origin, ray.direction, tr.a, tr.b, tr.c);
                    if (d !== null) hits.push({ d, tr, at: ray.origin.map((o, k) => o + ray.direction[k] * d) });
                }
                hits.sort((a, b) => a.d - b.d);
                const first = hits.find((h) => kept(h.at));
                // Where two faces meet along the ray the page may draw either: not counted.
                if (first && hits.some((h) => h !== first && Math.abs(h.d - first.d) < first.d * 1e-4)) continue;
                const expected = !first ? 'nothing' : dot(first.tr.n, ray.direction) > 0 ? 'section' : 'face';
                const drawn = near(seen, SECTION, 6) ? 'section' : near(seen, BACKGROUND, 2) ? 'nothing' : 'face';
                counts[expected][0] += 1;
                if (drawn === expected) counts[expected][1] += 1;
                // Where to click: well away from annotations, which a click picks first.
                if (intoSection && throughCut || !clearOfAnnotations(image, x, y, 8)) continue;
                if (expected === 'section' && !intoSection) intoSection = { x, y };
                if (expected === 'face' && hits[0] !== first && !throughCut) throughCut = { x, y, pid: first.tr.face.pid };
            }
        }
        assert.ok(counts.section[0] + counts.face[0] > 0, `${title}: none of the model is left in sight`);
        for (const [kind, [expected, drawn]] of Object.entries(counts)) {
            assert.ok(drawn >= expected * 0.9, `${title}: ${drawn} of ${expected} pixels that should show ${kind} do`);
        }
        // A click goes through what the cut took away.
        if (intoSection) assert.equal((await browser.pickAt(page, intoSection.x + 0.5, intoSection.y + 0.5)).kind, 'section');
        if (throughCut) assert.equal((await browser.pickAt(page, throughCut.x + 0.5, throughCut.y + 0.5)).pid, throughCut.pid);
    }
});

test('choosing a saved view puts the camera where the view\'s camera is', async (t) => {
    const views = (velm(json.scenes[0]).views || []);
    if (views.length === 0) {
        t.skip('the model has no views');
        return;
    }
    const { page } = opened;
    const box = await browser.canvasBox(page);
    const [width, height] = [Math.round(box.width), Math.round(box.height)];
    // Points spread over the model: its vertices, a few hundred of them.
    const points = gltf.sceneNodes(model, 0).filter((e) => e.node.mesh !== undefined)
        .flatMap((e) => json.meshes[e.node.mesh].primitives.slice(0, 4).flatMap((p) => gltf.primitiveGeometry(model, p, e.world).positions.slice(0, 20)));
    for (const view of views) {
        await browser.choose(page, 'view', view.name);
        const expected = gltf.cameraProjection(model, view.node, worldOfNode(view.node, 0), width, height);
        const drawn = await pageProjection(page, width, height);
        for (const point of points) {
            const e = expected(point);
            if (!e) continue;
            const d = drawn.toPixel(point);
            assert.ok(Math.hypot(e.x - d.x, e.y - d.y) < 0.05, `view ${view.name}: ${JSON.stringify(point)} drawn at (${d.x}, ${d.y}), not (${e.x}, ${e.y})`);
        }
    }
});

test('orbit and zoom move the camera, and Fit all brings the whole model back in sight', async () => {
    const { page } = opened;
    await browser.choose(page, 'all', 'All');
    const box = await browser.canvasBox(page);
    const [width, height] = [Math.round(box.width), Math.round(box.height)];
    const viewOf = async () => (await page.evaluate(() => window.velmViewer.camera())).view;
    const start = await viewOf();
    await page.mouse.move(box.x + width / 2, box.y + height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + width / 2 + 120, box.y + height / 2 + 40, { steps: 5 });
    await page.mouse.up();
    const orbited = await viewOf();
    assert.notDeepEqual(orbited, start, 'a drag did not orbit');
    for (let i = 0; i < 5; ++i) await page.mouse.wheel({ deltaY: -400 });
    assert.notDeepEqual(await viewOf(), orbited, 'the wheel did not zoom');

    await page.click('#fit');
    const projection = await pageProjection(page, width, height);
    const points = gltf.sceneNodes(model, 0).filter((e) => e.node.mesh !== undefined)
        .flatMap((e) => json.meshes[e.node.mesh].primitives.flatMap((p) => gltf.primitiveGeometry(model, p, e.world).positions))
        .map((p) => projection.toPixel(p));
    let [left, right, top, bottom] = [Infinity, -Infinity, Infinity, -Infinity];
    for (const p of points) {
        [left, right, top, bottom] = [Math.min(left, p.x), Math.max(right, p.x), Math.min(top, p.y), Math.max(bottom, p.y)];
    }
    assert.ok(left >= 0 && top >= 0 && right <= width && bottom <= height, `the model spans (${left}, ${top}) to (${right}, ${bottom})`);
    assert.ok(Math.max((right - left) / width, (bottom - top) / height) > 0.3, 'the model is framed too small');
});

test('picking an annotation shows its text and what it means', async (t) => {
    // Annotations with a meaning, then with texts, first: the page has something to show for them.
    const hasText = (e) => (velm(e.node).texts || []).some((text) => text.string);
    const hasMeaning = (e) => Boolean(velm(e.node).semantic);
    const entries = annotationNodes(0).sort((a, b) => hasMeaning(b) - hasMeaning(a) || hasText(b) - hasText(a));
    if (entries.length === 0) {
        t.skip('the model has no annotations');
        return;
    }
    const { page } = opened;
    await browser.choose(page, 'all', 'All');
    const box = await browser.canvasBox(page);
    const projection = await pageProjection(page, Math.round(box.width), Math.round(box.height));
    const projected = entries.map((entry) => ({
        entry,
        points: annotationSegments(entry).map(([a, b]) => projection.toPixel([0, 1, 2].map((k) => (a[k] + b[k]) / 2))),
    }));
    // A stroke's middle that is well away from every other annotation's strokes.
    let target = null;
    for (const { entry, points } of projected) {
        for (const p of points) {
            if (p.x < 5 || p.y < 5 || p.x > box.width - 5 || p.y > box.height - 5) continue;
            const clear = projected.every((other) => other.entry === entry ||
                other.points.every((q) => Math.hypot(q.x - p.x, q.y - p.y) > 12));
            if (clear) {
                target = { entry, p };
                break;
            }
        }
        if (target) break;
    }
    assert.ok(target, 'no annotation stands clear of the others');
    const picked = await browser.pickAt(page, target.p.x, target.p.y);
    const expected = velm(target.entry.node);
    assert.equal(picked.kind, 'annotation');
    assert.equal(picked.pid, expected.pid);
    assert.equal(picked.text, (expected.texts || []).map((text) => text.string).join('\n'));
    // What the annotation means: its kind, each field by name, and what it applies to.
    const rows = await browser.pickedRows(page);
    const semantic = expected.semantic;
    if (semantic) {
        const want = [['Meaning', semantic.kind], ...semantic.fields.map(([name, value]) => [name, typeof value === 'object' ? JSON.stringify(value) : String(value)])];
        if ((semantic.appliesTo || []).length) want.push(['Applies to', semantic.appliesTo.join(', ')]);
        for (const row of want) assert.ok(rows.some((r) => r[0] === row[0] && r[1] === row[1]), `the panel lacks ${row.join(': ')}: ${JSON.stringify(rows)}`);
    } else {
        assert.ok(!rows.some((r) => r[0] === 'Meaning'), 'a meaning shown for an annotation that has none');
    }
});

test('the tree hides and shows the Geometry and PMI branches', async (t) => {
    const { page } = opened;
    await browser.choose(page, 'all', 'All');
    const named = (name) => gltf.sceneNodes(model, 0).find((e) => e.node.name === name);
    const colour = annotationColour() || BACKGROUND;
    const toggle = (node) => page.evaluate((index) => document.querySelector(`#tree input[data-node="${index}"]`).click(), node.index);
    const tops = await page.evaluate(() => [...document.querySelectorAll('#tree > ul > li')].map((li) => li.querySelector('label').textContent.trim()));
    const cameraNames = new Set(gltf.sceneNodes(model, 0).filter((e) => e.node.camera !== undefined).map((e) => e.node.name));
    assert.ok(!tops.some((name) => cameraNames.has(name)), `a camera node is listed in the tree: ${tops.join(', ')}`);
    const before = await browser.shoot(page);
    const geometry = named('Geometry');
    if (!geometry) {
        t.skip('the model has no Geometry node');
        return;
    }
    await toggle(geometry);
    const noGeometry = await browser.shoot(page, shotPath('without-geometry'));
    const modelPixels = (image) => countPixels(image, (p) => !near(p, BACKGROUND, 2) && !near(p, colour, 6));
    assert.ok(modelPixels(before) > 0 && modelPixels(noGeometry) === 0, 'Geometry hidden, the model still shows');
    await toggle(geometry);
    assert.ok(differingFraction(before, await browser.shoot(page)) <= 1e-4, 'Geometry shown again, the model does not');

    const pmi = named('PMI');
    if (pmi && annotationNodes(0).length > 0) {
        await toggle(pmi);
        const noPmi = await browser.shoot(page);
        assert.equal(countPixels(noPmi, (p) => near(p, colour, 6)), 0, 'PMI hidden, annotations still show');
        await toggle(pmi);
    }
});

test('a .glb dropped on the page replaces the model', async (t) => {
    if (!otherPageFile) {
        t.skip('no other page given');
        return;
    }
    const { page, errors } = opened;
    const other = fs.readFileSync(otherPageFile, 'utf8');
    const base64 = /<script id="velm-model"[^>]*>([^<]*)<\/script>/.exec(other)[1];
    const otherModel = gltf.glbOfPage(other);
    const drop = (name, base64) => page.evaluate((name, base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], name, { type: 'model/gltf-binary' }));
        document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, name, base64);

    // A file that is no glb: said so, and the model shown stays.
    const before = await browser.shoot(page);
    await drop('junk.glb', Buffer.from('not a glb at all').toString('base64'));
    await page.waitForFunction(() => document.body.dataset.state === 'error');
    assert.match(await page.evaluate(() => document.getElementById('status').textContent), /^Cannot open junk\.glb/);
    assert.ok(differingFraction(before, await browser.shoot(page)) <= 1e-4, 'a bad file changed the model shown');

    await drop('dropped.glb', base64);
    await page.waitForFunction(() => document.getElementById('title').textContent === 'dropped.glb' && document.body.dataset.state === 'ready');
    assert.deepEqual(errors, []);
    const rootName = otherModel.json.nodes[otherModel.json.scenes[0].nodes[0]].name;
    const firstLabel = await page.evaluate(() => document.querySelector('#tree label').textContent.trim());
    assert.equal(firstLabel, rootName);
    const image = await browser.shoot(page, shotPath('dropped'));
    assert.ok(countPixels(image, (p) => !near(p, BACKGROUND, 2)) > image.width * image.height * 0.02);
});
