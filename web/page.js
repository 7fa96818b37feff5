// The page around the game: it starts the runs, keeps the player's own files,
// saves screenshots and demos, and says what the keys do. The game itself
// (droskelm.js) reads the keyboard and the mouse and draws into the canvas.
//
// The page's file system: /shipped holds the shipped maze and textures;
// every run gets a fresh /run/data, the shipped files with the player's
// files over them, and runs in /run, so the messages name "data/Map.Txt"
// just as the desktop's do for --data data. The player's demo is kept apart,
// as /loaded/demo, whatever its name (which could be "data"): the game reads
// it there and names it in messages by the name the player gave it.
(() => {
'use strict';

const $ = (id) => document.getElementById(id);
const screenCanvas = $('screen');
const params = new URLSearchParams(location.search);

const page = {
  running: null,       // the promise of the run going on
  userFiles: new Map(), // "Map.Txt" or "Textures/tex1.dat" -> bytes
  demo: null,          // {name, bytes} of the last demo given to the page
  recorded: null,      // bytes of the demo the last recorded run wrote
  lastEnd: null,       // {code, checksum} of the last run
  kind: null,          // what the last run was: 'play', 'record', 'replay' or 'time'
  screen: 'loading',
  stopping: false,     // true while a run is being ended for another one
};
window.droskelmPage = page;

const screenHints = {
  title: 'Press any key to start.',
  play: 'Click the picture to capture the mouse. W S A D walk, Space casts, Tab shows the map, Esc ends the game.',
  ending: 'Look around as long as you like; Esc leaves.',
  credits: 'Any key ends the credits.',
  shutdown: 'The game is over. "New game" or a click on the picture plays again.',
};

// The same on a touch screen.
const touchHints = {
  title: 'Tap the picture to start.',
  play: 'The left thumb walks and strafes, a drag on the right half turns; Cast, Map, Pause and Esc are on the picture.',
  credits: 'A tap ends the credits.',
  shutdown: 'The game is over. A tap on the picture plays again.',
};

// What the status line says while `screen` is up in the run going on.
function hintFor(screen) {
  if (page.kind === 'replay' && screen !== 'shutdown') return 'Replaying the demo at its pace; Esc stops it.';
  if (page.kind === 'time' && screen !== 'shutdown') return 'Timing the demo: it plays as fast as it goes.';
  const hint = (document.body.classList.contains('touch') && touchHints[screen]) || screenHints[screen];
  if (hint && page.kind === 'record' && screen !== 'shutdown') return 'Recording. ' + hint;
  return hint;
}

function setStatus(text) { $('status').textContent = text; }

function showMessage(line) {
  const m = $('message');
  m.textContent = line;
  m.hidden = false;
}

function clearMessage() {
  $('message').hidden = true;
  $('message').textContent = '';
}

// ---- the page's file system -------------------------------------------------

function removeTree(path) {
  if (!FS.analyzePath(path).exists) return;
  if (FS.isDir(FS.stat(path).mode)) {
    for (const name of FS.readdir(path)) {
      if (name !== '.' && name !== '..') removeTree(path + '/' + name);
    }
    FS.rmdir(path);
  } else {
    FS.unlink(path);
  }
}

function copyTree(from, to) {
  FS.mkdir(to);
  for (const name of FS.readdir(from)) {
    if (name === '.' || name === '..') continue;
    const src = from + '/' + name;
    if (FS.isDir(FS.stat(src).mode)) copyTree(src, to + '/' + name);
    else FS.writeFile(to + '/' + name, FS.readFile(src));
  }
}

// The shipped file a player's file stands for, by its name in any case:
// "Map.Txt" or "Textures/<name>"; null for a name the game does not read.
function gameFileFor(name) {
  const lower = name.toLowerCase();
  for (const n of FS.readdir('/shipped')) {
    if (n.toLowerCase() === lower && !FS.isDir(FS.stat('/shipped/' + n).mode)) return n;
  }
  for (const n of FS.readdir('/shipped/Textures')) {
    if (n.toLowerCase() === lower) return 'Textures/' + n;
  }
  return null;
}

function prepareRun() {
  FS.chdir('/');
  removeTree('/run');
  FS.mkdir('/run');
  copyTree('/shipped', '/run/data');
  for (const [path, bytes] of page.userFiles) FS.writeFile('/run/data/' + path, bytes);
  FS.chdir('/run');
}

// ---- runs -------------------------------------------------------------------

// The options, kept in the browser between visits; ?fps=N (0 for none) in the
// address wins over the pace chosen.
function pace() {
  if (params.has('fps')) return Number(params.get('fps')) || 0;
  return Number($('pace').value);
}
// The options composed over the game's pictures: each box, the name it is
// kept under, and its line of the window's settings file.
const pictureOptions = [
  ['reduced-flash', 'droskelm.reducedFlash', 'flash=reduced'],
  ['map-markers', 'droskelm.mapMarkers', 'map-markers=true'],
  ['map-backdrop', 'droskelm.mapBackdrop', 'map-backdrop=true'],
  ['map-north-up', 'droskelm.mapNorthUp', 'map-north-up=true'],
  ['hud-outlined', 'droskelm.hudOutlined', 'hud=outlined'],
];
function pictures() {
  return pictureOptions.filter(([box]) => $(box).checked).map(([, , line]) => line).join('\n');
}
// Pictures between the passes; ?smooth=yes or no in the address wins.
function smooth() {
  if (params.has('smooth')) return params.get('smooth') === 'yes' ? 1 : 0;
  return $('smooth').checked ? 1 : 0;
}

function keepOptions() {
  try {
    localStorage.setItem('droskelm.pace', $('pace').value);
    for (const [box, key] of pictureOptions) localStorage.setItem(key, $(box).checked ? '1' : '0');
    localStorage.setItem('droskelm.smooth', $('smooth').checked ? '1' : '0');
  } catch (e) { /* storage refused: the options last for this visit */ }
}

function restoreOptions() {
  try {
    const kept = localStorage.getItem('droskelm.pace');
    if (kept !== null && [...$('pace').options].some((o) => o.value === kept)) $('pace').value = kept;
    for (const [box, key] of pictureOptions) $(box).checked = localStorage.getItem(key) === '1';
    $('smooth').checked = localStorage.getItem('droskelm.smooth') === '1';
  } catch (e) { /* nothing kept */ }
}

// Ends the run going on, for another one: its end is not reported.
async function stopRun() {
  if (!page.running) return;
  page.stopping = true;
  // Called directly: ccall, seeing the game asleep, would take over the
  // promise of the run.
  Module._droskelm_stop();
  try { await page.running; } catch (e) { /* reported by the run */ }
  page.stopping = false;
}

// The player's controls from the page's address, as the window's settings:
// ?keys=layout, ?keyboard=pc, ?forward=Up+W and the other actions.
const controlNames = ['keys', 'keyboard', 'forward', 'back', 'strafe-left', 'strafe-right', 'cast', 'map', 'quit',
                      'pause'];
function controls() {
  return controlNames.filter((n) => params.has(n)).map((n) => `${n}=${params.get(n)}`).join('\n');
}

// Starts a run once the one going on has ended: kind 'play', 'record',
// 'replay' or 'time'. Returns when the run has begun; `page.running` is the
// promise of its exit code.
async function startRun(kind) {
  await stopRun();
  clearMessage();
  if (kind !== 'time') $('timing').hidden = true;
  prepareRun();
  if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
  screenCanvas.focus();
  page.lastEnd = null;
  page.kind = kind;
  delete document.body.dataset.exitCode;
  delete document.body.dataset.checksum;
  const seed = Number(params.get('seed') || 0);
  let call;
  if (kind === 'play' || kind === 'record') {
    if (kind === 'record') {
      page.recorded = null;
      $('save-demo').hidden = true;
    }
    call = Module.ccall('droskelm_play', 'number',
                        ['string', 'string', 'number', 'number', 'string', 'string', 'number'],
                        ['data', kind === 'record' ? 'recorded.demo' : '', seed, pace(), pictures(), controls(),
                         smooth()],
                        { async: true });
  } else {
    removeTree('/loaded');
    FS.mkdir('/loaded');
    FS.writeFile('/loaded/demo', page.demo.bytes);
    call = Module.ccall('droskelm_replay', 'number', ['string', 'string', 'string', 'number', 'string', 'number'],
                        ['data', '/loaded/demo', page.demo.name, kind === 'time' ? 1 : 0, pictures(), smooth()],
                        { async: true });
  }
  document.body.classList.add('playing');
  const running = call.finally(() => {
    if (page.running === running) {
      page.running = null;
      document.body.classList.remove('playing');
      releaseTouch();
    }
    if (kind === 'record' && FS.analyzePath('/run/recorded.demo').exists) {
      page.recorded = FS.readFile('/run/recorded.demo');
      $('save-demo').hidden = false;
    }
  });
  page.running = running;
}

// The starts, one after the other: a click that comes while the last run is
// being ended waits for it instead of starting a second game beside it.
let starts = Promise.resolve();
function run(kind) {
  starts = starts.then(() => startRun(kind)).catch((e) => showMessage('droskelm: ' + e));
}
// Resolves once every start asked for so far has begun its run.
page.started = () => starts;

// ---- the game's reports -----------------------------------------------------

const Module = window.Module = {
  canvas: screenCanvas,
  onScreen(screen, frames) {
    if (screen !== page.screen) {
      page.screen = screen;
      document.body.dataset.screen = screen;
      const hint = hintFor(screen);
      if (hint) setStatus(hint);
    }
    document.body.dataset.frames = String(frames);
  },
  onMessage(line) { showMessage(line); },
  onTiming(line) {
    $('timing').textContent = line;
    $('timing').hidden = false;
  },
  onRunEnd(code, checksum) {
    if (page.stopping) return;
    page.lastEnd = { code, checksum };
    document.body.dataset.exitCode = String(code);
    document.body.dataset.checksum = checksum;
    if (page.screen !== 'shutdown' || code !== 0) {
      page.screen = 'ended';
      document.body.dataset.screen = 'ended';
    }
    setStatus(code === 0 ? screenHints.shutdown : 'The run ended. "New game" plays again.');
  },
  onTextMode() {
    if (document.pointerLockElement) document.exitPointerLock();
  },
  onRuntimeInitialized() {
    document.body.dataset.ready = '1';
    if (params.get('start') !== 'no') run('play');
    else setStatus('Ready. "New game" starts one.');
  },
  print(text) { console.log(text); },
  printErr(text) { console.warn(text); },
};

// ---- saving -----------------------------------------------------------------

function stamp() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
         `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
}

function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

// The picture at 1600 x 1200, each pixel 5 wide and 6 tall (the exact 4:3
// shape), as the window's screenshots are.
function screenshot() {
  const big = document.createElement('canvas');
  big.width = 1600;
  big.height = 1200;
  const g = big.getContext('2d');
  g.imageSmoothingEnabled = false;
  g.drawImage(screenCanvas, 0, 0, 1600, 1200);
  big.toBlob((blob) => download(blob, `droskelm-${stamp()}.png`), 'image/png');
}

// ---- the player's files -----------------------------------------------------

async function loadDataFiles(files) {
  const unknown = [];
  const loaded = new Map();
  for (const f of files) {
    const path = gameFileFor(f.name);
    if (!path) unknown.push(f.name);
    else loaded.set(path, new Uint8Array(await f.arrayBuffer()));
  }
  if (unknown.length) {
    showMessage(`droskelm: ${unknown.join(', ')}: not a file of the game (Map.Txt, or a texture tex1.dat ... flame.dat)`);
    return;
  }
  for (const [path, bytes] of loaded) page.userFiles.set(path, bytes);
  $('shipped').hidden = page.userFiles.size === 0;
  run('play');
}

async function loadDemo(file) {
  page.demo = { name: file.name.replace(/[/\\]/g, '_'), bytes: new Uint8Array(await file.arrayBuffer()) };
  $('time-demo').hidden = false;
  run('replay');
}

// Dropped files: the game's own files are loaded, anything else is a demo.
async function dropFiles(files) {
  const list = Array.from(files);
  if (list.length === 0) return;
  if (list.every((f) => gameFileFor(f.name))) await loadDataFiles(list);
  else await loadDemo(list[0]);
}

// ---- touch controls ---------------------------------------------------------

// On a touch screen the picture carries its own controls. Each is a key of
// the US keyboard that the game gets as from the keyboard (the numbers are
// TouchControl's in platform/web/dom_keys.h), and a drag turns as the mouse
// does, so the game sees nothing new and a demo recorded so replays anywhere.
const Touch = { forward: 0, back: 1, left: 2, right: 3, cast: 4, map: 5, pause: 6, escape: 7, anyKey: 8 };
const touchUi = $('touch');
const stickZone = $('stick-zone');
const turnZone = $('turn-zone');

function touchKey(control, down) {
  if (page.running) Module._droskelm_touch_key(control, down ? 1 : 0);
}

function useTouch(on) {
  touchUi.hidden = !on;
  document.body.classList.toggle('touch', on);
}

// A finger on the picture when no game runs starts one.
function startOnTouch() {
  if (page.running || !document.body.dataset.ready) return false;
  run('play');
  return true;
}

// The stick appears where the thumb lands on the left half; pushed past a
// third of its reach it holds W, S, A or D (two of them on a diagonal).
const stick = { id: null, x0: 0, y0: 0, held: new Set() };
function stickReach() { return Math.max(36, Math.min(touchUi.clientWidth, touchUi.clientHeight) * 0.17); }

function holdStick(want) {
  for (const c of stick.held) if (!want.has(c)) touchKey(c, false);
  for (const c of want) if (!stick.held.has(c)) touchKey(c, true);
  stick.held = want;
}

function moveStick(e) {
  const reach = stickReach();
  let dx = e.clientX - stick.x0, dy = e.clientY - stick.y0;
  const want = new Set();
  const dead = reach / 3;
  if (dy < -dead) want.add(Touch.forward);
  if (dy > dead) want.add(Touch.back);
  if (dx < -dead) want.add(Touch.left);
  if (dx > dead) want.add(Touch.right);
  holdStick(want);
  const d = Math.hypot(dx, dy);
  if (d > reach) {
    dx *= reach / d;
    dy *= reach / d;
  }
  $('knob').style.transform = `translate(${dx}px, ${dy}px)`;
}

function endStick() {
  stick.id = null;
  holdStick(new Set());
  $('stick').classList.remove('active');
  $('knob').style.transform = '';
}

stickZone.addEventListener('pointerdown', (e) => {
  e.preventDefault();
  if (startOnTouch() || stick.id !== null) return;
  stick.id = e.pointerId;
  stickZone.setPointerCapture(e.pointerId);
  const box = stickZone.getBoundingClientRect();
  stick.x0 = e.clientX;
  stick.y0 = e.clientY;
  const s = $('stick');
  const reach = stickReach();
  s.style.width = s.style.height = `${2 * reach}px`;
  s.style.left = `${e.clientX - box.left}px`;
  s.style.top = `${e.clientY - box.top}px`;
  s.classList.add('active');
  moveStick(e);
});
stickZone.addEventListener('pointermove', (e) => { if (e.pointerId === stick.id) moveStick(e); });
for (const type of ['pointerup', 'pointercancel']) {
  stickZone.addEventListener(type, (e) => { if (e.pointerId === stick.id) endStick(); });
}

// A drag on the right half turns: across the whole picture, half a turn (the
// game's mouse makes a turn of 2500 units). On the title and the credits a
// tap there is "any key".
const turn = { id: null, x: 0, carry: 0 };
function turnUnitsPerPixel() { return 1250 / screenCanvas.getBoundingClientRect().width; }

turnZone.addEventListener('pointerdown', (e) => {
  e.preventDefault();
  if (startOnTouch()) return;
  if (page.screen === 'title' || page.screen === 'credits') {
    touchKey(Touch.anyKey, true);
    touchKey(Touch.anyKey, false);
  }
  if (turn.id !== null) return;
  turn.id = e.pointerId;
  turn.x = e.clientX;
  turnZone.setPointerCapture(e.pointerId);
});
turnZone.addEventListener('pointermove', (e) => {
  if (e.pointerId !== turn.id) return;
  turn.carry += (e.clientX - turn.x) * turnUnitsPerPixel();
  turn.x = e.clientX;
  const whole = Math.trunc(turn.carry);
  if (whole === 0) return;
  turn.carry -= whole;
  if (page.running) Module._droskelm_touch_turn(whole);
});
for (const type of ['pointerup', 'pointercancel']) {
  turnZone.addEventListener(type, (e) => { if (e.pointerId === turn.id) turn.id = null; });
}

// The buttons hold their key while the finger is on them.
const buttonFingers = new Map();  // pointerId -> control
for (const button of touchUi.querySelectorAll('.touch-button')) {
  const control = Number(button.dataset.control);
  button.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (startOnTouch()) return;
    button.setPointerCapture(e.pointerId);
    buttonFingers.set(e.pointerId, control);
    button.classList.add('held');
    touchKey(control, true);
  });
  const up = (e) => {
    if (!buttonFingers.has(e.pointerId)) return;
    buttonFingers.delete(e.pointerId);
    if (![...buttonFingers.values()].includes(control)) button.classList.remove('held');
    touchKey(control, false);
  };
  button.addEventListener('pointerup', up);
  button.addEventListener('pointercancel', up);
}
touchUi.addEventListener('contextmenu', (e) => e.preventDefault());

// Lets go of everything the fingers held (a run begins or ends).
function releaseTouch() {
  endStick();
  turn.id = null;
  turn.carry = 0;
  for (const control of buttonFingers.values()) touchKey(control, false);
  buttonFingers.clear();
  for (const b of touchUi.querySelectorAll('.touch-button')) b.classList.remove('held');
}

// The controls show on a touch screen, or from the first touch on; a mouse
// pressed on them hides them again (a laptop with a touch screen).
if (matchMedia('(pointer: coarse)').matches || params.get('touch') === 'yes') useTouch(true);
window.addEventListener('pointerdown', (e) => {
  if (e.pointerType === 'touch' && touchUi.hidden) useTouch(true);
}, true);
touchUi.addEventListener('pointerdown', (e) => {
  if (e.pointerType === 'mouse') useTouch(false);
}, true);

// ---- controls ---------------------------------------------------------------

$('play').addEventListener('click', () => run('play'));
$('record').addEventListener('click', () => run('record'));
$('save-demo').addEventListener('click', () => {
  if (page.recorded) download(new Blob([page.recorded]), `droskelm-${stamp()}.demo`);
});
$('screenshot').addEventListener('click', screenshot);
$('fullscreen').addEventListener('click', async () => {
  try {
    await $('game').requestFullscreen();
    if (navigator.keyboard && navigator.keyboard.lock) {
      await navigator.keyboard.lock(['Escape']);
      Module.dkKeyboardLocked = true;
    }
  } catch (e) {
    Module.dkKeyboardLocked = false;
  }
});
document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement) Module.dkKeyboardLocked = false;
});
$('data-files').addEventListener('change', (e) => {
  loadDataFiles(Array.from(e.target.files));
  e.target.value = '';
});
$('shipped').addEventListener('click', () => {
  page.userFiles.clear();
  $('shipped').hidden = true;
  run('play');
});
$('demo-file').addEventListener('change', (e) => {
  if (e.target.files.length) loadDemo(e.target.files[0]);
  e.target.value = '';
});
$('time-demo').addEventListener('click', () => run('time'));
restoreOptions();
// A new choice takes effect with the next run; the game going on keeps its own.
$('pace').addEventListener('change', keepOptions);
for (const [box] of pictureOptions) $(box).addEventListener('change', keepOptions);
$('smooth').addEventListener('change', keepOptions);

// A click on the picture when no game runs starts one (while one runs, the
// game takes the click to capture the pointer).
screenCanvas.addEventListener('click', () => {
  if (!page.running && document.body.dataset.ready) run('play');
});
screenCanvas.addEventListener('contextmenu', (e) => e.preventDefault());

// F9 saves a screenshot (the game never sees it; F12 is the browser's).
window.addEventListener('keydown', (e) => {
  if (e.code === 'F9' && !e.repeat) {
    e.preventDefault();
    screenshot();
  }
});

// The service worker keeps the page, the game and its data, so that the page
// plays offline after this visit (and can be installed as an app). A page it
// served asks at once whether a new build is there, so that the next visit
// has it.
if ('serviceWorker' in navigator && window.isSecureContext) {
  const kept = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.register('service-worker.js')
    .then((registration) => kept && registration.update())
    .catch((e) => { if (navigator.onLine) console.warn('droskelm: no offline copy:', e); });
}

document.addEventListener('dragover', (e) => {
  e.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dropping');
  dropFiles(e.dataTransfer.files);
});
})();
