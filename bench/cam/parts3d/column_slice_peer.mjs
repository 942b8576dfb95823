// The slicing peer of the milling and sliced part benches: manifold-3d's
// slice of the same solid of revolution at the same heights, timed inside the
// process (loading the module and building the solid are left out). Prints
// "ms cpu_ms contours"; with RINGS_FILE it also writes the contours of each
// height there, one line a contour: "height x0 y0 x1 y1 ...".
//
// node column_slice_peer.mjs N RINGS HEIGHT HEIGHTS_FILE [RINGS_FILE]

import fs from 'fs';
import Module from '../../mesh/peer/node_modules/manifold-3d/manifold.js';

const [n, rings, height] = process.argv.slice(2, 5).map(Number);
const levels = fs.readFileSync(process.argv[5], 'latin1').split(/\s+/).filter((s) => s !== '').map(Number);

// The solid the C++ side builds: rings of n points, radius 30 + 8 sin(z / 25), closed by two fans.
const radius = (z) => 30 + 8 * Math.sin(z / 25);
const verts = [];
for (let k = 0; k < rings; ++k) {
  const z = height * k / (rings - 1);
  for (let i = 0; i < n; ++i) {
    const u = 2 * Math.PI * i / n;
    verts.push(radius(z) * Math.cos(u), radius(z) * Math.sin(u), z);
  }
}
verts.push(0, 0, 0, 0, 0, height);
const bottom = rings * n, top = bottom + 1;
const id = (k, i) => k * n + (i % n);
const tris = [];
for (let k = 0; k + 1 < rings; ++k)
  for (let i = 0; i < n; ++i) {
    tris.push(id(k, i), id(k, i + 1), id(k + 1, i + 1));
    tris.push(id(k, i), id(k + 1, i + 1), id(k + 1, i));
  }
for (let i = 0; i < n; ++i) {
  tris.push(bottom, id(0, i + 1), id(0, i));
  tris.push(top, id(rings - 1, i), id(rings - 1, i + 1));
}

const wasm = await Module();
wasm.setup();
const solid = new wasm.Manifold(new wasm.Mesh({numProp: 3, vertProperties: new Float32Array(verts),
                                               triVerts: new Uint32Array(tris)}));
const cpuMs = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };
const t = performance.now(), c = cpuMs();
const sections = [];
let contours = 0;
for (const h of levels) {
  const s = solid.slice(h);
  contours += s.numContour();
  sections.push([h, s.toPolygons()]);
  s.delete();
}
const ms = performance.now() - t, cpu = cpuMs() - c;
const lines = [];
for (const [h, polygons] of sections)
  for (const ring of polygons)
    lines.push([h, ...ring.flatMap((p) => [p[0], p[1]])].join(' '));
if (process.argv[6])
  fs.writeFileSync(process.argv[6], lines.join('\n') + '\n');
console.log(ms, cpu, contours);
