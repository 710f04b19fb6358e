// Item sets on which the reference trainer stops after screening the items and fitting the first
// answer's stabilities (fewer than 64 items remain, or none with a second review a day or more
// later), so its result shows those two steps alone. Writes them with the reference's parameters for the fitting tests:
//
//   node initial_vectors.mjs ../../core/tests/data/fit/initial_stability.json
import { writeFileSync } from 'node:fs';
import { FSRSBindingItem, FSRSBindingReview, computeParameters } from '@open-spaced-repetition/binding';

function makeRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

// `count` two-answer items: first ratings drawn from `firstRatings`, then a review after one of
// `intervals` days, recalled with a probability falling with the interval.
function itemSet(seed, count, firstRatings, intervals) {
  const random = makeRandom(seed);
  const items = [];
  for (let i = 0; i < count; i++) {
    const first = firstRatings[Math.floor(random() * firstRatings.length)];
    const elapsed = intervals[Math.floor(random() * intervals.length)];
    const recalled = random() < Math.pow(0.9, elapsed / (first * first));
    const second = recalled ? 2 + Math.floor(random() * 3) : 1;
    items.push([[first, 0], [second, elapsed]]);
  }
  return items;
}

const sets = [
  { name: 'AllRatingsShortIntervals', items: itemSet(1, 60, [1, 2, 3, 4], [1, 2, 3]) },
  { name: 'OnlyGood', items: itemSet(2, 50, [3], [1, 2, 4, 7]) },
  { name: 'AgainAndEasy', items: itemSet(3, 60, [1, 4], [1, 3, 5]) },
  { name: 'HardAndGood', items: itemSet(4, 60, [2, 3], [2, 3]) },
  { name: 'ThreeRatings', items: itemSet(5, 60, [1, 2, 3], [1, 2]) },
  { name: 'RareIntervalsScreened', items: itemSet(6, 62, [3, 4], [1, 1, 1, 2, 2, 9, 30, 200]) },
  { name: 'TooFewForAnything', items: itemSet(7, 6, [3], [1, 2]) },
  { name: 'OnlyFirstReviews', items: itemSet(8, 400, [1, 2, 3, 4], [1, 2, 3, 4, 5, 6]) },
];

const vectors = [];
for (const { name, items } of sets) {
  const bindingItems = items.map(
    (reviews) => new FSRSBindingItem(reviews.map(([r, t]) => new FSRSBindingReview(r, t))),
  );
  const parameters = await computeParameters(bindingItems, { enableShortTerm: true, timeout: 1 });
  vectors.push({ name, items, parameters });
}
writeFileSync(process.argv[2], JSON.stringify(vectors) + '\n');
console.log(`${vectors.length} item sets written to ${process.argv[2]}`);
