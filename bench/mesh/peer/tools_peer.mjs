// The peer of the STL tool benchmarks, in manifold-3d, timed inside the
// process (loading the module, reading the files and a first warming round
// are left out; turning the meshes into solids is timed apart). Every step's
// result is evaluated before the next, as each of the tools gives it.
//   split <stl> nx ny nz margin rounds: the solid intersected with each cell
//     of an nx x ny x nz grid over its box, the outer cells reaching margin
//     past it.
//   mold <dir> holes width depth heightA heightB rounds: the blocks
//     [0, width] x [0, depth] x [0, heightA] and x [heightA, heightA + heightB]
//     each less part.stl, then less hole0.stl ... in turn.
// Prints "ms cpu_ms load_ms pieces triangles" (processor time of the whole
// node process).
import {readFileSync} from 'node:fs';
import Module from 'manifold-3d';

// A binary STL as shared points: corners equal bit for bit become one point.
function readStl(path) {
  const bytes = readFileSync(path);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const count = view.getUint32(80, true);
  const index = new Map();
  const verts = [];
  const tris = new Uint32Array(3 * count);
  for (let t = 0; t < count; ++t) {
    const at = 84 + 50 * t + 12;
    for (let k = 0; k < 3; ++k) {
      const o = at + 12 * k;
      const key = `${view.getUint32(o, true)},${view.getUint32(o + 4, true)},${view.getUint32(o + 8, true)}`;
      let i = index.get(key);
      if (i === undefined) {
        i = verts.length / 3;
        index.set(key, i);
        verts.push(view.getFloat32(o, true), view.getFloat32(o + 4, true), view.getFloat32(o + 8, true));
      }
      tris[3 * t + k] = i;
    }
  }
  return {verts: new Float32Array(verts), tris};
}

const [mode, path, ...rest] = process.argv.slice(2);
const args = rest.map(Number);
const wasm = await Module();
wasm.setup();
const cpuMs = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };
const solid = (m) => new wasm.Manifold(new wasm.Mesh({numProp: 3, vertProperties: m.verts, triVerts: m.tris}));
const box = (x0, x1, y0, y1, z0, z1) => wasm.Manifold.cube([x1 - x0, y1 - y0, z1 - z0], false).translate([x0, y0, z0]);

let ms = 0, cpu = 0, loadMs = 0, pieces = 0, triangles = 0;
if (mode === 'split') {
  const [nx, ny, nz, margin, rounds] = args;
  const mesh = readStl(path);
  for (let r = -1; r < rounds; ++r) {
    let t = performance.now();
    const source = solid(mesh);
    source.numTri();
    if (r >= 0) loadMs += performance.now() - t;
    t = performance.now();
    const c = cpuMs();
    const {min, max} = source.boundingBox();
    const n = [nx, ny, nz];
    const step = [0, 1, 2].map((a) => (max[a] - min[a]) / n[a]);
    const range = (a, i) => [min[a] + (i - 1) * step[a] - (i === 1 ? margin : 0),
                             min[a] + i * step[a] + (i === n[a] ? margin : 0)];
    pieces = 0;
    triangles = 0;
    for (let k = 1; k <= nz; ++k)
      for (let j = 1; j <= ny; ++j)
        for (let i = 1; i <= nx; ++i) {
          const cell = box(...range(0, i), ...range(1, j), ...range(2, k));
          const cut = source.intersect(cell);
          const parts = cut.decompose();
          pieces += parts.length;
          for (const p of parts) { triangles += p.numTri(); p.delete(); }
          cut.delete();
          cell.delete();
        }
    if (r >= 0) { ms += performance.now() - t; cpu += cpuMs() - c; }
    source.delete();
  }
  ms /= rounds; cpu /= rounds; loadMs /= rounds;
} else if (mode === 'mold') {
  const [holes, width, depth, heightA, heightB, rounds] = args;
  const partMesh = readStl(`${path}/part.stl`);
  const holeMeshes = [];
  for (let h = 0; h < holes; ++h) holeMeshes.push(readStl(`${path}/hole${h}.stl`));
  for (let r = -1; r < rounds; ++r) {
    let t = performance.now();
    const part = solid(partMesh);
    part.numTri();
    const cylinders = holeMeshes.map((m) => { const s = solid(m); s.numTri(); return s; });
    if (r >= 0) loadMs += performance.now() - t;
    t = performance.now();
    const c = cpuMs();
    const blockA = box(0, width, 0, depth, 0, heightA);
    const blockB = box(0, width, 0, depth, heightA, heightA + heightB);
    let moldA = blockA.subtract(part);
    moldA.numTri();
    let moldB = blockB.subtract(part);
    moldB.numTri();
    for (const cylinder of cylinders) {
      const a = moldA.subtract(cylinder);
      a.numTri();
      moldA.delete();
      moldA = a;
      const b = moldB.subtract(cylinder);
      b.numTri();
      moldB.delete();
      moldB = b;
    }
    if (r >= 0) { ms += performance.now() - t; cpu += cpuMs() - c; }
    pieces = moldA.decompose().length + moldB.decompose().length;
    triangles = moldA.numTri() + moldB.numTri();
    for (const s of [part, ...cylinders, blockA, blockB, moldA, moldB]) s.delete();
  }
  ms /= rounds; cpu /= rounds; loadMs /= rounds;
}
console.log(ms, cpu, loadMs, pieces, triangles);
