#!/usr/bin/env python3
"""Writes arrangement.json: study-round orders and session replays computed step by step from the
written rules, independently of the engine, so that any change to the seed, the byte order, the
shuffle or the sibling spreading shows up as a test failure.

Run: python3 make_reference.py > arrangement.json
"""
import json
import random
import struct
import uuid

MASK = (1 << 64) - 1


def fnv1a(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & MASK
    return h


def splitmix64(seed):
    state = seed
    while True:
        state = (state + 0x9E3779B97F4A7C15) & MASK
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        yield z ^ (z >> 31)


def arrange(cards, day, rnd):
    """cards: list of (card uuid.UUID, group uuid.UUID)."""
    ordered = sorted(enumerate(cards), key=lambda e: (e[1][0].bytes, e[0]))
    distinct = []
    for _, entry in ordered:
        if distinct and distinct[-1][0] == entry[0]:
            continue
        distinct.append(entry)

    data = b"tessalo-session" + struct.pack("<q", day) + struct.pack("<I", rnd)
    data += b"".join(card.bytes for card, _ in distinct)
    draws = splitmix64(fnv1a(data))
    shuffled = list(distinct)
    for i in range(len(shuffled) - 1, 0, -1):
        j = next(draws) % (i + 1)
        shuffled[i], shuffled[j] = shuffled[j], shuffled[i]

    remaining = shuffled
    counts = {}
    for _, group in remaining:
        counts[group] = counts.get(group, 0) + 1
    result = []
    last = None
    while remaining:
        n = len(remaining)
        best, best_count = None, -1
        for _, group in remaining:  # first appearance order breaks ties between equal counts
            if counts[group] > best_count:
                best, best_count = group, counts[group]
        if 2 * best_count > n and best != last:
            pick = next(i for i, e in enumerate(remaining) if e[1] == best)
        else:
            others = [i for i, e in enumerate(remaining) if last is None or e[1] != last]
            pick = others[0] if others else 0
        card, group = remaining.pop(pick)
        counts[group] -= 1
        result.append((card, group))
        last = group
    return result


def replay(first, answers, day):
    rnd, current, index, missed, answered = 1, list(first), 0, [], 0
    pending = list(answers)
    while True:
        if index == len(current):
            if not missed:
                return {"done": True, "round": rnd, "answered": answered}
            rnd += 1
            current, index, missed = arrange(missed, day, rnd), 0, []
            continue
        if not pending:
            return {"done": False, "card": str(current[index][0]), "round": rnd, "index": index,
                    "round_size": len(current), "missed": len(missed), "answered": answered}
        card, rating = pending.pop(0)
        if card != current[index][0]:
            continue
        if rating == 1:
            missed.append(current[index])
        answered += 1
        index += 1


def card(n):
    return uuid.uuid5(uuid.NAMESPACE_URL, "https://tessalo.test/card/%d" % n)


def group(name):
    return uuid.uuid5(uuid.NAMESPACE_URL, "https://tessalo.test/note/%s" % name)


def singles(numbers):
    return [(card(n), card(n)) for n in numbers]


def main():
    rng = random.Random(20261212)
    cases = []

    def add(name, cards, day, rnd):
        cases.append({
            "name": name, "day": day, "round": rnd,
            "cards": [[str(c), str(g)] for c, g in cards],
            "expected": [str(c) for c, _ in arrange(cards, day, rnd)],
        })

    ten = singles(range(10))
    add("Empty", [], 0, 1)
    add("OneCard", singles([7]), 20000, 1)
    add("RepeatedCardOnce", singles([7, 7]), 20000, 1)
    add("TenSinglesDayZero", ten, 0, 1)
    add("TenSinglesNextDay", ten, 1, 1)
    add("TenSinglesSecondRound", ten, 0, 2)
    add("TenSinglesNegativeDay", ten, -1, 1)
    add("TenSinglesFarDay", ten, 20434, 4294967295)
    add("TenSinglesReversedInput", list(reversed(ten)), 0, 1)
    add("RepeatKeepsFirstGroup",
        [(card(1), group("a")), (card(2), card(2)), (card(1), group("b")), (card(3), group("a"))],
        20434, 1)
    add("ThreeSiblingsAndOne",
        [(card(1), group("a")), (card(2), group("a")), (card(3), group("a")), (card(4), group("b"))],
        20434, 1)
    add("MajorityGroupSpentEarly",
        [(card(n), group("big")) for n in range(7)] + singles(range(100, 103)), 20434, 1)
    add("OneGroupOnly", [(card(n), group("only")) for n in range(5)], 20434, 2)
    half = [(card(n), group("half")) for n in range(6)] + singles(range(200, 206))
    for day in (20434, 20435, 20436):
        add("ExactlyHalfInOneGroupDay%d" % day, half, day, 1)
    add("TwoEqualGroups",
        [(card(n), group("x" if n % 2 else "y")) for n in range(8)], 20434, 1)

    mixed = []
    for n in range(300):
        size_class = rng.random()
        name = "g%d" % (rng.randrange(6) if size_class < 0.3 else rng.randrange(150))
        mixed.append((card(1000 + n), group(name) if size_class < 0.8 else card(1000 + n)))
    add("ThreeHundredMixedGroups", mixed, 20434, 1)
    add("ThreeHundredMixedGroupsRoundThree", mixed, 20434, 3)
    add("ThreeHundredMixedGroupsWithRepeats", mixed + mixed[:40], -20434, 1)

    sessions = []

    def session(name, first, answers, day):
        sessions.append({
            "name": name, "day": day,
            "first": [[str(c), str(g)] for c, g in first],
            "answers": [[str(c), r] for c, r in answers],
            "step": replay(first, answers, day),
        })

    twelve = [(card(n), group("n%d" % (n // 3))) for n in range(12)]
    all_again = [(c, 1) for c, _ in twelve]
    session("MissedCardsComeBackArranged", twelve, all_again, 20434)
    session("SecondRoundHalfwayThrough", twelve,
            all_again + [(c, 3 if i % 2 else 1) for i, (c, _) in
                         enumerate(arrange(twelve, 20434, 2))][:5], 20434)
    round_two = arrange(twelve, 20434, 2)
    finishing = all_again + [(c, 1 if i < 2 else 4) for i, (c, _) in enumerate(round_two)]
    round_three = arrange(round_two[:2], 20434, 3)
    finishing += [(c, 3) for c, _ in round_three]
    session("ThirdRoundEndsTheSession", twelve, finishing, 20434)

    # One case a line, so a changed case shows as one changed line.
    lines = ['{"arrangements": [']
    lines.append(",\n".join(json.dumps(c) for c in cases))
    lines.append('], "sessions": [')
    lines.append(",\n".join(json.dumps(s) for s in sessions))
    lines.append("]}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
