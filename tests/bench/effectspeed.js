#!/usr/bin/env node
// How fast every effect draws in the movie player, against a floor measured in the same run: a
// box moving on a stage of the same size. Run by hand after building the effects (target
// `effects`, `system_player` and the build tools):
//
//   node tests/bench/effectspeed.js [build folder, default build/test] [--against <folder>]
//                                   [--rounds <n>] [effect...]
//
// --rounds plays every movie n times, each between two floors, and prints the median of the
// rounds' ratios (one round moved the same movie by up to about 0.05 within a run).
// --against plays every case a second time from another build folder (its system/ and
// tools/moviebuild/ are what the benchmark reads; a copy of them saved before a change will do),
// marked "(before)", so a change is measured against the old templates in the same run.
// Each movie is played in the tests' player harness (tests/support/js/player.js) with its clock
// held, one frame at a time, every frame drawn to the end before the next; what counts is the CPU
// time the browser's processes (browser, GPU process, renderer: every process the harness starts)
// spend on the frames of a stretch of movie time, read from /proc before and after each movie
// second. For every demo and for the largest settings the effect's parameters allow (LARGEST
// below) it prints the movie's cost against the floor's as the floor's CPU time over the movie's:
// the mean over the stretch and the worst second of it (a slide show's change shows there), and
// the same from real time (frames per second over the floor's), which moves with the load other
// programs put on the machine. 1.0 draws as cheaply as the box; 0.5 takes twice its time.
// CPU time is steadier than real time on a shared machine, not immune to it (a busy machine's
// caches and clock make the same work cost more): compare ratios of one run, and run twice when
// a figure surprises.
"use strict";

const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const readline = require("readline");

const SOURCE = path.resolve(__dirname, "../..");
const args = process.argv.slice(2);
const BUILD = path.resolve(args[0] && fs.existsSync(args[0]) ? args.shift() : path.join(SOURCE, "build/test"));
const against = args.indexOf("--against");
const AGAINST = against >= 0 ? path.resolve(args.splice(against, 2)[1]) : null;
const rounds = args.indexOf("--rounds");
const ROUNDS = rounds >= 0 ? Math.max(1, Number(args.splice(rounds, 2)[1]) || 1) : 1;
const ONLY = new Set(args);
const TEMPLATES = path.join(BUILD, "system/templates");
const WARMUP_MS = 500;    // the movie's start (loading, first layout) is not measured
const SECONDS = 5;        // then five seconds of movie time, one by one: shows change within them

// A tree of `count` entries: folders of 19 entries each, all open.
function tree(count) {
  const lines = [];
  let made = 0;
  for (let f = 1; made < count; ++f) {
    lines.push(`caption_${f}=Folder ${f} \x80 \xe4\xf6\xfc`, `link_${f}=`, `target_${f}=_self`, `expanded_${f}=1`);
    ++made;
    for (let e = 1; e <= 19 && made < count; ++e, ++made)
      lines.push(`caption_${f}_${e}=Entry ${f}.${e} \x93x\x94`, `link_${f}_${e}=http://example.com/${f}/${e}`,
                 `target_${f}_${e}=_self`, `expanded_${f}_${e}=0`);
  }
  return lines;
}

const list = (n, item) => Array.from({ length: n }, (_, i) => item(i)).join("|") + "|";

// A message of about 300 characters, as long as the letter effects' tests write: a row of letters
// costs by its letters.
const LONG = "A long message from a user who wrote far more than the movie has room for on one line, with many " +
  "words one after the other, and then even more words after those, so that the whole message runs to about three " +
  "hundred characters in all: it should still be readable in the movie: \x80 \x96 \x93x\x94 \xe4\xf6\xfc.|";

// The largest settings each effect's parameters allow (values by parameter name; `tree` replaces
// the menu's entries). Effects not named here are measured with their demo only.
const LARGEST = {
  blindsshow: { values: { blinds: "40", transitiontime: "3" } },
  tileshow: { values: { columns: "10", rows: "8", transitiontime: "3" } },
  twistshow: { values: { strips: "60", twist: "100", transitiontime: "3" } },
  waterripple: { values: { waterline: "10", waveheight: "40", watertint: "100" } },
  lensflare: { values: { rings: "12", flaresize: "400", brightness: "100" } },
  rippleshow: { values: { rings: "5", transitiontime: "3" } },
  blurshow: { values: { blur: "10", transitiontime: "3" } },
  zoomshow: { values: { zoom: "100", transitiontime: "3" } },
  piechart: { values: { labels: list(30, (i) => "Slice " + i), values: list(30, (i) => String(i + 1)) } },
  barchart: { values: { labels: list(30, (i) => "L" + i), values: list(30, (i) => String(i * 3 + 1)) } },
  startitle: { values: { stars: "400", messages: LONG } },
  shadowtext: { values: { softness: "20", messages: LONG } },
  // The smallest tiles the mosaic takes (its help page says so) are the most tiles.
  mosaictext: { values: { tilesize: "10", messages: LONG } },
  bounceletters: { values: { messages: LONG } },
  cubetext: { values: { messages: LONG } },
  explodetext: { values: { messages: LONG } },
  fademessage: { values: { messages: LONG } },
  rotatingtext: { values: { messages: LONG } },
  spiraltext: { values: { messages: LONG } },
  titlezoom: { values: { messages: LONG } },
  typewriter: { values: { messages: LONG } },
  wavemessage: { values: { messages: LONG } },
  foldertree: { tree: 200 },
  plustree: { tree: 200 },
  slidetree: { tree: 200 },
};

// Further cases, by effect: a name and a change as above (`pictures` keeps that many of the
// show's pictures).
const OTHERS = {
  // One picture covering the stage, never changing: what every picture show draws at the least.
  simpleslideshow: [{ name: "one picture, at rest", pictures: 1 }],
};

// The default project with values changed (every section's line of that name) and, for a tree,
// the menu's entries replaced.
function changedProject(build, effect, change) {
  const lines = fs.readFileSync(path.join(build, "system/templates", effect + ".prm"), "latin1").split("\r\n");
  const out = [];
  let section = "";
  for (const line of lines) {
    if (line.startsWith("<")) {
      if (line === "</GENERATED>" && change.tree) out.push(...tree(change.tree));
      section = line;
    }
    const eq = line.indexOf("=");
    const name = eq > 0 ? line.slice(0, eq) : "";
    if (change.tree && section === "<GENERATED>" && /^(caption|link|target|expanded)_\d/.test(name)) continue;
    if (change.pictures !== undefined && /^images[0-9]+$/.test(name) && Number(name.slice(6)) >= change.pictures) continue;
    if (name && change.values && name in change.values) out.push(name + "=" + change.values[name]);
    else out.push(line);
  }
  return out.join("\r\n");
}

function scratch() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "effectspeed-"));
}

const quiet = { ...process.env, ASAN_OPTIONS: "detect_leaks=0" };

function generate(build, effect, change) {
  const dir = scratch();
  const prm = path.join(dir, effect + ".prm");
  fs.writeFileSync(prm, changedProject(build, effect, change), "latin1");
  const swf = path.join(dir, effect + ".swf");
  execFileSync(path.join(build, "tools/moviebuild/makedemo"), [path.join(build, "system"), path.join(SOURCE, "system"), prm, swf],
               { env: quiet, stdio: ["ignore", "ignore", "inherit"] });
  const bytes = fs.readFileSync(swf);
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

// The floor: a box moving to and fro across a stage of the given size.
const floors = new Map();
function floorMovie(width, height) {
  const key = width + "x" + height;
  if (floors.has(key)) return floors.get(key);
  const dir = scratch();
  fs.writeFileSync(path.join(dir, "floor.yaml"), `
stage: {width: ${width}, height: ${height}, rate: 30, background: "#ffffff", template: false}
symbols:
  box: {kind: shape, parts: [{rect: [0, 0, 60, 60], fill: "#336699"}]}
  mover:
    kind: sprite
    frames: [{place: [{symbol: box, depth: 1}]}]
timeline:
  - place:
      - symbol: mover
        depth: 1
        y: ${Math.max(0, height / 2 - 30)}
        events:
          load: {code: "dx = 4;"}
          enterFrame: {code: "_x += dx; if (_x < 0 || _x > ${Math.max(1, width - 60)}) { dx = -dx; }"}
`);
  execFileSync(path.join(BUILD, "tools/moviebuild/moviebuild"), [path.join(dir, "floor.yaml"), path.join(dir, "floor.swf"),
                                                path.join(BUILD, "system/fonts")], { env: quiet, stdio: "inherit" });
  const bytes = fs.readFileSync(path.join(dir, "floor.swf"));
  fs.rmSync(dir, { recursive: true, force: true });
  floors.set(key, bytes);
  return bytes;
}

// The stage size in an uncompressed or zlib movie's header.
function stageSize(bytes) {
  const zlib = require("zlib");
  const body = bytes.toString("latin1", 0, 3) === "CWS"
    ? zlib.inflateSync(bytes.subarray(8), { finishFlush: zlib.constants.Z_SYNC_FLUSH }) : bytes.subarray(8);
  let bit = 0;
  const read = (n) => { let v = 0; for (let i = 0; i < n; ++i, ++bit) v = v * 2 + ((body[bit >> 3] >> (7 - (bit & 7))) & 1); return v; };
  const nbits = read(5);
  const [x0, x1, y0, y1] = [read(nbits), read(nbits), read(nbits), read(nbits)];
  return { width: Math.round((x1 - x0) / 20), height: Math.round((y1 - y0) / 20) };
}

// --- the player harness
const driver = spawn("node", [path.join(SOURCE, "tests/support/js/player.js"), path.join(BUILD, "system/player")],
                     { stdio: ["pipe", "pipe", "inherit"] });
const answers = [];
let waiting = null;
readline.createInterface({ input: driver.stdout }).on("line", (line) => {
  if (waiting) { const w = waiting; waiting = null; w(JSON.parse(line)); } else answers.push(JSON.parse(line));
});
function answer() {
  return answers.length ? Promise.resolve(answers.shift()) : new Promise((r) => { waiting = r; });
}

// CPU and real milliseconds of each movie second after the warm-up.
async function measure(swf) {
  const steps = [{ wait: WARMUP_MS }];
  for (let s = 0; s < SECONDS; ++s) steps.push({ wait: 1000 });
  driver.stdin.write(JSON.stringify({ cmd: "play", swf: swf.toString("base64"), steps, timed: true }) + "\n");
  const a = await answer();
  if (!a.ok) throw new Error(a.error);
  if (a.errors.length) throw new Error(a.errors.join("; "));
  return { cpu: a.cpuMs.slice(1), wall: a.waitMs.slice(1) };
}

const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;
const median = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const m = sorted.length >> 1;
  return sorted.length % 2 ? sorted[m] : (sorted[m - 1] + sorted[m]) / 2;
};

async function main() {
  const ready = await answer();
  if (!ready.ready) throw new Error(ready.error || "the player harness did not start");
  const effects = fs.readdirSync(TEMPLATES).filter((f) => f.endsWith(".swf")).map((f) => f.slice(0, -4))
    .filter((e) => fs.existsSync(path.join(TEMPLATES, e + ".swt")) && (ONLY.size === 0 || ONLY.has(e))).sort();
  const cases = [];
  for (const e of effects) {
    const builds = AGAINST && fs.existsSync(path.join(AGAINST, "system/templates", e + ".swf"))
      ? [[BUILD, ""], [AGAINST, " (before)"]] : [[BUILD, ""]];
    const changes = (LARGEST[e] ? [{ ...LARGEST[e], name: "largest" }] : []).concat(OTHERS[e] || []);
    for (const [build, mark] of builds)
      cases.push({ name: e + mark, make: () => fs.readFileSync(path.join(build, "system/templates", e + ".swf")) });
    for (const change of changes)
      for (const [build, mark] of builds)
        cases.push({ name: e + " (" + change.name + ")" + mark, make: () => generate(build, e, change) });
  }
  // A fresh browser plays its first movies slower (the player's code is still being compiled),
  // which would flatter the first effect: a floor played unmeasured first.
  await measure(floorMovie(480, 320));
  const column = Math.max(26, ...cases.map((c) => c.name.length));
  console.log(" ".repeat(column + 4) + "CPU time      real time   (the floor's cost over the movie's)");
  console.log("effect".padEnd(column) + "   mean  worst    mean  worst");
  const low = [];
  for (const c of cases) {
    const swf = c.make();
    const { width, height } = stageSize(swf);
    // The floor just before and just after the movie, so a machine that grows busier or quieter
    // meanwhile moves both alike; each round's last floor is the next one's first.
    const rounds = [];
    let before = await measure(floorMovie(width, height));
    for (let r = 0; r < ROUNDS; ++r) {
      const movie = await measure(swf);
      const after = await measure(floorMovie(width, height));
      const ratios = [];
      for (const kind of ["cpu", "wall"]) {
        const floorSecond = mean(before[kind].concat(after[kind]));
        ratios.push(floorSecond / mean(movie[kind]), floorSecond / Math.max(...movie[kind]));
      }
      rounds.push(ratios);
      before = after;
    }
    const ratios = [0, 1, 2, 3].map((i) => median(rounds.map((r) => r[i])));
    const [cpuMean, cpuWorst, wallMean, wallWorst] = ratios.map((r) => r.toFixed(2));
    console.log(c.name.padEnd(column), cpuMean.padStart(6), cpuWorst.padStart(6), wallMean.padStart(7), wallWorst.padStart(6));
    if (ratios[0] < 0.5) low.push(c.name);
  }
  console.log(low.length ? "below 0.5 of the floor (CPU time, mean): " + low.join(", ") : "every effect at 0.5 of the floor or above");
  driver.stdin.end();
}

main().catch((e) => {
  console.error(e.stack || String(e));
  driver.kill();
  process.exit(1);
});
