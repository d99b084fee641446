// SPDX-License-Identifier: Apache-2.0
// Opens pages of velm-scene view in Debian's chromium, headless, through puppeteer-core, and
// reads their screenshots back as RGBA pixels.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { PNG } = require('pngjs');

const CHROMIUM = process.env.VELM_CHROMIUM || '/usr/bin/chromium';
const VIEWPORT = { width: 1100, height: 760 };

async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'velm-chromium-'));
    const args = [
        '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        // WebGL without a GPU: swiftshader's software rasteriser.
        '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
        `--user-data-dir=${profile}`,
    ];
    // chromium refuses to run its sandbox as root (CI runs as root).
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, defaultViewport: VIEWPORT });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return browser;
}

// Opens a page file and waits until its model is shown; every console error and page error is
// collected in `errors`.
async function openPage(browser, file) {
    const page = await browser.newPage();
    const errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
    await page.goto('file://' + path.resolve(file));
    await waitReady(page);
    return { page, errors };
}

async function waitReady(page) {
    await page.waitForFunction(() => document.body.dataset.state !== 'loading', { timeout: 60000 });
    return page.evaluate(() => document.body.dataset.state);
}

// The canvas as pixels: { width, height, data (RGBA) }, with the PNG saved to `file` if given.
async function shoot(page, file) {
    const canvas = await page.$('#stage canvas');
    const png = await canvas.screenshot({ type: 'png' });
    if (file) {
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, png);
    }
    const image = PNG.sync.read(Buffer.from(png));
    return { width: image.width, height: image.height, data: image.data };
}

async function canvasBox(page) {
    const canvas = await page.$('#stage canvas');
    return canvas.boundingBox();
}

// Clicks the canvas at pixel (x, y) of its screenshot and returns what the page says it picked.
async function pickAt(page, x, y) {
    const box = await canvasBox(page);
    await page.mouse.click(box.x + x, box.y + y);
    return page.evaluate(() => ({ ...document.getElementById('pick').dataset }));
}

// The rows the pick panel shows: [[term, value], ...].
async function pickedRows(page) {
    return page.evaluate(() => [...document.querySelectorAll('#pick dt')].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]));
}

async function choose(page, kind, name) {
    await page.evaluate((kind, name) => {
        const button = [...document.querySelectorAll('#views button')]
            .find((b) => b.dataset.kind === kind && b.dataset.name === name);
        if (!button) throw new Error(`no ${kind} button named ${name}`);
        button.click();
    }, kind, name);
}

module.exports = { launch, openPage, waitReady, shoot, canvasBox, pickAt, pickedRows, choose };
