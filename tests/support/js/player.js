#!/usr/bin/env node
// Plays movies in a real player for the tests (tests/support/MoviePlayer.h): the movie player
// package in headless chromium, driven by playwright-core, the movie and the player served from a
// loopback HTTP server. One process lives for a whole test program and keeps one browser.
//
//   node player.js <player folder> [--user-autoplay-rule]
//
// The browser lets pages start sound without a click, unless --user-autoplay-rule keeps the rule
// a user's browser has (a player without autoplay settings then waits behind its play button).
//
// Requests on stdin and answers on stdout, one JSON object per line:
//   {"cmd":"play","swf":"<base64>","width":w,"height":h,"steps":[...],"clock":"2026-12-14T10:08:30"}
//          (clock, optional: the page's local time when the movie starts; it runs on from there)
//   {"cmd":"open","url":"http://...","width":w,"height":h,"steps":[...]}
//   steps: {"wait":ms} {"traces":[count,ms]} {"shot":true} {"move":[x,y]} {"down":true} {"up":true} {"click":[x,y]}
//          {"key":"Enter"}            (coordinates in movie pixels for "play", page pixels for "open")
//   "timed":true (optional, for "play"): every frame the waits run is drawn to the end before the
//          next (the browser otherwise draws later, or never, what a frame sends it), and the
//          answer holds "waitMs", the real milliseconds each wait took, and "cpuMs", the CPU
//          milliseconds the browser's processes (every process below this one) spent in it, for
//          benchmarks
// Times in steps are movie time: the page's clock (timers, animation frames, Date, performance)
// is held from the moment the movie has loaded (for "open": the page has loaded and any movie
// player on it has its movie) and moves on only by the steps' waits, one animation frame at a
// time, never while a load the page started is still in flight. So a shot after {"wait":2500}
// shows the frames 2500 ms give, however busy the machine is. A mouse or key step ends once
// the page has run the tasks it queued by then (the javascript: address of a clicked link runs
// in one), so what the input set going is under way, its loads counted, before the next step.
// After each wait and after the last step the harness takes in every window and navigation the
// page has started by then (in real time, until all have arrived), so "opened" holds what the
// input and the frames asked for.
// First line out: {"ready":true} once the browser runs, or {"ok":false,"error":"..."}.
// Answers: {"ok":true,"shots":["<base64 png>"...],"trace":[...],"errors":[...],
//           "opened":[{"url":...,"target":...}],"width":w,"height":h}
//          ("open" adds "title" and "text": the page's title and its body's text as shown)
//          {"ok":false,"error":"..."}  (the request failed; the process stays usable)
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const readline = require("readline");
const zlib = require("zlib");

const PLAYER_DIR = process.argv[2];
const USER_AUTOPLAY_RULE = process.argv.includes("--user-autoplay-rule");
const CHROMIUM = process.env.VELUMO_CHROMIUM || "/usr/bin/chromium";
const LOAD_TIMEOUT_MS = 90000;   // browser, page and player start, movie metadata (a busy machine is slow)
const STEP_TIMEOUT_MS = 10000;   // one screenshot or input step

// Characters beyond ASCII as \u escapes: the tests read ISO-8859-1 text.
// VELUMO_PLAYER_LOG=<file>: everything the pages log, for finding out why a movie misbehaves.
function debugLog(text) {
  if (process.env.VELUMO_PLAYER_LOG) fs.appendFileSync(process.env.VELUMO_PLAYER_LOG, text + "\n");
}

function send(obj) {
  const line = JSON.stringify(obj).replace(/[\u007f-\uffff]/g,
    (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
  process.stdout.write(line + "\n");
}

// --- the loopback server: the player's files, the movies handed over, and the play page

const movies = new Map();  // "/movie/<n>.swf" -> bytes
let movieCount = 0;

const PLAY_PAGE = `<!doctype html>
<html><head><meta charset="utf-8"><title>player</title>
<style>html,body{margin:0;padding:0;overflow:hidden;background:#808080}
#stage{position:absolute;left:0;top:0}</style>
<script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, contextMenu: "off",
  letterbox: "off", warnOnUnsupportedContent: false, showSwfDownload: false,
  openUrlMode: "allow", allowScriptAccess: true, polyfills: false, publicPath: "/player/",
  logLevel: "warn", maxExecutionDuration: 5
};
</script>
<script>
// The page's clock, set per movie: "new Date()" and Date.now() run from the time a test gives.
(function () {
  const RealDate = Date;
  let offset = 0;
  class TestDate extends RealDate {
    constructor(...args) { if (args.length === 0) super(RealDate.now() + offset); else super(...args); }
    static now() { return RealDate.now() + offset; }
  }
  window.Date = TestDate;
  window.__velumoSetClock = (local) => { offset = local ? new RealDate(local).getTime() - RealDate.now() : 0; };
})();
</script>
<script src="/player/ruffle.js"></script>
<script>
window.__velumo = {
  player: null,
  loaded: false,
  async play(url, width, height) {
    const stage = document.getElementById("stage");
    if (this.player) { this.player.remove(); this.player = null; }
    window.__velumoTrace.length = 0;
    this.loaded = false;
    const player = window.RufflePlayer.newest().createPlayer();
    player.style.width = width + "px";
    player.style.height = height + "px";
    player.style.display = "block";
    player.addEventListener("loadedmetadata", () => { this.loaded = true; });
    stage.appendChild(player);
    this.player = player;
    await player.ruffle().load({ url });
  }
};
</script></head>
<body><div id="stage"></div></body></html>`;

const TYPES = { ".js": "text/javascript", ".wasm": "application/wasm", ".html": "text/html", ".swf": "application/x-shockwave-flash" };

function serve(req, res) {
  const url = new URL(req.url, "http://127.0.0.1");
  const p = url.pathname;
  if (p === "/play.html") {
    res.writeHead(200, { "Content-Type": "text/html", "Cache-Control": "no-store" });
    res.end(PLAY_PAGE);
    return;
  }
  if (movies.has(p)) {
    res.writeHead(200, { "Content-Type": TYPES[".swf"], "Cache-Control": "no-store" });
    res.end(movies.get(p));
    return;
  }
  if (p.startsWith("/player/")) {
    const name = p.slice("/player/".length);
    // Only plain file names of the player folder.
    if (/^[A-Za-z0-9_.-]+$/.test(name) && !name.startsWith(".")) {
      const file = path.join(PLAYER_DIR, name);
      if (fs.existsSync(file)) {
        res.writeHead(200, { "Content-Type": TYPES[path.extname(name)] || "application/octet-stream",
                             "Cache-Control": "max-age=3600" });
        fs.createReadStream(file).pipe(res);
        return;
      }
    }
  }
  res.writeHead(404, { "Content-Type": "text/plain" });
  res.end("not found");
}

// The stage size in the movie's header (in pixels), the header compressed or not.
function movieSize(bytes) {
  if (bytes.length < 9) throw new Error("not a movie: " + bytes.length + " bytes");
  const sig = bytes.toString("latin1", 0, 3);
  let body;
  if (sig === "FWS") body = bytes.subarray(8);
  else if (sig === "CWS") body = zlib.inflateSync(bytes.subarray(8), { finishFlush: zlib.constants.Z_SYNC_FLUSH });
  else throw new Error("not an uncompressed or zlib movie (signature " + JSON.stringify(sig) + ")");
  let bit = 0;
  const read = (n) => {
    let v = 0;
    for (let i = 0; i < n; i++, bit++) {
      const byte = body[bit >> 3];
      if (byte === undefined) throw new Error("movie header cut short");
      v = v * 2 + ((byte >> (7 - (bit & 7))) & 1);
    }
    return v;
  };
  const signed = (n) => { const v = read(n); return n && v >= 2 ** (n - 1) ? v - 2 ** n : v; };
  const nbits = read(5);
  const xmin = signed(nbits), xmax = signed(nbits), ymin = signed(nbits), ymax = signed(nbits);
  return { width: Math.round((xmax - xmin) / 20), height: Math.round((ymax - ymin) / 20) };
}

// --- the browser

let browser = null;
let context = null;
let page = null;
let makingPage = false;    // the next new page is ours, not a window the page under test opened
let pageReady = false;     // the play page is loaded and its player can be reused
let base = "";
let current = null;        // what the running request collects
let left = 0;              // navigations and new windows of the page the harness stopped, since the count was reset

function collect() {
  return { errors: [], warnings: [], opened: [] };
}

// The player logs through console.log with its own level: "%cERROR%c <source>%c <message>"
// followed by the three style arguments, and for some messages "log.target = ..." lines.
function playerLog(text) {
  const m = /^%c(ERROR|WARN|INFO|DEBUG|TRACE)%c ?([^%]*)%c ?([\s\S]*)$/.exec(text);
  if (!m) return null;
  let message = m[3].replace(/\s*color: [^;]*; background: #444 color: gray; font-style: italic color: inherit\s*$/, "");
  message = message.replace(/\s+log\.[a-z_]+ = [\s\S]*$/, "").trim();
  return { level: m[1], text: message + (m[2].trim() ? " (" + m[2].trim() + ")" : "") };
}

async function startBrowser() {
  if (!PLAYER_DIR || !fs.existsSync(path.join(PLAYER_DIR, "ruffle.js")))
    throw new Error("movie player not found in " + JSON.stringify(PLAYER_DIR) + ": build the target system_player (and run tools/install-deps.sh)");
  if (!fs.existsSync(CHROMIUM)) throw new Error("chromium not found at " + CHROMIUM + ": run tools/install-deps.sh");
  const server = http.createServer(serve);
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  base = "http://127.0.0.1:" + server.address().port;
  const { chromium } = require("playwright-core");
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    timeout: LOAD_TIMEOUT_MS,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--mute-audio",
           // V8's baseline code for the player's WebAssembly only: optimising its hot functions
           // cost up to 45 CPU-seconds per browser and gave no time back in a shard of the
           // effect tests, whose time goes to drawing.
           "--js-flags=--liftoff-only"].concat(USER_AUTOPLAY_RULE ? [] : ["--autoplay-policy=no-user-gesture-required"]),
  });
  context = await browser.newContext({ viewport: { width: 550, height: 400 }, deviceScaleFactor: 1 });
  context.setDefaultTimeout(STEP_TIMEOUT_MS);
  // Addresses the movie opens: new windows through window.open, the page itself by navigation
  // (stopped here so the page stays and the movie keeps playing).
  await context.exposeBinding("__velumoOpened", (source, url, target) => {
    if (current) current.opened.push({ url: String(url), target: String(target ?? "") });
  });
  // The player asks for gamepads on every frame, which makes the browser poll for them in real
  // time as long as the page lives: CPU time that grows with a busy machine's slowness. The test
  // machines have none to offer.
  await context.addInitScript(() => { navigator.getGamepads = () => []; });
  await context.addInitScript(() => {
    // What the page sets going that leaves it reaches the harness a little later: windows it
    // opens through the binding, navigations to web pages and links into new windows over the
    // network. The page counts them, so that the harness waits for each to arrive rather than
    // for a while.
    window.__velumoLeaving = { opening: 0, leaving: 0 };
    const webAddress = (url) => {
      try {
        return /^https?:$/.test(new URL(url, location.href).protocol);
      } catch (e) {
        return false;
      }
    };
    window.open = function (url, target) {
      window.__velumoLeaving.opening++;
      const arrived = () => { window.__velumoLeaving.opening--; };
      window.__velumoOpened(String(url), target === undefined ? "_blank" : String(target)).then(arrived, arrived);
      return null;
    };
    if (window.navigation) {
      window.navigation.addEventListener("navigate", (e) => {
        if (!e.destination.sameDocument && !e.downloadRequest && webAddress(e.destination.url)) window.__velumoLeaving.leaving++;
      });
    }
    window.addEventListener("click", (e) => {
      const link = e.target && e.target.closest ? e.target.closest("a[href], area[href]") : null;
      if (!link || e.defaultPrevented) return;
      const target = (link.getAttribute("target") || "").toLowerCase();
      if (target && !["_self", "_top", "_parent"].includes(target) && webAddress(link.href)) window.__velumoLeaving.leaving++;
    });
    // trace() output of every player on the page, from the moment its movie is known (the
    // event comes before the first frame runs; it does not bubble, so it is caught on its way
    // down).
    window.__velumoTrace = [];
    window.addEventListener("loadedmetadata", (e) => {
      const el = e.target;
      if (el && typeof el.ruffle === "function") {
        el.ruffle().traceObserver = (text) => { window.__velumoTrace.push(String(text)); };
        window.__velumoHold();
      }
    }, true);
    const players = () => document.querySelectorAll("ruffle-player, ruffle-embed, ruffle-object");
    // This script runs before the fake clock is put in place: these are the real ones.
    const realSetTimeout = window.setTimeout.bind(window);
    const realPerformance = window.performance;
    const fakeClock = () => window.__pwClock && window.__pwClock.controller;
    // The fake clock numbers its timers from 10^12, and the player keeps a timer's number in 32
    // bits: it could never cancel one, and a removed player's frame callback would still run.
    // The fake functions are caught as the clock puts them in place and hand out small numbers.
    for (const [start, stop] of [["setTimeout", "clearTimeout"], ["setInterval", "clearInterval"],
                                 ["requestAnimationFrame", "cancelAnimationFrame"]]) {
      const real = { start: window[start], stop: window[stop] };
      const fake = {};
      const ids = new Map();
      let next = 1;
      const once = start !== "setInterval";
      const wrapped = {
        start(fn, ...rest) {
          const id = next++;
          const run = typeof fn === "function" && once ? (...a) => { ids.delete(id); fn(...a); } : fn;
          ids.set(id, fake.start(run, ...rest));
          return id;
        },
        stop(id) {
          if (!ids.has(id)) return;
          fake.stop(ids.get(id));
          ids.delete(id);
        },
      };
      for (const [name, key] of [[start, "start"], [stop, "stop"]]) {
        Object.defineProperty(window, name, {
          configurable: true,
          get() { return fake.start && fake.stop ? wrapped[key] : real[key]; },
          set(f) { fake[key] = f; },
        });
      }
    }
    // The page's time stops when its movie has loaded (or, without a player, when the page
    // has), before its first frame runs; the steps move it on.
    window.__velumoHeld = false;
    window.__velumoHold = () => {
      if (window.__velumoHeld || !fakeClock()) return;
      window.__velumoHeld = true;
      // Holding takes effect at once; the rest of the call only moves the clock by nothing.
      fakeClock().pauseAt(fakeClock().now()).catch(() => {});
      // A test's local time is what the movie reads from its start on, however long it loaded.
      if (typeof window.__velumoClockAtHold === "string" && window.__velumoSetClock) {
        window.__velumoSetClock(window.__velumoClockAtHold);
        window.__velumoClockAtHold = undefined;
      }
    };
    window.__velumoRelease = () => {
      window.__velumoHeld = false;
      if (fakeClock()) fakeClock().resume();
    };
    // Loads in flight (the player fetches movies, images and variables): movie time waits for them.
    let inFlight = 0;
    const counted = (promise) => {
      inFlight++;
      const done = () => { inFlight--; };
      promise.then(done, done);
      return promise;
    };
    const realFetch = window.fetch.bind(window);
    window.fetch = (...args) => counted(realFetch(...args));
    // A response's body comes after its head.
    for (const name of ["arrayBuffer", "blob", "formData", "json", "text"]) {
      const own = Response.prototype[name];
      if (typeof own === "function") Response.prototype[name] = function (...args) { return counted(own.apply(this, args)); };
    }
    const realSend = XMLHttpRequest.prototype.send;
    XMLHttpRequest.prototype.send = function (...args) {
      counted(new Promise((resolve) => this.addEventListener("loadend", resolve, { once: true })));
      return realSend.apply(this, args);
    };
    // Waits until the player's canvas holds what its last frame drew: reading one pixel back
    // makes the browser finish the drawing it has queued.
    const finishDrawing = () => {
      for (const el of players()) {
        const canvas = el.shadowRoot && el.shadowRoot.querySelector("canvas");
        if (!canvas) continue;
        const gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
        if (gl) {
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
          continue;
        }
        const c2d = canvas.getContext("2d");
        if (c2d) c2d.getImageData(0, 0, 1, 1);
      }
    };
    // Resolves once the tasks the page had queued when it was called have run: what an input
    // set going (a javascript: address a link runs, a handler's posted work) waits in the page's
    // task queues, which the harness's own calls into the page overtake. Queues of one priority
    // run their tasks in the order they were posted, so a message and then a timer posted now
    // come after them.
    window.__velumoLetTasksRun = () => new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        realSetTimeout(resolve, 0);
      };
      channel.port2.postMessage(0);
    });
    // Moves the held clock on by `ms`, one animation frame at a time, waiting (in real time, up
    // to `loadLimitMs` each) for loads in flight first; stops early once `traces` lines are traced.
    // `finish`: each frame is drawn to the end before the next.
    window.__velumoAdvance = async (ms, traces, loadLimitMs, finish) => {
      const clock = fakeClock();
      if (!clock) throw new Error("the page has no test clock");
      for (let t = 0; t < ms;) {
        if (traces > 0 && window.__velumoTrace.length >= traces) return;
        const until = realPerformance.now() + loadLimitMs;
        while (inFlight > 0 && realPerformance.now() < until) await new Promise((r) => realSetTimeout(r, 5));
        const step = Math.min(16, ms - t);
        await clock.runFor(step);
        if (finish) finishDrawing();
        t += step;
      }
    };
    window.addEventListener("load", () => {
      // A page with a movie player holds when the movie has loaded; one without at its load event.
      if (players().length === 0) window.__velumoHold();
    });
    // The players' error panels, as text.
    window.__velumoPanics = () => {
      const out = [];
      for (const el of players()) {
        const panel = el.shadowRoot && el.shadowRoot.getElementById("panic");
        if (!panel) continue;
        let text = panel.innerText.replace(/\s+/g, " ").trim();
        const details = panel.querySelector("textarea");
        if (details) {
          const lines = details.value.split("\n").filter((l) => /^Error (name|message): /.test(l));
          if (lines.length) text += " (" + lines.join("; ") + ")";
        }
        out.push(text);
      }
      return out;
    };
    // On a machine without a graphics card (ours) the player covers itself with a notice
    // about hardware acceleration at the first mouse-over, which would swallow the test's clicks.
    setInterval(() => {
      for (const el of players()) {
        const modal = el.shadowRoot && el.shadowRoot.getElementById("hardware-acceleration-modal");
        if (modal && modal.style.display !== "none") modal.style.setProperty("display", "none", "important");
      }
    }, 20);
  });
  // Navigations away from the page under test, and pages it opens in new windows (links with
  // a target), are reported and stopped: the page stays and its movie goes on playing.
  await context.route("**/*", async (route) => {
    const request = route.request();
    if (request.isNavigationRequest() && current) {
      let frame = null;
      try {
        frame = request.frame();
      } catch (e) {
        // A new window's first request comes before its frame exists.
      }
      const popup = frame === null || (frame === frame.page().mainFrame() && frame.page() !== page);
      if (popup || (frame === page.mainFrame() && current.guardNavigation)) {
        left++;
        current.opened.push({ url: request.url(), target: popup ? "_blank" : "_self" });
        await route.abort("aborted").catch(() => {});
        return;
      }
    }
    await route.continue().catch(() => {});
  });
  // The fake clock goes in after the script above, which keeps the real timers for itself.
  await context.clock.install();
  context.on("page", (p) => {
    if (!makingPage) p.close().catch(() => {});
  });
  await newPage();
}

async function newPage() {
  if (page) await page.close().catch(() => {});
  pageReady = false;
  makingPage = true;
  try {
    page = await context.newPage();
  } finally {
    makingPage = false;
  }
  page.on("console", (msg) => {
    if (marker && msg.text() === marker.text) {
      marker.arrived();
      return;
    }
    debugLog("console " + msg.type() + ": " + msg.text());
    if (!current) return;
    const logged = playerLog(msg.text());
    if (logged && logged.level === "ERROR") current.errors.push("player: " + logged.text);
    else if (logged && logged.level === "WARN") current.warnings.push("player: " + logged.text);
    else if (msg.type() === "error") current.errors.push("console: " + msg.text());
    else if (msg.type() === "warning" && !/GL Driver Message|GPU stall/.test(msg.text())) current.warnings.push("console: " + msg.text());
  });
  page.on("pageerror", (err) => {
    if (current) current.errors.push("page: " + (err && err.message ? err.message : String(err)));
  });
  page.on("crash", () => {
    if (current) current.errors.push("page: the browser page crashed");
  });
}

function mapPoint(req, xy) {
  return { x: req.offsetX + xy[0] * req.scale, y: req.offsetY + xy[1] * req.scale };
}

// CPU time (user and system, in ms) of every process below this one: the browser, its GPU
// process, renderers and helpers. Read from /proc, so a process that ends between two readings
// takes its time with it; the browser keeps its processes while pages come and go.
const CLOCK_TICKS_PER_S = (() => {
  try {
    return Number(require("child_process").execFileSync("getconf", ["CLK_TCK"], { encoding: "latin1" }).trim()) || 100;
  } catch (e) {
    return 100;
  }
})();
function browserCpuMs() {
  const children = new Map();
  const ticks = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync("/proc/" + name + "/stat", "latin1");
    } catch (e) {
      continue;  // ended meanwhile
    }
    // The command name may hold blanks and parentheses; the fields after it are plain numbers:
    // state, ppid, ... utime (the 14th field of the line) and stime (the 15th).
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const pid = Number(name);
    const ppid = Number(fields[1]);
    ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  let total = 0;
  const todo = [...(children.get(process.pid) || [])];
  while (todo.length) {
    const pid = todo.pop();
    total += ticks.get(pid) || 0;
    todo.push(...(children.get(pid) || []));
  }
  return total * 1000 / CLOCK_TICKS_PER_S;
}

// Waits until what the page set going that leaves it has reached the harness: the windows it
// opened and the navigations and new windows it started (for as long as one step may take).
async function settle() {
  await letTasksRun();
  const until = Date.now() + STEP_TIMEOUT_MS;
  for (;;) {
    let state;
    try {
      state = await page.evaluate(() => window.__velumoLeaving);
    } catch (e) {
      return;  // the page is gone: nothing more arrives from it
    }
    if (!state || (state.opening <= 0 && left >= state.leaving)) return;
    if (Date.now() >= until) {
      debugLog("harness: gave up waiting for " + JSON.stringify(state) + " with " + left + " arrived");
      return;
    }
    await new Promise((r) => setTimeout(r, 5));
  }
}

// Lets the page run what it had queued (see __velumoLetTasksRun), so that an input step has had
// its effect before the next step looks or moves the clock.
async function letTasksRun() {
  try {
    await page.evaluate(() => window.__velumoLetTasksRun && window.__velumoLetTasksRun());
  } catch (e) {
    // The page is gone: nothing more runs in it.
  }
}

// Messages the page sent while the last step ran reach the harness a little later, in the order
// they were sent: one more, logged now, arrives after all of them.
let marker = null;
let markers = 0;
async function takeInMessages() {
  const text = "velumo:marker " + ++markers;
  const arrived = new Promise((resolve) => { marker = { text, arrived: resolve }; });
  let limit;
  try {
    await page.evaluate((t) => console.log(t), text);
    await Promise.race([arrived, new Promise((r) => { limit = setTimeout(r, STEP_TIMEOUT_MS); })]);
  } catch (e) {
    // The page is gone: nothing more arrives from it.
  } finally {
    clearTimeout(limit);
    marker = null;
  }
}

// Counts what leaves the page from now on.
async function resetLeaving() {
  await page.evaluate(() => { window.__velumoLeaving.leaving = 0; });
  left = 0;
}

async function runSteps(req, steps) {
  const shots = [];
  for (const step of steps) {
    if ("wait" in step) {
      const ms = Math.max(0, Math.min(Number(step.wait) || 0, 600000));
      const cpuBegan = req.timed ? browserCpuMs() : 0;
      const began = process.hrtime.bigint();
      await advance(ms, 0, req.timed);
      if (req.timed) {
        req.waitMs.push(Number(process.hrtime.bigint() - began) / 1e6);
        req.cpuMs.push(browserCpuMs() - cpuBegan);
      }
      await settle();
    } else if ("shot" in step) {
      const png = await page.screenshot({ clip: { x: 0, y: 0, width: req.width, height: req.height }, timeout: STEP_TIMEOUT_MS });
      shots.push(png.toString("base64"));
    } else if ("move" in step) {
      const p = mapPoint(req, step.move);
      await page.mouse.move(p.x, p.y);
      await letTasksRun();
    } else if ("down" in step) {
      await page.mouse.down();
      await letTasksRun();
    } else if ("up" in step) {
      await page.mouse.up();
      await letTasksRun();
    } else if ("click" in step) {
      const p = mapPoint(req, step.click);
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.mouse.up();
      await letTasksRun();
    } else if ("key" in step) {
      await page.keyboard.press(String(step.key));
      await letTasksRun();
    } else if ("traces" in step) {
      const [count, limit] = step.traces;
      await advance(Math.max(1, Math.min(Number(limit) || 0, 600000)), Math.max(1, Number(count) || 0));
      await settle();
    } else {
      throw new Error("unknown step " + JSON.stringify(step));
    }
  }
  await settle();
  return shots;
}

// Movie time: the held page clock moved on by ms (until `traces` lines are traced, if not 0).
async function advance(ms, traces, finish = false) {
  await page.evaluate(([m, n, limit, f]) => window.__velumoAdvance(m, n, limit, f), [ms, traces, STEP_TIMEOUT_MS, finish]);
}

// Waits in real time for the page to hold its clock: its movie has loaded, or it failed.
async function waitUntilHeld() {
  await page.waitForFunction(() => window.__velumoHeld || window.__velumoPanics().length > 0, null,
                             { timeout: LOAD_TIMEOUT_MS, polling: 20 });
  // A player that failed before its movie loaded leaves the clock running.
  await page.evaluate(() => window.__velumoHold());
}

async function play(req) {
  const bytes = Buffer.from(req.swf || "", "base64");
  let size;
  try {
    size = movieSize(bytes);
  } catch (e) {
    // A movie we cannot size still goes to the player (its errors are what a test wants) when
    // the test gives the size.
    if (!(req.width > 0 && req.height > 0)) throw e;
    size = { width: req.width, height: req.height };
  }
  const width = req.width > 0 ? req.width : size.width;
  const height = req.height > 0 ? req.height : size.height;
  if (!(width > 0 && height > 0 && width <= 4000 && height <= 4000))
    throw new Error("unusable player size " + width + "x" + height);
  // Where the movie's pixels fall in the player: scaled to fit, centred.
  const scale = Math.min(width / Math.max(size.width, 1), height / Math.max(size.height, 1));
  const geometry = { width, height, scale, timed: req.timed === true, waitMs: [], cpuMs: [],
                     offsetX: (width - size.width * scale) / 2, offsetY: (height - size.height * scale) / 2 };

  const name = "/movie/" + ++movieCount + ".swf";
  movies.clear();
  movies.set(name, bytes);
  await page.setViewportSize({ width, height });
  if (!pageReady) {
    await page.goto(base + "/play.html", { timeout: LOAD_TIMEOUT_MS });
    pageReady = true;
  }
  current.guardNavigation = true;
  await resetLeaving();
  // The page's clock starts from the machine's time and runs while the player starts and reads
  // the movie; a test's time is set when the movie starts.
  await page.evaluate(([now, clock]) => {
    window.__pwClock.controller.setSystemTime(now);
    window.__velumoSetClock("");
    window.__velumoClockAtHold = clock;
    window.__velumoRelease();
  }, [Date.now(), req.clock || ""]);
  await page.evaluate(([url, w, h]) => window.__velumo.play(url, w, h), [name, width, height]);
  await waitUntilHeld();
  // Keys reach the movie when the player has the focus.
  await page.evaluate(() => window.__velumo.player && window.__velumo.player.focus());
  if (process.env.VELUMO_PLAYER_LOG) await page.evaluate(() => {
    for (const t of ["pointerdown", "pointerup", "keydown"]) window.addEventListener(t, (e) => console.log("event", t, e.composedPath().slice(0, 4).map((x) => (x.tagName || "") + "#" + (x.id || "") + "." + (x.className || "") + (x.tagName === "DIV" ? "[" + getComputedStyle(x).display + "]" : "")).join(">")), true);
  });
  const shots = await runSteps(geometry, req.steps || []);
  const state = await pageState();
  // A player that failed hard may leave the page unusable for the next movie.
  if (state.panics || current.errors.length) pageReady = false;
  return { shots, trace: state.trace, width, height, ...(geometry.timed ? { waitMs: geometry.waitMs, cpuMs: geometry.cpuMs } : {}) };
}

async function openPage(req) {
  const width = req.width > 0 ? req.width : 1024;
  const height = req.height > 0 ? req.height : 768;
  pageReady = false;
  await page.setViewportSize({ width, height });
  await page.goto(String(req.url), { timeout: LOAD_TIMEOUT_MS, waitUntil: "load" });
  await waitUntilHeld();
  current.guardNavigation = true;
  await resetLeaving();
  const shots = await runSteps({ width, height, scale: 1, offsetX: 0, offsetY: 0 }, req.steps || []);
  const state = await pageState();
  const shown = await page.evaluate(() => ({ title: document.title, text: document.body ? document.body.innerText : "" }));
  return { shots, trace: state.trace, width, height, title: shown.title, text: shown.text };
}

// The trace output so far and the error panels (which count as errors).
async function pageState() {
  const state = await page.evaluate(() => ({ trace: window.__velumoTrace.slice(), panics: window.__velumoPanics() }));
  for (const p of state.panics) current.errors.push("panic: " + p);
  return { trace: state.trace, panics: state.panics.length };
}

async function handle(line) {
  let req;
  try {
    req = JSON.parse(line);
  } catch (e) {
    send({ ok: false, error: "bad request: " + e.message });
    return;
  }
  current = collect();
  try {
    const result = req.cmd === "play" ? await play(req)
                 : req.cmd === "open" ? await openPage(req)
                 : (() => { throw new Error("unknown command " + JSON.stringify(req.cmd)); })();
    await takeInMessages();
    send({ ok: true, ...result, errors: current.errors, warnings: current.warnings, opened: current.opened });
  } catch (e) {
    send({ ok: false, error: String(e && e.message ? e.message : e), errors: current.errors });
    // Start the next request on a fresh page.
    try { await newPage(); } catch (e2) { /* the next request reports it */ }
  } finally {
    current = null;
  }
}

async function main() {
  // A failure outside a request (a browser event handler) is reported, never the end of the process.
  process.on("unhandledRejection", (e) => {
    if (current) current.errors.push("harness: " + (e && e.message ? e.message : e));
    process.stderr.write("unhandled: " + (e && e.stack ? e.stack : e) + "\n");
  });
  try {
    await startBrowser();
  } catch (e) {
    send({ ok: false, error: "cannot start the browser: " + (e && e.message ? e.message : e) });
    process.exit(1);
  }
  send({ ready: true });
  const rl = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
  let queue = Promise.resolve();
  rl.on("line", (line) => { queue = queue.then(() => handle(line)); });
  rl.on("close", () => {
    queue.then(async () => {
      await browser.close().catch(() => {});
      process.exit(0);
    });
  });
}

main();
