// Reads a G-code file with two independent readers and prints what they found as
// JSON: every line through gcode-parser (a line none of whose text it could place
// is listed under "unread"), and the end points of every move as gcode-toolpath
// replays them, once for the left axis pair and once for the right one.
//
// node replay.js FILE [H_LEFT V_LEFT H_RIGHT V_RIGHT]   (axis letters, default X Y A Z)
'use strict';
const fs = require('fs');
const path = require('path');
const parser = require(path.join(__dirname, 'node_modules', 'gcode-parser'));
const Toolpath = require(path.join(__dirname, 'node_modules', 'gcode-toolpath'));

const [file, hl = 'X', vl = 'Y', hr = 'A', vr = 'Z'] = process.argv.slice(2);
const text = fs.readFileSync(file, 'latin1');
const lines = text.split('\n');
const wordPattern = /^(?:[A-Z][+-]?(?:\d+\.?\d*|\.\d+))*$/;

const result = { lines: 0, unread: [], words: 0, left: [], right: [] };
const pairs = [];
for (const raw of lines) {
    if (raw === '')
        continue;
    result.lines++;
    const line = raw.replace(/\r$/, '');
    const parsed = parser.parseLine(line);
    const bare = line.replace(/\([^)]*\)/g, '').replace(/;.*$/, '').replace(/\s+/g, '').toUpperCase();
    const expectedWords = (bare.match(/[A-Z]/g) || []).length - (parsed.ln !== undefined ? 1 : 0);
    const hasComment = parsed.comments !== undefined && parsed.comments.length > 0;
    if (!wordPattern.test(bare) || parsed.words.length !== expectedWords || (bare === '' && !hasComment))
        result.unread.push(line);
    result.words += parsed.words.length;
    pairs.push(parsed.words);
}

// One replay: the chosen pair becomes X and Y, every other axis word is dropped.
function replay(h, v) {
    const out = [];
    const program = pairs
        .map((words) =>
            words
                .filter(([letter]) => !'XYZABCUVW'.includes(letter) || letter === h || letter === v)
                .map(([letter, value]) => (letter === h ? 'X' : letter === v ? 'Y' : letter) + String(value))
                .join(' '))
        .join('\n');
    const toolpath = new Toolpath({
        addLine: (modal, v1, v2) => out.push([v2.x, v2.y]),
        addArcCurve: (modal, v1, v2) => out.push([v2.x, v2.y]),
    });
    toolpath.loadFromStringSync(program);
    return out;
}

result.left = replay(hl, vl);
result.right = replay(hr, vr);
process.stdout.write(JSON.stringify(result));
