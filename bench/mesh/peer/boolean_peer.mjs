// The peer of the Boolean benchmark: union and difference of the same two
// spheres in manifold-3d, timed inside the process (loading the module,
// building the inputs and a first warming round are left out). Prints
// "union_ms difference_ms union_cpu_ms difference_cpu_ms union_triangles
// difference_triangles" (processor time of the whole node process).
import Module from 'manifold-3d';

const [segments, rings, radius, dx, dy, dz, rounds] = process.argv.slice(2).map(Number);

// The sphere the C++ side builds: poles on z, rings of latitude, segments of longitude.
function sphere(cx, cy, cz) {
  const verts = [];
  const tris = [];
  verts.push(cx, cy, cz + radius);
  for (let i = 1; i < rings; ++i) {
    const phi = Math.PI * i / rings;
    for (let j = 0; j < segments; ++j) {
      const theta = 2 * Math.PI * j / segments;
      verts.push(cx + radius * Math.sin(phi) * Math.cos(theta), cy + radius * Math.sin(phi) * Math.sin(theta),
                 cz + radius * Math.cos(phi));
    }
  }
  verts.push(cx, cy, cz - radius);
  const ring = (i, j) => 1 + (i - 1) * segments + (j % segments);
  const south = 1 + (rings - 1) * segments;
  for (let j = 0; j < segments; ++j) tris.push(0, ring(1, j), ring(1, j + 1));
  for (let i = 1; i < rings - 1; ++i)
    for (let j = 0; j < segments; ++j) {
      tris.push(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
      tris.push(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
    }
  for (let j = 0; j < segments; ++j) tris.push(south, ring(rings - 1, j + 1), ring(rings - 1, j));
  return {verts: new Float32Array(verts), tris: new Uint32Array(tris)};
}

const wasm = await Module();
wasm.setup();
const make = (s) => new wasm.Manifold(new wasm.Mesh({numProp: 3, vertProperties: s.verts, triVerts: s.tris}));
const a = make(sphere(0, 0, 0));
const b = make(sphere(dx, dy, dz));
let unionMs = 0, differenceMs = 0, unionTris = 0, differenceTris = 0;
let unionCpuMs = 0, differenceCpuMs = 0;
const cpuMs = () => { const u = process.cpuUsage(); return (u.user + u.system) / 1000; };
// One round first, untimed: the engine's code is compiled on its first use.
for (let r = -1; r < rounds; ++r) {
  let t = performance.now();
  let c = cpuMs();
  const u = a.add(b);
  unionTris = u.numTri();
  unionMs += performance.now() - t;
  unionCpuMs += cpuMs() - c;
  t = performance.now();
  c = cpuMs();
  const d = a.subtract(b);
  differenceTris = d.numTri();
  differenceMs += performance.now() - t;
  differenceCpuMs += cpuMs() - c;
  u.delete();
  d.delete();
  if (r < 0) unionMs = differenceMs = unionCpuMs = differenceCpuMs = 0;
}
console.log(unionMs / rounds, differenceMs / rounds, unionCpuMs / rounds, differenceCpuMs / rounds, unionTris,
            differenceTris);
