// The rows of tessalo-shots: one a screen state. Each screen family registers its rows in a file
// of its own, testing/shots/rows/<family>.cpp, with a static registrar:
//
//   static const tessalo::shots::ShotRegistrar rows{{
//       {.screen = "decks", .state = "empty", .fixture = "empty", .qml = "qrc:/Tessalo/decks/DeckListView.qml",
//        .setup = [](tessalo::shots::ShotScene& scene) {
//          scene.properties.insert("store", QVariant::fromValue(&scene.store));
//        }},
//   }};
//
// The tool opens a real `Store` over the row's fixture (signed in through the in-process stand-in
// service when `signedIn`), calls `setup`, creates the QML component with `properties`, calls
// `ready` and renders the root item, or the content of a root window such as a sheet.
//
// A row's picture is the same on every run, and no two rows draw the same picture unless one of
// them says why in `alike`: a row that shows nothing its neighbours do not is a row to drop.
#pragma once

#include "StandIn.h"
#include "store/Store.h"

#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <source_location>
#include <vector>

namespace tessalo::shots {

struct ShotScene {
  Store& store;
  QQmlEngine& engine;
  testing::StandIn* service;  // signed-in rows only
  QObject* owner;             // parent for the view models a setup makes; lives as long as the shot
  QVariantMap properties;     // initial properties of the root object
};

struct ShotRow {
  const char* screen = "";
  const char* state = "default";
  const char* fixture = "starter";
  const char* qml = "";  // qrc:/Tessalo/... ; a missing file shows a placeholder naming it
  bool signedIn = false;
  // Before the store loads, signed in: faults to inject, collection changes, knobs.
  std::function<void(testing::StandIn&)> prepareService = {};
  std::function<void(ShotScene&)> setup = {};
  // After the root exists and before it is drawn: open a popup, press a button, focus a field.
  std::function<void(QObject* root, ShotScene&)> ready = {};
  // Why this row may draw the same picture as another row; empty when it never should.
  const char* alike = "";

  QString name() const;  // "<screen>-<state>"
  // The rows file that registered the row, "decks" for rows/decks.cpp: the rows one test renders.
  QString file = {};
};

struct ShotRegistrar {
  ShotRegistrar(std::initializer_list<ShotRow> rows, std::source_location where = std::source_location::current());
};

// Runs the event loop until `done`, however long a busy machine takes: a row waits for the state
// it shows rather than drawing whatever came first. One that still waits after a minute gives up,
// and its picture fails with `gaveUpWaiting`.
void waitFor(const std::function<bool()>& done);
// Whether a row gave up waiting since the last call.
bool gaveUpWaiting();

// Every registered row, sorted by screen and state.
std::vector<ShotRow> rows();
// The row named "<screen>-<state>", or nothing.
const ShotRow* rowNamed(const QString& name);

}  // namespace tessalo::shots
