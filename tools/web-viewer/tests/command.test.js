// SPDX-License-Identifier: Apache-2.0
// velm-scene view on the command line: the page it writes carries the model's bytes and its
// name safely, and a failure says which file and why and leaves no page behind.
//
//   node --test command.test.js VELM_SCENE MODEL.glb SCRATCH_DIR
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const gltf = require('./gltf.js');

const [tool, modelFile, scratch] = process.argv.slice(2);
fs.rmSync(scratch, { recursive: true, force: true });
fs.mkdirSync(scratch, { recursive: true });

// assimp's models lose what the visualization has no place for (camera clip planes, ...).
const run = (...args) => spawnSync(tool, ['view', ...args, '--allow-loss'], { encoding: 'utf8' });

test('the page holds the model as a glb and its file name escaped for HTML', () => {
    const name = `a<b>&"c'.glb`;
    const input = path.join(scratch, name);
    fs.copyFileSync(modelFile, input);
    const out = path.join(scratch, name.replace(/\.glb$/, '.html'));
    const result = run(input, '--html', out);
    assert.equal(result.status, 0, result.stderr);
    const page = fs.readFileSync(out, 'utf8');
    const escaped = 'a&lt;b&gt;&amp;&quot;c&#39;'; // the page's name, without .html
    assert.ok(page.includes(`<title>${escaped}</title>`));
    assert.ok(page.includes(`data-name="${escaped}"`));
    assert.ok(!page.includes('@VELM_'), 'a marker was left in the page');
    const model = gltf.glbOfPage(page);
    assert.equal(model.json.asset.version, '2.0');
    assert.ok(model.bin.length > 0 && model.json.meshes.length > 0);
});

test('failures exit non-zero, name the file and leave no page', async (t) => {
    const cases = [
        { name: 'unreadable model', args: [path.join(scratch, 'missing.glb'), '--html', path.join(scratch, 'x.html')], status: 2, says: 'missing.glb', out: path.join(scratch, 'x.html') },
        { name: 'no --html', args: [modelFile], status: 1, says: 'usage' },
        { name: 'no model', args: ['--html', path.join(scratch, 'y.html')], status: 1, says: 'usage', out: path.join(scratch, 'y.html') },
        { name: 'folder of the page missing', args: [modelFile, '--html', path.join(scratch, 'no', 'z.html')], status: 3, says: path.join(scratch, 'no', 'z.html') },
    ];
    for (const c of cases) {
        await t.test(c.name, () => {
            const result = run(...c.args);
            assert.equal(result.status, c.status, result.stderr);
            assert.ok(result.stderr.includes(c.says), result.stderr);
            if (c.out) {
                assert.ok(!fs.existsSync(c.out) && !fs.existsSync(c.out + '.part'));
            }
        });
    }
    assert.deepEqual(fs.readdirSync(scratch).filter((f) => f.includes('.part')), []);
});
