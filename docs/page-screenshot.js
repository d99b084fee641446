// SPDX-License-Identifier: Apache-2.0
// Takes the README's screenshot of a page of velm-scene view in headless chromium, through the
// web viewer tests' browser helpers: node docs/page-screenshot.js PAGE.html OUT.png [VIEW]
// (NODE_PATH=build/tools/tools/web-viewer/npm/node_modules, where the build installs
// puppeteer-core). VIEW names a saved view to show first.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { launch, openPage, choose } = require('../tools/web-viewer/tests/browser.js');

async function main() {
    const [pageFile, out, view] = process.argv.slice(2);
    if (!pageFile || !out) throw new Error('usage: page-screenshot.js PAGE.html OUT.png [VIEW]');
    const browser = await launch();
    try {
        const { page, errors } = await openPage(browser, pageFile);
        if (view) {
            await choose(page, 'view', view);
            // The camera moves over a few frames.
            await new Promise((resolve) => setTimeout(resolve, 1500));
        }
        if (errors.length) throw new Error(`the page reports: ${errors.join('; ')}`);
        fs.mkdirSync(path.dirname(path.resolve(out)), { recursive: true });
        await page.screenshot({ path: out, type: 'png' });
    } finally {
        await browser.close();
    }
}

main().catch((error) => {
    console.error(`page-screenshot: ${error.message}`);
    process.exit(1);
});
