// Where the store's files live and where their troubles are recorded. The application uses
// `Storage::standard()`; tests point a Storage at a temporary folder and a recorder of their own.
#pragma once

#include "foundation/DataFolder.h"
#include "foundation/FlightRecorder.h"

#include <QString>

#include <functional>

namespace tessalo {

struct Storage {
  QString folder;  // the "Tessalo" folder
  FlightRecorder* recorder = nullptr;
  // Runs before each whole-file write is renamed into place; tests only.
  std::function<void()> beforeReplace = {};

  static Storage standard() { return {dataFolder(), &FlightRecorder::shared(), {}}; }
  QString path(const QString& name) const { return folder + u'/' + name; }
  void recordError(const QString& kind, const QString& detail) const {
    recorder->record(kind, detail, FlightRecorder::Level::error);
  }
};

}  // namespace tessalo
