// Simulates a learner whose memory follows a known FSRS-6 parameter set, writes the answers as
// review logs (one to fit on, one held out), and fits the first with the reference trainer.
//
//   node generate.mjs --answers 10000 --seed 7 --out out/10k
//
// Writes into the output folder:
//   train.csv, heldout.csv   card,at_ms,rating per answer (cards split four to one)
//   reference.json           the true parameters, the reference's fitted parameters, its wall
//                            time in milliseconds (median of --runs fits) and the item count
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import {
  BindingMemoryState,
  FSRSBinding,
  FSRSBindingItem,
  FSRSBindingReview,
  computeParameters,
} from '@open-spaced-repetition/binding';

// The learner's memory. Differs from the trainer's starting point in every group of parameters.
const TRUE_PARAMETERS = [
  0.35, 1.6, 3.9, 11.5, 6.9, 0.62, 2.4, 0.004, 1.7, 0.14, 0.92, 1.65, 0.09, 0.33, 1.75, 0.48,
  2.3, 0.48, 0.22, 0.09, 0.19,
];
const DESIRED_RETENTION = 0.9;
const DAY_START_OFFSET_MIN = 240;
const DAY_MS = 86_400_000;
const START_MS = Date.UTC(2025, 0, 6);

function parseArguments(argv) {
  const options = { answers: 10_000, seed: 7, out: 'out/10k', runs: 3 };
  for (let i = 2; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in options)) throw new Error(`unknown option --${key}`);
    options[key] = key === 'out' ? argv[i + 1] : Number(argv[i + 1]);
  }
  return options;
}

// mulberry32: small, seedable, the same on every machine.
function makeRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function randomUuid(random) {
  const bytes = Array.from({ length: 16 }, () => Math.floor(random() * 256));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = bytes.map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function pick(random, weights) {
  let x = random() * weights.reduce((a, b) => a + b, 0);
  for (let i = 0; i < weights.length; i++) {
    x -= weights[i];
    if (x < 0) return i + 1;
  }
  return weights.length;
}

function recallProbability(elapsedDays, stability) {
  const decay = TRUE_PARAMETERS[20];
  const factor = Math.pow(0.9, -1 / decay) - 1;
  return Math.pow(1 + (factor * elapsedDays) / stability, -decay);
}

const memoryModel = new FSRSBinding(TRUE_PARAMETERS);

function answerOutcome(state, elapsedDays, rating) {
  const memory = state ? new BindingMemoryState(state.stability, state.difficulty) : null;
  const next = memoryModel.nextStates(memory, DESIRED_RETENTION, elapsedDays);
  const outcome = [next.again, next.hard, next.good, next.easy][rating - 1];
  return {
    state: { stability: outcome.memory.stability, difficulty: outcome.memory.difficulty },
    interval: outcome.interval,
  };
}

// One card's answers from its first day until the horizon: same-day learning and relearning
// steps, reviews on time or late, and ratings drawn from whether the learner recalls.
function simulateCard(random, firstDay, horizonDay) {
  const answers = [];
  let state = null;
  let day = firstDay;
  let minute = DAY_START_OFFSET_MIN + Math.floor(random() * 16 * 60);
  let lastDay = day;
  const answer = (rating) => {
    const elapsed = state ? day - lastDay : 0;
    const result = answerOutcome(state, elapsed, rating);
    answers.push({ atMs: START_MS + day * DAY_MS + minute * 60_000 + Math.floor(random() * 60_000), rating });
    state = result.state;
    lastDay = day;
    return result.interval;
  };
  const sameDayStep = (weights) => {
    minute += 3 + Math.floor(random() * 20);
    return answer(pick(random, weights));
  };

  let interval = answer(pick(random, [0.22, 0.13, 0.5, 0.15]));
  const first = answers[0].rating;
  if (first <= 2 || random() < 0.15) interval = sameDayStep([0.12, 0.18, 0.7, 0]);
  for (;;) {
    const planned = Math.max(1, Math.round(interval));
    const late = random() < 0.35 ? 1 + random() * 1.5 : 1;
    day += Math.max(1, Math.round(planned * late));
    if (day > horizonDay) break;
    minute = DAY_START_OFFSET_MIN + Math.floor(random() * 16 * 60);
    const recalled = random() < recallProbability(day - lastDay, state.stability);
    interval = answer(recalled ? pick(random, [0, 0.12, 0.74, 0.14]) : 1);
    if (!recalled && random() < 0.75) interval = sameDayStep([0.1, 0.15, 0.75, 0]);
  }
  return answers;
}

function simulate(options) {
  const random = makeRandom(options.seed);
  const horizonDay = 365;
  const cards = [];
  let total = 0;
  while (total < options.answers) {
    const id = randomUuid(random);
    const firstDay = Math.floor(random() * horizonDay * 0.8);
    const answers = simulateCard(random, firstDay, horizonDay);
    cards.push({ id, answers });
    total += answers.length;
  }
  return cards;
}

function studyDay(atMs) {
  return Math.floor((atMs - DAY_START_OFFSET_MIN * 60_000) / DAY_MS);
}

// The training items exactly as the engine builds them: cards in id order, every prefix of a
// card's answers from the second answer on. Items without any answer a day or more after the
// previous one carry nothing for the trainer (and the reference refuses them), so they are left
// out, as the engine's trainer leaves them out.
function trainingItems(cards) {
  const items = [];
  for (const card of [...cards].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))) {
    const reviews = [];
    let previousDay = null;
    for (const { atMs, rating } of card.answers) {
      const day = studyDay(atMs);
      reviews.push([rating, previousDay === null ? 0 : day - previousDay]);
      previousDay = day;
      if (reviews.length >= 2 && reviews.some(([, elapsed]) => elapsed > 0)) {
        items.push(new FSRSBindingItem(reviews.map(([r, t]) => new FSRSBindingReview(r, t))));
      }
    }
  }
  return items;
}

function writeLog(path, cards) {
  const lines = ['card,at_ms,rating'];
  for (const card of cards) {
    for (const { atMs, rating } of card.answers) lines.push(`${card.id},${atMs},${rating}`);
  }
  writeFileSync(path, lines.join('\n') + '\n');
}

async function main() {
  const options = parseArguments(process.argv);
  const cards = simulate(options);
  const heldOut = cards.filter((_, index) => index % 5 === 4);
  const training = cards.filter((_, index) => index % 5 !== 4);
  mkdirSync(options.out, { recursive: true });
  writeLog(join(options.out, 'train.csv'), training);
  writeLog(join(options.out, 'heldout.csv'), heldOut);

  const items = trainingItems(training);
  const times = [];
  let parameters = null;
  for (let run = 0; run < options.runs; run++) {
    const started = performance.now();
    parameters = await computeParameters(items, { enableShortTerm: true, timeout: 1 });
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  const answers = training.reduce((sum, card) => sum + card.answers.length, 0);
  const reference = {
    seed: options.seed,
    day_start_offset_min: DAY_START_OFFSET_MIN,
    answers,
    held_out_answers: heldOut.reduce((sum, card) => sum + card.answers.length, 0),
    items: items.length,
    true_parameters: TRUE_PARAMETERS,
    reference_parameters: parameters,
    reference_wall_ms: times[Math.floor(times.length / 2)],
  };
  writeFileSync(join(options.out, 'reference.json'), JSON.stringify(reference, null, 2) + '\n');
  console.log(`${options.out}: ${answers} answers, ${items.length} items, reference ` +
    `${reference.reference_wall_ms.toFixed(1)} ms`);
}

await main();
