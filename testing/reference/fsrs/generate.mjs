// Writes the FSRS reference vectors that core/tests/fsrs_reference_test.cpp reads, by running the
// reference FSRS-6 implementation (fsrs-rs, through its Node binding). Usage:
//   npm ci && node generate.mjs [output folder, default core/tests/data/fsrs]
// Every input is fixed here, so a second run writes the same files.
import { FSRSBinding, BindingMemoryState } from '@open-spaced-repetition/binding';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] ?? join(here, '../../../core/tests/data/fsrs'));
const binding = JSON.parse(
  (await import('node:fs')).readFileSync(
    join(here, 'node_modules/@open-spaced-repetition/binding/package.json'), 'utf8'));

// A small seeded generator (mulberry32), so that the vectors never change between runs.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The shortest decimal that reads back as the same 32-bit float.
function f32(value) {
  if (!Number.isFinite(value)) return String(value);
  const exact = Math.fround(value);
  for (let digits = 1; digits <= 9; ++digits) {
    const text = exact.toPrecision(digits);
    if (Math.fround(Number(text)) === exact) return Number(text);
  }
  return exact;
}

const defaults = [0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001, 1.8722, 0.1666,
  0.796, 1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542];

function perturbed(seed, spread) {
  const next = random(seed);
  return defaults.map((w) => f32(w * (1 + spread * (2 * next() - 1))));
}

const parameterSets = [
  { name: 'default', parameters: [] },
  { name: 'default_listed', parameters: defaults },
  { name: 'tuned_mild', parameters: perturbed(11, 0.2) },
  { name: 'tuned_strong', parameters: perturbed(23, 0.6) },
  { name: 'slow_decay_no_short_term', parameters: defaults.map((w, i) =>
      i === 17 || i === 18 || i === 19 ? 0 : i === 20 ? 0.1 : w) },
  { name: 'fsrs5_length_19', parameters: [0.40255, 1.18385, 3.173, 15.69105, 7.1949, 0.5345, 1.4604,
      0.0046, 1.54575, 0.1192, 1.01925, 1.9395, 0.11, 0.29605, 2.2698, 0.2315, 2.9898, 0.51655,
      0.6621] },
  { name: 'fsrs45_length_17', parameters: [0.4, 0.6, 2.4, 5.8, 4.93, 0.94, 0.86, 0.01, 1.49, 0.14,
      0.94, 2.18, 0.05, 0.34, 1.26, 0.29, 2.61] },
  // Every value outside its bounds: the model clips them.
  { name: 'outside_bounds', parameters: [0.0001, 200, -1, 1000, 12, -3, 9, 2, 5, -1, 4, 0, 1, 1,
      -2, 3, 0.5, 3, 2.5, 1, 0.05] },
];

const retentions = [0.7, 0.9, 0.98];
const elapsedDays = [0, 1, 7, 30, 365, 3650];
const fullStabilities = [0.01, 0.1, 0.4, 1, 2.5, 7, 20, 60, 200, 1000, 5000, 36500];
const fullDifficulties = [1, 2.5, 4, 5.5, 7, 8.5, 10];
const thinStabilities = [0.01, 0.7, 12, 400, 36500];
const thinDifficulties = [1, 5, 10];

function nextStatesRow(model, setIndex, state, elapsed) {
  const memory = [];
  const intervals = [];
  for (const retention of retentions) {
    const current = state && new BindingMemoryState(state[0], state[1]);
    const next = model.nextStates(current, retention, elapsed);
    const outcomes = [next.again, next.hard, next.good, next.easy];
    if (memory.length === 0) {
      for (const o of outcomes) memory.push(f32(o.memory.stability), f32(o.memory.difficulty));
    }
    intervals.push(outcomes.map((o) => f32(o.interval)));
  }
  return [setIndex, state ? state[0] : null, state ? state[1] : null, elapsed, memory, intervals];
}

function nextStatesVectors() {
  const rows = [];
  parameterSets.forEach((set, setIndex) => {
    const model = new FSRSBinding(set.parameters);
    const full = setIndex === 0;
    const stabilities = full ? fullStabilities : thinStabilities;
    const difficulties = full ? fullDifficulties : thinDifficulties;
    const states = [null];
    for (const s of stabilities) for (const d of difficulties) states.push([s, d]);
    if (full) {
      // States from outside the model's range, as an imported seed might carry.
      states.push([0.0001, 0.5], [50000, 11], [0.001, 1], [3, -2]);
    }
    for (const state of states) {
      for (const elapsed of elapsedDays) rows.push(nextStatesRow(model, setIndex, state, elapsed));
    }
  });
  return rows;
}

function sm2Vectors() {
  const rows = [];
  const eases = [];
  for (let e = 1.3; e <= 3.5001; e += 0.2) eases.push(f32(e));
  const intervals = [0.5, 1, 2, 3, 7, 15, 30, 60, 120, 365, 1000, 3650];
  for (let setIndex = 0; setIndex < parameterSets.length; ++setIndex) {
    const model = new FSRSBinding(parameterSets[setIndex].parameters);
    for (const ease of eases) {
      for (const interval of intervals) {
        const m = model.memoryStateFromSM2(ease, interval, 0.9);
        rows.push([setIndex, ease, interval, f32(m.stability), f32(m.difficulty)]);
      }
    }
  }
  return rows;
}

const msPerDay = 86400000;

function dayIndex(atMs, offsetMin) {
  return Math.floor((atMs - offsetMin * 60000) / msPerDay);
}

function wholeDays(interval) {
  const rounded = Math.sign(interval) * Math.round(Math.abs(interval));
  return Math.max(1, rounded);
}

// The interval for a stability, computed in 32-bit steps as the model does; used only for a
// seed's first interval, which the binding offers no call for.
function intervalFor(parameters, stability, retention) {
  const decay = Math.fround(-parameters[20]);
  const factor = Math.fround(Math.fround(Math.pow(0.9, Math.fround(1 / decay))) - 1);
  const grow = Math.fround(Math.fround(Math.pow(Math.fround(retention), Math.fround(1 / decay))) - 1);
  return Math.fround(Math.fround(stability / factor) * grow);
}

// One card's history replayed answer by answer; after each event the state it leaves.
function replay(model, effective, history) {
  const { retention, offsetMin, seed, events } = history;
  let memory = null;
  let lastDay = 0;
  let interval = 0;
  let reviews = 0;
  let lapses = 0;
  if (seed) {
    const m = model.memoryStateFromSM2(seed.ease, seed.interval, 0.9);
    memory = [m.stability, m.difficulty];
    lastDay = dayIndex(seed.lastReviewedMs, offsetMin);
    interval = wholeDays(intervalFor(effective, memory[0], retention));
    reviews = seed.reps;
    lapses = seed.lapses;
  }
  const steps = [];
  for (const [atMs, rating] of events) {
    if (!(seed && atMs <= seed.lastReviewedMs)) {
      const day = dayIndex(atMs, offsetMin);
      const elapsed = memory ? Math.max(0, day - lastDay) : 0;
      reviews += 1;
      const next = model.nextStates(memory && new BindingMemoryState(memory[0], memory[1]),
        retention, elapsed);
      const outcome = [next.again, next.hard, next.good, next.easy][rating - 1];
      if (rating === 1 && memory) lapses += 1;
      memory = [outcome.memory.stability, outcome.memory.difficulty];
      interval = wholeDays(outcome.interval);
      lastDay = day;
    }
    steps.push(memory
      ? [f32(memory[0]), f32(memory[1]), interval, lastDay + interval, reviews, lapses]
      : [null, null, null, null, reviews, lapses]);
  }
  return steps;
}

function histories() {
  const next = random(7);
  const pick = (weights) => {
    let x = next() * weights.reduce((a, b) => a + b, 0);
    for (let i = 0; i < weights.length; ++i) if ((x -= weights[i]) < 0) return i;
    return weights.length - 1;
  };
  const list = [];
  for (let card = 0; card < 48; ++card) {
    const setIndex = card % parameterSets.length;
    const retention = retentions[card % 3];
    const offsetMin = [0, 240, -300][card % 3];
    let atMs = 1700000000000 + Math.floor(next() * msPerDay * 400);
    let seed = null;
    const events = [];
    if (Math.floor(card / 8) % 2 === 1) {
      seed = { lastReviewedMs: atMs, reps: 3 + (card % 5), lapses: card % 3,
        ease: f32(1.3 + next() * 2.2), interval: Math.round(1 + next() * 300) };
      // An answer already inside the imported history, then one later the same day.
      events.push([atMs, 3]);
      atMs += 1 + Math.floor(next() * 3600000);
    }
    const count = 1 + Math.floor(next() * 24);
    for (let i = 0; i < count; ++i) {
      events.push([atMs, 1 + pick([0.15, 0.15, 0.55, 0.15])]);
      const gap = pick([0.2, 0.3, 0.4, 0.1]);
      const days = [0, 1 + Math.floor(next() * 5), Math.floor(next() * 60), Math.floor(next() * 900)][gap];
      atMs += days * msPerDay + 1 + Math.floor(next() * 7200000);
    }
    list.push({ setIndex, retention, offsetMin, seed, events });
  }
  return list;
}

// The decay the model uses, which a seed's first interval needs: the list's own, kept within its
// bounds of 0.1 to 0.8; 0.5 for the 17 and 19 value lists of earlier versions.
function effectiveParameters(setIndex) {
  const p = parameterSets[setIndex].parameters;
  const w = p.length === 0 ? [...defaults] : [...p];
  w[20] = p.length === 17 || p.length === 19 ? 0.5 : Math.min(0.8, Math.max(0.1, w[20]));
  return w;
}

function replayVectors() {
  return histories().map((history) => {
    const model = new FSRSBinding(parameterSets[history.setIndex].parameters);
    return { set: history.setIndex, retention: history.retention, offset_min: history.offsetMin,
      seed: history.seed && { last_reviewed_ms: history.seed.lastReviewedMs, reps: history.seed.reps,
        lapses: history.seed.lapses, ease: history.seed.ease, interval: history.seed.interval },
      events: history.events,
      steps: replay(model, effectiveParameters(history.setIndex), history) };
  });
}

function write(name, document) {
  mkdirSync(out, { recursive: true });
  // One row per line keeps the files readable and their diffs small.
  const rows = (key) => document[key].map((row) => '  ' + JSON.stringify(row)).join(',\n');
  const head = { reference: `${'@open-spaced-repetition/binding'}@${binding.version}`, ...document.meta };
  const text = `{"meta": ${JSON.stringify(head)},\n"${document.key}": [\n${rows(document.key)}\n]}\n`;
  writeFileSync(join(out, name), text);
}

const sets = parameterSets.map((s) => ({ name: s.name, parameters: s.parameters }));
write('next_states.json', { key: 'rows', rows: nextStatesVectors(), meta: {
  parameter_sets: sets, retentions,
  row: '[set, stability|null, difficulty|null, elapsed days, [s,d of Again, Hard, Good, Easy], ' +
    '[intervals of Again..Easy for each retention]]' } });
write('sm2.json', { key: 'rows', rows: sm2Vectors(), meta: {
  parameter_sets: sets, sm2_retention: 0.9, row: '[set, ease, interval, stability, difficulty]' } });
write('replays.json', { key: 'cards', cards: replayVectors(), meta: {
  parameter_sets: sets,
  step: '[stability, difficulty, interval days, due day, reviews, lapses] after each event' } });
