#!/usr/bin/env python3
"""Keeps the client's layers: a folder includes, and its QML names the types of, folders on lower
layers only, and folders on one layer do not use each other. The layers come from
client/layers.txt. Prints each use that breaks the order as file:line and exits 1.

Usage: check_layers.py CLIENT_DIR
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.cpp', '.h')
# Where the tests, the fuzz targets and the build files live: not part of any layer.
OUTSIDE_LAYERS = {'tests', 'fuzz', 'resources', 'cmake'}


def read_layers(client):
    layers = {}
    level = 0
    with open(os.path.join(client, 'layers.txt'), encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#') or line == 'module:':
                continue
            level += 1
            for folder in line.split():
                layers[folder] = level
    return layers


def client_files(client, layers):
    for folder in sorted(layers):
        top = os.path.join(client, folder)
        for dirpath, _, names in os.walk(top):
            for name in sorted(names):
                yield folder, os.path.join(dirpath, name)


def crossing(own, other, layers):
    """Why a use from folder `own` of folder `other` breaks the order, or None."""
    if other == own or other not in layers:
        return None
    if layers[other] > layers[own]:
        return f'reaches up to {other}/ (layer {layers[other]}) from layer {layers[own]}'
    if layers[other] == layers[own]:
        return f'reaches across to {other}/ on its own layer {layers[own]}'
    return None


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
REGISTERED = re.compile(r'\bQML_NAMED_ELEMENT\((\w+)\)|\bQML_ELEMENT\b')
CLASS = re.compile(r'^\s*(?:class|struct|namespace)\s+(\w+)\b[^;]*$')


def module_types(files):
    """Every QML type name the module defines, with the folder that defines it."""
    types = {}
    for folder, path in files:
        base, suffix = os.path.splitext(os.path.basename(path))
        if suffix == '.qml':
            types[base] = folder
        elif suffix == '.h':
            current = None
            with open(path, encoding='utf-8') as f:
                for line in f:
                    declared = CLASS.match(line)
                    if declared:
                        current = declared.group(1)
                    for found in REGISTERED.finditer(line):
                        name = found.group(1) or current
                        if name:
                            types[name] = folder
    return types


def strip_qml(text):
    """The QML with comments and string literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'`':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(' ' + '\n' * text.count('\n', i, j) + ' ')
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


NAME = re.compile(r'(?<![\w.])([A-Z]\w*)\b')


def check(client):
    layers = read_layers(client)
    files = list(client_files(client, layers))
    types = module_types(files)
    faults = []
    for folder, path in files:
        shown = os.path.relpath(path, os.path.dirname(client))
        if path.endswith(SOURCE_SUFFIXES):
            with open(path, encoding='utf-8') as f:
                for number, line in enumerate(f, 1):
                    included = INCLUDE.match(line)
                    if not included or '/' not in included.group(1):
                        continue
                    why = crossing(folder, included.group(1).split('/')[0], layers)
                    if why:
                        faults.append(f'{shown}:{number}: #include "{included.group(1)}" {why}')
        elif path.endswith('.qml'):
            own = os.path.splitext(os.path.basename(path))[0]
            with open(path, encoding='utf-8') as f:
                text = strip_qml(f.read())
            for number, line in enumerate(text.split('\n'), 1):
                for used in NAME.finditer(line):
                    name = used.group(1)
                    if name == own or name not in types:
                        continue
                    why = crossing(folder, types[name], layers)
                    if why:
                        faults.append(f'{shown}:{number}: names {name} ({types[name]}/) {why}')
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = check(os.path.abspath(sys.argv[1]))
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} uses break the layers of client/layers.txt')
        return 1
    print('every include and QML type use keeps the layers of client/layers.txt')
    return 0


if __name__ == '__main__':
    sys.exit(main())
