// The peer of the STL part section bench: manifold-3d's slice of the same
// torus at the same heights, timed inside the process (loading the module,
// building the solid and a first warming round are left out). Prints
// "ms cpu_ms contours area" for one round of all heights.
import Module from '../../mesh/peer/node_modules/manifold-3d/manifold.js';

const [n, m, R, r, planes, rounds] = process.argv.slice(2).map(Number);

// The torus the C++ side builds: n steps about Z, m about the tube, lying on z = 0.
const verts = [];
for (let i = 0; i < n; ++i)
  for (let j = 0; j < m; ++j) {
    const u = 2 * Math.PI * i / n, v = 2 * Math.PI * j / m;
    verts.push((R + r * Math.cos(v)) * Math.cos(u), (R + r * Math.cos(v)) * Math.sin(u), r + r * Math.sin(v));
  }
const id = (i, j) => (i % n) * m + (j % m);
const tris = [];
for (let i = 0; i < n; ++i)
  for (let j = 0; j < m; ++j) {
    tris.push(id(i, j), id(i + 1, j), id(i + 1, j + 1));
    tris.push(id(i, j), id(i + 1, j + 1), id(i, j + 1));
  }

const wasm = await Module();
wasm.setup();
const solid = new wasm.Manifold(new wasm.Mesh({numProp: 3, vertProperties: new Float32Array(verts),
                                               triVerts: new Uint32Array(tris)}));
const step = 2 * r / (planes + 1);
const cpuMs = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };
let ms = 0, cpu = 0, contours = 0, area = 0;
for (let round = -1; round < rounds; ++round) {
  const t = performance.now(), c = cpuMs();
  contours = 0;
  area = 0;
  for (let k = 1; k <= planes; ++k) {
    const s = solid.slice(k * step);
    contours += s.numContour();
    area += s.area();
    s.delete();
  }
  if (round >= 0) { ms += performance.now() - t; cpu += cpuMs() - c; }
}
console.log(ms / rounds, cpu / rounds, contours, area);
