// Reads one exported package with the independent reader and prints what it reports as JSON:
// decks with their cards (and each card's note fields by name), the review log, the media files.
// Usage: node read-package.mjs PACKAGE
import { readFile } from 'node:fs/promises';
import { readAnkiPackage } from 'anki-reader';

const bytes = await readFile(process.argv[2]);
const { collection, media } = await readAnkiPackage(new Blob([bytes]));

const decks = Object.values(collection.getDecks()).map((deck) => ({
  id: deck.getId(),
  name: deck.getName(),
  cards: Object.values(deck.getCards()).map((card) => {
    const raw = card.getRawCard();
    return {
      id: card.getId(),
      note: card.getNoteId(),
      model: card.getModel().getName(),
      fields: card.getFields(),
      ord: raw.ord,
      type: raw.type,
      queue: raw.queue,
      due: raw.due,
      ivl: raw.ivl,
      factor: raw.factor,
      reps: raw.reps,
      lapses: raw.lapses,
    };
  }),
}));

const result = collection.getRawCollection().exec(
  'SELECT id, cid, ease, ivl, lastIvl, factor, time, type FROM revlog ORDER BY id');
const revlog = result.length === 0 ? [] : result[0].values.map(
  ([id, cid, ease, ivl, lastIvl, factor, time, type]) => ({ id, cid, ease, ivl, lastIvl, factor, time, type }));

const files = {};
for (const [name, blob] of Object.entries(media)) files[name] = blob.size;

process.stdout.write(JSON.stringify({ decks, revlog, media: files }));
