// The page's time to its first frame, in headless chromium (swiftshader, as the web viewer's
// tests run it): from the start of navigation to the first animation frame after the page says
// it is ready (body.dataset.state). The median of --runs loads of each page, the pages taking
// turns, and the first page's median against each other's.
//
//   node first_frame.cjs NPM_DIR [--runs N] PAGE.html...
//   node first_frame.cjs NPM_DIR --plain IN.glb OUT.html
//
// NPM_DIR is the web viewer's installed packages (build/tools/tools/web-viewer/npm). --plain
// writes the baseline: a plain three.js page (GLTFLoader, one light, a camera fitted to the
// model) around a .glb carried in the page as base64, as velm-scene view carries its own.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [npm, ...rest] = process.argv.slice(2);
const need = (name) => require(path.join(npm, 'node_modules', name));

const PLAIN = `
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
const text = document.getElementById('model').textContent.replace(/\\s+/g, '');
const binary = atob(text);
const bytes = new Uint8Array(binary.length);
for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
const renderer = new THREE.WebGLRenderer({ antialias: true });
renderer.setSize(innerWidth, innerHeight);
document.body.append(renderer.domElement);
const scene = new THREE.Scene();
scene.add(new THREE.HemisphereLight(0xffffff, 0x444444, 3));
new GLTFLoader().parseAsync(bytes.buffer, '').then((gltf) => {
    scene.add(gltf.scene);
    const box = new THREE.Box3().setFromObject(gltf.scene);
    const centre = box.getCenter(new THREE.Vector3());
    const size = box.getSize(new THREE.Vector3()).length();
    const camera = new THREE.PerspectiveCamera(40, innerWidth / innerHeight, size / 100, size * 10);
    camera.position.copy(centre).add(new THREE.Vector3(size, size, size));
    camera.lookAt(centre);
    renderer.render(scene, camera);
    document.body.dataset.state = 'ready';
});
`;

async function plain(input, output) {
    const esbuild = need('esbuild');
    const built = await esbuild.build({
        stdin: { contents: PLAIN, resolveDir: npm, loader: 'js' },
        bundle: true, write: false, format: 'esm', minify: true, nodePaths: [path.join(npm, 'node_modules')],
    });
    const script = built.outputFiles[0].text.replace(/<\/script/g, '<\\/script');
    const model = fs.readFileSync(input).toString('base64');
    fs.writeFileSync(output, `<!doctype html><html><head><meta charset="utf-8"><title>plain</title>
<style>body{margin:0}</style></head><body><script id="model" type="application/octet-stream">${model}</script>
<script type="module">${script}</script></body></html>`);
}

async function firstFrames(pages, runs) {
    const puppeteer = need('puppeteer-core');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velm-first-frame-'));
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--use-angle=swiftshader',
        '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath: process.env.VELM_CHROMIUM || '/usr/bin/chromium', headless: true, args,
        defaultViewport: { width: 1100, height: 760 },
    });
    try {
        // The pages take turns, so that a busy machine slows them alike.
        const times = pages.map(() => []);
        for (let run = 0; run < runs; ++run) {
            for (const [index, file] of pages.entries()) {
                const page = await browser.newPage();
                await page.goto(`file://${path.resolve(file)}`, { waitUntil: 'load', timeout: 300000 });
                await page.waitForFunction(() => ['ready', 'error'].includes(document.body.dataset.state), { timeout: 300000, polling: 10 });
                const state = await page.evaluate(() => document.body.dataset.state);
                if (state !== 'ready') throw new Error(`${file}: the page says ${state}`);
                times[index].push(await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(performance.now())))));
                await page.close();
            }
        }
        const medians = times.map((list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)]);
        pages.forEach((file, index) => {
            console.log(`${file}: first frame ${(medians[index] / 1000).toFixed(2)} s (median of ${runs})` +
                (index > 0 ? `, the first page's time ${(medians[0] / medians[index]).toFixed(2)} times this` : ''));
        });
    } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    }
}

(async () => {
    if (rest[0] === '--plain') {
        await plain(rest[1], rest[2]);
        return;
    }
    let runs = 3;
    if (rest[0] === '--runs') {
        runs = Number(rest[1]);
        rest.splice(0, 2);
    }
    await firstFrames(rest, runs);
})().catch((error) => {
    console.error(`first_frame: ${error.message || error}`);
    process.exit(1);
});
