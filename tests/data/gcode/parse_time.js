// The time gcode-parser takes to read a whole G-code file: the best of five
// parses, in seconds, then the number of lines it read.
//
// node parse_time.js FILE
'use strict';
const fs = require('fs');
const path = require('path');
const parser = require(path.join(__dirname, 'node_modules', 'gcode-parser'));

const text = fs.readFileSync(process.argv[2], 'latin1');
let best = Infinity;
let lines = 0;
for (let i = 0; i < 5; i++) {
    const start = process.hrtime.bigint();
    lines = parser.parseStringSync(text).length;
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
}
process.stdout.write(best + ' ' + lines + '\n');
