// Which of two languages a text is written in, from n-gram fingerprints (libexttextcat). Main
// thread only: the classifiers of the pairs asked about are kept for the life of the recogniser.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace tessalo {

class LanguageRecognizer {
 public:
  virtual ~LanguageRecognizer() = default;
  // The languages (base codes, "en") the text may be in, the likeliest first: those of the two
  // within 3 % of the best. Empty when either language has no fingerprint or the text fits none.
  virtual QStringList candidates(const QString& text, const QString& first, const QString& second) = 0;

  // The recogniser over the fingerprints installed with libexttextcat.
  static LanguageRecognizer& system();
};

class FingerprintRecognizer final : public LanguageRecognizer {
 public:
  explicit FingerprintRecognizer(QString folder = QStringLiteral("/usr/share/libexttextcat"));
  ~FingerprintRecognizer() override;
  QStringList candidates(const QString& text, const QString& first, const QString& second) override;

  // The fingerprint file of a base code in the folder ("zh" takes "zh-Hans.lm"); empty when none.
  QString fingerprint(const QString& language) const;

 private:
  struct Classifier;
  Classifier* classifier(const QString& first, const QString& second);

  QString folder_;
  QHash<QString, std::shared_ptr<Classifier>> classifiers_;  // by "first|second"; null: cannot be made
};

}  // namespace tessalo
