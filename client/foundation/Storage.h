// Where the store's files live and where their troubles are recorded. The application uses
// `Storage::standard()`; tests point a Storage at a temporary folder and a recorder of their own.
#pragma once

#include "foundation/DataFolder.h"
#include "foundation/FlightRecorder.h"

#include <QString>

#include <functional>
#include <memory>

namespace tessalo {

struct Storage {
  QString folder;  // the "Tessalo" folder
  FlightRecorder* recorder = nullptr;
  // Runs before each whole-file write is renamed into place; tests only.
  std::function<void()> beforeReplace = {};
  // Set by the store the storage is lent to, and false once that store has ended. The recorder is
  // promised only for the store's life, while a request the store made can still come back after
  // it (a test's store with a sync in flight): what arrives then records nothing.
  std::shared_ptr<const bool> holderAlive = {};

  static Storage standard() { return {dataFolder(), &FlightRecorder::shared(), {}}; }
  QString path(const QString& name) const { return folder + u'/' + name; }
  bool recorderLent() const { return recorder != nullptr && (!holderAlive || *holderAlive); }
  void recordError(const QString& kind, const QString& detail) const {
    if (recorderLent()) recorder->record(kind, detail, FlightRecorder::Level::error);
  }
};

}  // namespace tessalo
