// The design page: the splash as the launcher shows it, its regions dragged
// in whole picture pixels; the server checks every change with the kit's own
// check and saves into the description. Every address is relative, so each
// request carries the session's token in its path.
'use strict';

const NS = 'http://www.w3.org/2000/svg';
const COLOURS = { start: '#1e9e4a', exit: '#d0302b', install: '#2962d9' };
const EDGES = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];
const SIDES = ['left', 'top', 'right', 'bottom'];

let state = null;     // the server's last answer
let values = null;    // what the page holds: regions, picture_size, picture_fit
let selected = 0;     // the region the keys move
let sequence = 0;     // answers older than the last request asked are dropped
let pictureVersion = -1;
let checkTimer = 0;

const $ = (id) => document.getElementById(id);

function svg(name, attributes, parent) {
  const e = document.createElementNS(NS, name);
  for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}

function message(text, kind) {
  const m = $('message');
  m.textContent = text || '';
  m.className = kind || '';
}

async function ask(method, name, body) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  const response = await fetch(name, options);
  let answer = null;
  try { answer = await response.json(); } catch (e) { answer = { refused: await response.text() }; }
  return { status: response.status, answer };
}

function takeValues(s) {
  values = {
    regions: s.regions.map((r) => (r.rect ? r.rect.slice() : null)),
    picture_size: s.picture_size ? s.picture_size.slice() : null,
    picture_fit: s.picture_fit,
  };
}

function request() {
  const regions = {};
  state.regions.forEach((r, i) => { regions[r.key] = values.regions[i]; });
  return { regions, picture_size: values.picture_size, picture_fit: values.picture_fit };
}

function show(s, keepValues) {
  state = s;
  $('file').textContent = s.file;
  $('unreadable').hidden = s.readable;
  $('work').hidden = !s.readable;
  // Nothing is written while the description does not read: Reload, once it is mended.
  $('save').disabled = !s.readable;
  if (!s.readable) {
    $('reload').classList.add('offer');
    message(`${s.file} does not read; mend it in your editor, then Reload`, 'refused');
    const list = $('errors');
    list.replaceChildren(...s.errors.map((e) => { const li = document.createElement('li'); li.textContent = e; return li; }));
    return;
  }
  if (!keepValues || !values) takeValues(s);
  drawAll();
}

function screenSize() {
  const [w, h] = $('screen').value.split('x').map(Number);
  return { w, h };
}

function zoom() { return Number($('zoom').value); }

// The stage, in screen pixels: the screen from its top-left corner, the
// window there with its one-pixel border, the picture in its client area.
function drawAll() {
  const p = state.picture;
  const stage = $('stage');
  const screen = screenSize();
  const width = p.width || 0, height = p.height || 0;
  const total = { w: Math.max(screen.w, width + 2) + 8, h: Math.max(screen.h, height + 2) + 8 };
  const z = zoom();
  const root = svg('svg', { width: total.w * z, height: total.h * z, viewBox: `0 0 ${total.w} ${total.h}`, id: 'canvas' });
  const defs = svg('defs', {}, root);
  const hatch = svg('pattern', { id: 'hatch', width: 6, height: 6, patternUnits: 'userSpaceOnUse', patternTransform: 'rotate(45)' }, defs);
  svg('rect', { width: 6, height: 6, fill: 'rgba(0,0,0,0.35)' }, hatch);
  svg('line', { x1: 0, y1: 0, x2: 0, y2: 6, stroke: 'rgba(255,255,255,0.7)', 'stroke-width': 2 }, hatch);
  svg('rect', { x: 0, y: 0, width: screen.w, height: screen.h, fill: '#0b6b6b', id: 'screen-area' }, root);
  if (p.error) {
    svg('text', { x: 10, y: 30, fill: '#fff', 'font-size': 16 }, root).textContent = p.error;
  } else {
    // The window: outer size the picture's, its border over the picture's last two columns and rows.
    svg('rect', { x: 0, y: 0, width, height, fill: '#c0c0c0' }, root);
    const g = svg('g', { transform: 'translate(1,1)', id: 'picture-space' }, root);
    const image = svg('image', { x: 0, y: 0, width, height, href: `picture.bmp?v=${p.version}`, id: 'picture' }, g);
    image.setAttribute('preserveAspectRatio', 'none');
    image.style.imageRendering = 'pixelated';
    const vw = p.visible_width, vh = p.visible_height;
    // What the window cannot show: the picture under its border.
    svg('path', { d: `M${vw},0H${width}V${height}H0V${vh}H${vw}Z`, fill: 'url(#hatch)', 'pointer-events': 'none' }, g);
    // What the screen cannot show: beyond its right and bottom edges.
    if (width + 1 > screen.w || height + 1 > screen.h) {
      svg('path', { d: `M${screen.w - 1},-1H${total.w}V${total.h}H-1V${screen.h - 1}H${screen.w - 1}Z`,
        fill: 'rgba(120,0,0,0.45)', 'pointer-events': 'none', id: 'off-screen' }, g);
    }
    state.regions.forEach((r, i) => drawRegion(g, r, i, z));
  }
  svg('rect', { x: 0, y: 0, width: screen.w, height: screen.h, fill: 'none', stroke: '#ffeb3b', 'stroke-width': 1 / z,
    'stroke-dasharray': `${6 / z} ${4 / z}`, 'pointer-events': 'none' }, root);
  root.addEventListener('pointermove', hover);
  root.addEventListener('pointerleave', () => { $('hover').textContent = 'Point at the picture to see what a click there does.'; });
  stage.replaceChildren(root);
  drawTable();
  drawFindings();
  drawPictureFields();
}

function drawRegion(g, r, i, z) {
  const rect = values.regions[i];
  if (!rect) return;
  const colour = COLOURS[r.key];
  const [l, t, rr, b] = rect;
  const group = svg('g', { class: 'region', id: `region-${r.key}`, 'data-index': i }, g);
  // The part a click reaches in the region's colour, the rest of it hatched.
  const c = r.clickable;
  let unreachable = `M${l},${t}H${rr}V${b}H${l}Z`;
  if (c) {
    svg('rect', { x: c[0], y: c[1], width: c[2] - c[0], height: c[3] - c[1], fill: colour, 'fill-opacity': 0.3,
      'pointer-events': 'none', class: 'clickable' }, group);
    unreachable += `M${c[0]},${c[1]}V${c[3]}H${c[2]}V${c[1]}Z`;
  }
  svg('path', { d: unreachable, fill: 'url(#hatch)', 'fill-rule': 'evenodd', 'pointer-events': 'none' }, group);
  const body = svg('rect', { x: l, y: t, width: rr - l, height: b - t, fill: 'transparent', stroke: colour,
    'stroke-width': (i === selected ? 3 : 2) / z, class: 'body', 'data-drag': 'move', cursor: 'move' }, group);
  body.addEventListener('pointerdown', (e) => startDrag(e, i, 'move'));
  svg('text', { x: l + 3 / z, y: t + 13 / z, fill: '#fff', stroke: '#000', 'stroke-width': 0.4 / z,
    'font-size': 13 / z, 'font-weight': 700, 'pointer-events': 'none' }, group).textContent = r.key;
  const s = 7 / z;
  const at = { n: [(l + rr) / 2, t], s: [(l + rr) / 2, b], w: [l, (t + b) / 2], e: [rr, (t + b) / 2],
    nw: [l, t], ne: [rr, t], sw: [l, b], se: [rr, b] };
  for (const edge of EDGES) {
    const h = svg('rect', { x: at[edge][0] - s / 2, y: at[edge][1] - s / 2, width: s, height: s, fill: '#fff',
      stroke: colour, 'stroke-width': 1 / z, class: 'handle', 'data-edge': edge, cursor: `${edge}-resize` }, group);
    h.addEventListener('pointerdown', (e) => startDrag(e, i, edge));
  }
}

// A drag in whole picture pixels: the pointer's travel divided by the zoom,
// rounded, applied to the rectangle as it was when the drag began.
function startDrag(event, index, edge) {
  event.preventDefault();
  event.stopPropagation();
  // Selected without a redraw: the element under the pointer stays.
  selected = index;
  const canvas = $('canvas');
  const scale = canvas.getScreenCTM().a;
  const from = values.regions[index].slice();
  const x0 = event.clientX, y0 = event.clientY;
  canvas.setPointerCapture(event.pointerId);
  const move = (e) => {
    const dx = Math.round((e.clientX - x0) / scale), dy = Math.round((e.clientY - y0) / scale);
    const r = from.slice();
    if (edge === 'move') {
      r[0] += dx; r[2] += dx; r[1] += dy; r[3] += dy;
    } else {
      if (edge.includes('w')) r[0] = Math.min(from[0] + dx, from[2] - 1);
      if (edge.includes('e')) r[2] = Math.max(from[2] + dx, from[0] + 1);
      if (edge.includes('n')) r[1] = Math.min(from[1] + dy, from[3] - 1);
      if (edge.includes('s')) r[3] = Math.max(from[3] + dy, from[1] + 1);
    }
    values.regions[index] = r;
    moveRegion(index);
  };
  const up = () => {
    canvas.removeEventListener('pointermove', move);
    canvas.removeEventListener('pointerup', up);
    canvas.removeEventListener('pointercancel', up);
    changed(true);
  };
  canvas.addEventListener('pointermove', move);
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
}

// While dragging only the region is redrawn; the clickable part follows
// once the server has checked it.
function moveRegion(index) {
  const group = $(`region-${state.regions[index].key}`);
  const g = $('picture-space');
  if (group) group.remove();
  const clickable = state.regions[index].clickable;
  state.regions[index].clickable = null;
  drawRegion(g, state.regions[index], index, zoom());
  state.regions[index].clickable = clickable;
  drawTable();
}

function select(index) {
  if (selected === index) return;
  selected = index;
  drawAll();
}

function drawTable() {
  const table = $('regions');
  const rows = state.regions.map((r, i) => {
    const tr = document.createElement('tr');
    if (i === selected) tr.className = 'selected';
    const name = document.createElement('td');
    name.className = 'name';
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = COLOURS[r.key];
    name.append(swatch, r.key);
    name.addEventListener('click', () => select(i));
    tr.appendChild(name);
    const rect = values.regions[i];
    if (!rect) {
      const td = document.createElement('td');
      td.colSpan = 4;
      const add = document.createElement('button');
      add.type = 'button';
      add.textContent = 'add';
      add.id = `${r.key}-add`;
      add.addEventListener('click', () => {
        const p = state.picture;
        const w = Math.max(4, Math.round((p.visible_width || 40) / 5)), h = Math.max(4, Math.round((p.visible_height || 40) / 8));
        values.regions[i] = [10 + i * (w + 10), 10, 10 + i * (w + 10) + w, 10 + h];
        selected = i;
        changed(true);
        drawAll();
      });
      td.append('no region ', add);
      tr.appendChild(td);
      return tr;
    }
    SIDES.forEach((side, k) => {
      const td = document.createElement('td');
      const input = document.createElement('input');
      input.type = 'number';
      input.step = 1;
      input.id = `${r.key}-${side}`;
      input.title = `${r.key} ${side}`;
      input.value = rect[k];
      input.addEventListener('focus', () => { selected = i; });
      input.addEventListener('change', () => typed(i));
      td.appendChild(input);
      tr.appendChild(td);
    });
    return tr;
  });
  const notes = state.regions.map((r, i) => {
    const tr = document.createElement('tr');
    const td = document.createElement('td');
    td.colSpan = 5;
    td.className = 'clickable';
    td.id = `${r.key}-clickable`;
    if (values.regions[i]) td.textContent = r.clickable ? `a click reaches [${r.clickable.join(', ')}]` : 'no click reaches it';
    tr.appendChild(td);
    return tr;
  });
  const all = [];
  rows.forEach((row, i) => all.push(row, notes[i]));
  // Keep the field being typed in: only its row's neighbours change.
  const active = document.activeElement && document.activeElement.id;
  table.replaceChildren(...all);
  if (active && $(active) && $(active).tagName === 'INPUT') $(active).focus();
}

function typed(index) {
  const key = state.regions[index].key;
  const numbers = SIDES.map((side) => $(`${key}-${side}`));
  const read = numbers.map((input) => Number(input.value));
  const whole = read.every((n, k) => numbers[k].value.trim() !== '' && Number.isInteger(n) && Math.abs(n) <= 32767);
  const formed = whole && read[2] > read[0] && read[3] > read[1];
  numbers.forEach((input) => input.classList.toggle('bad', !formed));
  if (!formed) {
    message(`${key}: four whole numbers, right beyond left and bottom below top`, 'refused');
    return;
  }
  values.regions[index] = read;
  changed(false);
  drawAll();
}

function drawPictureFields() {
  const p = state.picture;
  $('picture-line').textContent = p.error ? p.error : p.line;
  const size = values.picture_size;
  const w = $('size-width'), h = $('size-height');
  if (document.activeElement !== w && document.activeElement !== h) {
    w.value = size ? size[0] : '';
    h.value = size ? size[1] : '';
    w.placeholder = p.source_width || '';
    h.placeholder = p.source_height || '';
  }
  $('fit').value = values.picture_fit;
}

function drawFindings() {
  const list = $('findings');
  const items = state.findings.map((f) => {
    const li = document.createElement('li');
    li.className = `${f.severity} ${f.key || ''}`;
    li.dataset.code = f.code;
    li.dataset.key = f.key;
    li.textContent = f.text;
    if (f.region >= 0) {
      li.title = `the ${f.key} region`;
      li.addEventListener('click', () => select(f.region));
    }
    return li;
  });
  if (!items.length) {
    const li = document.createElement('li');
    li.className = 'none';
    li.textContent = 'No findings: the launcher shows this splash as drawn here.';
    items.push(li);
  }
  list.replaceChildren(...items);
}

// A point of the picture: what the launcher does with a click there, as it
// tries the regions (start, exit, install) within its client area.
function hover(event) {
  if (!state || state.picture.error) return;
  const g = $('picture-space');
  const point = new DOMPoint(event.clientX, event.clientY).matrixTransform(g.getScreenCTM().inverse());
  const x = Math.floor(point.x), y = Math.floor(point.y);
  const p = state.picture, screen = screenSize();
  let text;
  if (x + 1 >= screen.w || y + 1 >= screen.h) {
    text = `off the ${screen.w} x ${screen.h} screen: no click reaches it there`;
  } else if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
    text = 'outside the window';
  } else if (x >= p.visible_width || y >= p.visible_height) {
    text = "under the window's border, which hides the picture's last two columns and rows: no click reaches it";
  } else {
    const hit = state.regions.findIndex((r, i) => {
      const c = values.regions[i] && r.clickable;
      return c && c[0] <= x && x < c[2] && c[1] <= y && y < c[3];
    });
    text = hit < 0 ? 'no region: a click here does nothing'
      : `a click hits the ${state.regions[hit].key} region: the launcher ${state.regions[hit].does}`;
  }
  $('hover').textContent = `${x}, ${y}: ${text}`;
}

// Every change is checked by the server; while a drag goes on, its end is.
// The body's data-checking says a check is due or under way (the tests wait on it).
function changed(now) {
  clearTimeout(checkTimer);
  document.body.dataset.checking = 'yes';
  message('changed; not saved', '');
  checkTimer = setTimeout(check, now ? 0 : 120);
}

async function check() {
  const mine = ++sequence;
  const { status, answer } = await ask('POST', 'check', request());
  if (mine !== sequence) return;
  delete document.body.dataset.checking;
  if (status !== 200) {
    message(answer.refused || `the check was refused (${status})`, 'refused');
    if (answer.errors) show(answer, true);
    return;
  }
  answer.regions.forEach((r, i) => { r.rect = values.regions[i]; });
  show(answer, true);
  message(answer.changed ? 'changed; not saved' : 'as saved', '');
}

async function save() {
  clearTimeout(checkTimer);
  const mine = ++sequence;
  const { status, answer } = await ask('POST', 'save', request());
  if (mine !== sequence) return;
  delete document.body.dataset.checking;
  $('reload').classList.toggle('offer', !!answer.offer_reload);
  if (status !== 200) {
    message(answer.refused || `not saved (${status})`, 'refused');
    if (answer.regions) show(answer, true);
    return;
  }
  show(answer, false);
  message(answer.message, 'saved');
}

async function reload() {
  clearTimeout(checkTimer);
  ++sequence;
  const { answer } = await ask('POST', 'reload');
  delete document.body.dataset.checking;
  $('reload').classList.remove('offer');
  show(answer, false);
  if (answer.readable) message(`read ${answer.file} again`, '');
}

async function closePage() {
  await ask('POST', 'close');
  document.body.replaceChildren();
  const p = document.createElement('p');
  p.id = 'closed';
  p.textContent = 'tapdisc design has ended; this page can be closed.';
  document.body.appendChild(p);
}

function applySize() {
  const w = $('size-width').value.trim(), h = $('size-height').value.trim();
  const fit = $('fit').value;
  if (w === '' && h === '') {
    values.picture_size = null;
  } else {
    const size = [Number(w), Number(h)];
    if (!size.every((n) => Number.isInteger(n) && n >= 3 && n <= 8192)) {
      message('picture_size: width and height, each a whole number from 3 to 8192', 'refused');
      return;
    }
    values.picture_size = size;
  }
  values.picture_fit = fit;
  changed(true);
  message(values.picture_size ? `converting the picture at ${values.picture_size.join(' x ')}…` : 'converting the picture at its own size…', '');
}

document.addEventListener('keydown', (e) => {
  const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  if (!state || !values || !(e.key in arrows)) return;
  const tag = document.activeElement && document.activeElement.tagName;
  if (tag === 'INPUT' || tag === 'SELECT') return;
  const r = values.regions[selected];
  if (!r) return;
  e.preventDefault();
  const step = e.shiftKey ? 10 : 1;
  const [dx, dy] = arrows[e.key];
  values.regions[selected] = [r[0] + dx * step, r[1] + dy * step, r[2] + dx * step, r[3] + dy * step];
  moveRegion(selected);
  changed(false);
});

window.addEventListener('load', async () => {
  $('save').addEventListener('click', save);
  $('reload').addEventListener('click', reload);
  $('close').addEventListener('click', closePage);
  $('size-apply').addEventListener('click', applySize);
  $('screen').addEventListener('change', drawAll);
  $('zoom').addEventListener('change', drawAll);
  const { answer } = await ask('GET', 'state');
  show(answer, false);
  if (answer.readable) message('', '');
  document.body.dataset.ready = 'yes';
});
