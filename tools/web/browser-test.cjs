// The web build in a real browser: Debian's chromium, headless, driven over the DevTools
// protocol with puppeteer-core, against the page served on 127.0.0.1.
//   node browser-test.cjs URL REFERENCE_DIR SHOT_DIR [--long SECONDS]
// REFERENCE_DIR holds the desktop's offscreen pictures of the same scenes and seed
// (menu.png, run.png, gameover.png) and its recording (recording.txt, served at URL).
// Exits non-zero on the first failed check, after saying which.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [url, refDir, shotDir, ...rest] = process.argv.slice(2);
if (!url || !refDir || !shotDir) {
  console.error("usage: node browser-test.cjs URL REFERENCE_DIR SHOT_DIR [--long SECONDS]");
  process.exit(2);
}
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

async function launch(profileDir) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + profileDir,
                "--window-size=" + W + "," + H, "--autoplay-policy=user-gesture-required",
                // WebGL on the CPU (SwiftShader): this machine has no GPU for chromium.
                "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                // Animation frames unthrottled, so the frame rate says what the game costs.
                "--disable-frame-rate-limit", "--disable-gpu-vsync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ["--headless=new"],
                            defaultViewport: { width: W, height: H, deviceScaleFactor: 1, hasTouch: true } });
}

// Console errors and page errors, kept per page.
function watch(page, label) {
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(label + ": " + m.text()); });
  page.on("pageerror", (e) => errors.push(label + ": " + e.message));
  return errors;
}

async function open(browser, query, label) {
  const page = await browser.newPage();
  const errors = watch(page, label);
  await page.goto(url + query, { waitUntil: "load" });
  await page.waitForFunction("window.roadloomFirstFrameMs !== undefined || document.getElementById('screen').className === 'error'",
                             { timeout: 120000 });
  const message = await page.evaluate(() => document.getElementById("screen").className === "error"
    ? document.getElementById("message").textContent : "");
  if (message) throw new Error(label + ": the page shows an error: " + message + " " + errors.join("; "));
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
// Pixels from the top left of the canvas; the game's scripts count from the bottom left.
async function tap(page, x, yFromBottom) {
  await page.touchscreen.tap(x, H - yFromBottom);
}
async function hold(page, x, yFromBottom, ms) {
  await page.touchscreen.touchStart(x, H - yFromBottom);
  await sleep(ms);
  await page.touchscreen.touchEnd();
}

async function main() {
  fs.mkdirSync(shotDir, { recursive: true });
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), "roadloom-chromium-"));
  let browser = await launch(profileDir);
  let helper = await browser.newPage();
  const allErrors = [];
  try {
    // ---- play by touch: menu, a run, steering, the game-over panel ----
    let { page, errors } = await open(browser, "?seed=1&tutorial=off", "play");
    allErrors.push(errors);
    await sleep(1500);
    const menu = await shot(page, "menu.png");
    // Browsers hold a page's sound until the player touches it.
    const audioState = () => page.evaluate(() => typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "none");
    const soundBefore = await audioState();
    // The new profile's advertising question, declined; then the play button.
    await tap(page, 175, 335);
    await sleep(700);
    const soundAfter = await audioState();
    // Whether it was held before depends on the browser's autoplay rules (headless chromium
    // may allow it); after a touch it must play.
    check(soundAfter === "running", `sound: playing after the first touch (${soundAfter}; before it: ${soundBefore})`);
    await tap(page, 270, 205);
    await sleep(2500);
    const run = await shot(page, "run.png");
    await hold(page, 120, 300, 700);   // left half
    const left = await shot(page, "steer-left.png");
    await hold(page, 420, 300, 700);   // right half
    const right = await shot(page, "steer-right.png");
    // Hands off: the car meets something. The revive offer (or, without an advertisement ready,
    // the game-over panel) is found by its likeness to the desktop's picture of it.
    const refs = { menu: path.join(refDir, "menu.png"), run: path.join(refDir, "run.png"),
                   revive: path.join(refDir, "revive.png"), over: path.join(refDir, "gameover.png") };
    let panel = null;
    const crashBy = Date.now() + 120000;
    while (!panel && Date.now() < crashBy) {
      await sleep(1000);
      const now = await shot(page, "waiting.png");
      const toRevive = await difference(helper, now, refs.revive), toOver = await difference(helper, now, refs.over);
      if (Math.min(toRevive, toOver) < 0.08) panel = toRevive < toOver ? "revive" : "over";
    }
    fs.rmSync(path.join(shotDir, "waiting.png"), { force: true });
    check(panel !== null, "crash: the revive offer or the game-over panel appeared");
    let revive = null;
    if (panel === "revive") {
      await sleep(500);
      revive = await shot(page, "revive.png");
      await tap(page, 270, 320);  // "no thanks"
    }
    await sleep(1500);
    const over = await shot(page, "gameover.png");

    const shots = { menu, run, over };
    if (revive) shots.revive = revive;
    for (const [name, file] of Object.entries(shots)) {
      const own = await difference(helper, file, refs[name]);
      const others = [];
      for (const [other, ref] of Object.entries(refs)) if (other !== name) others.push(await difference(helper, file, ref));
      check(own < 0.12 && others.every((d) => own < d),
            `${name}: like the desktop's picture (difference ${own.toFixed(3)}; to the other scenes ${others.map((d) => d.toFixed(3)).join(", ")})`);
    }
    check(await difference(helper, left, right) > 0.01, "steering: the left and right touches turned the road differently");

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
    fs.rmSync(profileDir, { recursive: true, force: true });
  }
  if (failures.length) {
    console.error(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("all browser checks passed");
}

main().catch((e) => { console.error("browser test: " + (e && e.stack || e)); process.exit(1); });
