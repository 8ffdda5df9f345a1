// The demo dashboard: asks the bridge for a few things a desktop page might
// want, counts its visits, and watches its drop zone. Anything that comes from
// outside the page (answers, dropped text) reaches the document as text, never
// as markup.

const internals = window.__CORVA_INTERNALS__;

// What the page asks for. Morvik refuses every one of them, because the grant
// table opens its commands to local pages only and this page is remote.
const CALLS = [
  { what: 'Rename the window', cmd: 'plugin:window|set_title', args: { value: 'Renamed by the page' } },
  { what: 'Read the window title', cmd: 'plugin:window|title' },
  { what: 'Read the version of the app', cmd: 'plugin:app|version' },
  { what: 'Hear the close button', cmd: 'plugin:event|listen', args: listenArgs },
  { what: 'List the web views', cmd: 'plugin:webview|get_all_webviews' },
  { what: 'Call a command of the app itself', cmd: 'greet', args: { name: 'demo' } },
];

// The drag-region script asks for these when the header handle is pressed.
const DRAG_CALLS = {
  'plugin:window|start_dragging': 'Move the window (press the handle)',
  'plugin:window|internal_toggle_maximize': 'Maximise the window (double-press the handle)',
};

function listenArgs() {
  const handler = internals.transformCallback(() => {});
  return { event: 'corva://close-requested', target: { kind: 'Any' }, handler };
}

function addCallRow(what, cmd) {
  const row = document.getElementById('call-row').content.firstElementChild.cloneNode(true);
  row.querySelector('.what').textContent = what;
  row.querySelector('.key').textContent = cmd;
  document.getElementById('calls').append(row);
  return row;
}

function settle(row, state, answer) {
  row.dataset.state = state;
  row.querySelector('.state').textContent = state;
  row.querySelector('.answer').textContent = answer;
}

function callEverything() {
  for (const { what, cmd, args } of CALLS) {
    const row = addCallRow(what, cmd);
    if (!internals) {
      settle(row, 'no bridge', 'open this page in Morvik');
      continue;
    }
    const payload = typeof args === 'function' ? args() : args;
    internals.invoke(cmd, payload).then(
      (result) => settle(row, 'answered', JSON.stringify(result)),
      (error) => settle(row, 'refused', String(error)));
  }
}

// A refusal of a call the page scripts made for the page arrives as an
// unhandled rejection; show it beside the others.
function watchDragRefusals() {
  const rows = new Map();
  window.addEventListener('unhandledrejection', (event) => {
    const text = String(event.reason);
    const cmd = Object.keys(DRAG_CALLS).find((key) => text.includes(key));
    if (!cmd) {
      return;
    }
    event.preventDefault();
    if (!rows.has(cmd)) {
      rows.set(cmd, addCallRow(DRAG_CALLS[cmd], cmd));
    }
    settle(rows.get(cmd), 'refused', text);
  });
}

function countVisits() {
  const match = document.cookie.match(/(?:^|;\s*)morvik_demo_visits=(\d+)/);
  const cookieVisits = (match ? Number(match[1]) : 0) + 1;
  document.cookie = `morvik_demo_visits=${cookieVisits}; Max-Age=31536000; Path=/; SameSite=Lax`;
  document.getElementById('cookie-visits').textContent = String(cookieVisits);

  const storageVisits = Number(localStorage.getItem('morvik_demo_visits') || 0) + 1;
  localStorage.setItem('morvik_demo_visits', String(storageVisits));
  document.getElementById('storage-visits').textContent = String(storageVisits);
}

function watchDrops() {
  const zone = document.getElementById('drop-zone');
  const status = document.getElementById('drop-status');
  const log = document.getElementById('drop-log');
  let carrying = '';

  const note = (text, kind) => {
    const item = document.createElement('li');
    item.className = kind;
    item.textContent = text;
    log.prepend(item);
    while (log.children.length > 4) {
      log.lastElementChild.remove();
    }
  };
  const show = (state, text) => {
    zone.dataset.state = state;
    status.textContent = text;
  };

  // The zone's children ignore the pointer, so enter and leave come from the
  // zone alone.
  zone.addEventListener('dragenter', (event) => {
    event.preventDefault();
    // WebKitGTK offers a dragged file as a URI list.
    const types = event.dataTransfer.types;
    carrying = types.includes('Files') || types.includes('text/uri-list') ? 'file' : 'text';
    show('over', carrying === 'file' ? 'A file is over the zone…' : 'Text is over the zone…');
  });
  zone.addEventListener('dragover', (event) => event.preventDefault());
  zone.addEventListener('dragleave', () => {
    if (carrying === 'file') {
      note('A file came over the zone and went without a drop: the page never got it.', 'kept');
    }
    carrying = '';
    show('idle', 'Drop another file or some text.');
  });
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    carrying = '';
    const files = Array.from(event.dataTransfer.files, (file) => file.name);
    if (files.length > 0) {
      note(`A file reached the page: ${files.join(', ')}`, 'arrived');
    } else if (event.dataTransfer.types.includes('text/plain')) {
      note(`Text dropped: “${event.dataTransfer.getData('text/plain')}”`, 'text');
    } else {
      const uris = event.dataTransfer.getData('text/uri-list');
      note(uris ? `A link was dropped: ${uris}` : 'Something was dropped on the page.', 'arrived');
    }
    show('idle', 'Drop another file or some text.');
  });
}

// The demo runs Morvik on a data folder of its own, and its server says which.
function showDataFolder() {
  const shown = document.getElementById('data-folder');
  fetch('/data-folder', { cache: 'no-store' })
    .then((response) => (response.ok ? response.text() : Promise.reject(response.status)))
    .then((folder) => { shown.textContent = folder; },
      () => { shown.textContent = 'not named by this server'; });
}

// Morvik gives a page no new windows, even on a click, when a browser would
// open one.
function offerWindowOpen() {
  document.getElementById('open-window').addEventListener('click', () => {
    const opened = window.open('about:blank', '_blank');
    document.getElementById('open-result').textContent =
      opened === null ? 'window.open() gave null: no window' : 'window.open() gave a window';
  });
}

document.getElementById('origin').textContent = location.origin;
document.getElementById('page-title').textContent = document.title;
document.getElementById('is-corva').textContent = `window.isCorva = ${window.isCorva === true}`;
watchDragRefusals();
callEverything();
countVisits();
showDataFolder();
watchDrops();
offerWindowOpen();
