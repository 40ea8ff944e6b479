// The live preview's page. Every picture is drawn by the host; this page only chooses the world,
// asks for each surface, and redraws when a control changes or the host says a file changed.
// Everything shown from the store or the state record goes in as text, never as markup.
"use strict";

const token = document.querySelector('meta[name="toval-token"]').content;
const $ = (id) => document.getElementById(id);
const controlNames = ["device", "os", "scheme", "textSize", "locale", "timeZone", "scenario"];

let config = null;
let generation = 0;      // raised by every redraw; answers to an older one are dropped
let inFlight = null;     // aborts the redraw it belongs to
let followUps = 0;       // the timer of a redraw's inspections, sweep and doctor
let inputsOwed = false;  // a redraw that was to read the store and state was overtaken
const figures = new Map();  // surface name -> {figure, img, error, findings, inspection, url}
const knownKeys = new Set();  // every key seen in a store, offered when editing

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === "text") node.textContent = value;
    else if (name === "background") node.style.background = value;  // the page's policy allows no style attribute
    else node.setAttribute(name, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function fillSelect(select, values, labels = values) {
  select.replaceChildren(...values.map((value, i) => element("option", {value, text: labels[i]})));
}

function fillList(list, values) {
  list.replaceChildren(...values.map((value) => element("option", {value})));
}

// The world the controls describe, as the render route's parameters.
function worldParameters() {
  const parameters = new URLSearchParams();
  for (const name of controlNames) parameters.set(name, $(name).value.trim());
  parameters.set("checkIn", $("checkIn").value.trim());
  parameters.set("elapsed", $("elapsed").value);
  return parameters;
}

function formatElapsed(seconds) {
  const minutes = Math.floor(seconds / 60);
  return `${Math.floor(minutes / 60)}:${String(minutes % 60).padStart(2, "0")}`;
}

function showClock() {
  const elapsed = Number($("elapsed").value);
  const checkIn = Date.parse($("checkIn").value.trim());
  let clock = `${formatElapsed(elapsed)} since check-in`;
  if (!Number.isNaN(checkIn)) {
    const zone = $("timeZone").value.trim() || undefined;
    try {
      const at = new Intl.DateTimeFormat("en-GB", {
        dateStyle: "medium", timeStyle: "short", timeZone: zone,
      }).format(new Date(checkIn + elapsed * 1000));
      clock += ` · ${at}${zone ? " " + zone : ""}`;
    } catch (_) {
      clock += ` · ${new Date(checkIn + elapsed * 1000).toISOString()}`;
    }
  }
  $("clock").value = clock;
}

function setStatus(text, kind) {
  const status = $("status");
  status.textContent = text;
  status.className = "status " + (kind || "");
}

function buildFigures() {
  for (const surface of config.surfaces) {
    const img = element("img", {alt: surface.title, "data-surface": surface.name});
    const frame = element("div", {class: "surface"}, img);
    const error = element("p", {class: "error", hidden: ""});
    const findings = element("details", {class: "findings", hidden: ""});
    const figure = element("figure", {"data-surface": surface.name},
                           element("figcaption", {text: surface.title}), frame, error, findings);
    $(surface.group === "home" ? "home" : "activity").append(figure);
    const entry = {surface, figure, frame, img, error, findings, inspection: null, url: null};
    figures.set(surface.name, entry);
    frame.addEventListener("mousemove", (event) => inspectAt(entry, event));
    frame.addEventListener("mouseleave", () => hideInspector(entry));
  }
}

// One surface drawn for `parameters`, decoded off the page: a picture of its own, or the error.
async function drawSurface(entry, parameters, signal, started) {
  const query = new URLSearchParams(parameters);
  query.set("surface", entry.surface.name);
  let url = null;
  try {
    const response = await fetch(`/api/render?${query}`, {signal, cache: "no-store"});
    if (!response.ok) throw new Error((await response.text()).trim());
    url = URL.createObjectURL(await response.blob());
    const img = element("img", {alt: entry.surface.title, "data-surface": entry.surface.name});
    img.src = url;
    await img.decode().catch(() => { throw new Error("the picture does not decode"); });
    return {entry, img, url, query, decodedMs: performance.now() - started};
  } catch (error) {
    if (url) URL.revokeObjectURL(url);
    return {entry, error};
  }
}

function showSurface({entry, img, url, query, decodedMs, error}) {
  entry.inspection = null;
  if (error) {
    entry.img.hidden = true;
    entry.error.textContent = error.message;
    entry.error.hidden = false;
    entry.query = null;
    return;
  }
  if (entry.url) URL.revokeObjectURL(entry.url);
  entry.url = url;
  // The host draws at 3x: one point is one CSS pixel.
  img.style.width = `${img.naturalWidth / 3}px`;
  entry.img.replaceWith(img);
  entry.img = img;
  entry.figure.dataset.drawnMs = decodedMs.toFixed(1);
  entry.error.hidden = true;
  entry.query = query;
}

// Draws every surface for the world the controls describe, and with `inputs` reads the store and
// the state record first. Nothing is shown until everything is in: the pictures, the store's
// table and the state go on the page together, so that a picture is never older than the table
// beside it (a table shown as soon as it came once sat beside pictures of the store before).
// An answer to an older redraw is dropped, and what it was to read is read by the next one.
// Resolves once it is all on the page.
async function redraw(reason, {inputs = false} = {}) {
  inputs = inputs || inputsOwed;
  inputsOwed = inputs;
  const mine = ++generation;
  if (inFlight) inFlight.abort();
  inFlight = new AbortController();
  const signal = inFlight.signal;
  const started = performance.now();
  let read = null;
  if (inputs) {
    read = await Promise.all([readState(signal), readStores(signal)]);
    if (mine !== generation) return;
    // The state file's check-in is a control: the pictures are drawn for it.
    if (read[0] && read[0].state && read[0].state.checkIn) $("checkIn").value = read[0].state.checkIn;
  }
  const parameters = worldParameters();
  showClock();
  const drawn = await Promise.all(
    [...figures.values()].map((entry) => drawSurface(entry, parameters, signal, started)));
  if (mine !== generation) {
    for (const result of drawn) if (result.url) URL.revokeObjectURL(result.url);
    return;
  }
  if (read) {
    showState(read[0]);
    showStores(read[1]);
    inputsOwed = false;
  }
  const dark = parameters.get("scheme") === "dark";
  for (const id of ["home", "activity"]) $(id).classList.toggle("dark", dark);
  for (const result of drawn) showSurface(result);
  const took = performance.now() - started;
  document.body.dataset.generation = String(mine);
  document.body.dataset.redrawMs = took.toFixed(1);
  setStatus(`live · drawn ${new Date().toLocaleTimeString()} (${reason}, ${took.toFixed(0)} ms)`,
            "live");
  // What only hovering, reading or the next control needs waits until the controls rest, so that
  // a slider being dragged is not queued behind it.
  clearTimeout(followUps);
  followUps = setTimeout(async () => {
    if (mine !== generation) return;
    await Promise.all([loadInspections(mine), reason === "clock moved" ? null : loadSweeps(mine),
                       reason === "clock moved" ? null : loadDoctor(mine)]);
    if (mine === generation) document.body.dataset.settled = String(mine);
  }, 200);
}

// Where each presentation's timer changes length, and whether it still fits there.
async function loadSweeps(mine) {
  try {
    const response = await fetch(`/api/sweep?${worldParameters()}`, {cache: "no-store"});
    const answer = await response.json();
    if (mine !== generation) return;
    if (!response.ok) throw new Error(answer.error);
    $("sweepList").replaceChildren(...answer.sweeps.map((swept) => {
      const row = element("div", {class: "sweep", "data-presentation": swept.presentation},
                          element("b", {text: swept.presentation}));
      for (const frame of swept.frames) {
        const button = element("button", {
          type: "button", class: frame.fits ? "" : "misfit",
          title: frame.fits ? "fits" : frame.misfit,
          text: `${formatElapsed(frame.elapsed)}${frame.fits ? "" : " ✗"}`,
        });
        button.addEventListener("click", () => {
          $("elapsed").value = String(Math.min(frame.elapsed, config.clockRange));
          redraw("clock moved");
        });
        row.append(button);
      }
      return row;
    }));
  } catch (error) {
    $("sweepList").replaceChildren(element("p", {class: "error", text: error.message}));
  }
}

async function loadDoctor(mine) {
  try {
    const response = await fetch(`/api/doctor?${worldParameters()}`, {cache: "no-store"});
    const answer = await response.json();
    if (mine !== generation) return;
    if (!response.ok) throw new Error(answer.error);
    const items = answer.findings.map((finding) => {
      const item = element("li", {class: finding.severity},
                           element("b", {text: `${finding.severity} `}),
                           element("code", {text: finding.subject}), `: ${finding.message}`);
      if (finding.stored !== null) item.append(" — stored ", element("code", {text: finding.stored}));
      if (finding.shown !== null) item.append(" — shows ", element("code", {text: finding.shown}));
      return item;
    });
    $("doctorList").replaceChildren(...(items.length ? items : [element("li", {class: "info", text: "nothing to report"})]));
  } catch (error) {
    $("doctorList").replaceChildren(element("li", {class: "error", text: error.message}));
  }
}

// The laid-out tree of each surface, for hovering, and the findings it carries, when it does.
async function loadInspections(mine) {
  for (const entry of figures.values()) {
    if (!entry.query) {
      entry.findings.hidden = true;
      continue;
    }
    try {
      const response = await fetch(`/api/inspect?${entry.query}`, {cache: "no-store"});
      if (!response.ok || mine !== generation) continue;
      entry.inspection = await response.json();
      showFindings(entry);
    } catch (_) {
      // Hovering shows nothing for this surface; the picture is still right.
    }
  }
}

function showFindings(entry) {
  const findings = entry.inspection && entry.inspection.findings;
  if (!Array.isArray(findings) || findings.length === 0) {
    entry.findings.hidden = true;
    return;
  }
  // Each with its severity in words, as the gallery lists them.
  const items = findings.map((finding) => element("li", {},
    element("span", {class: `severity ${finding.severity}`, text: finding.severity}),
    element("b", {text: finding.code}),
    `: ${finding.message}${finding.ratio !== undefined ? ` (${finding.ratio}:1)` : ""}`));
  // "2 findings: 1 warning, 1 note", severities in the order they are listed; as doctor counts
  // them, an info is a note.
  const counts = new Map();
  for (const finding of findings) counts.set(finding.severity, (counts.get(finding.severity) || 0) + 1);
  const tally = [...counts].map(([severity, times]) => {
    const word = severity === "info" ? "note" : severity;
    return `${times} ${word}${times === 1 ? "" : "s"}`;
  }).join(", ");
  entry.findings.replaceChildren(
    element("summary", {text: `${findings.length} finding${findings.length === 1 ? "" : "s"}: ${tally}`}),
    element("ul", {}, ...items));
  entry.findings.hidden = false;
}

// The deepest node under a point, later children first, as they are drawn on top.
function nodeAt(node, x, y) {
  const f = node.frame;
  if (!f || x < f.x || y < f.y || x > f.x + f.width || y > f.y + f.height) return null;
  for (const child of [...(node.children || [])].reverse()) {
    const found = nodeAt(child, x, y);
    if (found) return found;
  }
  return node;
}

function inspectAt(entry, event) {
  const inspection = entry.inspection;
  if (!inspection || entry.img.hidden) return hideInspector(entry);
  const box = entry.img.getBoundingClientRect();
  const scale = inspection.size.width / box.width;
  const x = (event.clientX - box.left) * scale;
  const y = (event.clientY - box.top) * scale;
  const node = nodeAt(inspection.tree, x, y);
  if (!node) return hideInspector(entry);

  let outline = entry.frame.querySelector(".outline");
  if (!outline) {
    outline = element("div", {class: "outline"});
    entry.frame.append(outline);
  }
  Object.assign(outline.style, {
    left: `${node.frame.x / scale}px`, top: `${node.frame.y / scale}px`,
    width: `${node.frame.width / scale}px`, height: `${node.frame.height / scale}px`,
  });

  const f = node.frame;
  const lines = [element("div", {}, element("b", {text: node.kind}),
                         ` ${f.x}, ${f.y} · ${f.width} × ${f.height} pt`)];
  if (node.text !== undefined) lines.push(element("div", {class: "text", text: `“${node.text}”`}));
  if (node.color) {
    lines.push(element("div", {}, element("span", {class: "swatch", background: cssColor(node.color)}),
                       node.color));
  }
  if (node.font) lines.push(element("div", {text: `${node.font.size} pt ${node.font.weight}`}));
  if (node.fill) {
    const fill = typeof node.fill === "string" ? node.fill : "gradient";
    lines.push(element("div", {}, typeof node.fill === "string"
                                      ? element("span", {class: "swatch", background: cssColor(node.fill)})
                                      : "",
                       `fill ${fill}`));
  }
  const inspector = $("inspector");
  inspector.replaceChildren(...lines);
  inspector.hidden = false;
  inspector.style.left = `${Math.min(event.clientX + 14, window.innerWidth - 350)}px`;
  inspector.style.top = `${event.clientY + 14}px`;
}

// #RRGGBBAA as CSS takes it; anything else is shown as no colour.
function cssColor(hex) {
  return /^#[0-9A-Fa-f]{8}$/.test(hex) ? hex : "transparent";
}

function hideInspector(entry) {
  $("inspector").hidden = true;
  const outline = entry.frame.querySelector(".outline");
  if (outline) outline.remove();
}

// What the store panel shows for the chosen scenario, read but not yet shown.
async function readStores(signal) {
  const scenario = $("scenario").value;
  try {
    const response = await fetch(`/api/store?scenario=${encodeURIComponent(scenario)}`,
                                 {signal, cache: "no-store"});
    const answer = await response.json();
    if (!response.ok) throw new Error(answer.error);
    return {answer};
  } catch (error) {
    return {error};
  }
}

function showStores({answer, error}) {
  if (error) {
    $("storeNote").textContent = `The store cannot be shown: ${error.message}`;
    return;
  }
  const tables = [];
  const suites = [];
  for (const suite of answer.suites) {
    suites.push(suite.suite);
    const table = element("table", {"data-suite": suite.suite},
                          element("caption", {text: suite.suite + (suite.store ? ` — ${suite.store}` : "")}));
    if (suite.problem) table.append(element("tr", {}, element("td", {colspan: "4", class: "error", text: suite.problem})));
    for (const value of suite.values || []) {
      knownKeys.add(value.key);
      const row = element("tr", {"data-key": value.key},
                          element("th", {text: value.key}), element("td", {text: value.kind}),
                          element("td", {class: "value", text: value.value}));
      const cell = element("td");
      if (answer.editable) {
        const remove = element("button", {type: "button", class: "delete", title: "Delete this key", text: "×"});
        remove.addEventListener("click", () => changeStore({suite: suite.suite, key: value.key, type: "delete"}));
        cell.append(remove);
        row.addEventListener("click", (event) => {
          if (event.target === remove) return;
          $("editSuite").value = suite.suite;
          $("editKey").value = value.key;
          $("editValue").value = value.value;
          const type = {integer: "int", real: "float", boolean: "bool", date: "date"}[value.kind] || "string";
          $("editType").value = type;
        });
      }
      row.append(cell);
      table.append(row);
    }
    if (suite.keys > (suite.values || []).length) {
      table.append(element("tr", {}, element("td", {colspan: "4", class: "note",
                                                    text: `… and ${suite.keys - suite.values.length} more keys`})));
    }
    // Keys past what one reading of the store decodes: named, as the doctor counts them.
    const unlisted = suite.unlistedKeys || [];
    for (const key of unlisted) {
      table.append(element("tr", {"data-unlisted": key}, element("th", {text: key}),
                           element("td", {class: "note", colspan: "3", text: "not read"})));
    }
    if (suite.unlisted > unlisted.length) {
      table.append(element("tr", {}, element("td", {colspan: "4", class: "note",
                                                    text: `… and ${suite.unlisted - unlisted.length} more keys not read`})));
    }
    tables.push(table);
  }
  $("stores").replaceChildren(...tables);
  fillList($("suites"), suites);
  fillList($("keys"), [...knownKeys].sort());
  if (!$("editSuite").value && suites.length) $("editSuite").value = suites[0];
  const note = [answer.problem, answer.editable
    ? `Edits are written to ${answer.root}, as defaults write does.`
    : `A scenario's store is shown as it is; edits go only to the containers root.`];
  $("storeNote").textContent = note.filter(Boolean).join(" ");
  for (const control of $("storeEdit").elements) control.disabled = !answer.editable;
}

async function post(path, body) {
  const response = await fetch(path, {
    method: "POST",
    headers: {"Content-Type": "application/json", "X-Toval-Token": token},
    body: JSON.stringify(body),
  });
  const answer = await response.json().catch(() => ({error: `HTTP ${response.status}`}));
  if (!response.ok) throw new Error(answer.error || `HTTP ${response.status}`);
  return answer;
}

async function changeStore(change) {
  $("storeError").hidden = true;
  try {
    await post("/api/store", change);
    // The folder's watch redraws too; this one answers the edit at once.
    await redraw("store edited", {inputs: true});
  } catch (error) {
    $("storeError").textContent = error.message;
    $("storeError").hidden = false;
  }
}

// The state record, read but not yet shown; null when the state is made from the check-in.
async function readState(signal) {
  if (!config.stateFile) return null;
  try {
    const response = await fetch("/api/state", {signal, cache: "no-store"});
    return {state: await response.json()};
  } catch (error) {
    return {error};
  }
}

function showState(read) {
  if (!read) {
    $("stateNote").textContent = "The state is made from this check-in.";
    return;
  }
  const {state, error} = read;
  if (error) {
    $("stateNote").textContent = `The state record cannot be shown: ${error.message}`;
    return;
  }
  const notes = [`State record: ${state.file}`];
  if (state.problem) notes.push(state.problem);
  if (!state.editable) notes.push("(read only: outside the containers root)");
  $("stateNote").textContent = notes.join(" — ");
  $("stateNote").classList.toggle("error", Boolean(state.problem));
  $("writeCheckIn").hidden = !state.editable;
}

function validControls() {
  const checkIn = $("checkIn").value.trim();
  const problem = checkIn && Number.isNaN(Date.parse(checkIn))
    ? `“${checkIn}” is not an ISO-8601 instant (for example 2026-12-18T06:30:00Z)` : "";
  $("controlError").textContent = problem;
  $("controlError").hidden = !problem;
  return !problem;
}

function follow() {
  const events = new EventSource("/api/events");
  events.addEventListener("open", () => setStatus("live", "live"));
  events.addEventListener("change", () => redraw("changed on disk", {inputs: true}));
  events.addEventListener("error", () => setStatus("disconnected: is the preview still running?", "lost"));
}

async function start() {
  const response = await fetch("/api/config", {cache: "no-store"});
  config = await response.json();
  const d = config.defaults;
  fillSelect($("device"), config.devices.map((device) => device.name),
             config.devices.map((device) => device.name + (device.dynamicIsland ? "" : " (no island)")));
  const versions = config.versions.includes(d.os) ? config.versions : [...config.versions, d.os];
  fillSelect($("os"), versions);
  fillSelect($("scheme"), config.schemes);
  fillSelect($("textSize"), config.textSizes);
  fillSelect($("scenario"), ["", ...config.scenarios], ["containers root", ...config.scenarios]);
  fillList($("locales"), config.locales);
  fillList($("timeZones"), config.timeZones);
  for (const name of ["device", "os", "scheme", "textSize", "locale", "timeZone", "checkIn"]) {
    $(name).value = d[name];
  }
  $("elapsed").max = String(config.clockRange);
  $("elapsed").value = String(d.elapsed);
  $("writeCheckIn").hidden = !config.stateEditable;
  buildFigures();

  for (const name of [...controlNames]) {
    $(name).addEventListener("change", () => {
      if (!validControls()) return;
      redraw(`${name} changed`, {inputs: name === "scenario"});
    });
  }
  $("checkIn").addEventListener("change", () => { if (validControls()) redraw("check-in changed"); });
  // The slider redraws as it moves, at most once a frame.
  let frame = 0;
  $("elapsed").addEventListener("input", () => {
    showClock();
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => redraw("clock moved"));
  });
  $("writeCheckIn").addEventListener("click", async () => {
    if (!validControls()) return;
    try {
      await post("/api/state", {checkIn: $("checkIn").value.trim()});
      $("controlError").hidden = true;
    } catch (error) {
      $("controlError").textContent = error.message;
      $("controlError").hidden = false;
    }
  });
  $("storeEdit").addEventListener("submit", (event) => {
    event.preventDefault();
    changeStore({suite: $("editSuite").value.trim(), key: $("editKey").value.trim(),
                 type: $("editType").value, value: $("editValue").value});
  });
  $("controls").addEventListener("submit", (event) => event.preventDefault());

  follow();
  await redraw("opened", {inputs: true});
}

start().catch((error) => setStatus(`the preview cannot start: ${error.message}`, "lost"));
