/*
 * Formats counts in United States English and attaches the noun form that fits the count.
 */
#include "ImportText.h"

#include <QLocale>

namespace tessalo::ImportText {

QString number(qint64 value) {
  static const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QString written = english.toString(value);
  // When the locale gives back empty text, this falls back to plain digits so no count is left
  // blank.
  return written.isEmpty() ? QString::number(value) : written;
}

QString counted(qint64 value, const QString& singular, const QString& plural) {
  return number(value) + u' ' + (value == 1 ? singular : plural);
}

}  // namespace tessalo::ImportText
