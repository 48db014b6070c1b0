// The web build in a real browser: Debian's chromium, headless, driven over the DevTools
// protocol with puppeteer-core, against the page served on 127.0.0.1 by this script, which
// is also the analytics collector the page uploads to (POST /collect).
//   node browser-test.cjs SITE_DIR REFERENCE_DIR SHOT_DIR [--long SECONDS]
// REFERENCE_DIR holds the desktop's offscreen pictures of the same scenes and seed
// (menu.png, run.png, gameover.png); SITE_DIR the page and the desktop's recording.txt.
// ROADLOOM_WEB_GL picks chromium's WebGL (tools/web/chromium-gl.cjs).
// Exits non-zero after all checks if one failed, after saying which.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { glArgs } = require("./chromium-gl.cjs");

const [siteDir, refDir, shotDir, ...rest] = process.argv.slice(2);
if (!siteDir || !refDir || !shotDir) {
  console.error("usage: node browser-test.cjs SITE_DIR REFERENCE_DIR SHOT_DIR [--long SECONDS]");
  process.exit(2);
}
let url = "";  // http://127.0.0.1:PORT/ once the server listens
const longAt = rest.indexOf("--long");
const longSeconds = longAt >= 0 ? Number(rest[longAt + 1]) : 180;
const W = 540, H = 960;

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* next */ }
    }
  }
  throw new Error("chromium was not found on PATH (Debian package chromium) and CHROMIUM is not set");
}

const failures = [];
function check(ok, what) {
  console.log((ok ? "ok    " : "FAIL  ") + what);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The page's files, and the collector: it answers each POST by its script ("refuse": 503
// and nothing kept; "lose": kept, then the connection dropped before the answer, as a
// reply lost on the way; then "accept"), or refuses them all while `down`.
function serve(root) {
  root = path.resolve(root);
  const collector = { script: [], down: false, posts: [], stored: new Map() };
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".data": "application/octet-stream", ".ttf": "font/ttf", ".txt": "text/plain; charset=utf-8" };
  const server = http.createServer((req, res) => {
    const u = new URL(req.url, "http://127.0.0.1");
    if (u.pathname === "/collect") {
      if (req.method !== "POST") { res.writeHead(405); res.end(); return; }
      let body = "";
      req.setEncoding("utf8");
      req.on("data", (c) => { body += c; });
      req.on("end", () => {
        let ids;
        try { ids = JSON.parse(body).events.map((e) => e.id); } catch (e) { res.writeHead(400); res.end(); return; }
        const mode = collector.down ? "refuse" : (collector.script.shift() || "accept");
        collector.posts.push({ ids, mode });
        if (mode === "refuse") { res.writeHead(503, { "Content-Type": "text/plain" }); res.end("down"); return; }
        for (const id of ids) collector.stored.set(id, (collector.stored.get(id) || 0) + 1);
        if (mode === "lose") { req.socket.destroy(); return; }
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ accepted: ids.length }));
      });
      return;
    }
    let file;
    try { file = path.resolve(root, "." + decodeURIComponent(u.pathname)); } catch (e) { file = ""; }
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(404); res.end(); return; }
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) {
        const index = path.join(file, "index.html");
        if (!fs.existsSync(index)) { res.writeHead(200, { "Content-Type": types[".html"] }); res.end("<!doctype html><title>-</title>"); return; }
        file = index;
        st = fs.statSync(index);
      } else if (err || !st.isFile()) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream", "Content-Length": st.size,
                           "Cache-Control": "no-store" });
      fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve) => {
    server.listen(Number(process.env.ROADLOOM_WEB_PORT || 0), "127.0.0.1", () => resolve({ server, collector }));
  });
}

async function launch(profileDir) {
  const args = ["--headless", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + profileDir,
                "--window-size=" + W + "," + H, "--autoplay-policy=user-gesture-required",
                // Animation frames unthrottled, so the frame rate says what the game costs.
                "--disable-frame-rate-limit", "--disable-gpu-vsync",
                // WebGL on the CPU: this machine has no GPU for chromium.
                ...glArgs(process.env.ROADLOOM_WEB_GL)];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ["--headless=new"],
                            defaultViewport: { width: W, height: H, deviceScaleFactor: 1, hasTouch: true } });
}

// Console errors and page errors, kept per page. The browser reports each POST the test's
// collector refused or cut as a failed load: those are counted apart (errors.collector),
// since the test itself caused them.
function watch(page, label) {
  const errors = [];
  errors.collector = 0;
  page.on("console", (m) => {
    if (m.type() !== "error") return;
    if (/^Failed to load resource/.test(m.text()) && /\/collect$/.test((m.location() || {}).url || "")) {
      ++errors.collector;
      return;
    }
    errors.push(label + ": " + m.text());
  });
  page.on("pageerror", (e) => errors.push(label + ": " + e.message));
  return errors;
}

// `owner`: the browser or one of its contexts (a profile of its own); `before(page)` runs
// ahead of the navigation.
async function open(owner, query, label, before) {
  const page = await owner.newPage();
  const errors = watch(page, label);
  if (before) await before(page);
  await page.goto(url + query, { waitUntil: "load" });
  await page.waitForFunction("window.roadloomFirstFrameMs !== undefined || document.getElementById('screen').className === 'error'",
                             { timeout: 120000 });
  const message = await page.evaluate(() => document.getElementById("screen").className === "error"
    ? document.getElementById("message").textContent : "");
  if (message) {
    const hint = /WebGL/.test(message) && (process.env.ROADLOOM_WEB_GL || "llvmpipe") === "llvmpipe"
      ? " (chromium found no WebGL 2 on Mesa's EGL: libegl-mesa0 and libgl1-mesa-dri are needed; ROADLOOM_WEB_GL=swiftshader draws without them)" : "";
    throw new Error(label + ": the page shows an error: " + message + hint + " " + errors.join("; "));
  }
  return { page, errors };
}

async function shot(page, name) {
  const file = path.join(shotDir, name);
  await page.screenshot({ path: file });
  return file;
}

// How alike two pictures are: the mean difference of 30x54 blocks of their brightness, 0..1.
// Drawn into a 2-D canvas of a blank page, so no image library is needed.
async function difference(helper, a, b) {
  const data = (f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64");
  return helper.evaluate(async (da, db) => {
    const load = (src) => new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
    const grid = (img) => {
      const c = document.createElement("canvas");
      c.width = 30; c.height = 54;
      const g = c.getContext("2d");
      g.imageSmoothingQuality = "high";
      g.drawImage(img, 0, 0, 30, 54);
      const px = g.getImageData(0, 0, 30, 54).data, out = [];
      for (let i = 0; i < px.length; i += 4) out.push((px[i] * 0.3 + px[i + 1] * 0.59 + px[i + 2] * 0.11) / 255);
      return out;
    };
    const [ga, gb] = [grid(await load(da)), grid(await load(db))];
    let sum = 0;
    for (let i = 0; i < ga.length; ++i) sum += Math.abs(ga[i] - gb[i]);
    return sum / ga.length;
  }, data(a), data(b));
}

async function storageSyncs(page) {
  return page.evaluate(() => (window.Module && Module.roadloomStorage) ? Module.roadloomStorage.synced : 0);
}
async function waitForOutput(page, pattern, timeoutMs) {
  await page.waitForFunction((p) => window.roadloomOutput.some((l) => new RegExp(p).test(l)), { timeout: timeoutMs, polling: 250 },
                             pattern);
  return page.evaluate((p) => window.roadloomOutput.filter((l) => new RegExp(p).test(l)), pattern);
}
// Runs the page's game for n more frames, then holds its loop (a fixed frame time makes the
// frames the desktop's: the same touches on the same frames give the same scenes however busy
// the machine is).
async function playFrames(page, n) {
  await page.evaluate((n) => new Promise((done) => {
    const until = (Module.roadloomFrames || 0) + n;
    Module.resumeMainLoop();
    const look = () => {
      if ((Module.roadloomFrames || 0) >= until) { Module.pauseMainLoop(); done(); } else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }), n);
}

// Pixels from the top left of the canvas; the game's scripts count from the bottom left.
async function tap(page, x, yFromBottom) {
  await page.touchscreen.tap(x, H - yFromBottom);
}


// Where the pause button's two bars are, by their centre from the top (or null): rows of
// the picture's right edge with white at both bars and the button's dark face between them.
async function pauseBarsY(helper, file) {
  return helper.evaluate(async (src, w) => {
    const img = await new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
    const c = document.createElement("canvas");
    c.width = img.width; c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const s = img.width / w;
    const at = (x, y) => g.getImageData(Math.round(x * s), Math.round(y * s), 1, 1).data;
    const white = (p) => Math.min(p[0], p[1], p[2]) > 215, dark = (p) => Math.max(p[0], p[1], p[2]) < 90;
    // The bars are the longest unbroken run of such rows: a line of the HUD's white text on its
    // dark plate can match a row or two as well. Only the gap between the bars is asked to be
    // dark: the face is translucent, and a bright barrier behind it lightens its edges.
    let best = null, start = -1;
    for (let y = 0; y <= img.height / s / 2; ++y) {
      const hit = y < img.height / s / 2 && white(at(487, y)) && white(at(502, y)) && dark(at(495, y));
      if (hit && start < 0) start = y;
      if (!hit && start >= 0) {
        if (!best || y - start > best[1] - best[0]) best = [start, y];
        start = -1;
      }
    }
    return best && best[1] - best[0] >= 8 ? (best[0] + best[1] - 1) / 2 : null;
  }, "data:image/png;base64," + fs.readFileSync(file).toString("base64"), W);
}

// How blue a strip of a picture is at its bluest row: the mean of blue over red there, 0..1
// (the road is grey).
async function blueness(helper, file, x, y, width, height) {
  return helper.evaluate(async (src, x, y, width, height) => {
    const img = await new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
    const c = document.createElement("canvas");
    c.width = width; c.height = height;
    const g = c.getContext("2d");
    g.drawImage(img, x, y, width, height, 0, 0, width, height);
    const px = g.getImageData(0, 0, width, height).data;
    let best = 0;
    for (let row = 0; row < height; ++row) {
      let sum = 0;
      for (let col = 0; col < width; ++col) { const i = (row * width + col) * 4; sum += Math.max(0, px[i + 2] - px[i]) / 255; }
      best = Math.max(best, sum / width);
    }
    return best;
  }, "data:image/png;base64," + fs.readFileSync(file).toString("base64"), x, y, width, height);
}

// Several fingers at once, as a phone reports them: every touch event lists the fingers
// that are down (pixels from the top left).
async function fingers(page) {
  const cdp = await page.createCDPSession();
  const down = new Map();
  const send = (type) => cdp.send("Input.dispatchTouchEvent",
                                  { type, touchPoints: [...down].map(([id, p]) => ({ x: p.x, y: p.y, id })) });
  return {
    press: async (id, x, y) => { down.set(id, { x, y }); await send("touchStart"); },
    lift: async (id) => { down.delete(id); await send("touchEnd"); },
  };
}

// The ids of the analytics events the page still has queued (its queue and the part moved
// aside for sending, past what the collector already took).
async function queuedIds(page) {
  return page.evaluate(() => {
    const ids = [];
    let from = 0;
    try { from = Number(new TextDecoder().decode(FS.readFile("/data/analytics-queue.jsonl.sent"))) || 0; } catch (e) { from = 0; }
    for (const [f, start] of [["analytics-queue.jsonl.sending", from], ["analytics-queue.jsonl", 0]]) {
      let text = "";
      try { text = new TextDecoder().decode(FS.readFile("/data/" + f)).slice(start); } catch (e) { continue; }
      for (const line of text.split("\n")) {
        try { const e = JSON.parse(line); if (e && e.id) ids.push(e.id); } catch (e) { /* cut by a kill */ }
      }
    }
    return ids;
  });
}
async function untilTrue(what, fn, timeoutMs) {
  const by = Date.now() + timeoutMs;
  for (;;) {
    if (await fn()) return true;
    if (Date.now() > by) { console.log("  (gave up waiting: " + what + ")"); return false; }
    await sleep(250);
  }
}
// Writes every change of the data folder back and waits until the browser's storage has it.
async function storageSettled(page) {
  await untilTrue("the page's own storage sync", async () => page.evaluate(() => !Module.roadloomStorage || !Module.roadloomStorage.busy), 20000);
  return page.evaluate(() => new Promise((ok) => FS.syncfs(false, (err) => ok(err ? String(err) : ""))));
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const { server, collector } = await serve(siteDir);
  url = "http://127.0.0.1:" + server.address().port + "/";
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), "roadloom-chromium-"));
  let browser = await launch(profileDir);
  let helper = await browser.newPage();
  const allErrors = [];
  try {
    // ---- play by touch: menu, a run, the revive offer, the game-over panel ----
    // The desktop's touches (tools/web-test.sh): play on frame 132, hands off until seed 1's car
    // meets its first barrier (frame 338), the revive offer pictured on frame 520 and declined
    // on 560 (it closes by itself five seconds after it opens), the game over on 700.
    let { page, errors } = await open(browser, "?seed=1&tutorial=off&fixed-dt=0.0166667", "play");
    allErrors.push(errors);
    await sleep(1500);
    await page.evaluate(() => Module.pauseMainLoop());
    const menu = await shot(page, "menu.png");
    // Browsers hold a page's sound until the player touches it.
    const audioState = () => page.evaluate(() => typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "none");
    const soundBefore = await audioState();
    // The new profile's advertising question, declined; then the play button.
    await tap(page, 175, 335);
    await playFrames(page, 42);
    await sleep(300);
    const soundAfter = await audioState();
    // Whether it was held before depends on the browser's autoplay rules (headless chromium
    // may allow it); after a touch it must play.
    check(soundAfter === "running", `sound: playing after the first touch (${soundAfter}; before it: ${soundBefore})`);
    await tap(page, 270, 205);
    await playFrames(page, 60);
    const run = await shot(page, "run.png");
    const refs = { menu: path.join(refDir, "menu.png"), run: path.join(refDir, "run.png"),
                   revive: path.join(refDir, "revive.png"), over: path.join(refDir, "gameover.png") };
    await playFrames(page, 328);
    const revive = await shot(page, "revive.png");
    await tap(page, 270, 276);  // "no thanks", while the offer counts down
    await playFrames(page, 180);
    const over = await shot(page, "gameover.png");
    await page.evaluate(() => Module.resumeMainLoop());

    const shots = { menu, run, revive, over };
    for (const [name, file] of Object.entries(shots)) {
      const own = await difference(helper, file, refs[name]);
      const others = [];
      for (const [other, ref] of Object.entries(refs)) if (other !== name) others.push(await difference(helper, file, ref));
      check(own < 0.12 && others.every((d) => own < d),
            `${name}: like the desktop's picture (difference ${own.toFixed(3)}; to the other scenes ${others.map((d) => d.toFixed(3)).join(", ")})`);
    }

    // ---- the save made at the run's end survives a killed browser, then a reload ----
    const saves = ["player-profile.json", "player-profile.json.backup", "preferences.json"];
    await page.waitForFunction(() => Module.roadloomStorage && Module.roadloomStorage.synced > 0 && !Module.roadloomStorage.busy,
                               { timeout: 20000, polling: 50 });
    const afterRun = await page.evaluate((names) => {
      const out = {};
      for (const f of names) if (FS.analyzePath("/data/" + f).exists) out[f] = Array.from(FS.readFile("/data/" + f)).join(",");
      return out;
    }, saves);
    const prefs = JSON.parse(Buffer.from((afterRun["preferences.json"] || "").split(",").map(Number)).toString() || "{}");
    const coins = prefs.ints ? prefs.ints["Coins.Total"] : undefined;
    browser.process().kill("SIGKILL");
    await sleep(500);
    browser = await launch(profileDir);
    // What the browser kept, read from its IndexedDB on a page of the same site before the
    // game starts again (and saves anew).
    const probe = await browser.newPage();
    await probe.goto(url + "fonts/", { waitUntil: "load" });
    const stored = await probe.evaluate((names) => new Promise((resolve, reject) => {
      const open = indexedDB.open("/data");
      open.onerror = () => reject(new Error("no IndexedDB database /data"));
      open.onsuccess = () => {
        const out = {};
        const store = open.result.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA");
        let left = names.length;
        for (const f of names) {
          const get = store.get("/data/" + f);
          get.onsuccess = () => { if (get.result && get.result.contents) out[f] = Array.from(get.result.contents).join(",");
                                  if (--left === 0) resolve(out); };
          get.onerror = () => { if (--left === 0) resolve(out); };
        }
      };
    }), saves);
    await probe.close();
    check(saves.every((f) => afterRun[f] !== undefined && stored[f] === afterRun[f]),
          `kill: the saves of the run's end were in the browser's storage after a kill (${saves.filter((f) => stored[f] === afterRun[f]).join(", ")})`);
    ({ page, errors } = await open(browser, "?tutorial=off&frames=30&stats", "reload"));
    allErrors.push(errors);
    const report = (await waitForOutput(page, "^menu: ", 60000))[0];
    const m = / (\d+) coins, .* (\d+) runs/.exec(report);
    check(m && Number(m[2]) >= 1 && Number(m[1]) === coins && /selected car default/.test(report),
          `reload: the profile came back (${report.replace(/^menu: /, "")}; ${coins} coins before)`);
    await page.close();
    helper = await browser.newPage();

    // ---- steering, two thumbs and a notch: a car with nitro, in a profile of its own ----
    // The notch is the phone's: the page's CSS env(safe-area-inset-top) says 60 px, as a
    // phone's browser says it for a page with viewport-fit=cover. The game runs a fixed
    // number of frames between the touches (fixed frame time, its loop held meanwhile),
    // so how busy the machine is does not change what the pictures show.
    const notch = 60;
    const thumbs = await browser.createBrowserContext();
    // (This seed's road is clear for the first seconds.)
    ({ page, errors } = await open(thumbs, "?seed=3&tutorial=off&scene=Game&car=city_hatch&fixed-dt=0.0166667", "two thumbs",
                                   async (p) => {
      const cdp = await p.createCDPSession();
      await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: notch, left: 0, right: 0, bottom: 0 } });
    }));
    allErrors.push(errors);
    const play = (n) => playFrames(page, n);
    await page.evaluate(() => Module.pauseMainLoop());
    await play(20);
    const idle = await shot(page, "notch.png");
    const hand = await fingers(page);
    await hand.press(1, 120, H / 2);   // the left half
    await play(20);
    const left = await shot(page, "steer-left.png");
    await hand.lift(1);
    await hand.press(1, 420, H / 2);   // the right half
    await play(20);
    const right = await shot(page, "steer-right.png");
    await hand.lift(1);
    await play(10);
    // Nitro under the right thumb (its button in the bottom right corner), the left thumb steers.
    const nitro = { x: W - 88, y: H - 125 };
    await hand.press(1, nitro.x, nitro.y);
    await play(15);
    const held = await shot(page, "nitro.png");
    await hand.press(2, 120, H / 2);
    await play(20);
    const nitroLeft = await shot(page, "nitro-left.png");
    await hand.lift(2);
    await hand.press(3, 400, H / 2);
    await play(20);
    const nitroRight = await shot(page, "nitro-right.png");
    await hand.lift(3);
    await hand.lift(1);
    await play(8);
    const released = await shot(page, "nitro-released.png");
    await page.evaluate(() => Module.resumeMainLoop());
    check(await difference(helper, left, right) > 0.01, "steering: the left and right halves turned the road differently");
    // The button's ring, around its face, glows blue while held: its upper edge.
    const ring = (f) => blueness(helper, f, nitro.x - 4, nitro.y - 95, 8, 60);
    const glow = { idle: await ring(idle), held: await ring(held), left: await ring(nitroLeft), right: await ring(nitroRight),
                   released: await ring(released) };
    const lit = glow.idle + 0.15;
    check(glow.held > lit && glow.left > lit && glow.right > lit && glow.released < lit,
          `two thumbs: nitro glows while its finger stays down, through the other finger's steering ` +
          `(its ring ${glow.held.toFixed(2)}, ${glow.left.toFixed(2)}, ${glow.right.toFixed(2)} blue; before ${glow.idle.toFixed(2)}, let go ${glow.released.toFixed(2)})`);
    check(await difference(helper, nitroLeft, nitroRight) > 0.01,
          "two thumbs: the steering finger turned the road both ways while nitro was held");
    const barsPlain = await pauseBarsY(helper, run), barsNotch = await pauseBarsY(helper, idle);
    check(barsPlain !== null && barsNotch !== null && Math.abs(barsNotch - barsPlain - notch) <= 4,
          `notch: the pause button moved down inside the ${notch} px inset (its bars at ${barsPlain} px, with the notch ${barsNotch} px)`);
    await page.close();
    await thumbs.close();

    // ---- the analytics queue against the collector: retried, once each, kept over a reload ----
    const tally = await browser.createBrowserContext();
    const events = "?autopilot=beginner&seed=11&tutorial=off&analytics-url=/collect";
    collector.script = ["refuse", "lose"];
    ({ page, errors } = await open(tally, events, "analytics"));
    allErrors.push(errors);
    const answered = (mode) => collector.posts.filter((x) => x.mode === mode);
    await untilTrue("a refused, a cut and an accepted batch",
                    async () => answered("accept").length > 0 && collector.stored.size >= 3, 120000);
    // The collector goes down; what the game queues meanwhile stays in the page.
    collector.down = true;
    const sessionOf = (id) => id.replace(/-\d+$/, "");
    let pending = [];
    await untilTrue("events queued while the collector is down", async () => {
      pending = (await queuedIds(page)).filter((id) => !collector.stored.has(id));
      return pending.length > 0;
    }, 90000);
    // The tab goes to the background (the game pauses), then the browser reloads it.
    await page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const synced = await storageSettled(page);
    pending = (await queuedIds(page)).filter((id) => !collector.stored.has(id));
    const firstSession = pending.length ? sessionOf(pending[pending.length - 1]) : "";
    const refusedBefore = answered("refuse").length;
    // The collector comes back only once the old page is gone: what it would send in the
    // moment between would be kept there while the reloaded page still has it queued.
    await page.reload({ waitUntil: "load" });
    collector.down = false;
    await page.waitForFunction("window.roadloomFirstFrameMs !== undefined", { timeout: 120000 });
    await untilTrue("the queued events after the reload", async () => pending.every((id) => collector.stored.has(id)), 60000);
    const firstRefused = answered("refuse")[0], lost = answered("lose")[0];
    const lostIds = new Set(lost ? lost.ids : []);
    const twice = [...collector.stored].filter(([id, n]) => n !== (lostIds.has(id) ? 2 : 1)).map(([id]) => id);
    const seqs = [...collector.stored.keys()].filter((id) => sessionOf(id) === firstSession)
      .map((id) => Number(id.slice(firstSession.length + 1))).sort((a, b) => a - b);
    check(firstRefused && lost && firstRefused.ids.every((id) => collector.stored.has(id)) && [...lostIds].every((id) => collector.stored.has(id)),
          `analytics: a refused batch and one whose answer was lost were sent again and kept ` +
          `(${collector.posts.length} posts: ${refusedBefore} refused, 1 cut, ${answered("accept").length} accepted)`);
    check(twice.length === 0, `analytics: each event arrived once (the cut batch's ${lostIds.size} twice, as sent again)` +
          (twice.length ? "; more often: " + twice.slice(0, 5).join(", ") : ""));
    check(!synced && pending.length > 0 && pending.every((id) => collector.stored.has(id)) &&
          seqs.length > 0 && seqs.every((n, i) => n === i + 1),
          `analytics: the ${pending.length} events queued while the collector was down came after a reload; ` +
          `the first visit's events 1..${seqs.length} all arrived${synced ? " (storage: " + synced + ")" : ""}`);
    check(errors.collector <= collector.posts.filter((x) => x.mode !== "accept").length,
          `analytics: the only failed loads were the collector's refusals and the cut (${errors.collector})`);
    await page.close();
    await tally.close();

    // ---- a desktop recording replays ----
    ({ page, errors } = await open(browser, "?replay=recording.txt", "replay"));
    allErrors.push(errors);
    const lines = await waitForOutput(page, "^replay: ", 600000);
    check(/matches/.test(lines[0]), "replay: " + lines[0].replace(/^replay: /, ""));
    await page.close();

    // ---- minutes of autopilot with a clean console ----
    ({ page, errors } = await open(browser, "?autopilot=expert&seed=7", "autopilot"));
    allErrors.push(errors);
    // A hidden tab is the app sent to the background: it pauses (saving what is unsaved) in
    // the browser's event itself, not in a later frame, which a hidden tab does not get.
    // Headless tabs never hide, so the page is told it is hidden as a browser would tell it.
    await sleep(5000);
    const setHidden = (hidden) => page.evaluate((h) => {
      const seen = window.roadloomOutput.length;
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
      return window.roadloomOutput.slice(seen).join(" ");
    }, hidden);
    const whenHidden = await setHidden(true);
    check(/the game pauses/.test(whenHidden), `hidden tab: the game paused at once (${whenHidden})`);
    const whenShown = await setHidden(false);
    check(/the game goes on/.test(whenShown), `shown again: the game went on (${whenShown})`);
    await sleep(longSeconds * 1000);
    await shot(page, "autopilot.png");
    const frames = await page.evaluate(() => Module.roadloomFrames || 0);
    check(frames > longSeconds * 10 && errors.length === 0,
          `autopilot: ${longSeconds} s, ${frames} frames, no error in the console`);
    await page.close();
    const all = allErrors.flat();
    check(all.length === 0, "console: no errors on any page" + (all.length ? " (" + all.slice(0, 5).join(" | ") + ")" : ""));
  } finally {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profileDir, { recursive: true, force: true });
  }
  if (failures.length) {
    console.error(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("all browser checks passed");
}

main().catch((e) => { console.error("browser test: " + (e && e.stack || e)); process.exit(1); });
