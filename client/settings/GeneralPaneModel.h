// The General pane: the appearance and the two window-place switches, kept in the user's settings,
// and putting every window back in the middle. A choice shows "Saved" only once it reached the
// settings file; one that could not be written still holds for this run. Main thread only.
#pragma once

#include "foundation/Preferences.h"
#include "settingskit/SettingsActions.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tessalo {

class GeneralPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(tessalo::SettingsActions* actions READ actions WRITE setActions NOTIFY actionsChanged)
  // "system", "light" or "dark": the option shown selected.
  Q_PROPERTY(QString appearance READ appearance NOTIFY appearanceChanged)
  Q_PROPERTY(bool rememberMain READ rememberMain NOTIFY rememberMainChanged)
  Q_PROPERTY(bool rememberOthers READ rememberOthers NOTIFY rememberOthersChanged)
  Q_PROPERTY(QString putBackDetail READ putBackDetail NOTIFY putBackChanged)

 public:
  // What the pane changes beyond the settings file; tests hand in their own.
  struct Shell {
    std::function<void(const QString& word)> applyAppearance;
    std::function<void(bool main)> forget;
    std::function<void()> recenterAll;
    static Shell standard();
  };

  explicit GeneralPaneModel(QObject* parent = nullptr);
  GeneralPaneModel(Preferences& preferences, Shell shell, QObject* parent = nullptr);

  SettingsActions* actions() const { return actions_; }
  void setActions(SettingsActions* actions);
  QString appearance() const { return preferences_.appearance(); }
  bool rememberMain() const { return preferences_.rememberMainWindowPlace(); }
  bool rememberOthers() const { return preferences_.rememberOtherWindowPlaces(); }
  QString putBackDetail() const;

  // A segment of the appearance control: stores its word, applies it, and shows "Saved".
  Q_INVOKABLE void chooseAppearance(const QString& word);
  Q_INVOKABLE void setRememberMain(bool on);
  Q_INVOKABLE void setRememberOthers(bool on);
  Q_INVOKABLE void putBack();

 signals:
  void actionsChanged();
  void appearanceChanged();
  void rememberMainChanged();
  void rememberOthersChanged();
  void putBackChanged();

 private:
  void saved(bool stored);

  Preferences& preferences_;
  Shell shell_;
  QPointer<SettingsActions> actions_;
  bool putBack_ = false;
};

}  // namespace tessalo
