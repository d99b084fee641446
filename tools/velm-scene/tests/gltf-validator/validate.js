// SPDX-License-Identifier: Apache-2.0
// Runs the Khronos glTF Validator on each file named on the command line (.glb, or .gltf with
// the resources beside it) and prints, for each, its error and warning counts and then every
// error and warning. Exits 1 when any file has an error or a warning.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function validate(file) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 0,
        externalResourceFunction: (uri) =>
            new Promise((resolve, reject) => {
                try {
                    resolve(new Uint8Array(fs.readFileSync(path.join(path.dirname(file), decodeURIComponent(uri)))));
                } catch (error) {
                    reject(error.toString());
                }
            }),
    });
    const issues = report.issues;
    console.log(`${file}: errors ${issues.numErrors} warnings ${issues.numWarnings}`);
    for (const message of issues.messages) {
        if (message.severity <= 1) {
            console.log(`  ${message.code} ${message.pointer || ''} ${message.message}`);
        }
    }
    return issues.numErrors + issues.numWarnings === 0;
}

(async () => {
    let clean = true;
    for (const file of process.argv.slice(2)) {
        try {
            clean = (await validate(file)) && clean;
        } catch (error) {
            console.log(`${file}: cannot validate: ${error}`);
            clean = false;
        }
    }
    process.exit(clean ? 0 : 1);
})();
