// Figures for docs/performance.md from headless chromium: time to the first frame (from the
// navigation's start, a local server, a fresh profile each load) and a seeded autopilot run's
// frame rate and frame times from the game's own --stats report.
//   node measure.cjs URL [FRAMES [SCENE]]
// ROADLOOM_WEB_GL picks chromium's WebGL: "llvmpipe" (the default: ANGLE on the machine's
// Mesa through EGL, the rasteriser the desktop build uses) or "swiftshader" (chromium's own).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [url, framesArg] = process.argv.slice(2);
const frames = Number(framesArg || 1800);
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

// CPU seconds used so far by the browser and every process under it (from /proc).
function cpuSeconds(rootPid) {
  const tick = 100;  // USER_HZ on Linux
  const children = {};
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      (children[f[1]] = children[f[1]] || []).push({ pid: d, cpu: (Number(f[11]) + Number(f[12])) / tick });
    } catch (e) { /* gone */ }
  }
  let sum = 0;
  const walk = (pid) => { for (const c of children[pid] || []) { sum += c.cpu; walk(c.pid); } };
  try {
    const stat = fs.readFileSync(`/proc/${rootPid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    sum += (Number(f[11]) + Number(f[12])) / tick;
  } catch (e) { /* gone */ }
  walk(String(rootPid));
  return sum;
}

const { glArgs } = require("./chromium-gl.cjs");

async function browser() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "roadloom-measure-"));
  const args = ["--headless", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + dir,
                "--disable-frame-rate-limit", "--disable-gpu-vsync", ...glArgs(process.env.ROADLOOM_WEB_GL)];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const b = await puppeteer.launch({ executablePath: chromium, headless: true, args, ignoreDefaultArgs: ["--headless=new"],
                                     defaultViewport: { width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true } });
  b.dir = dir;
  return b;
}

(async () => {
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const b = await browser();
    const p = await b.newPage();
    await p.goto(url + "?tutorial=off", { waitUntil: "load" });
    await p.waitForFunction("window.roadloomFirstFrameMs !== undefined", { timeout: 120000 });
    firsts.push(await p.evaluate(() => window.roadloomFirstFrameAt));
    await b.close();
    fs.rmSync(b.dir, { recursive: true, force: true });
  }
  firsts.sort((a, b) => a - b);
  console.log("first frame ms after navigation: " + firsts.map((v) => v.toFixed(0)).join(" ") + " (median " + firsts[2].toFixed(0) + ")");

  const b = await browser();
  const p = await b.newPage();
  const scene = process.argv[4] ? "&scene=" + process.argv[4] : "";
  await p.goto(url + `?tutorial=off&autopilot=expert&seed=3&fixed-dt=0.0166667&frames=${frames}&stats${scene}`, { waitUntil: "load" });
  await p.waitForFunction("window.roadloomFirstFrameMs !== undefined", { timeout: 120000 });
  const t0 = await p.evaluate(() => performance.now());
  const f0 = await p.evaluate(() => Module.roadloomFrames);
  const c0 = cpuSeconds(b.process().pid);
  await p.waitForFunction("Module.roadloomEnded === true", { timeout: 1800000, polling: 500 });
  const t1 = await p.evaluate(() => performance.now());
  const c1 = cpuSeconds(b.process().pid);
  const out = await p.evaluate(() => window.roadloomOutput);
  console.log(`frames ${frames - f0} in ${((t1 - t0) / 1000).toFixed(1)} s: ${((frames - f0) / ((t1 - t0) / 1000)).toFixed(1)} fps, ` +
              `${((c1 - c0) * 1000 / (frames - f0)).toFixed(1)} CPU ms per frame (all of chromium's processes)`);
  for (const l of out) if (/^frame time|^frames:|^render|quality|^graphics/.test(l)) console.log(l);
  await b.close();
  fs.rmSync(b.dir, { recursive: true, force: true });
})().catch((e) => { console.error(e); process.exit(1); });
