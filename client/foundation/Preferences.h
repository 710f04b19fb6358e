// The user's settings as the application keeps them: QSettings in the native format under the
// application's identity (the file LegacyIdentity carries older settings into). The keys the
// shell owns are properties that notify when this process changes them. Every reader of those
// keys goes through the typed readers here: a stored value of the wrong kind falls back and is
// left as it is. Main thread only.
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>

namespace tessalo {

class Preferences : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
  Q_PROPERTY(bool localChosen READ localChosen WRITE setLocalChosen NOTIFY localChosenChanged)
  Q_PROPERTY(bool rememberMainWindowPlace READ rememberMainWindowPlace WRITE setRememberMainWindowPlace
                 NOTIFY rememberMainWindowPlaceChanged)
  Q_PROPERTY(bool rememberOtherWindowPlaces READ rememberOtherWindowPlaces WRITE setRememberOtherWindowPlaces
                 NOTIFY rememberOtherWindowPlacesChanged)

 public:
  static constexpr const char* appearanceKey = "appearance";
  static constexpr const char* localChosenKey = "tessalo.welcome.localChosen";
  static constexpr const char* rememberMainKey = "rememberMainWindowPlace";
  static constexpr const char* rememberOthersKey = "rememberOtherWindowPlaces";

  // The application's identity: the settings file's name and the desktop entry's.
  static QString applicationID();
  // The link scheme the desktop entry registers.
  static QString urlScheme();

  // Tests hand in settings of their own (an INI file in a temporary folder).
  explicit Preferences(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
  // The application's, made on first use.
  static Preferences& shared();

  QSettings& settings() { return *settings_; }

  // "system", "light" or "dark"; any other stored value reads as "system".
  QString appearance() const;
  void setAppearance(const QString& value);
  bool localChosen() const;
  void setLocalChosen(bool value);
  bool rememberMainWindowPlace() const;
  void setRememberMainWindowPlace(bool value);
  bool rememberOtherWindowPlaces() const;
  void setRememberOtherWindowPlaces(bool value);

  // Write the value even when it is the one stored and wait for the file: true only when it
  // reached it. A value that could not be written still holds for this run.
  bool storeAppearance(const QString& word);
  bool storeRememberMainWindowPlace(bool on);
  bool storeRememberOtherWindowPlaces(bool on);

  // A Bool, or the text "true" or "false"; anything else is `fallback`.
  static bool boolFrom(const QVariant& stored, bool fallback);
  // One of the three appearance words; anything else is "system".
  static QString appearanceFrom(const QVariant& stored);

 signals:
  void appearanceChanged();
  void localChosenChanged();
  void rememberMainWindowPlaceChanged();
  void rememberOtherWindowPlacesChanged();

 private:
  bool store(const char* key, const QVariant& current, const QVariant& value, void (Preferences::*changed)());

  std::unique_ptr<QSettings> settings_;
};

}  // namespace tessalo
